/*
 * Keeps the map settings, their defaults and their text form as KEY=value lines. ConfigFileText
 * gathers values from MapSettings, the engine, the map files and the current view, and
 * ReadConfigText puts them back, so a key's writer line and reader branch must agree on format and
 * numbering. WriteConfigFile and ReadConfigFile add the disk access, and AutoSaveConfig and
 * AutoLoadConfig choose the path. Registered extensions can write lines of their own and take over
 * keys on reading, provided the key is in kKeys.
 */
#include "mapcontrol/engine/mapconfig.h"

#include <cmath>
#include <filesystem>

#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/nametablesres.h"
#include "mapcontrol/engine/textutil.h"
#include "mapcontrol/engine/viewport.h"
#include "platform/core/files.h"
#include "platform/core/numbers.h"

namespace mapengine {
namespace {

// Palette numbers that the default state colours refer to, by area code 1..72.
constexpr uint8_t kStateFillRefs[71] = {14, 1, 0,  2, 3, 3, 0, 7, 6, 2, 3,  2, 3, 0, 2, 3, 18, 2, 2, 15, 3, 2, 18, 5,
                                        3,  6, 6,  7, 5, 10, 3, 4, 3, 6, 16, 12, 3, 3, 14, 2, 2, 17, 6, 4, 6, 4, 2, 3,
                                        6,  5, 4,  2, 4, 6, 3, 2, 18, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
// Marks a state colour as a palette number instead of a direct colour: palette number 14 is stored
// as $0800000E.
constexpr uint32_t kStateColorRef = 1u << 27;
// The map palette as RRGGBB.
constexpr uint32_t kPaletteRgb[24] = {0x99CC00, 0x96BAE0, 0xDADADA, 0xECF1DC, 0xCBD6D6, 0xEFDEE2, 0xF1E9C5, 0xF4E9F5,
                                      0xD5DAD1, 0xD6DCC0, 0xDBE1E8, 0xDFD7D2, 0xDFE6E2, 0xDFD2C8, 0xD7CACF, 0xE3E1DB,
                                      0xCFCFD8, 0xE2E2C9, 0xE7EEF1, 0xF4EAD5, 0xCFD2D8, 0x8385C7, 0xB7B7C0, 0xFFBAF7};

// ReadConfigText drops a line whose key is not listed here before it asks the extensions, so a new
// extension key must be added too. Matching is exact and includes the "=".
constexpr std::string_view kKeys[] = {
    // Written, in the writer's order.
    "CDSTATE=", "CDDATA1=", "CDDATA2=", "CDDATA3=", "CDOVR=", "CDLIB=", "CDCONT=", "CDHELP=", "BMP=", "OVR=", "LIB=",
    "UNDER=", "OVER=", "MAIN=", "DBASE=", "ASP=", "BRATIO=", "TIGER=", "CSPC=", "PMODE=", "BKPNT=", "LMAIN=",
    "LHYDRO=", "LHNET=", "LSTATE=", "LCITY=", "LAIR=", "LLAND=", "LCNTY=", "HINT=", "TOOL=", "STATUS=", "GLOBE=",
    "XDT=", "PC=", "BEEP=", "OPTID=", "IGNM=", "UMONO=", "UMNT=", "IMAX=", "IMIN=", "SMJ=", "SHADO=", "SHFACT=",
    "SHPOL=", "BWON=", "SCBAR=", "NET=", "PGR=", "LVIEW=", "LWIND=", "MLT=", "MRT=", "MTP=", "MBT=", "SIZE=",
    "FSIZE=", "TITLE=", "FPS=", "XYMODE=", "UNIT=", "PRTBDR=", "PLC=", "STR=", "ZIP=", "ACODE=", "STNUM=", "SMODE=",
    "ZMARD=", "LAND=", "LAYER=", "CNTYON=", "MCDON=", "PLCON=", "AUTOQ=", "STATEON=", "FILLS=", "STSHD=", "PALSHD=",
    // The route settings' keys.
    "PRIOR=", "HTYPE=", "HCLR=", "TFACTOR=",
    // Recognised and ignored.
    "FONTSTR=", "VIEW=", "ANIM=", "PRTOR=", "BVIEW=", "FONTOVR=", "FONTLBL=", "FONTLND=", "PANAMT=", "SPT=", "TPT=",
};

// Only spaces and tabs are removed, and the result still points into the caller's text.
std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A number as the file writes it: decimal, or "$" and hex digits; anything else is 0.
double numberOf(std::string_view text) {
  // At most eight hex digits follow the "$", so the value fits 32 bits: "$FF" is 255, while a lone
  // "$" or a ninth digit gives 0.
  const std::string_view t = trimBlanks(text);
  if (!t.empty() && t.front() == '$') {
    if (t.size() < 2 || t.size() > 9) return 0;
    uint32_t v = 0;
    for (char c : t.substr(1)) {
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else return 0;
      v = v * 16 + uint32_t(d);
    }
    return double(v);
  }
  // Infinities and NaN also count as 0, so callers can round or scale the result without checking
  // it.
  const auto v = platform::parseDouble(t);
  return v && std::isfinite(*v) ? *v : 0;
}

int32_t intOf(std::string_view text) { return SafeRound(numberOf(text)); }
// Finds the capitals anywhere in the value, so blanks around TRUE do no harm, but "true" and "1"
// read as false.
bool boolOf(std::string_view text) { return text.find("TRUE") != std::string_view::npos; }
uint32_t colorOf(std::string_view text) {
  // A double holds every 32-bit value exactly, so passing colours through it loses nothing;
  // negative or larger numbers become 0.
  const double v = numberOf(text);
  return v >= 0 && v <= 4294967295.0 ? uint32_t(v) : 0;
}

std::vector<std::string_view> splitCommas(std::string_view s) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t c = s.find(',', start);
    // There is at least one part even for an empty text, which lets callers use parts[0]
    // unchecked. Empty fields are kept: "1,,2" gives three parts.
    parts.push_back(s.substr(start, c == std::string_view::npos ? std::string_view::npos : c - start));
    if (c == std::string_view::npos) break;
    start = c + 1;
  }
  return parts;
}

// The line writer.
class CfgWriter {
 public:
  void line(std::string_view s) { lines.emplace_back(s); }
  // Puts a blank line before each section except one that opens the file.
  void header(std::string_view s) {
    if (!lines.empty()) lines.emplace_back();
    lines.emplace_back(s);
  }
  void str(std::string_view key, std::string_view text) { lines.push_back(std::string(key) + std::string(text)); }
  // Two fixed decimals, used for the printer margins: 0.25 is written as "0.25".
  void real2(std::string_view key, double r) { str(key, platform::cformat("%.2f", r)); }
  void boolean(std::string_view key, bool b) { str(key, b ? "TRUE" : "FALSE"); }
  void integer(std::string_view key, int64_t i) { str(key, platform::cformat("%lld", static_cast<long long>(i))); }
  void dec(std::string_view key, double r) { str(key, RealToDecStr(r).view()); }
  std::vector<std::string> lines;
};

// Eight digits behind a "$", the form that numberOf reads back as hex.
std::string colorText(uint32_t c) { return platform::cformat("$%08X", c); }


}  // namespace

