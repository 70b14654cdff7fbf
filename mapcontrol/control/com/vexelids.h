#pragma once
// The fixed identities of the map control Geodrel40 and the DISPIDs of its dispatch interface
// IVexel and its event interface IVexelEvents. Header only and free of any library: the control
// builds its dispatch table and type library on these constants, and a host (the viewer) calls
// the control by them without linking anything of the map.
//
// Device contexts travel as 32-bit values of comlite's HandleTable, of kind DeviceContext, each
// naming a platform::Dc that the caller (or, in an event, the control) keeps alive for the call.
// Coordinates travel as VARIANTs in degrees; texts as UTF-8 strings.
#include <cstdint>

namespace vexel {

// The creatable control class "Vexel" and its program id.
inline constexpr const char* kClassId = "{B233AB88-B955-4F03-A280-81DB89239660}";
inline constexpr const char* kProgId = "Geodrel40.Vexel";
inline constexpr const char* kClassName = "Vexel";
// IVexel (dual), IVexelEvents (dispatch only) and the type library "Geodrel40" 4.0.
inline constexpr const char* kInterfaceId = "{94B6C660-6BCD-4230-A740-B00B4DE83DD3}";
inline constexpr const char* kEventsId = "{E50B3B56-5696-48F3-AB4C-56E90AA6C98C}";
inline constexpr const char* kLibraryId = "{709E4445-E8D4-47CF-ACF6-E9C292CF6A89}";
inline constexpr const char* kLibraryName = "Geodrel40";
inline constexpr int kLibraryVersionMajor = 4;
inline constexpr int kLibraryVersionMinor = 0;
// The four property pages, in the order the control names them. The fourth shares its value with
// IVexelEvents: one is a class id, the other an interface id, and the two never meet.
inline constexpr const char* kPageScreenId = "{639ECE91-8FFB-4235-BBDD-9E95A9350F61}";
inline constexpr const char* kPagePathsId = "{D1915DF3-A8E0-4DE7-914B-DB87CDC6B368}";
inline constexpr const char* kPageOverlaysId = "{D9C78CF4-A779-4EDA-84F4-7BBA0D43E9FF}";
inline constexpr const char* kPageUnderlayId = kEventsId;
// Registration values of the class.
inline constexpr uint32_t kMiscStatus = 205201;  // 0x32191
inline constexpr int kToolboxBitmap = 401;

// The control id and window name every host window of the viewer gives the control.
inline constexpr int kViewerControlId = 2001;
inline constexpr const char* kViewerWindowName = "VEXEL";

// IVexel members. A property's read and write share its DISPID.
namespace dispid {
enum : int32_t {
  ExecZipcode = 1,
  FindZip = 2,
  HeadsUp = 3,
  Rotate = 4,
  ExecSearch = 5,
  ExecClosest = 6,
  ExecRoadOption = 7,
  ExecRoute = 8,
  RoadOption = 9,
  DrawObject = 10,
  FindClosest = 11,
  LL2int = 12,
  FindRoute = 13,
  DrawNorth = 14,
  PopupRoute = 15,
  Coords = 17,
  LonLeft = 18,
  LonRight = 19,
  LatBottom = 20,
  LatTop = 21,
  Xcord = 22,
  Ycord = 23,
  Street = 24,
  Result = 25,
  Custom = 26,
  Color = 27,
  Screen_Aspect = 28,
  Scale = 29,
  Shade_Mcd = 30,
  Shade_Plc = 31,
  Shade_Cnty = 32,
  Shade_State = 33,
  Magnitude = 34,
  Miles = 35,
  Kms = 36,
  VxScale = 37,
  AutoQuery = 38,
  EdgePan = 39,
  Mapmode = 40,
  Mapunits = 41,
  BackDraw = 42,
  AutoPaint = 43,
  UnderlayStyle = 44,
  UnderlayShadow = 45,
  Path_states = 46,
  Path_data1 = 47,
  Path_data2 = 48,
  Path_data3 = 49,
  UnderlayFile = 50,
  SaveView = 51,
  Synch = 52,
  Route = 53,
  Toolbarmode = 54,
  Mainlay = 55,
  Overlay = 56,
  Underlay = 57,
  Load_Air = 58,
  Load_City = 59,
  Load_County = 60,
  Load_Highway = 61,
  Load_Hydro = 62,
  Load_Landmark = 63,
  Load_State = 64,
  Grid = 65,
  BevelInner = 66,
  BevelOuter = 67,
  BevelWidth = 68,
  BorderWidth = 69,
  Enabled = 70,
  Font = 71,
  Visible = 73,
  Distance = 74,
  Redirty = 76,
  DrawLine = 77,
  TitlePrint = 82,
  TitleUser = 83,
  CenterView = 89,
  GotoPoint = 90,
  Redraw = 91,
  LonLatStr = 92,
  DMS = 93,
  Finditem = 94,
  SetItem = 95,
  SetItemBitmap = 96,
  SetItemLocalBitmap = 97,
  VxParent = 98,
  VxPalette = 99,
  DeleteAllItems = 100,
  DeleteItem = 101,
  DeleteItemRange = 102,
  DrawBubble = 105,
  DrawScalebar = 106,
  ResizeCtl = 107,
  OpenOverlay = 108,
  ExecMethod = 109,
  ExecLonLat = 110,
  ExecStreet = 111,
  ExecPlace = 112,
  ExecPhone = 113,
  ExecPrint = 114,
  ShowToolbar = 115,
  FindStr = 116,
  FindCity = 117,
  FindACEX = 118,
  Foundcity = 119,
  SavetoBitmap = 122,
  DirectDraw = 123,
  ClrStrBubble = 124,
  HideAllItems = 125,
  ShowAllItems = 126,
  SetItem2Front = 127,
  SetItem2Back = 128,
  Lat2Int = 129,
  Lon2Int = 130,
  Int2Lat = 131,
  Int2Lon = 132,
  IsDrawing = 133,
  LLmode = 134,
  Cursor = 135,
  Handle = 136,
  Refresh = 137,
  AutoConfig = 138,
  LoadConfig = 139,
  SaveConfig = 140,
  SetItemString = 385,
  SetItemVis = 390,
  SetOption = 395,
  QueryObj = 400,
  ZoomAll = 698,
  ZoomIn = 699,
  ZoomIWindow = 700,
  ZoomLast = 701,
  ZoomOverlay = 702,
  ZoomOut = 703,
  ZoomPan = 704,
  ZoomUnderlay = 705,
  ZoomWindow = 706,
  ExecMem = 800,
  FindClosestPlace = 802,
  SetDirtyRect = 804,
  SetItemAngle = 806,
  Aboutbox = -552,
};
}  // namespace dispid

// IVexelEvents: method calls without a result.
namespace event {
enum : int32_t {
  FindRte = 1,
  PaintAfter = 2,    // dc
  PaintBefore = 3,   // dc
  FindDir = 4,       // one directions line
  Find = 5,
  FindPlace = 6,
  Status = 7,        // percentage
  Direct = 8,        // dc
  DirectBefore = 9,  // dc
  Click = 10,
  DblClick = 11,
  Resize = 12,
  MouseDown = -605,  // button, shift, x, y
  MouseMove = -606,  // buttons held, shift, x, y
  MouseUp = -607,    // button, shift, x, y
};
inline constexpr int kCount = 15;
}  // namespace event

// Bits of ZoomPan's direction.
namespace pan {
enum : int32_t { West = 1, East = 2, North = 4, South = 8 };
}

// Values of Mapmode.
namespace mapmode {
enum : int32_t { Zoom = 0, User = 1, Street = 2 };
}

}  // namespace vexel
