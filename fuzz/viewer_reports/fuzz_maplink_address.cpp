// The control's answer as the activity report turns it into a link: whatever the bytes, the
// address pieces hold no TAB and no "N/A", and the link is one anchor of valid UTF-8 whose text
// and address cannot open or close markup.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "viewer/common/maplink.h"

namespace {

bool validUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  double lat = 41.75, lon = -87.5;
  int kind = 0;
  if (size >= 17) {
    std::memcpy(&lat, data, 8);
    std::memcpy(&lon, data + 8, 8);
    kind = data[16] & 3;
    data += 17;
    size -= 17;
  }
  const std::string answer(reinterpret_cast<const char*>(data), size);

  const viewer::AddressPieces pieces = viewer::SplitAddress(answer);
  static const char* const separators[] = {", ", ", ", " ", " ", ""};
  for (size_t i = 0; i < pieces.size(); ++i) {
    check(pieces[i].find('\t') == std::string::npos);
    check(pieces[i].find("N/A") == std::string::npos || pieces[i].empty());
    if (!pieces[i].empty()) check(pieces[i].size() >= std::strlen(separators[i]) &&
                                  pieces[i].compare(pieces[i].size() - std::strlen(separators[i]),
                                                    std::string::npos, separators[i]) == 0);
  }

  const std::string link = viewer::MapLinkFromAnswer(answer, lat, lon, "41.750000 N         87.500000 W", kind);
  check(link.rfind("<a href=\"", 0) == 0);
  check(link.size() >= 4 && link.compare(link.size() - 4, 4, "</a>") == 0);
  size_t lt = 0, gt = 0, quote = 0;
  for (char c : link) {
    lt += c == '<';
    gt += c == '>';
    quote += c == '"';
    check(c != '\0' && c != '\n' && c != '\r');
  }
  check(lt == 2 && gt == 2 && quote == 2);
  check(validUtf8(link));
  // The text is never empty: an answer without an address shows the coordinates.
  check(link.find("\"></a>") == std::string::npos);
  return 0;
}
