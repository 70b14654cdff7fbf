// The server module of Geodrel40: the type library (IVexel, IVexelEvents, the class Vexel and
// the enumerations), the control's class with its registration values, the four property page
// classes, the toolbox picture and the exported entry points.
#include <array>

#include "mapcontrol/control/com/vexel.h"
#include "mapcontrol/control/com/vexelids.h"
#include "mapcontrol/control/com/vexelpages.h"
#include "mapcontrol/control/creationfailure.h"
#include "platform/comlite/server.h"

namespace vexel {
namespace {

using comlite::ClassEntry;
using comlite::EnumDesc;
using comlite::Guid;

std::vector<EnumDesc> enumerations() {
  return {
      {"TxMagnitude",
       {{"M500_0", 0}, {"M300_0", 1}, {"M200_0", 2}, {"M100_0", 3}, {"M050_0", 4}, {"M030_0", 5}, {"M020_0", 6},
        {"M010_0", 7}, {"M005_0", 8}, {"M003_0", 9}, {"M002_0", 10}, {"M001_0", 11}, {"M000_5", 12}, {"M000_3", 13},
        {"M000_2", 14}, {"M000_1", 15}}},
      {"TxMapmode", {{"MdZoom", 0}, {"MdUser", 1}, {"MdStreet", 2}}},
      {"TxMapunit", {{"MuMi", 0}, {"Mukm", 1}}},
      {"Txundmode", {{"UndUser", 0}, {"UndMono", 1}, {"UndTopo", 2}, {"UndShadow", 3}}},
      {"Txtbmode", {{"TbHide", 0}, {"TbFix", 1}, {"TbFloat", 2}}},
      {"TxPanelBevel", {{"bvNone", 0}, {"bvLowered", 1}, {"bvRaised", 2}}},
      {"TxMouseButton", {{"mbLeft", 0}, {"mbRight", 1}, {"mbMiddle", 2}}},
      {"TxLLmode", {{"TmHMS", 0}, {"TmDEG", 1}, {"TmBIG", 2}, {"TmSMALL", 3}}},
      {"TxCoord", {{"CdLonlat", 0}, {"CdLatLon", 1}}},
      {"TxRteOps",
       {{"RT_Clear", 0}, {"RT_Spots", 1}, {"RT_Hatch", 2}, {"RT_Zoom", 4}, {"RT_Short", 16}, {"RT_Fast", 32},
        {"RT_Direct", 48}, {"RT_Hours", 64}, {"RT_Km", 128}, {"RT_Total", 512}, {"RT_PrtMap", 1024},
        {"RT_PrtDir", 2048}}},
  };
}

constexpr const char* kControlDescription = "Geodrel40 street-map control";

comlite::ServerModule& module() {
  static comlite::ServerModule m = [] {
    comlite::TypeLibraryDesc lib;
    lib.name = kLibraryName;
    lib.help = "Geodrel40 OCX Library (D)";
    lib.libid = Guid::literal(kLibraryId);
    lib.versionMajor = kLibraryVersionMajor;
    lib.versionMinor = kLibraryVersionMinor;
    lib.locale = 0x0409;
    lib.describesControls = true;
    lib.interfaces.push_back(Vexel::table().desc());
    lib.interfaces.push_back(Vexel::eventDescription());
    lib.classes.push_back(comlite::CoclassDesc{kClassName, Guid::literal(kClassId), true, kControlDescription, "IVexel",
                                               "IVexelEvents"});
    lib.enums = enumerations();

    std::vector<ClassEntry> classes;
    ClassEntry control;
    control.clsid = Guid::literal(kClassId);
    control.name = kClassName;
    control.description = kControlDescription;
    control.progId = kProgId;
    control.control = true;
    // Simple frame and acts-like-label as the control asks, with what its factory adds.
    control.miscStatus = kMiscStatus;
    control.toolboxBitmap = kToolboxBitmap;
    control.verbs = {"Properties,0,2"};
    control.create = mapcontrol::showingCreationFailures(comlite::creatorOf<Vexel>(), kClassName);
    classes.push_back(std::move(control));
    const std::array<const char*, 4> pageIds = {kPageScreenId, kPagePathsId, kPageOverlaysId, kPageUnderlayId};
    for (int i = 0; i < 4; ++i) {
      ClassEntry page;
      page.clsid = Guid::literal(pageIds[size_t(i)]);
      page.name = "TPropertyPage" + std::to_string(i + 1);
      page.description = page.name + " property page";
      page.propertyPage = true;
      page.create = [i](comlite::LiveCount* live) { return makePropertyPage(i, live); };
      classes.push_back(std::move(page));
    }
    return comlite::ServerModule(std::move(lib), std::move(classes));
  }();
  return m;
}

}  // namespace

std::vector<uint32_t> toolboxPicture() {
  // A folded street map in 16 colours: a silver sheet with a dark frame, a blue river, two
  // yellow roads crossing and a red pin.
  constexpr uint32_t K = 0x000000, S = 0xC0C0C0, W = 0xFFFFFF, G = 0x808080, B = 0x0000FF, Y = 0xFFFF00,
                     R = 0xFF0000, N = 0x008000;
  static const char* rows[16] = {
      "................", ".KKKKKKKKKKKKKK.", ".KWWWWYWWWWWWGK.", ".KWWWWYWWWRRWGK.",
      ".KWBWWYWWWRRWGK.", ".KWWBWYWWWWRWGK.", ".KYYYYYYYYYYYYK.", ".KWWWBYWNNWWWGK.",
      ".KWWWWBWNNWWWGK.", ".KWWWWYBWWWWWGK.", ".KWWWWYWBWWWWGK.", ".KWWWWYWWBBWWGK.",
      ".KWWWWYWWWWBBGK.", ".KGGGGGGGGGGGGK.", ".KKKKKKKKKKKKKK.", "................"};
  std::vector<uint32_t> px;
  px.reserve(256);
  for (const char* row : rows) {
    for (int x = 0; x < 16; ++x) {
      switch (row[x]) {
        case 'K': px.push_back(K); break;
        case 'W': px.push_back(W); break;
        case 'G': px.push_back(G); break;
        case 'B': px.push_back(B); break;
        case 'Y': px.push_back(Y); break;
        case 'R': px.push_back(R); break;
        case 'N': px.push_back(N); break;
        default: px.push_back(S); break;
      }
    }
  }
  return px;
}

}  // namespace vexel

COMLITE_SERVER_ENTRY_POINTS(vexel::module)

// The library's pictures by resource number: the toolbox picture 401. With `pixels` null only the
// size is given; otherwise `pixels` takes width x height values 0x00RRGGBB, row by row.
COMLITE_ENTRY comlite::HResult DllGetBitmapResource(int32_t id, uint32_t* pixels, int32_t* width, int32_t* height) {
  if (!width || !height) return comlite::hresult::badPointer;
  if (id != vexel::kToolboxBitmap) return comlite::hresult::invalidArgument;
  *width = *height = 16;
  if (pixels) {
    const std::vector<uint32_t> px = vexel::toolboxPicture();
    std::copy(px.begin(), px.end(), pixels);
  }
  return comlite::hresult::ok;
}