// Sets the defaults that need more than a plain initialiser. ResetConfigSettings relies on this to
// restore them by assigning a fresh object.
MapSettings::MapSettings() {
  resetListChoices();
  LandmarkOn.fill(1);
  // The reference table has 71 entries, so the last state colour is set separately below.
  for (size_t i = 0; i < 71; ++i) StateColors[i] = kStateColorRef | kStateFillRefs[i];
  StateColors[71] = 0;
  for (size_t i = 0; i < 24; ++i) {
    const uint32_t rgb = kPaletteRgb[i];
    // Swaps red and blue, since GDI colours keep red in the low byte: 0x99CC00 becomes 0x00CC99.
    Palette[i] = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
  }
}

void MapSettings::resetListChoices() {
  for (auto& c : ListChoices) c = {0, 0};
  ListChoices[0] = {0, 2};
  ListChoices[5] = {0, 2};
}

ConfigState& configState() { return engine().config(); }

// Name tables loaded here stay until ConfigUnitStop frees them, so the two calls belong in pairs.
void ConfigUnitStart(Engine&) {
  TraceLine("I.b");
  LoadNameTables();
}

void ConfigUnitStop(Engine&) {
  FreeNameTables();
  TraceLine("f.b");
}

// Restores the defaults of settings that the file stores outside MapSettings as well. The view's
// aspect and saved extent, the configuration paths and the registered extensions are left as they
// are.
void ResetConfigSettings() {
  configState().settings = MapSettings();
  Engine& e = engine();
  e.LayerOn.fill(true);
  e.PrintMargins.fill(*Real6::fromDouble(0.25));
  MapFiles& f = mapFiles();
  f.TigerMiles = 2;
  f.layers = LayerSwitches{};
  e.coord.CoordMode = CmDegMinSec;
}

