// The "Cscm.bin" reader on arbitrary bytes: no read past the input, never more than 16 schemes,
// and what it read writes back as whole records that read the same again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "mapcontrol/control/dialogs/colorschemes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace mapcontrol;
  const SchemeFileContents contents = ParseSchemeFile(std::span<const uint8_t>(data, size));
  if (contents.schemes.size() > size_t(ColorSchemeTable::kMaxUser)) std::abort();
  ColorSchemeTable table;
  for (size_t i = 0; i < contents.schemes.size(); ++i) {
    if (contents.schemes[i].name.size() > size_t(ColorScheme::kNameMax)) std::abort();
    table.entries[i + 1] = contents.schemes[i];
  }
  table.count = int32_t(contents.schemes.size());
  const std::vector<uint8_t> bytes = SchemeFileBytes(table);
  if (bytes.size() != 4 + ColorScheme::kRecordSize * contents.schemes.size()) std::abort();
  const SchemeFileContents again = ParseSchemeFile(bytes);
  if (again.schemes != contents.schemes) std::abort();
  return 0;
}
