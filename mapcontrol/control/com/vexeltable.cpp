// IVexel: the members in their interface order, each with its DISPID, parameters and the code
// that converts the arguments and calls the map object. The table converts plain types itself;
// coordinates, item ids, enumerations, handles and texts are read here (vexelargs.h). An error of
// the map object or the engine becomes a failure code with error information.
#include "mapcontrol/control/com/vexel.h"
#include "mapcontrol/control/com/vexelargs.h"
#include "mapcontrol/control/com/vexelids.h"
#include "mapcontrol/control/mapobject/tvxmap.h"
#include "mapcontrol/control/tdefaultabout.h"

#include <QString>

#include <cmath>

#include "platform/core/numbers.h"

namespace vexel {

using comlite::Args;
using comlite::ArgumentError;
using comlite::ComError;
using comlite::DispatchTable;
using comlite::HResult;
using comlite::param;
using comlite::Variant;
using comlite::VarType;
using mapcontrol::Tvxmap;
namespace hresult = comlite::hresult;

namespace {

using Table = DispatchTable<Vexel>;
// Automation fixes these widths: Long is 32 bits and Short is 16, whatever C++ gives its own types
// of those names. A plain type is converted by the table before the handler runs, while kVariant
// leaves the reading to the handler.
constexpr VarType kLong = VarType::I4;
constexpr VarType kShort = VarType::I2;
constexpr VarType kDouble = VarType::R8;
constexpr VarType kBool = VarType::Bool;
constexpr VarType kText = VarType::String;
constexpr VarType kVariant = VarType::Variant;
constexpr HResult kOk = hresult::ok;

// Declared as VARIANT so that coordinate() does the reading inside the handler, where it is given
// both the argument's position and the member's name for its error.
comlite::ParamDesc coord(const char* name) { return param(name, kVariant); }
comlite::ParamDesc lng(const char* name) { return param(name, kLong); }
comlite::ParamDesc text(const char* name) { return param(name, kText); }

// A failed status of the map object or the engine, as the member's failure.
void check(const platform::Status& st, const char* member) {
  // The text is prefixed with the member, as in "LoadConfig: " followed by the status message. The
  // throw leaves the handler before its return kOk, so the host sees success only for a good
  // status.
  if (!st) throw ComError(hresult::unexpected, std::string(member) + ": " + st.message());
}

// A text argument given as any VARIANT (item labels and bitmap files).
std::string textOf(const Variant& v, size_t index, const char* member) {
  Variant s;
  // index counts from 0 as Args does, but the message counts from 1: a bad label given to
  // SetItemString has index 1 and reads "The argument 2 of SetItemString is no text". The error
  // object itself still carries the zero-based index.
  if (HResult h = comlite::convert(v, VarType::String, s); comlite::failed(h))
    throw ArgumentError(h, index, platform::cformat("The argument %zu of %s is no text (%s)", index + 1, member,
                                                    v.typeText().c_str()));
  return s.str();
}

// Wraps a const member function without parameters as a table getter. Only the member pointer is
// captured; the map object comes from v at each call, so the same entry works for whichever
// control is asked.
Table::GetFn getBool(bool (Tvxmap::*get)() const) {
  return [get](Vexel& v, Variant& out) {
    out = Variant::boolean((v.map().*get)());
    return kOk;
  };
}

template <typename Set>
Table::PutFn putBool(Set set) {
  // The setter is a callable on the map object and not a member pointer, so a property may do more
  // than one step on a write, as BackDraw does. It is captured by value because the lambda stays
  // in the table after the function that made it has returned.
  return [set](Vexel& v, const Variant& in) {
    set(v.map(), in.boolean());
    return kOk;
  };
}

// An enumeration property: reads zero-extended, writes 0..255 to the map object, which applies its
// own range.
template <typename Get, typename Set>
void enumProperty(Table& t, comlite::DispId id, const char* name, const char* type, Get get, Set set) {
  // name is captured as a bare pointer and used for errors long after this call has ended, so it
  // has to be a string literal or something else that lives as long as the table. The value itself
  // travels as a Long in both directions.
  t.property(
      id, name, kLong,
      [get](Vexel& v, Variant& out) {
        out = Variant::i4(static_cast<int32_t>(get(v.map())));
        return kOk;
      },
      [set, name](Vexel& v, const Variant& in) {
        set(v.map(), enumeration(in.integer(), 0, name));
        return kOk;
      },
      type);
}

// Several properties share one pair of map object calls and differ only in index. It is captured
// by value, since the parameter is gone by the time a host reads or writes the property.
void pathProperty(Table& t, comlite::DispId id, const char* name, int index) {
  t.property(
      id, name, kText,
      [index](Vexel& v, Variant& out) {
        out = Variant(v.map().DataPath(index));
        return kOk;
      },
      [index](Vexel& v, const Variant& in) {
        v.map().setDataPath(index, in.str());
        return kOk;
      });
}

void loadProperty(Table& t, comlite::DispId id, const char* name, int index) {
  t.property(
      id, name, kBool,
      [index](Vexel& v, Variant& out) {
        out = Variant::boolean(v.map().LoadFlag(index));
        return kOk;
      },
      [index](Vexel& v, const Variant& in) {
        v.map().setLoadFlag(index, in.boolean());
        return kOk;
      });
}

// The Double counterpart of getBool. It serves the read-only view values and also the read side of
// writable ones such as Scale and Miles.
Table::GetFn getDouble(double (Tvxmap::*get)() const) {
  return [get](Vexel& v, Variant& out) {
    out = Variant::r8((v.map().*get)());
    return kOk;
  };
}

// Builds the whole table in one pass. The using directive brings in the DISPID constants, so a
// bare Color or Font as the first argument is a number, and the string after it is the name a host
// uses. The calls stand in interface order, so a member inserted in the middle moves the place of
// those after it. Handlers capture no control object; they get it as v, which is what allows one
// table for them all.
Table makeTable() {
  using namespace dispid;
  Table t("IVexel", comlite::Guid::literal(kInterfaceId));
  t.desc().hidden = true;
  t.desc().help = "Dispatch interface for the Geodrel40 street-map control";

// One token does three jobs: for ZoomIn it is the DISPID constant, the published name "ZoomIn" and
// the map object's method, so the three have to be spelled alike. The macro drops any result. A
// member that takes arguments, or whose status has to reach the host, is therefore written out, as
// ExecPrint is.
#define VX_PLAIN(Name)                                        \
  t.method(Name, #Name, {}, [](Vexel& v, Args&, Variant&) {   \
    v.map().Name();                                           \
    return kOk;                                               \
  })