const std::vector<std::string_view>& ConfigKeys() {
  // Built once on first use; the returned reference stays valid until the program ends.
  static const std::vector<std::string_view> keys(std::begin(kKeys), std::end(kKeys));
  return keys;
}

// Returns the key's position counted from 1, so that 0 can mean unknown. The comparison is
// case-sensitive.
int FindConfigKey(std::string_view text) {
  text = text.substr(0, 16);
  const auto& keys = ConfigKeys();
  for (size_t i = 0; i < keys.size(); ++i)
    if (keys[i] == text) return int(i + 1);
  return 0;
}

// Six decimals of a degree; ParseExtentKey multiplies by kUnitsPerDeg to return to map units.
std::string UnitsToDegText(MapUnit u) { return StrFixed(double(u) * kDegPerUnit, 9, 6).str(); }

void ParseExtentKey(std::string_view text, MapUnit& x1, MapUnit& y1, MapUnit& x2, MapUnit& y2, bool degrees) {
  const auto parts = splitCommas(text);
  MapUnit* out[4] = {&x1, &y1, &x2, &y2};
  // Missing fields leave their outputs unchanged and fields past the fourth are ignored. A field
  // that is no number sets its output to 0.
  for (size_t i = 0; i < parts.size() && i < 4; ++i) {
    const double v = numberOf(parts[i]);
    *out[i] = SafeRoundDbl(degrees ? v * kUnitsPerDeg : v);
  }
}

