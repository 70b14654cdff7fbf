/*
 * Keeps the process's one table of colour schemes and moves colours between it, the scheme file
 * and the engine's live settings. Loading runs path, bytes, parse and decode into entries 1 and
 * up; saving runs back through encode and an atomic write. Capture copies live colours into an
 * entry and apply copies an entry into the live settings. The functions that add, delete, capture
 * or apply touch memory only, so a change lasts beyond the process only after a separate save.
 */
#include "mapcontrol/control/dialogs/colorschemes.h"

#include <algorithm>

#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/mapconfig.h"
#include "platform/core/files.h"

namespace mapcontrol {
namespace {

constexpr const char* kSchemeFileName = "Cscm.bin";
// The offsets are packed without padding: 1 + 20 name bytes = 21, 21 + 71 * 4 = 305, 305 + 24 * 4
// = 401, and 401 + 5 * 4 = 421, the record size. Changing one field's size moves those after it.
constexpr size_t kNameOffset = 1;
constexpr size_t kStatesOffset = 21;
constexpr size_t kShadesOffset = 305;
constexpr size_t kReservedOffset = 401;
// The first shade's place in the engine's shade table.
constexpr size_t kFirstShade = 2;

// Builds the value byte by byte, so neither alignment nor the host's byte order matters. There is
// no bounds check: the caller must ensure that at + 3 lies inside the span.
uint32_t readU32(std::span<const uint8_t> b, size_t at) {
  return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) | (uint32_t(b[at + 3]) << 24);
}

void writeU32(uint8_t* b, uint32_t v) {
  b[0] = uint8_t(v);
  b[1] = uint8_t(v >> 8);
  b[2] = uint8_t(v >> 16);
  b[3] = uint8_t(v >> 24);
}

// The table forgets what it read when the engine stops, so the next engine reads the file again.
void registerTableUnit() {
  mapengine::engine().registerUnit(mapengine::UoStartup, "Cscm", {}, [] {
    ColorSchemeTable& t = colorSchemes();
    // Replacing the whole table also clears `loaded` and `count`, which is what lets the next load
    // read the file.
    t = ColorSchemeTable{};
  });
}

void rebuildMapPalette() {
  auto& palette = mapengine::renderState().MapPalette;
  palette.clear();
  for (int32_t i = 0; i < 24; ++i) palette.push_back(mapengine::FillColor(i));
}

}  // namespace

ColorSchemeTable& colorSchemes() {
  // Built on the first call, so it is ready however early a caller asks; callers share this one
  // object by reference.
  static ColorSchemeTable table;
  return table;
}

std::array<uint8_t, ColorScheme::kRecordSize> EncodeScheme(const ColorScheme& scheme) {
  // Zero-filled first, so the bytes behind a short name are stored as zeros.
  std::array<uint8_t, ColorScheme::kRecordSize> b{};
  const size_t length = std::min<size_t>(scheme.name.size(), ColorScheme::kNameMax);
  b[0] = uint8_t(length);
  std::copy_n(scheme.name.data(), length, b.data() + kNameOffset);
  for (size_t i = 0; i < scheme.states.size(); ++i) writeU32(b.data() + kStatesOffset + 4 * i, scheme.states[i]);
  for (size_t i = 0; i < scheme.shades.size(); ++i) writeU32(b.data() + kShadesOffset + 4 * i, scheme.shades[i]);
  for (size_t i = 0; i < scheme.reserved.size(); ++i)
    writeU32(b.data() + kReservedOffset + 4 * i, scheme.reserved[i]);
  return b;
}

ColorScheme DecodeScheme(std::span<const uint8_t, ColorScheme::kRecordSize> b) {
  ColorScheme s;
  // The stored length byte can be up to 255; without the cut, the name would run on into the state
  // colours.
  const size_t length = std::min<size_t>(b[0], ColorScheme::kNameMax);
  s.name.assign(reinterpret_cast<const char*>(b.data() + kNameOffset), length);
  for (size_t i = 0; i < s.states.size(); ++i) s.states[i] = readU32(b, kStatesOffset + 4 * i);
  for (size_t i = 0; i < s.shades.size(); ++i) s.shades[i] = readU32(b, kShadesOffset + 4 * i);
  for (size_t i = 0; i < s.reserved.size(); ++i) s.reserved[i] = readU32(b, kReservedOffset + 4 * i);
  return s;
}

SchemeFileContents ParseSchemeFile(std::span<const uint8_t> bytes) {
  SchemeFileContents out;
  if (bytes.size() < 4) return out;
  out.declaredCount = int32_t(readU32(bytes, 0));
  // Integer division drops a partial last record. A 946-byte file gives 942 / 421 = 2, so a
  // declared count of 3 still yields two schemes.
  const size_t whole = (bytes.size() - 4) / ColorScheme::kRecordSize;
  // The sign is tested before the cast, since a negative count turned into size_t would become
  // huge and no longer limit anything.
  const size_t take = out.declaredCount <= 0
                          ? 0
                          : std::min({size_t(out.declaredCount), whole, size_t(ColorSchemeTable::kMaxUser)});
  for (size_t i = 0; i < take; ++i) {
    const auto record = bytes.subspan(4 + i * ColorScheme::kRecordSize).first<ColorScheme::kRecordSize>();
    out.schemes.push_back(DecodeScheme(record));
  }
  return out;
}