  VX_PLAIN(ExecZipcode);
  t.method(FindZip, "FindZip", {lng("zip")}, [](Vexel& v, Args& a, Variant&) {
    v.map().FindZip(a.i4(0));
    return kOk;
  });
  t.method(HeadsUp, "HeadsUp", {coord("x1"), coord("y1"), coord("x2"), coord("y2")}, kLong,
           [](Vexel& v, Args& a, Variant& r) {
             // The number passed to coordinate() is the parameter's position, from 0, in the list
             // above, and m is the member name for the error text. A parameter inserted in the
             // middle of a list means renumbering the reads of those behind it.
             const char* m = "HeadsUp";
             r = Variant::i4(v.map().HeadsUp(coordinate(a, 0, m), coordinate(a, 1, m), coordinate(a, 2, m),
                                             coordinate(a, 3, m)));
             return kOk;
           });
  t.method(Rotate, "Rotate", {coord("Value")}, [](Vexel& v, Args& a, Variant&) {
    v.map().Rotate(coordinate(a, 0, "Rotate"));
    return kOk;
  });
  t.method(ExecSearch, "ExecSearch", {text("title"), lng("t")}, [](Vexel& v, Args& a, Variant&) {
    // Texts meant for the engine pass through engineText on the way in, and texts it gives back
    // pass through hostText on the way out. File names and paths are handed over as the host wrote
    // them.
    v.map().ExecSearch(engineText(a.str(0)), a.i4(1));
    return kOk;
  });
  VX_PLAIN(ExecClosest);
  t.method(ExecRoadOption, "ExecRoadOption", {}, [](Vexel& v, Args&, Variant&) {
    v.map().ExecRoadOption();
    return kOk;
  });
  t.method(ExecRoute, "ExecRoute", {coord("x1"), coord("y1"), coord("x2"), coord("y2")},
           [](Vexel& v, Args& a, Variant&) {
             const char* m = "ExecRoute";
             v.map().ExecRoute(coordinate(a, 0, m), coordinate(a, 1, m), coordinate(a, 2, m), coordinate(a, 3, m));
             return kOk;
           });
  t.method(RoadOption, "RoadOption", {lng("n"), lng("v")}, [](Vexel& v, Args& a, Variant&) {
    v.map().RoadOption(a.i4(0), a.i4(1));
    return kOk;
  });
  t.method(DrawObject, "DrawObject", {lng("dc"), coord("x1"), coord("y1"), lng("tp"), lng("cl")},
           [](Vexel& v, Args& a, Variant&) {
             const char* m = "DrawObject";
             // The position is read in a statement of its own because C++ leaves the order of
             // evaluation within one call open. This way a bad coordinate ends the call before the
             // device context handle is looked up at all. DrawLine and DrawBubble keep the same
             // order.
             const double x = coordinate(a, 1, m), y = coordinate(a, 2, m);
             v.map().DrawObject(deviceContext(a, 0, m), x, y, a.i4(3), a.i4(4));
             return kOk;
           });
  t.method(FindClosest, "FindClosest", {coord("xctr"), coord("yctr"), coord("mradius")},
           [](Vexel& v, Args& a, Variant&) {
             const char* m = "FindClosest";
             v.map().FindClosest(coordinate(a, 0, m), coordinate(a, 1, m), coordinate(a, 2, m));
             return kOk;
           });
  t.method(LL2int, "LL2int", {coord("x"), coord("y")}, kLong, [](Vexel& v, Args& a, Variant& r) {
    r = Variant::i4(v.map().LL2int(coordinate(a, 0, "LL2int"), coordinate(a, 1, "LL2int")));
    return kOk;
  });
  t.method(FindRoute, "FindRoute", {coord("x1"), coord("y1"), coord("x2"), coord("y2"), lng("flag")},
           [](Vexel& v, Args& a, Variant&) {
             const char* m = "FindRoute";
             v.map().FindRoute(coordinate(a, 0, m), coordinate(a, 1, m), coordinate(a, 2, m), coordinate(a, 3, m),
                               a.i4(4));
             return kOk;
           });
  t.method(DrawNorth, "DrawNorth", {lng("dc"), lng("x"), lng("y")}, [](Vexel& v, Args& a, Variant&) {
    // x and y are plain Longs here and go on unchanged, whereas DrawObject reads its position
    // through coordinate().
    v.map().DrawNorth(deviceContext(a, 0, "DrawNorth"), a.i4(1), a.i4(2));
    return kOk;
  });
  t.property(PopupRoute, "PopupRoute", kBool, getBool(&Tvxmap::PopupRoute),
             putBool([](Tvxmap& m, bool b) { m.setPopupRoute(b); }));
  enumProperty(
      t, Coords, "Coords", "TxCoord", [](Tvxmap& m) { return int32_t(m.Coords()); },
      [](Tvxmap& m, int32_t e) {
        // enumeration() has already limited e to 0..255, so only the upper end needs a test. A
        // number beyond the known values is ignored, not refused: writing 2 passes enumeration(),
        // fails this test, leaves Coords as it was and still reports success. Mapmode, Toolbarmode
        // and the two bevels filter in the same way, with 2 as their last value.
        if (e <= 1) m.setCoords(mapcontrol::TCoord(e));
      });
  // These six have a getter and no setter, so a host can read them but has no way to write them
  // through the table.
  t.readOnly(LonLeft, "LonLeft", kDouble, getDouble(&Tvxmap::LonLeft));
  t.readOnly(LonRight, "LonRight", kDouble, getDouble(&Tvxmap::LonRight));
  t.readOnly(LatBottom, "LatBottom", kDouble, getDouble(&Tvxmap::LatBottom));
  t.readOnly(LatTop, "LatTop", kDouble, getDouble(&Tvxmap::LatTop));
  t.readOnly(Xcord, "Xcord", kDouble, getDouble(&Tvxmap::Xcord));
  t.readOnly(Ycord, "Ycord", kDouble, getDouble(&Tvxmap::Ycord));
  t.readOnly(Street, "Street", kText, [](Vexel& v, Variant& out) {
    out = Variant(hostText(v.map().Street()));
    return kOk;
  });
  t.property(
      Result, "Result", kText,
      [](Vexel& v, Variant& out) {
        out = Variant(hostText(v.map().Result()));
        return kOk;
      },
      [](Vexel& v, const Variant& in) {
        v.map().setResult(engineText(in.str()));
        return kOk;
      });
  t.property(
      Custom, "Custom", kLong,
      [](Vexel& v, Variant& out) {
        (void)v.map();
        // The cursor number is kept by the Vexel object and not by the map object, unlike the
        // Cursor property further down.
        out = Variant::i4(v.customCursor());
        return kOk;
      },
      [](Vexel& v, const Variant& in) {
        v.setCustomCursor(static_cast<int32_t>(in.integer()));
        return kOk;
      });
  t.property(
      Color, "Color", kVariant,
      [](Vexel& v, Variant& out) {
        // The value as the host wrote it (system colours keep their form), unless an option slot
        // changed the colour since.
        const uint32_t shown = v.map().Color().value();
        // Example: the host wrote the system colour 0x8000000F and it resolves to the colour now
        // shown, so the host reads 0x8000000F back and not the plain colour behind it. If the map
        // has since turned to 0x000000FF, the two differ and 0x000000FF is returned.
        uint32_t written = 0;
        // The result of resolveOleColor has to be tested first: if it fails, written may still be
        // 0, which would match a map shown in black.
        const bool same = resolveOleColor(v.oleColor(), written) && written == shown;
        out = Variant::ui4(same ? v.oleColor() : shown);
        return kOk;
      },
      [](Vexel& v, const Variant& in) {
        // Converting to 64 bits first keeps both spellings of a colour apart from real overflow. A
        // 32-bit target would have no room for the unsigned values above 2147483647.
        Variant n;
        if (HResult h = comlite::convert(in, VarType::I8, n); comlite::failed(h))
          throw ArgumentError(h, 0, "Color needs a colour number (" + in.typeText() + ")");
        // A colour arrives as a signed or an unsigned 32-bit value.
        const int64_t value = n.integer();
        // The accepted range joins the signed and the unsigned one. -2147483633 and 2147483663
        // both pass and both become 0x8000000F in the cast below, while 4294967296 is refused
        // because the cast would quietly turn it into 0.
        if (value < INT32_MIN || value > int64_t(UINT32_MAX))
          throw ArgumentError(hresult::overflow, 0, "The colour number is outside 32 bits");
        v.setOleColor(static_cast<uint32_t>(value));
        return kOk;
      },
      "OLE_COLOR");
  t.property(Screen_Aspect, "Screen_Aspect", kDouble, getDouble(&Tvxmap::Screen_Aspect),
             [](Vexel& v, const Variant& in) {
               v.map().setScreen_Aspect(in.real());
               return kOk;
             });
  t.property(Scale, "Scale", kDouble, getDouble(&Tvxmap::Scale), [](Vexel& v, const Variant& in) {
    v.map().setScale(in.real());
    return kOk;
  });
  t.property(Shade_Mcd, "Shade_Mcd", kBool, getBool(&Tvxmap::Shade_Mcd),
             putBool([](Tvxmap& m, bool b) { m.setShade_Mcd(b); }));
  t.property(Shade_Plc, "Shade_Plc", kBool, getBool(&Tvxmap::Shade_Plc),
             putBool([](Tvxmap& m, bool b) { m.setShade_Plc(b); }));
  t.property(Shade_Cnty, "Shade_Cnty", kBool, getBool(&Tvxmap::Shade_Cnty),
             putBool([](Tvxmap& m, bool b) { m.setShade_Cnty(b); }));
  t.property(Shade_State, "Shade_State", kBool, getBool(&Tvxmap::Shade_State),
             putBool([](Tvxmap& m, bool b) { m.setShade_State(b); }));
  enumProperty(
      t, Magnitude, "Magnitude", "TxMagnitude", [](Tvxmap& m) { return m.Magnitude(); },
      [](Tvxmap& m, int32_t e) { m.setMagnitude(e); });
  t.property(Miles, "Miles", kDouble, getDouble(&Tvxmap::Miles), [](Vexel& v, const Variant& in) {
    v.map().setMiles(in.real());
    return kOk;
  });
  t.property(Kms, "Kms", kDouble, getDouble(&Tvxmap::Kms), [](Vexel& v, const Variant& in) {
    v.map().setKms(in.real());
    return kOk;
  });
  // A second name for Scale: it has its own DISPID but uses the same getter and setter, so a write
  // to either one shows in both.
  t.property(VxScale, "VxScale", kDouble, getDouble(&Tvxmap::Scale), [](Vexel& v, const Variant& in) {
    v.map().setScale(in.real());
    return kOk;
  });
  t.property(AutoQuery, "AutoQuery", kBool, getBool(&Tvxmap::AutoQuery),
             putBool([](Tvxmap& m, bool b) { m.setAutoQuery(b); }));
  t.property(EdgePan, "EdgePan", kBool, getBool(&Tvxmap::EdgePan), putBool([](Tvxmap& m, bool b) { m.setEdgePan(b); }));
  enumProperty(
      t, Mapmode, "Mapmode", "TxMapmode", [](Tvxmap& m) { return int32_t(m.Mapmode()); },
      [](Tvxmap& m, int32_t e) {
        if (e <= 2) m.setMapmode(mapcontrol::TMapmode(e));
      });
  enumProperty(
      t, Mapunits, "Mapunits", "TxMapunit", [](Tvxmap& m) { return int32_t(m.Mapunits()); },
      [](Tvxmap& m, int32_t e) { m.setMapunits(mapcontrol::TMapunit(e)); });
  t.property(BackDraw, "BackDraw", kBool, getBool(&Tvxmap::BackDraw), putBool([](Tvxmap& m, bool b) {
               // Writing the present value ends here, so a host that sets the property repeatedly
               // causes no repaint. Only a real change goes on to the invalidate, which comes
               // after the new value is stored.
               if (b == m.BackDraw()) return;
               m.setBackDraw(b);
               m.invalidate(QRect(), false);
             }));
  t.property(AutoPaint, "AutoPaint", kBool, getBool(&Tvxmap::AutoPaint),
             putBool([](Tvxmap& m, bool b) { m.setAutoPaint(b); }));
  enumProperty(
      t, UnderlayStyle, "UnderlayStyle", "Txundmode", [](Tvxmap& m) { return int32_t(m.UnderlayStyle()); },
      [](Tvxmap& m, int32_t e) { m.setUnderlayStyle(mapcontrol::Tundmode(e)); });
  t.property(
      UnderlayShadow, "UnderlayShadow", kShort,
      [](Vexel& v, Variant& out) {
        // The interface has a signed 16-bit type where the map object takes an unsigned one, so
        // the bits are kept and not the number. A shadow of 40000 is read as -25536, and writing
        // -25536 gives 40000 again.
        out = Variant::i2(static_cast<int16_t>(v.map().UnderlayShadow()));
        return kOk;
      },
      [](Vexel& v, const Variant& in) {
        v.map().setUnderlayShadow(static_cast<uint16_t>(in.integer()));
        return kOk;
      });
  // The index is what selects the path in the map object; the name is only for the host. The pairs
  // have to agree with the map object's own numbering, and so do those of the Load_ flags below.
  pathProperty(t, Path_states, "Path_states", 0);
  pathProperty(t, Path_data1, "Path_data1", 1);
  pathProperty(t, Path_data2, "Path_data2", 2);
  pathProperty(t, Path_data3, "Path_data3", 3);
  t.property(
      UnderlayFile, "UnderlayFile", kText,
      [](Vexel& v, Variant& out) {
        out = Variant(v.map().UnderlayFile());
        return kOk;
      },
      [](Vexel& v, const Variant& in) {
        v.map().setUnderlayFile(in.str());
        return kOk;
      });
  t.property(SaveView, "SaveView", kBool, getBool(&Tvxmap::SaveView), putBool([](Tvxmap& m, bool b) { m.setSaveView(b); }));
  t.property(Synch, "Synch", kBool, getBool(&Tvxmap::Synch), putBool([](Tvxmap& m, bool b) { m.setSynch(b); }));
  t.property(
      Route, "Route", kText,
      [](Vexel& v, Variant& out) {
        out = Variant(hostText(v.map().Route()));
        return kOk;
      },
      [](Vexel& v, const Variant& in) {
        v.map().setRoute(engineText(in.str()));
        return kOk;
      });
  enumProperty(
      t, Toolbarmode, "Toolbarmode", "Txtbmode", [](Tvxmap& m) { return int32_t(m.Toolbarmode()); },
      [](Tvxmap& m, int32_t e) {
        // Besides values above 2, a write made while the control is being designed is dropped as
        // well. The host gets success in either case and can tell only by reading the property
        // back.
        if (e <= 2 && !m.IsDesigning()) m.setToolbarmode(mapcontrol::Ttbmode(e));
      });
  t.property(Mainlay, "Mainlay", kBool, getBool(&Tvxmap::Mainlay), putBool([](Tvxmap& m, bool b) { m.setMainlay(b); }));
  t.property(Overlay, "Overlay", kBool, getBool(&Tvxmap::Overlay), putBool([](Tvxmap& m, bool b) { m.setOverlay(b); }));
  t.property(Underlay, "Underlay", kBool, getBool(&Tvxmap::Underlay),
             putBool([](Tvxmap& m, bool b) { m.setUnderlay(b); }));
  loadProperty(t, Load_Air, "Load_Air", 0);
  loadProperty(t, Load_City, "Load_City", 1);
  loadProperty(t, Load_County, "Load_County", 2);
  loadProperty(t, Load_Highway, "Load_Highway", 3);
  loadProperty(t, Load_Hydro, "Load_Hydro", 4);
  loadProperty(t, Load_Landmark, "Load_Landmark", 5);
  loadProperty(t, Load_State, "Load_State", 6);
  t.property(Grid, "Grid", kBool, getBool(&Tvxmap::Grid), putBool([](Tvxmap& m, bool b) { m.setGrid(b); }));
  enumProperty(
      t, BevelInner, "BevelInner", "TxPanelBevel", [](Tvxmap& m) { return int32_t(m.BevelInner()); },
      [](Tvxmap& m, int32_t e) {
        if (e <= 2) m.setBevelInner(mapcontrol::TBevelCut(e));
      });
  enumProperty(
      t, BevelOuter, "BevelOuter", "TxPanelBevel", [](Tvxmap& m) { return int32_t(m.BevelOuter()); },
      [](Tvxmap& m, int32_t e) {
        if (e <= 2) m.setBevelOuter(mapcontrol::TBevelCut(e));
      });
  t.property(
      BevelWidth, "BevelWidth", kLong,
      [](Vexel& v, Variant& out) {
        out = Variant::i4(v.map().BevelWidth());
        return kOk;
      },
      [](Vexel& v, const Variant& in) {
        const int64_t w = in.integer();
        // Unlike the enumerations, a width out of range is an error: 0 or less is refused and the
        // old width stays. BorderWidth below does the same but accepts 0, which means no border.
        if (w < 1) throw ArgumentError(hresult::invalidArgument, 0, "BevelWidth is at least 1 pixel");
        v.map().setBevelWidth(static_cast<int>(w));
        return kOk;
      });
  t.property(
      BorderWidth, "BorderWidth", kLong,
      [](Vexel& v, Variant& out) {
        out = Variant::i4(v.map().BorderWidth());
        return kOk;
      },
      [](Vexel& v, const Variant& in) {
        const int64_t w = in.integer();
        if (w < 0) throw ArgumentError(hresult::invalidArgument, 0, "BorderWidth is at least 0 pixels");
        v.map().setBorderWidth(static_cast<int>(w));
        return kOk;
      });
  t.property(
      Enabled, "Enabled", kBool,
      [](Vexel& v, Variant& out) {
        out = Variant::boolean(v.map().isEnabled());
        return kOk;
      },
      putBool([](Tvxmap& m, bool b) { m.setEnabled(b); }));
  t.property(
      Font, "Font", VarType::Dispatch,
      [](Vexel& v, Variant& out) {
        // The host receives the font object itself as an interface pointer, not a description of
        // it. The ComPtr in the Variant holds the reference that travels with the result.
        out = Variant::dispatch(comlite::ComPtr<comlite::Dispatch>(v.font().get()));
        return kOk;
      },
      [](Vexel& v, const Variant& in) {
        // Only the raw pointer is handed over, and the Variant belongs to the caller. By the COM
        // rules, keeping the font beyond this call takes a reference of its own.
        v.setFont(in.dispatchValue().get());
        return kOk;
      },
      "IFontDisp");
  t.property(
      Visible, "Visible", kBool,
      [](Vexel& v, Variant& out) {
        (void)v.map();
        // Visibility is read from and written to the Vexel object, while Enabled above goes
        // straight to the map object.
        out = Variant::boolean(v.visible());
        return kOk;
      },
      [](Vexel& v, const Variant& in) {
        v.setVisible(in.boolean());
        return kOk;
      });
  t.method(Distance, "Distance", {coord("x1"), coord("y1"), coord("x2"), coord("y2")}, kLong,
           [](Vexel& v, Args& a, Variant& r) {
             const char* m = "Distance";
             r = Variant::i4(v.map().Distance(coordinate(a, 0, m), coordinate(a, 1, m), coordinate(a, 2, m),
                                              coordinate(a, 3, m)));
             return kOk;
           });
  VX_PLAIN(Redirty);
  t.method(DrawLine, "DrawLine",
           {lng("dc"), coord("x1"), coord("y1"), coord("x2"), coord("y2"), lng("w"), lng("cl"), lng("m")},
           [](Vexel& v, Args& a, Variant&) {
             const char* m = "DrawLine";
             // Position 0 is the device context, so the coordinates start at 1 and the three plain
             // numbers follow at 5 to 7. The "m" in the parameter list is an argument of the
             // member; the local m is the member's name for errors.
             const double x1 = coordinate(a, 1, m), y1 = coordinate(a, 2, m), x2 = coordinate(a, 3, m),
                          y2 = coordinate(a, 4, m);
             v.map().DrawLine(deviceContext(a, 0, m), x1, y1, x2, y2, a.i4(5), a.i4(6), a.i4(7));
             return kOk;
           });
  t.method(CenterView, "CenterView", {lng("x"), lng("y")}, [](Vexel& v, Args& a, Variant&) {
    // Takes Longs where GotoPoint takes coordinates, so the two are not interchangeable though
    // their parameters have the same names.
    v.map().CenterView(a.i4(0), a.i4(1));
    return kOk;
  });
  t.method(GotoPoint, "GotoPoint", {coord("x"), coord("y")}, [](Vexel& v, Args& a, Variant&) {
    v.map().GotoPoint(coordinate(a, 0, "GotoPoint"), coordinate(a, 1, "GotoPoint"));
    return kOk;
  });
  VX_PLAIN(Redraw);
  t.method(LonLatStr, "LonLatStr", {coord("x"), coord("y")}, kText, [](Vexel& v, Args& a, Variant& r) {
    r = Variant(hostText(v.map().LonLatStr(coordinate(a, 0, "LonLatStr"), coordinate(a, 1, "LonLatStr"))));
    return kOk;
  });
  t.method(DMS, "DMS", {coord("x")}, kText, [](Vexel& v, Args& a, Variant& r) {
    r = Variant(hostText(v.map().DMS(coordinate(a, 0, "DMS"))));
    return kOk;
  });
  t.method(Finditem, "Finditem", {coord("x"), coord("y")}, kLong, [](Vexel& v, Args& a, Variant& r) {
    r = Variant::i4(v.map().Finditem(coordinate(a, 0, "Finditem"), coordinate(a, 1, "Finditem")));
    return kOk;
  });
  t.method(SetItem, "SetItem", {lng("id"), coord("x"), coord("y")}, [](Vexel& v, Args& a, Variant&) {
    const char* m = "SetItem";
    // The host passes a Long, but the map object uses 16-bit ids, and itemId() does the narrowing.
    // Reading the id in its own statement means that a bad id is reported ahead of a bad
    // coordinate.
    const uint16_t id = itemId(a, 0, m);
    v.map().SetItem(id, coordinate(a, 1, m), coordinate(a, 2, m));
    return kOk;
  });
  t.method(SetItemBitmap, "SetItemBitmap", {lng("id"), lng("h")}, [](Vexel& v, Args& a, Variant&) {
    const char* m = "SetItemBitmap";
    const uint16_t id = itemId(a, 0, m);
    // Handle 0 takes the item's bitmap away.
    static const platform::Bitmap none;
    // Testing for 0 first keeps the empty handle away from bitmap(), which is there to look up a
    // real one. The shared empty bitmap stands in for it.
    const platform::Bitmap& b = a.i4(1) == 0 ? none : bitmap(a, 1, m);
    // The map object gets the handle number along with the bitmap; for a removal that is 0
    // together with the empty bitmap.
    v.map().SetItemBitmap(id, static_cast<uint32_t>(a.i4(1)), b);
    return kOk;
  });
  t.method(SetItemLocalBitmap, "SetItemLocalBitmap", {lng("id"), param("s", kVariant)},
           [](Vexel& v, Args& a, Variant&) {
             const char* m = "SetItemLocalBitmap";
             const uint16_t id = itemId(a, 0, m);
             // Two kinds of failure can come out of this line: a value that is no text fails in
             // textOf as an argument error, and a file the map object cannot use comes back as a
             // status that check() turns into a general one.
             check(v.map().SetItemLocalBitmap(id, textOf(a[1], 1, m)), m);
             return kOk;
           });
  VX_PLAIN(DeleteAllItems);
  t.method(DeleteItem, "DeleteItem", {lng("id")}, [](Vexel& v, Args& a, Variant&) {
    v.map().DeleteItem(itemId(a, 0, "DeleteItem"));
    return kOk;
  });
  t.method(DeleteItemRange, "DeleteItemRange", {lng("id1"), lng("id2")}, [](Vexel& v, Args& a, Variant&) {
    // Both ids go through itemId() before the map object is called, so one bad end of the range
    // means nothing is deleted. How the two ends relate to each other is not looked at here.
    v.map().DeleteItemRange(itemId(a, 0, "DeleteItemRange"), itemId(a, 1, "DeleteItemRange"));
    return kOk;
  });
  t.method(DrawBubble, "DrawBubble", {lng("dc"), coord("x"), coord("y"), text("temp")},
           [](Vexel& v, Args& a, Variant&) {
             const char* m = "DrawBubble";
             const double x = coordinate(a, 1, m), y = coordinate(a, 2, m);
             v.map().DrawBubble(deviceContext(a, 0, m), x, y, engineText(a.str(3)));
             return kOk;
           });
  t.method(DrawScalebar, "DrawScalebar", {lng("dc"), lng("x"), lng("y")}, [](Vexel& v, Args& a, Variant&) {
    v.map().DrawScalebar(deviceContext(a, 0, "DrawScalebar"), a.i4(1), a.i4(2));
    return kOk;
  });
  t.method(ResizeCtl, "ResizeCtl", {lng("dx"), lng("dy")}, [](Vexel& v, Args& a, Variant&) {
    v.map().ResizeCtl(a.i4(0), a.i4(1));
    return kOk;
  });
  t.method(OpenOverlay, "OpenOverlay", {text("filename")}, [](Vexel& v, Args& a, Variant&) {
    // The file name is passed without engineText, and the returned status goes through check() so
    // that a failed open reaches the host as an error.
    check(v.map().OpenOverlay(a.str(0)), "OpenOverlay");
    return kOk;
  });
  t.method(ExecMethod, "ExecMethod", {text("Value")}, [](Vexel& v, Args& a, Variant&) {
    // "FREEALL" is the one command the Vexel object carries out itself. The comparison is exact
    // and case-sensitive, so "freeall" is passed to the map object like any other text.
    if (a.str(0) == "FREEALL") v.freeAll();
    else v.map().ExecMethod(engineText(a.str(0)).view());
    return kOk;
  });
  VX_PLAIN(ExecLonLat);
  VX_PLAIN(ExecStreet);
  VX_PLAIN(ExecPlace);
  VX_PLAIN(ExecPhone);
  t.method(ExecPrint, "ExecPrint", {}, [](Vexel& v, Args&, Variant&) {
    // Written out and not done with VX_PLAIN because printing returns a status, which the macro
    // would drop.
    check(v.map().ExecPrint(), "ExecPrint");
    return kOk;
  });
  VX_PLAIN(ShowToolbar);
  t.method(FindStr, "FindStr",
           {text("temp"), text("temp2"), lng("add"), coord("xctr"), coord("yctr"), coord("mradius"), text("ststr")},
           [](Vexel& v, Args& a, Variant&) {
             const char* m = "FindStr";
             // The arguments mix three kinds, so the positions need care: texts at 0, 1 and 6, a
             // plain number at 2 and coordinates at 3 to 5.
             v.map().FindStr(engineText(a.str(0)), engineText(a.str(1)), a.i4(2), coordinate(a, 3, m),
                             coordinate(a, 4, m), coordinate(a, 5, m), engineText(a.str(6)));
             return kOk;
           });
  t.method(FindCity, "FindCity", {text("temp")}, [](Vexel& v, Args& a, Variant&) {
    v.map().FindCity(engineText(a.str(0)));
    return kOk;
  });
  t.method(FindACEX, "FindACEX", {text("temp")}, [](Vexel& v, Args& a, Variant&) {
    v.map().FindACEX(engineText(a.str(0)));
    return kOk;
  });
  // t.method returns a reference to the new entry, which allows hidden to be set on it right after
  // the call. Handle below uses the same form.
  t.method(Foundcity, "Foundcity", {text("temp")}, [](Vexel& v, Args& a, Variant&) {
     v.map().Foundcity(engineText(a.str(0)));
     return kOk;
   }).hidden = true;
  t.method(SavetoBitmap, "SavetoBitmap", {text("filename")}, [](Vexel& v, Args& a, Variant&) {
    // An empty name is refused here as an argument error, before the map object is asked to write.
    // Other file problems come back through its status.
    if (a.str(0).empty()) throw ArgumentError(hresult::invalidArgument, 0, "SavetoBitmap needs a file name");
    check(v.map().SavetoBitmap(a.str(0)), "SavetoBitmap");
    return kOk;
  });
  t.method(DirectDraw, "DirectDraw",
           {lng("dc"), lng("x"), lng("y"), lng("w"), lng("h"), param("flag", kBool), param("scaleflag", kBool),
            param("mono", kBool)},
           [](Vexel& v, Args& a, Variant&) {
             // The three flags are declared as kBool, so the table has converted them and
             // boolean() only reads them out. The position and size at 1 to 4 are plain Longs.
             v.map().DirectDraw(deviceContext(a, 0, "DirectDraw"), a.i4(1), a.i4(2), a.i4(3), a.i4(4), a.boolean(5),
                                a.boolean(6), a.boolean(7));
             return kOk;
           });
  VX_PLAIN(ClrStrBubble);
  VX_PLAIN(HideAllItems);
  VX_PLAIN(ShowAllItems);
  t.method(SetItem2Front, "SetItem2Front", {lng("id")}, [](Vexel& v, Args& a, Variant&) {
    v.map().SetItem2Front(itemId(a, 0, "SetItem2Front"));
    return kOk;
  });
  t.method(SetItem2Back, "SetItem2Back", {lng("id")}, [](Vexel& v, Args& a, Variant&) {
    v.map().SetItem2Back(itemId(a, 0, "SetItem2Back"));
    return kOk;
  });
  t.property(
      Cursor, "Cursor", kShort,
      [](Vexel& v, Variant& out) {
        // Signed in both directions, unlike UnderlayShadow, so a negative cursor number keeps its
        // value on the way out and back in.
        out = Variant::i2(static_cast<int16_t>(v.map().cursorNumber()));
        return kOk;
      },
      [](Vexel& v, const Variant& in) {
        v.map().setCursorNumber(static_cast<int16_t>(in.integer()));
        return kOk;
      });
  t.readOnly(Handle, "Handle", kLong, [](Vexel& v, Variant& out) {
     // The handle's bits are handed out as a signed Long, so a value from 0x80000000 upward looks
     // negative to the host. Code that compares handles should compare the 32 bits and not the
     // sign.
     out = Variant::i4(static_cast<int32_t>(v.windowHandle()));
     return kOk;
   }).hidden = true;
  t.readOnly(IsDrawing, "IsDrawing", kBool, getBool(&Tvxmap::IsDrawing));
  enumProperty(
      t, LLmode, "LLmode", "TxLLmode", [](Tvxmap& m) { return m.LLmode(); },
      [](Tvxmap& m, int32_t e) { m.setLLmode(e); });
  // The map object's accessors are called TitleP here and TitleU for TitleUser, so a search for
  // the interface names will not lead to them.
  t.property(
      TitlePrint, "TitlePrint", kText,
      [](Vexel& v, Variant& out) {
        out = Variant(hostText(v.map().TitleP()));
        return kOk;
      },
      [](Vexel& v, const Variant& in) {
        v.map().setTitleP(engineText(in.str()));
        return kOk;
      });
  t.property(
      TitleUser, "TitleUser", kText,
      [](Vexel& v, Variant& out) {
        out = Variant(hostText(v.map().TitleU()));
        return kOk;
      },
      [](Vexel& v, const Variant& in) {
        v.map().setTitleU(engineText(in.str()));
        return kOk;
      });
  t.method(Aboutbox, "Aboutbox", {}, [](Vexel&, Args&, Variant&) {
    // The box belongs to no particular control, so neither the Vexel object nor its map is used.
    mapcontrol::ShowAboutBox();
    return kOk;
  });
  t.method(Lat2Int, "Lat2Int", {coord("y")}, kLong, [](Vexel& v, Args& a, Variant& r) {
    r = Variant::i4(v.map().Lat2Int(coordinate(a, 0, "Lat2Int")));
    return kOk;
  });
  t.method(Lon2Int, "Lon2Int", {coord("x")}, kLong, [](Vexel& v, Args& a, Variant& r) {
    r = Variant::i4(v.map().Lon2Int(coordinate(a, 0, "Lon2Int")));
    return kOk;
  });
  t.method(Int2Lat, "Int2Lat", {lng("y")}, kDouble, [](Vexel& v, Args& a, Variant& r) {
    // The opposite direction to Lat2Int: the integer comes in as a plain Long without
    // coordinate(), and the result goes out as a Double.
    r = Variant::r8(v.map().Int2Lat(a.i4(0)));
    return kOk;
  });
  t.method(Int2Lon, "Int2Lon", {lng("x")}, kDouble, [](Vexel& v, Args& a, Variant& r) {
    r = Variant::r8(v.map().Int2Lon(a.i4(0)));
    return kOk;
  });
  VX_PLAIN(Refresh);
  t.property(AutoConfig, "AutoConfig", kBool, getBool(&Tvxmap::AutoConfig),
             putBool([](Tvxmap& m, bool b) { m.setAutoConfig(b); }));
  t.method(LoadConfig, "LoadConfig", {text("path")}, [](Vexel& v, Args& a, Variant&) {
    check(v.map().LoadConfig(a.str(0)), "LoadConfig");
    return kOk;
  });
  t.method(SaveConfig, "SaveConfig", {text("path")}, [](Vexel& v, Args& a, Variant&) {
    check(v.map().SaveConfig(a.str(0)), "SaveConfig");
    return kOk;
  });
  t.method(SetItemString, "SetItemString", {lng("id"), param("s", kVariant)}, [](Vexel& v, Args& a, Variant&) {
    const char* m = "SetItemString";
    const uint16_t id = itemId(a, 0, m);
    // Two steps with different tasks: textOf turns whatever VARIANT the host gave into a string or
    // fails naming argument 2, and engineText then puts that string into the form the map object
    // takes.
    v.map().SetItemString(id, engineText(textOf(a[1], 1, m)));
    return kOk;
  });
  t.method(SetItemVis, "SetItemVis", {lng("id"), param("flag", kBool)}, [](Vexel& v, Args& a, Variant&) {
    v.map().SetItemVis(itemId(a, 0, "SetItemVis"), a.boolean(1));
    return kOk;
  });
  t.method(SetOption, "SetOption", {lng("n"), lng("v")}, kLong, [](Vexel& v, Args& a, Variant& r) {
    // An option can change state that has a property of its own, which is why the Color getter
    // compares before it answers.
    r = Variant::i4(v.map().SetOption(a.i4(0), a.i4(1)));
    return kOk;
  });
  t.method(QueryObj, "QueryObj", {coord("x"), coord("y")}, [](Vexel& v, Args& a, Variant&) {
    v.map().QueryObj(coordinate(a, 0, "QueryObj"), coordinate(a, 1, "QueryObj"));
    return kOk;
  });
  t.property(
      VxParent, "VxParent", kLong,
      [](Vexel& v, Variant& out) {
        (void)v.map();
        // VxParent is a static member of Tvxmap, so one value is shared by all controls in the
        // process. It is held as a widget pointer, and windowValue() turns that into the number a
        // host expects.
        out = Variant::i4(static_cast<int32_t>(windowValue(Tvxmap::VxParent())));
        return kOk;
      },
      [](Vexel& v, const Variant& in) {
        (void)v.map();
        const int32_t value = static_cast<int32_t>(in.integer());
        // 0 clears the parent without a handle lookup. For other values the result is cast to
        // QWidget with no run-time check, so the kind asked for has to stay Window. The lookup
        // comes first so that a handle it rejects with an exception leaves the old parent in
        // place.
        QWidget* w = value == 0 ? nullptr
                                : static_cast<QWidget*>(handleObject(value, comlite::HandleKind::Window, 0, "VxParent"));
        // The map object will hold only the pointer, so the host's number is recorded beside the
        // widget before the parent is set. A getter call can then go back from the widget to a
        // number.
        rememberWindowValue(w, static_cast<uint32_t>(value));
        Tvxmap::setVxParent(w);
        return kOk;
      });
  VX_PLAIN(ZoomAll);
  VX_PLAIN(ZoomIn);
  t.method(ZoomIWindow, "ZoomIWindow", {lng("x1"), lng("y1"), lng("x2"), lng("y2")}, [](Vexel& v, Args& a, Variant&) {
    // The corners are plain Longs, while ZoomWindow below takes its corners as coordinates through
    // coordinate().
    v.map().ZoomIWindow(a.i4(0), a.i4(1), a.i4(2), a.i4(3));
    return kOk;
  });
  VX_PLAIN(ZoomLast);
  VX_PLAIN(ZoomOverlay);
  VX_PLAIN(ZoomOut);
  t.method(ZoomPan, "ZoomPan", {lng("i")}, [](Vexel& v, Args& a, Variant&) {
    v.map().ZoomPan(a.i4(0));
    return kOk;
  });
  VX_PLAIN(ZoomUnderlay);
  t.method(ZoomWindow, "ZoomWindow", {coord("x1"), coord("y1"), coord("x2"), coord("y2")},
           [](Vexel& v, Args& a, Variant&) {
             const char* m = "ZoomWindow";
             v.map().ZoomWindow(coordinate(a, 0, m), coordinate(a, 1, m), coordinate(a, 2, m), coordinate(a, 3, m));
             return kOk;
           });
  t.readOnly(VxPalette, "VxPalette", kLong, [](Vexel& v, Variant& out) {
    // Handed out like Handle: the 32 bits as a signed Long, with no setter.
    out = Variant::i4(static_cast<int32_t>(v.paletteHandle()));
    return kOk;
  });
  t.method(ExecMem, "ExecMem", {lng("dmem")}, kLong, [](Vexel& v, Args& a, Variant& r) {
    r = Variant::i4(v.map().ExecMem(a.i4(0)));
    return kOk;
  });
  t.method(FindClosestPlace, "FindClosestPlace",
           {param("x", kDouble), param("y", kDouble), param("r", kDouble), lng("pop"), lng("t")}, kText,
           [](Vexel& v, Args& a, Variant& r) {
             // x, y and r are declared as Doubles, so the table converts them and coordinate() is
             // not involved. Infinity and NaN are valid Doubles and would get through that
             // conversion, so they are stopped here. For a NaN radius i is 2, and the message
             // names argument 3.
             for (size_t i = 0; i < 3; ++i)
               if (!std::isfinite(a.r8(i)))
                 throw ArgumentError(hresult::overflow, i,
                                     platform::cformat("The argument %zu of FindClosestPlace is no finite number", i + 1));
             r = Variant(hostText(v.map().FindClosestPlace(a.r8(0), a.r8(1), a.r8(2), a.i4(3), a.i4(4))));
             return kOk;
           });
  t.method(SetDirtyRect, "SetDirtyRect", {lng("left"), lng("top"), lng("right"), lng("bottom")},
           [](Vexel& v, Args& a, Variant&) {
             v.map().SetDirtyRect(a.i4(0), a.i4(1), a.i4(2), a.i4(3));
             return kOk;
           });
  t.method(SetItemAngle, "SetItemAngle", {lng("id"), lng("angle")}, [](Vexel& v, Args& a, Variant&) {
    // Only the id is checked; the angle goes to the map object as the host gave it.
    v.map().SetItemAngle(itemId(a, 0, "SetItemAngle"), a.i4(1));
    return kOk;
  });
#undef VX_PLAIN
  return t;
}

}  // namespace

// The table is built on the first call and shared by all Vexel objects from then on. C++
// guarantees that a local static is initialised once even if threads arrive together, and that an
// exception from makeTable leaves it unbuilt, so the next call tries again. It is handed out as
// const because every control relies on the same entries.
const DispatchTable<Vexel>& Vexel::table() {
  static const DispatchTable<Vexel> t = makeTable();
  return t;
}

}  // namespace vexel
