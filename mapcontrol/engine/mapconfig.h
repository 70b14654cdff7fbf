#pragma once
// The control's configuration file "Geodrel40.cfg": plain text, one KEY=value a line (CR LF),
// section headers for the human reader, ";" comments. The settings it holds live here or in the
// unit that owns them (layer visibility and print margins in the engine, the saved view in the
// viewport, the TIGER limit and the layer load switches in the table of map files); reading a
// file overwrites the settings it names, writing writes all of them.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "mapcontrol/engine/real6.h"
#include "mapcontrol/engine/shortstr.h"
#include "platform/core/result.h"

namespace mapengine {

struct MapSettings {
  // [Directories]: folders and files (paths are never cut).
  std::string Path_states;  // CDSTATE=
  std::string Path_data1;   // CDDATA1=
  std::string Path_data2;   // CDDATA2=
  std::string Path_data3;   // CDDATA3=
  std::string CdOvr, CdLib, CdCont, CdHelp, Bmp, Ovr, Lib;
  // [Visible]
  bool Underlay = false, Overlay = true, Mainlay = true, DBase = true;
  // [Modules]
  double BRatio = 8;
  int32_t LabelSpacing = 5;  // CSPC=
  int32_t PMode = 1;
  bool BkPnt = false;
  // [Overlays]
  bool LMain = true;
  // [Options]
  bool Hint = true, Tool = true, Status = true, Globe = true, Xdt = true, Pc = true, Beep = true, OptId = true;
  bool IgnoreMemory = false;   // IGNM=
  int32_t UnderlayStyle = 0;   // UMONO=
  int32_t UnderlayShadow = 10; // UMNT=
  // [ Font Info ]
  int32_t LabelMax = 9, LabelMin = 6;  // IMAX=, IMIN=
  double LabelDistance1 = 0.75, LabelDistance2 = 0.5;  // SMJ= sets both
  bool Shadows = true;  // SHADO=
  int32_t ShadeFactor = 128, ShadePolygon = 128;  // SHFACT=, SHPOL=
  bool BlackWhite = false;  // BWON=, written only
  bool ScaleBar = true;     // SCBAR=
  bool NetworkDisplay = false;  // NET=
  bool RouteDumpFile = false;   // PGR=
  bool SaveView = true;         // LVIEW=
  // [Printer]
  int32_t PrintSize = 1, FontSize = 1;
  ShortStr PrintTitle = "Current Map";  // at most 40
  int32_t Fps = 0;
  int32_t Unit = 1;  // 1 miles, 2 kilometres
  int32_t PrintBorder = 2;
  // [Search]
  ShortStr LastPlace = "Oakland";  // PLC=, at most 40
  ShortStr LastStreet = "1000";    // STR=, at most 40
  ShortStr LastZip = "94607";      // ZIP=, at most 10
  ShortStr LastAreaCode = "510";   // ACODE=, at most 10
  int32_t StreetState = 56;        // STNUM=
  int32_t SearchMode = 2;          // SMODE=
  std::array<std::array<int32_t, 2>, 6> ListChoices{};  // ZMARD=, dialogs 1..6
  // [Landmarks]
  // Landmark type switches 1..72 (all on at start); the file keeps types 1..69 (LAND=).
  static constexpr size_t kLandmarkFileTypes = 69;
  std::array<uint8_t, 72> LandmarkOn{};
  // [Shades]
  bool CountyShading = true, McdShading = true, PlaceShading = true, AutoQuery = true, StateShading = true;
  // [Fills]
  std::array<ShortStr, 3> Fills{};  // at most 40 each
  // Colours: the state colours by area code 1..72 and the shade table (COLORREFs; a state colour
  // with bit 27 set refers to shade table entry value + 1). Entries 2..25 are the area shades
  // 1..24 that colour schemes hold; the first 24 make the map palette and the file (PALSHD=).
  std::array<uint32_t, 72> StateColors{};
  static constexpr size_t kPaletteFileEntries = 24;
  std::array<uint32_t, 26> Palette{};

  MapSettings();
  void resetListChoices();  // dialogs 1 and 6 remember 0 and 2, the others 0 and 0
};

// Extra keys of other units (the route settings) join the file through an extension: its lines
// are written after the engine's sections, and the reader hands it the keys it claims.
struct ConfigExtension {
  std::vector<std::string> keys;  // "NAME=" each
  std::function<void(std::vector<std::string>& lines)> write;
  std::function<void(std::string_view key, std::string_view value)> read;
};

struct ConfigState {
  MapSettings settings;
  std::string ConfigDir;      // the user's configuration folder, fixed at start-up, ending with "/"
  std::string DataConfigDir;  // the data directory at start-up: its file seeds a user without one
  std::string ConfigFileName = "Geodrel40.cfg";
  bool AutoConfig = true;
  std::vector<ConfigExtension> extensions;
};

ConfigState& configState();

class Engine;
// Unit "Teskb": loads the name tables at start, frees them at stop.
void ConfigUnitStart(Engine& e);
void ConfigUnitStop(Engine& e);
inline MapSettings& mapSettings() { return configState().settings; }

// The recognised keys in table order; FindConfigKey gives a 1-based position, 0 when absent.
const std::vector<std::string_view>& ConfigKeys();
int FindConfigKey(std::string_view text);

// The file's text as the writer makes it (CR LF lines).
std::string ConfigFileText();
// Writes a temporary file beside `path` and renames it into place; the previous file is kept as the
// backup (path with its last character "b"). A failure leaves the old file, sets EngineError and
// is returned.
platform::Status WriteConfigFile(const std::string& path);
// Reads the file; a missing or unreadable file changes nothing but the saved view. Sets EngineError
// and returns the failure when the file cannot be read.
platform::Status ReadConfigFile(const std::string& path);
// Applies the lines of a configuration text (the reader's work after opening).
void ReadConfigText(std::string_view text);

void SetConfigName();
platform::Status AutoSaveConfig();
// Reads ConfigDir's file, or, while the user has none, the data directory's.
platform::Status AutoLoadConfig();

// Splits text at "," into up to four numbers (unparsable ones count as 0); with degrees each is
// stored as SafeRoundDbl(v * 15625), else SafeRoundDbl(v).
void ParseExtentKey(std::string_view text, MapUnit& x1, MapUnit& y1, MapUnit& x2, MapUnit& y2, bool degrees);
// u * 6.4e-5 with 6 decimals right-aligned in 9 characters.
std::string UnitsToDegText(MapUnit u);

// Resets every setting held here to its value before any file is read.
void ResetConfigSettings();

}  // namespace mapengine