std::vector<uint8_t> SchemeFileBytes(const ColorSchemeTable& table) {
  // The clamp keeps the loop inside the table and makes the written count agree with the records
  // that follow.
  const int32_t count = std::clamp(table.count, 0, ColorSchemeTable::kMaxUser);
  std::vector<uint8_t> out(4);
  writeU32(out.data(), uint32_t(count));
  for (int32_t i = 1; i <= count; ++i) {
    const auto record = EncodeScheme(table.entries[size_t(i)]);
    out.insert(out.end(), record.begin(), record.end());
  }
  return out;
}

std::string SchemeFilePath() {
  std::string dir = mapengine::configState().ConfigDir;
  if (dir.empty()) {
    // Before any start-up load: the per-user configuration folder the start-up load would use.
    if (auto folder = platform::userFolder(platform::UserFolder::Config, "Geodrel40")) dir = folder->string();
  }
  // An empty folder gets no slash, which leaves a bare file name relative to the working directory
  // rather than one at the root.
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir + kSchemeFileName;
}

void LoadColorSchemes() {
  registerTableUnit();
  // Runs on every call, ahead of the `loaded` test, so entry 0 is refreshed even when the file is
  // not read again.
  CaptureScheme(0);
  ColorSchemeTable& t = colorSchemes();
  if (t.loaded) return;
  // Set before the read, so a missing file is not tried again until the table is reset.
  t.loaded = true;
  auto bytes = platform::readFileBytes(SchemeFilePath());
  if (!bytes) return;
  const SchemeFileContents contents = ParseSchemeFile(*bytes);
  // File records count from 0 and user schemes from 1. The parser's limit of 16 keeps i + 1 within
  // the 17 entries.
  for (size_t i = 0; i < contents.schemes.size(); ++i) t.entries[i + 1] = contents.schemes[i];
  t.count = int32_t(contents.schemes.size());
}

platform::Status SaveColorSchemes() {
  const std::vector<uint8_t> bytes = SchemeFileBytes(colorSchemes());
  return platform::writeFileAtomic(SchemeFilePath(), bytes);
}

void CaptureScheme(int n) {
  ColorSchemeTable& t = colorSchemes();
  if (n < 0 || n >= ColorSchemeTable::kEntries) return;
  ColorScheme& s = t.entries[size_t(n)];
  if (n == 0) {
    // A freshly constructed settings object supplies the defaults, so colours changed in the live
    // settings do not leak into scheme 0.
    const mapengine::MapSettings defaults;
    std::copy_n(defaults.StateColors.begin(), ColorScheme::kStates, s.states.begin());
    std::copy_n(defaults.Palette.begin() + kFirstShade, ColorScheme::kShades, s.shades.begin());
    return;
  }
  const mapengine::MapSettings& live = mapengine::mapSettings();
  std::copy_n(live.StateColors.begin(), ColorScheme::kStates, s.states.begin());
  std::copy_n(live.Palette.begin() + kFirstShade, ColorScheme::kShades, s.shades.begin());
}

void ApplyScheme(int n) {
  ColorSchemeTable& t = colorSchemes();
  if (n < 0) n = 0;
  // An entry past the count holds blank colours, so applying it is refused.
  if (n > t.count || n >= ColorSchemeTable::kEntries) return;
  const ColorScheme& s = t.entries[size_t(n)];
  mapengine::MapSettings& live = mapengine::mapSettings();
  std::copy(s.states.begin(), s.states.end(), live.StateColors.begin());
  std::copy(s.shades.begin(), s.shades.end(), live.Palette.begin() + kFirstShade);
}

bool AddScheme(const std::string& name) {
  ColorSchemeTable& t = colorSchemes();
  if (t.count >= ColorSchemeTable::kMaxUser) return false;
  ++t.count;
  ColorScheme& s = t.entries[size_t(t.count)];
  // Capturing leaves the name and reserved words alone, so the slot is blanked first.
  s = ColorScheme{};
  CaptureScheme(t.count);
  s.name = name.substr(0, ColorScheme::kNameMax);
  return true;
}

void DeleteScheme(int n) {
  ColorSchemeTable& t = colorSchemes();
  if (n < 1 || n > t.count) return;
  // With n = 2 and a count of 4, entries 3 and 4 move to 2 and 3, then entry 4 is blanked and the
  // count becomes 3.
  for (int i = n; i < t.count; ++i) t.entries[size_t(i)] = t.entries[size_t(i + 1)];
  t.entries[size_t(t.count)] = ColorScheme{};
  --t.count;
}

platform::ColorRef ResolveColorValue(uint32_t value) {
  constexpr uint32_t kPaletteRelative = 0x02000000u;
  if (!(value & kShadeRef)) return platform::ColorRef(value);
  const uint32_t shade = value & ~kShadeRef;
  if (shade > 24) return platform::ColorRef(kPaletteRelative);
  // For 0x08000003 the shade is 3, read from table entry 4; its top byte is masked off and
  // replaced by the palette-relative flag 0x02.
  return platform::ColorRef((ShadeColor(int(shade) + 1) & 0x00FFFFFFu) | kPaletteRelative);
}

uint32_t ShadeColor(int position) {
  const auto& palette = mapengine::mapSettings().Palette;
  if (position < 0 || position >= int(palette.size())) return 0;
  return palette[size_t(position)];
}

void SetShadeColor(int position, uint32_t colour) {
  auto& palette = mapengine::mapSettings().Palette;
  if (position < 0 || position >= int(palette.size())) return;
  palette[size_t(position)] = colour;
  // MapPalette is a derived copy of 24 fill colours and would go stale otherwise; entries 24 and
  // 25 don't trigger the rebuild.
  if (position < 24) rebuildMapPalette();
}

}  // namespace mapcontrol