// Section headings only help a human reader: ReadConfigText skips them because they hold no "=",
// so the order of sections carries no meaning to it.
std::string ConfigFileText() {
  const MapSettings& s = mapSettings();
  Engine& e = engine();
  const MapFiles& f = mapFiles();
  const TViewRec& v = CurView();
  CfgWriter w;
  w.header("[Directories]");
  w.str("CDSTATE=", s.Path_states);
  w.str("CDDATA1=", s.Path_data1);
  w.str("CDDATA2=", s.Path_data2);
  w.str("CDDATA3=", s.Path_data3);
  w.str("CDOVR=", s.CdOvr);
  w.str("CDLIB=", s.CdLib);
  w.str("CDCONT=", s.CdCont);
  w.str("CDHELP=", s.CdHelp);
  w.str("BMP=", s.Bmp);
  w.str("OVR=", s.Ovr);
  w.str("LIB=", s.Lib);
  w.header("[Visible]");
  w.boolean("UNDER=", s.Underlay);
  w.boolean("OVER=", s.Overlay);
  w.boolean("MAIN=", s.Mainlay);
  w.boolean("DBASE=", s.DBase);
  w.header("[Modules]");
  w.dec("ASP=", v.Aspect);
  w.dec("BRATIO=", s.BRatio);
  w.integer("TIGER=", f.TigerMiles);
  w.integer("CSPC=", s.LabelSpacing);
  w.integer("PMODE=", s.PMode);
  w.boolean("BKPNT=", s.BkPnt);
  w.header("[Overlays]");
  w.boolean("LMAIN=", s.LMain);
  w.boolean("LHYDRO=", f.layers.hydrography);
  w.boolean("LHNET=", f.layers.highways);
  w.boolean("LSTATE=", f.layers.states);
  w.boolean("LCITY=", f.layers.cities);
  w.boolean("LAIR=", f.layers.airports);
  w.boolean("LLAND=", f.layers.landmarks);
  w.boolean("LCNTY=", f.layers.counties);
  w.header("[Options]");
  w.boolean("HINT=", s.Hint);
  w.boolean("TOOL=", s.Tool);
  w.boolean("STATUS=", s.Status);
  w.boolean("GLOBE=", s.Globe);
  w.boolean("XDT=", s.Xdt);
  w.boolean("PC=", s.Pc);
  w.boolean("BEEP=", s.Beep);
  w.boolean("OPTID=", s.OptId);
  w.boolean("IGNM=", s.IgnoreMemory);
  w.integer("UMONO=", s.UnderlayStyle);
  w.integer("UMNT=", s.UnderlayShadow);
  w.header("[ Font Info ]");
  w.integer("IMAX=", s.LabelMax);
  w.integer("IMIN=", s.LabelMin);
  w.dec("SMJ=", s.LabelDistance1);
  w.boolean("SHADO=", s.Shadows);
  w.integer("SHFACT=", s.ShadeFactor);
  w.integer("SHPOL=", s.ShadePolygon);
  w.boolean("BWON=", s.BlackWhite);
  w.boolean("SCBAR=", s.ScaleBar);
  w.boolean("NET=", s.NetworkDisplay);
  w.boolean("PGR=", s.RouteDumpFile);
  w.boolean("LVIEW=", s.SaveView);
  // Saves the current view's edges in the order left, bottom, right, top, which ParseExtentKey
  // reads as x1, y1, x2, y2.
  w.str("LWIND=", UnitsToDegText(v.Left) + "," + UnitsToDegText(v.Bottom) + "," + UnitsToDegText(v.Right) + "," +
                      UnitsToDegText(v.Top));
  w.header("[Printer]");
  w.real2("MLT=", e.PrintMargins[0].toDouble());
  w.real2("MRT=", e.PrintMargins[1].toDouble());
  w.real2("MTP=", e.PrintMargins[2].toDouble());
  w.real2("MBT=", e.PrintMargins[3].toDouble());
  w.integer("SIZE=", s.PrintSize);
  w.integer("FSIZE=", s.FontSize);
  w.str("TITLE=", s.PrintTitle.view());
  w.integer("FPS=", s.Fps);
  w.integer("XYMODE=", e.coord.CoordMode);
  w.integer("UNIT=", s.Unit);
  w.integer("PRTBDR=", s.PrintBorder);
  w.header("[Search]");
  w.str("PLC=", s.LastPlace.view());
  w.str("STR=", s.LastStreet.view());
  w.str("ZIP=", s.LastZip.view());
  w.str("ACODE=", s.LastAreaCode.view());
  w.integer("STNUM=", s.StreetState);
  w.integer("SMODE=", s.SearchMode);
  // Repeated keys carry a number counted from 1 as their first field, so the reader can place each
  // line without relying on order.
  for (size_t i = 0; i < s.ListChoices.size(); ++i)
    w.str("ZMARD=", platform::cformat("%d,%d,%d", int(i + 1), s.ListChoices[i][0], s.ListChoices[i][1]));
  w.header("[Landmarks]");
  for (size_t i = 0; i < MapSettings::kLandmarkFileTypes; ++i)
    w.str("LAND=", platform::cformat("%d,%d", int(i + 1), s.LandmarkOn[i]));
  w.header("[Layers]");
  // LayerOn is indexed by the layer number itself, without the shift by one used for the other
  // numbered lists.
  for (int i = 1; i <= 29; ++i) w.str("LAYER=", platform::cformat("%d,%d", i, e.LayerOn[size_t(i)] ? 1 : 0));
  w.header("[Shades]");
  w.boolean("CNTYON=", s.CountyShading);
  w.boolean("MCDON=", s.McdShading);
  w.boolean("PLCON=", s.PlaceShading);
  w.boolean("AUTOQ=", s.AutoQuery);
  w.boolean("STATEON=", s.StateShading);
  w.header("[Fills]");
  // These lines carry no number: the reader fills the slots in the order it meets them, so empty
  // fills must be written too.
  for (const ShortStr& fill : s.Fills) w.str("FILLS=", fill.view());
  w.header("[Shades]");
  // Stops at 56 because the reader takes STSHD numbers from 57 on as palette entries.
  for (size_t i = 0; i < 56; ++i) w.str("STSHD=", platform::cformat("%d,", int(i + 1)) + colorText(s.StateColors[i]));
  for (size_t i = 0; i < MapSettings::kPaletteFileEntries; ++i)
    w.str("PALSHD=", platform::cformat("%d,", int(i + 1)) + colorText(s.Palette[i]));
  // Each extension with a writer appends its lines after a blank one; those without a writer may
  // still read keys.
  for (const ConfigExtension& x : configState().extensions) {
    if (!x.write) continue;
    w.lines.emplace_back();
    x.write(w.lines);
  }
  std::string text;
  // Lines end in CR LF, the last one included; the reader accepts a bare LF as well.
  for (const std::string& l : w.lines) text += l + "\r\n";
  return text;
}

// Builds the whole text first, writes it to an atomic file and commits only after the backup is
// made, so a failure before the commit leaves the existing file in place.
platform::Status WriteConfigFile(const std::string& path) {
  TraceLine("SaveConfig");
  Engine& e = engine();
  e.EngineError = false;
  const std::string text = ConfigFileText();
  platform::AtomicFile out;
  platform::Status s;
  // Only opening is tried again, up to three times; a failed write or copy ends the save.
  for (int attempt = 0; attempt < 3; ++attempt) {
    s = out.open(path);
    if (s) break;
  }
  if (s) s = out.write(text);
  // The previous file stays as the backup (the name with its last character "b").
  std::error_code ec;
  // The copy must come before the commit, while the path still holds the earlier contents.
  // "Geodrel40.cfg" is kept as "Geodrel40.cfb", and a failed copy stops the save.
  if (s && !path.empty() && std::filesystem::exists(path, ec)) {
    std::string backup = path;
    backup.back() = 'b';
    // A name that already ends in "b" would be copied onto itself, so it gets no backup.
    if (backup != path) s = platform::copyFile(path, backup);
  }
  if (s) s = out.commit();
  // Reached by a failure of any step above; EngineError is raised along with the returned status.
  if (!s) {
    out.discard();
    e.EngineError = true;
    return platform::Status::failure("The configuration file \"" + path + "\" was not saved: " + s.message(),
                                     s.error().code);
  }
  return {};
}

// Applies the text on top of the current settings: a key that is absent generally keeps its value,
// and a repeated plain key takes its last one. Callers wanting defaults underneath must call
// ResetConfigSettings first.
void ReadConfigText(std::string_view text) {
  MapSettings& s = mapSettings();
  Engine& e = engine();
  MapFiles& f = mapFiles();
  int fills = 0;
  // Starts as false so that a text without LVIEW= does not bring back a saved view.
  s.SaveView = false;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    // A last line without a line feed still counts; pos then passes the end and stops the loop.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A semicolon starts a comment wherever it stands, so no value can contain one.
    if (const size_t semi = line.find(';'); semi != std::string_view::npos) line = line.substr(0, semi);
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    // The key keeps its "=" and is not trimmed, so a blank before the name or before the "=" makes
    // the line unknown.
    const std::string_view key = line.substr(0, eq + 1);
    const std::string_view value = line.substr(eq + 1);
    if (!FindConfigKey(key)) continue;
    auto is = [&](std::string_view k) { return key == k; };
    // Reads the leading number of a list line. Since 0 stands for out of range, lo has to be at
    // least 1.
    auto numbered = [&](int lo, int hi, std::vector<std::string_view>& parts) {
      parts = splitCommas(value);
      const int i = intOf(parts[0]);
      return i >= lo && i <= hi ? i : 0;
    };
    std::vector<std::string_view> parts;
    bool handled = false;
    // Extensions come before the built-in branches, so one that reads a key replaces the handling
    // below. The search does not stop at the first, and several extensions may receive the same
    // line.
    for (const ConfigExtension& x : configState().extensions) {
      for (const std::string& k : x.keys)
        if (k == key && x.read) {
          x.read(key, value);
          handled = true;
        }
    }
    if (handled) continue;
    if (is("CDSTATE=")) s.Path_states = value;
    else if (is("CDDATA1=")) s.Path_data1 = value;
    else if (is("CDDATA2=")) s.Path_data2 = value;
    else if (is("CDDATA3=")) s.Path_data3 = value;
    else if (is("CDOVR=")) s.CdOvr = value;
    else if (is("CDLIB=")) s.CdLib = value;
    else if (is("CDCONT=")) s.CdCont = value;
    else if (is("CDHELP=")) s.CdHelp = value;
    else if (is("BMP=")) s.Bmp = value;
    else if (is("OVR=")) s.Ovr = value;
    else if (is("LIB=")) s.Lib = value;
    else if (is("UNDER=")) s.Underlay = boolOf(value);
    else if (is("OVER=")) s.Overlay = boolOf(value);
    else if (is("MAIN=")) s.Mainlay = boolOf(value);
    else if (is("DBASE=")) s.DBase = boolOf(value);
    else if (is("ASP=")) {
      // Only a finite positive aspect is taken: any other would leave the view without a usable
      // scale (and the view loader without a usable rectangle).
      const double a = numberOf(value);
      CurView().Aspect = std::isfinite(a) && a > 0 ? a : 1.0;
    } else if (is("BRATIO=")) s.BRatio = 4;
    else if (is("TIGER=")) f.TigerMiles = int16_t(std::clamp(intOf(value), -32768, 32767));
    else if (is("CSPC=")) s.LabelSpacing = intOf(value);
    else if (is("PMODE=")) {
      const int32_t m = intOf(value);
      // A mode outside 0..3 is dropped and the earlier one stays.
      if (m >= 0 && m <= 3) s.PMode = m;
    } else if (is("BKPNT=")) s.BkPnt = boolOf(value);
    else if (is("LMAIN=")) s.LMain = boolOf(value);
    else if (is("LHYDRO=")) f.layers.hydrography = boolOf(value);
    else if (is("LHNET=")) f.layers.highways = boolOf(value);
    else if (is("LSTATE=")) f.layers.states = boolOf(value);
    else if (is("LCITY=")) f.layers.cities = boolOf(value);
    else if (is("LAIR=")) f.layers.airports = boolOf(value);
    else if (is("LLAND=")) f.layers.landmarks = boolOf(value);
    else if (is("LCNTY=")) f.layers.counties = boolOf(value);
    else if (is("HINT=")) s.Hint = boolOf(value);
    else if (is("TOOL=")) s.Tool = boolOf(value);
    else if (is("STATUS=")) s.Status = boolOf(value);
    else if (is("GLOBE=")) s.Globe = boolOf(value);
    else if (is("XDT=")) s.Xdt = boolOf(value);
    else if (is("PC=")) s.Pc = boolOf(value);
    else if (is("BEEP=")) s.Beep = boolOf(value);
    else if (is("OPTID=")) s.OptId = boolOf(value);
    else if (is("IGNM=")) s.IgnoreMemory = boolOf(value);
    else if (is("UMONO=")) s.UnderlayStyle = intOf(value);
    else if (is("UMNT=")) s.UnderlayShadow = intOf(value);
    else if (is("IMAX=")) s.LabelMax = intOf(value);
    else if (is("IMIN=")) s.LabelMin = intOf(value);
    else if (is("SMJ=")) {
      s.LabelDistance1 = numberOf(value);
      // The second distance has no key of its own and is derived here: 3 gives 1.5.
      s.LabelDistance2 = s.LabelDistance1 / 2;
    } else if (is("SHADO=")) s.Shadows = boolOf(value);
    else if (is("SHFACT=")) s.ShadeFactor = intOf(value);
    else if (is("SHPOL=")) s.ShadePolygon = intOf(value);
    else if (is("SCBAR=")) s.ScaleBar = boolOf(value);
    else if (is("NET=")) s.NetworkDisplay = boolOf(value);
    else if (is("PGR=")) s.RouteDumpFile = boolOf(value);
    else if (is("LVIEW=")) s.SaveView = boolOf(value);
    else if (is("LWIND=")) {
      TSavedExtent& x = e.view.SavedExtent;
      // Taken even before LVIEW= has been seen; the check after the loop decides whether the
      // extent is kept, so the two keys may come in either order.
      ParseExtentKey(value, x.x1, x.y1, x.x2, x.y2, true);
    } else if (is("MLT=") || is("MRT=") || is("MTP=") || is("MBT=")) {
      // The indexes must match the order in which ConfigFileText writes the margins.
      const size_t i = is("MLT=") ? 0 : is("MRT=") ? 1 : is("MTP=") ? 2 : 3;
      // A number that Real6 cannot hold leaves the earlier margin in place.
      if (auto r = Real6::fromDouble(numberOf(value))) e.PrintMargins[i] = *r;
    } else if (is("SIZE=")) {
      const int32_t n = intOf(value);
      if (n >= 1 && n <= 2) s.PrintSize = n;
    } else if (is("FSIZE=")) s.FontSize = intOf(value);
    else if (is("TITLE=")) s.PrintTitle = ShortStr(value.substr(0, 40));
    else if (is("FPS=")) s.Fps = intOf(value);
    else if (is("XYMODE=")) e.coord.CoordMode = intOf(value);
    else if (is("UNIT=")) s.Unit = intOf(value);
    else if (is("PRTBDR=")) s.PrintBorder = intOf(value);
    else if (is("PLC=")) s.LastPlace = ShortStr(value.substr(0, 40));
    else if (is("STR=")) s.LastStreet = ShortStr(value.substr(0, 40));
    else if (is("ZIP=")) s.LastZip = ShortStr(value.substr(0, 10));
    else if (is("ACODE=")) s.LastAreaCode = ShortStr(value.substr(0, 10));
    else if (is("STNUM=")) s.StreetState = intOf(value);
    else if (is("SMODE=")) s.SearchMode = intOf(value);
    else if (is("ZMARD=")) {
      // "ZMARD=1,0,2" sets the first pair to {0, 2}; omitted fields become 0, and a number outside
      // 1..6 skips the line.
      if (const int i = numbered(1, 6, parts)) {
        s.ListChoices[size_t(i - 1)][0] = parts.size() > 1 ? intOf(parts[1]) : 0;
        s.ListChoices[size_t(i - 1)][1] = parts.size() > 2 ? intOf(parts[2]) : 0;
      }
    } else if (is("LAND=")) {
      if (const int i = numbered(1, 69, parts))
        s.LandmarkOn[size_t(i - 1)] = uint8_t(parts.size() > 1 ? intOf(parts[1]) : 0);
    } else if (is("LAYER=")) {
      // Any value of 1 or more switches the layer on; a missing value switches it off.
      if (const int i = numbered(1, 29, parts)) e.LayerOn[size_t(i)] = parts.size() > 1 && intOf(parts[1]) >= 1;
    } else if (is("CNTYON=")) s.CountyShading = boolOf(value);
    else if (is("MCDON=")) s.McdShading = boolOf(value);
    else if (is("PLCON=")) s.PlaceShading = boolOf(value);
    else if (is("AUTOQ=")) s.AutoQuery = boolOf(value);
    else if (is("STATEON=")) s.StateShading = boolOf(value);
    else if (is("FILLS=")) {
      // The counter starts at 0 for each text read, so the first three lines fill the slots and
      // later ones are ignored.
      if (fills < 3) s.Fills[size_t(fills++)] = ShortStr(value.substr(0, 40));
    } else if (is("STSHD=")) {
      if (const int i = numbered(1, 72, parts)) {
        const uint32_t c = parts.size() > 1 ? colorOf(parts[1]) : 0;
        // Numbers 57 to 72 go to palette entries 0 to 15: 57 - 57 = 0 and 72 - 57 = 15.
        if (i <= 56) s.StateColors[size_t(i - 1)] = c;
        else s.Palette[size_t(i - 57)] = c;
      }
    } else if (is("PALSHD=")) {
      if (const int i = numbered(1, 24, parts)) s.Palette[size_t(i - 1)] = parts.size() > 1 ? colorOf(parts[1]) : 0;
    }
    // BWON= and the other recognised keys change nothing.
  }
  // Done after the loop because CDDATA2= may follow CDDATA3= in the text.
  if (s.Path_data3.empty()) s.Path_data3 = s.Path_data2;
  // Without LVIEW=TRUE the extent's x1 is cleared, even if an LWIND= line has just filled it.
  if (!s.SaveView) e.view.SavedExtent.x1 = 0;
}

platform::Status ReadConfigFile(const std::string& path) {
  Engine& e = engine();
  // Cleared before the file is opened, so a failed read leaves no earlier extent behind; the other
  // settings are then untouched.
  e.view.SavedExtent.x1 = 0;
  e.EngineError = false;
  TraceLine("LoadCfg:" + configState().ConfigDir);
  auto text = platform::readFileText(path);
  if (!text) {
    e.EngineError = true;
    return text.status();
  }
  ReadConfigText(*text);
  TraceLine("Cd1:" + mapSettings().Path_data1);
  return {};
}

void SetConfigName() { configState().ConfigFileName = "Geodrel40.cfg"; }

// With AutoConfig off this counts as success and writes nothing, though the file name has been
// set.
platform::Status AutoSaveConfig() {
  SetConfigName();
  const ConfigState& c = configState();
  if (!c.AutoConfig) return {};
  // The directory and name are joined as they are, so ConfigDir must bring its own trailing
  // separator.
  return WriteConfigFile(c.ConfigDir + c.ConfigFileName);
}

platform::Status AutoLoadConfig() {
  SetConfigName();
  const ConfigState& c = configState();
  if (!c.AutoConfig) return {};
  const std::string own = c.ConfigDir + c.ConfigFileName;
  std::error_code ec;
  // The user's own file wins. Only when it does not exist is a file of the same name in
  // DataConfigDir read, and nothing is copied: the own file first appears with the next save.
  if (!std::filesystem::exists(own, ec) && !c.DataConfigDir.empty()) {
    std::string seed = c.DataConfigDir;
    if (seed.back() != '/') seed += '/';
    seed += c.ConfigFileName;
    if (std::filesystem::exists(seed, ec)) return ReadConfigFile(seed);
  }
  // When neither file exists this still runs, so the caller gets the read failure and EngineError
  // is set.
  return ReadConfigFile(own);
}

}  // namespace mapengine
