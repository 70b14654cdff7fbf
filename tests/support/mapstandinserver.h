#pragma once
// The body every stand-in for the map control shares: the members the viewer calls on the
// DISPIDs of vexelids.h, answered from a kept extent, the 15 events, the test members of
// mapstandin.h, and the server module that registers it like the real control.
//
// A stand-in `T : MapStandIn<T>` brings its window (makeWidget) and says where its view lives
// and when it repaints:
//   MapStandIn<T>::View& view();   its extent (its own, or one the process shares)
//   void repaintAfterZoom();       the view moved
//   void redraw();                 the Redraw member
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "mapcontrol/control/com/vexelids.h"
#include "platform/comlite/control.h"
#include "platform/comlite/handletable.h"
#include "platform/comlite/membertable.h"
#include "platform/comlite/server.h"
#include "platform/draw/dcpainter.h"
#include "platform/gui/inputmessages.h"
#include "tests/support/mapstandin.h"

namespace mapstandin {

template <class T>
class MapStandIn : public comlite::ControlObject<T> {
 public:
  struct View {
    double west = -100, east = -80, south = 30, north = 45;  // the shared default view
  };

  static const comlite::Guid& eventInterface() {
    static const comlite::Guid g = comlite::Guid::literal(vexel::kEventsId);
    return g;
  }
  std::vector<comlite::Guid> pageIds() const { return {}; }
  // Built on first use and shared by all objects of type T, so handlers take the object as an
  // argument instead of capturing one.
  static const comlite::DispatchTable<T>& table() {
    static const comlite::DispatchTable<T> t = makeTable();
    return t;
  }

  // Throws before it logs, so a call refused by failing leaves no name behind; handlers call it
  // before they change anything, which keeps the state as it was too. Two calls read as
  // "Redraw;ZoomIn;".
  void note(const std::string& name) {
    if (failing) throw comlite::ComError(comlite::hresult::fail, kFailureText);
    log += name;
    log += ';';
  }

  // The listener receives a number in place of the context. It stands for dc while h lives, which
  // covers the fire call.
  void fireWithDc(int32_t id, platform::Dc& dc) {
    comlite::ScopedHandle h(comlite::HandleKind::DeviceContext, &dc);
    this->fire(id, {comlite::Variant::i4(static_cast<int32_t>(h.value()))});
  }
  // One paint of the map's window: counted, and PaintBefore and PaintAfter with its context.
  void paintEvents(platform::Dc& dc) {
    // Counted before the events, so a listener that reads PaintCount already sees this paint. One
    // handle serves both events, which therefore carry the same number.
    ++paints;
    comlite::ScopedHandle h(comlite::HandleKind::DeviceContext, &dc);
    this->fire(vexel::event::PaintBefore, {comlite::Variant::i4(static_cast<int32_t>(h.value()))});
    this->fire(vexel::event::PaintAfter, {comlite::Variant::i4(static_cast<int32_t>(h.value()))});
  }
  // The mouse as the real control reports it (its map object's mouse handling): a press fires
  // MouseDown; a release fires Click first, when it ends a press of the left button in this window
  // and comes up inside it, and then MouseUp; a double click fires DblClick (left button) and then
  // MouseDown, and its release is no click; a move fires MouseMove with the buttons held. Buttons
  // are 1 left, 2 right, 4 middle; `shift` is Shift 1, Ctrl 2, Alt 4.
  enum class Mouse { Press, Release, DoubleClick, Move };
  // button counts for presses, releases and double clicks, held for moves; the other one is
  // ignored.
  void mouse(Mouse what, int button, int held, int shift, int x, int y, bool inside) {
    using comlite::Variant;
    auto args = [&](int b) {
      return std::vector<Variant>{Variant::i2(static_cast<int16_t>(b)), Variant::i2(static_cast<int16_t>(shift)),
                                  Variant::i4(x), Variant::i4(y)};
    };
    switch (what) {
      case Mouse::Move: this->fire(vexel::event::MouseMove, args(held)); break;
      case Mouse::Press:
        // Each press overwrites the flag: left down, right down, left up gives no Click, because
        // the right press set it to false.
        leftPressed_ = button == 1;
        this->fire(vexel::event::MouseDown, args(button));
        break;
      // leftPressed_ is left alone here. The release before it has cleared it, so a full double
      // click fires MouseDown, Click, MouseUp, DblClick, MouseDown, MouseUp.
      case Mouse::DoubleClick:
        if (button == 1) this->fire(vexel::event::DblClick);
        this->fire(vexel::event::MouseDown, args(button));
        break;
      case Mouse::Release: {
        const bool click = button == 1 && leftPressed_ && inside;
        // Cleared before any event goes out, so a listener that sends more mouse input finds this
        // press finished. click above has already read the flag.
        if (button == 1) leftPressed_ = false;
        if (click) this->fire(vexel::event::Click);
        this->fire(vexel::event::MouseUp, args(button));
        break;
      }
    }
  }
  // The same from a window message of ours (platform/gui/inputmessages.h); false for others.
  bool mouseMessage(unsigned msg, uintptr_t w, intptr_t l, bool inside) {
    const QPoint p = platform::paramPoint(l);
    const unsigned bits = platform::modifierBits(w);
    // Held buttons are added up in the event's own numbering: left and middle together give 1 + 4
    // = 5.
    const int held = ((bits & platform::kMkLeftButton) ? 1 : 0) | ((bits & platform::kMkRightButton) ? 2 : 0) |
                     ((bits & platform::kMkMiddleButton) ? 4 : 0);
    const int shift = ((bits & platform::kMkShift) ? 1 : 0) | ((bits & platform::kMkControl) ? 2 : 0) |
                      ((bits & platform::kMkAlt) ? 4 : 0);
    static constexpr struct {
      unsigned msg;
      Mouse what;
      int button;
    } kMessages[] = {{platform::kMouseMove, Mouse::Move, 0},
                     {platform::kLeftButtonDown, Mouse::Press, 1},
                     {platform::kLeftButtonUp, Mouse::Release, 1},
                     {platform::kLeftButtonDoubleClick, Mouse::DoubleClick, 1},
                     {platform::kRightButtonDown, Mouse::Press, 2},
                     {platform::kRightButtonUp, Mouse::Release, 2},
                     {platform::kRightButtonDoubleClick, Mouse::DoubleClick, 2},
                     {platform::kMiddleButtonDown, Mouse::Press, 4},
                     {platform::kMiddleButtonUp, Mouse::Release, 4},
                     {platform::kMiddleButtonDoubleClick, Mouse::DoubleClick, 4}};
    for (const auto& m : kMessages) {
      if (m.msg != msg) continue;
      mouse(m.what, m.button, held, shift, p.x(), p.y(), inside);
      return true;
    }
    return false;
  }
  // The same ten messages as kMessages above. The two lists have to change together, or a window
  // using this one forwards a message that mouseMessage turns down.
  static const std::vector<unsigned>& mouseMessages() {
    static const std::vector<unsigned> all = {
        platform::kMouseMove,         platform::kLeftButtonDown,   platform::kLeftButtonUp,
        platform::kLeftButtonDoubleClick, platform::kRightButtonDown, platform::kRightButtonUp,
        platform::kRightButtonDoubleClick, platform::kMiddleButtonDown, platform::kMiddleButtonUp,
        platform::kMiddleButtonDoubleClick};
    return all;
  }

  // Sends an event without the window having done anything: paint events go through fireWithDc, so
  // the paint count stays as it is, and mouse events leave leftPressed_ alone. Ids with no case of
  // their own are fired without arguments.
  void fireEvent(int32_t id) {
    using comlite::Variant;
    switch (id) {
      case vexel::event::PaintAfter:
      case vexel::event::PaintBefore:
      case vexel::event::Direct:
      case vexel::event::DirectBefore: {
        // img is declared before dc so that it is destroyed after the context that paints on it.
        QImage img(8, 8, QImage::Format_RGB32);
        platform::PainterDc dc(img);
        fireWithDc(id, dc);
        break;
      }
      case vexel::event::FindDir: this->fire(id, {Variant("Turn left onto 5TH ST")}); break;
      case vexel::event::Status: this->fire(id, {Variant::i4(50)}); break;
      case vexel::event::MouseDown:
      case vexel::event::MouseUp:
      case vexel::event::MouseMove:
        this->fire(id, {Variant::i2(2), Variant::i2(2), Variant::i4(40), Variant::i4(30)});
        break;
      default: this->fire(id); break;
    }
  }

  // The map picture of the extent over `w` by `h` pixels at (x, y): paper, and a grid every 0.01
  // degree (no more than a line every four pixels).
  void drawPicture(platform::Dc& dc, int x, int y, int w, int h, bool white, bool mono) {
    const View& v = self().view();
    const platform::Rect r{x, y, x + w, y + h};
    // The paper comes before the checks below, so an empty or reversed extent still gives a blank
    // picture.
    dc.fillRect(r, platform::Brush::solid(white ? platform::colors::white : colour(kPaper)));
    // A one-colour device gets the plain white paper only.
    if (mono || w <= 0 || h <= 0 || !(v.east > v.west) || !(v.north > v.south)) return;
    const int level = dc.save();
    dc.intersectClipRect(r);
    dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, colour(kGrid)));
    const double step = 0.01;
    // Whole steps per line, rounded up. The default 20 degrees over 400 pixels hold 2000 steps for
    // at most 100 lines, so a line comes every 20 steps, or 0.2 degrees; half a degree over the
    // same width stays at 0.01. The width decides the spacing for latitudes too.
    const double every = std::max(step, step * std::ceil((v.east - v.west) / step / (w / 4.0)));
    // Starting at a multiple of the spacing keeps the lines on the same longitudes when the view
    // pans, instead of moving with its west edge.
    for (double lon = std::ceil(v.west / every) * every; lon < v.east; lon += every) {
      const int px = x + static_cast<int>((lon - v.west) / (v.east - v.west) * w);
      dc.moveTo(px, y);
      dc.lineTo(px, y + h);
    }
    for (double lat = std::ceil(v.south / every) * every; lat < v.north; lat += every) {
      // Pixel rows grow downwards, so the distance is taken from the north edge: latitude 41.25 in
      // the default view, 400 pixels high, lies 100 rows below y.
      const int py = y + static_cast<int>((v.north - lat) / (v.north - v.south) * h);
      dc.moveTo(x, py);
      dc.lineTo(x + w, py);
    }
    dc.restore(level);
  }

  std::string result;
  std::string paths[4];
  int mapmode = 0;
  bool edgePan = false;
  bool failing = false;
  std::string log;
  std::string dcSeen;
  int paints = 0;
  int magnitude = -1;
  int scaleBars = 0;

 private:
  // Set by a left press, cleared by its release or by a press of another button; a release fires
  // Click only while it is set.
  bool leftPressed_ = false;
  T& self() { return static_cast<T&>(*this); }
  static platform::ColorRef colour(uint32_t rgb) {
    return platform::ColorRef::rgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
  }
  // Accepts what convert can turn into a double; anything else is thrown as a ComError carrying
  // convert's own code.
  static double degrees(const comlite::Variant& v) {
    comlite::Variant d;
    if (comlite::HResult h = convert(v, comlite::VarType::R8, d); comlite::failed(h))
      throw comlite::ComError(h, "a coordinate is not a number");
    return d.real();
  }
  platform::Dc& dcOf(const comlite::Variant& handle) {
    auto dc = comlite::HandleTable::instance().get<platform::Dc>(static_cast<uint32_t>(handle.integer()),
                                                                 comlite::HandleKind::DeviceContext);
    if (!dc) throw comlite::ComError(comlite::hresult::invalidHandle, dc.error().message);
    dcSeen = (*dc)->describe();
    return **dc;
  }

  // The helper lambdas hold t by reference because they run only before it is returned. The
  // handlers they register outlive this function, so those capture name, body, field and index by
  // value.
  static comlite::DispatchTable<T> makeTable() {
    using namespace comlite;
    namespace d = vexel::dispid;
    DispatchTable<T> t("IVexel", Guid::literal(vexel::kInterfaceId));
    auto plain = [&t](int32_t id, const char* name, std::function<void(T&)> body) {
      t.method(id, name, {}, [name, body](T& f, Args&, Variant&) {
        f.note(name);
        body(f);
        return hresult::ok;
      });
    };
    auto edge = [&t](int32_t id, const char* name, double View::*field) {
      t.readOnly(id, name, VarType::R8, [name, field](T& f, Variant& out) {
        f.note(name);
        out = Variant::r8(f.view().*field);
        return hresult::ok;
      });
    };
    auto path = [&t](int32_t id, const char* name, int index) {
      t.property(
          id, name, VarType::String,
          [index](T& f, Variant& out) {
            out = Variant(f.paths[index]);
            return hresult::ok;
          },
          [name, index](T& f, const Variant& v) {
            f.note(name);
            f.paths[index] = v.str();
            return hresult::ok;
          });
    };
    for (auto [id, name] : {std::pair{d::ExecZipcode, "ExecZipcode"}, {d::ExecStreet, "ExecStreet"},
                            {d::ExecPlace, "ExecPlace"}, {d::ExecPhone, "ExecPhone"}})
      plain(id, name, [](T&) {});
    plain(d::Redraw, "Redraw", [](T& f) { f.redraw(); });
    plain(d::ZoomAll, "ZoomAll", [](T& f) {
      View& v = f.view();
      v.west = -125, v.east = -66, v.south = 24, v.north = 50;
      f.repaintAfterZoom();
    });
    // Makes a handler that scales the extent about its centre. ZoomIn on the default view keeps
    // (-90, 37.5) and halves 20 by 15 degrees, giving -95 to -85 and 33.75 to 41.25. Centre and
    // half sizes are taken first, since v is the view being overwritten.
    auto scale = [](double factor) {
      return [factor](T& f) {
        View& v = f.view();
        const double cx = (v.west + v.east) / 2, cy = (v.south + v.north) / 2;
        const double hw = (v.east - v.west) / 2 * factor, hh = (v.north - v.south) / 2 * factor;
        v.west = cx - hw, v.east = cx + hw, v.south = cy - hh, v.north = cy + hh;
        f.repaintAfterZoom();
      };
    };
    plain(d::ZoomIn, "ZoomIn", scale(0.5));
    plain(d::ZoomOut, "ZoomOut", scale(2.0));
    t.method(d::ZoomPan, "ZoomPan", {param("i", VarType::I4)}, [](T& f, Args& a, Variant&) {
      f.note("ZoomPan");
      View& v = f.view();
      // Half the extent per pan, worked out once so the size stays the same. The bits combine:
      // West and North from the default view give -110 to -90 and 37.5 to 52.5, and opposite bits
      // cancel out.
      const double dx = (v.east - v.west) / 2, dy = (v.north - v.south) / 2;
      const int i = a.i4(0);
      if (i & vexel::pan::West) v.west -= dx, v.east -= dx;
      if (i & vexel::pan::East) v.west += dx, v.east += dx;
      if (i & vexel::pan::North) v.south += dy, v.north += dy;
      if (i & vexel::pan::South) v.south -= dy, v.north -= dy;
      f.repaintAfterZoom();
      return hresult::ok;
    });
    t.method(d::ZoomWindow, "ZoomWindow",
             {param("x1", VarType::Variant), param("y1", VarType::Variant), param("x2", VarType::Variant),
              param("y2", VarType::Variant)},
             [](T& f, Args& a, Variant&) {
               f.note("ZoomWindow");
               // All four are converted before the view is touched, so a bad coordinate throws and
               // leaves the extent as it was.
               const double x1 = degrees(a[0]), y1 = degrees(a[1]), x2 = degrees(a[2]), y2 = degrees(a[3]);
               View& v = f.view();
               // The corners may come in any order: (-90, 40) and (-95, 35) give west -95, east
               // -90, south 35, north 40.
               v.west = std::min(x1, x2), v.east = std::max(x1, x2);
               v.south = std::min(y1, y2), v.north = std::max(y1, y2);
               f.repaintAfterZoom();
               return hresult::ok;
             });
    t.method(d::FindClosest, "FindClosest",
             {param("xctr", VarType::Variant), param("yctr", VarType::Variant), param("mradius", VarType::Variant)},
             [](T& f, Args& a, Variant&) {
               f.note("FindClosest");
               // The control's line: street, place, range, state, ZIP, then where it is.
               char text[160];
               // The fixed text repeats the asked position at four decimals; mradius is not looked
               // at. The line is kept for a later read of Result.
               std::snprintf(text, sizeof text, "MAIN ST\tNORTHGATE\t100 - 198\tCA\t95811\t%.4f\t%.4f\t0.10",
                             degrees(a[0]), degrees(a[1]));
               f.result = text;
               return hresult::ok;
             });
    t.method(
        d::DrawScalebar, "DrawScalebar", {param("dc", VarType::I4), param("x", VarType::I4), param("y", VarType::I4)},
        [](T& f, Args& a, Variant&) {
          // Logged as "DrawScalebar 10,20;" for x 10, y 20, before the handle is resolved: a call
          // with a bad handle appears in the log but not in scaleBars.
          f.note("DrawScalebar " + std::to_string(a.i4(1)) + "," + std::to_string(a.i4(2)));
          platform::Dc& dc = f.dcOf(a[0]);
          ++f.scaleBars;
          // A plain bar, so that where it goes can be seen.
          dc.fillRect({a.i4(1), a.i4(2), a.i4(1) + 100, a.i4(2) + 4}, platform::Brush::solid(platform::colors::black));
          return hresult::ok;
        });
    t.method(d::DirectDraw, "DirectDraw",
             {param("dc", VarType::I4), param("x", VarType::I4), param("y", VarType::I4), param("w", VarType::I4),
              param("h", VarType::I4), param("flag", VarType::Bool), param("scaleflag", VarType::Bool),
              param("mono", VarType::Bool)},
             [](T& f, Args& a, Variant&) {
               f.note("DirectDraw " + std::to_string(a.i4(1)) + "," + std::to_string(a.i4(2)) + "," +
                      std::to_string(a.i4(3)) + "," + std::to_string(a.i4(4)));
               platform::Dc& dc = f.dcOf(a[0]);
               // scaleflag chooses white paper and mono leaves out the grid; flag is not used.
               f.drawPicture(dc, a.i4(1), a.i4(2), a.i4(3), a.i4(4), a[6].boolean(), a[7].boolean());
               return hresult::ok;
             });
    edge(d::LonLeft, "LonLeft", &View::west);
    edge(d::LonRight, "LonRight", &View::east);
    edge(d::LatBottom, "LatBottom", &View::south);
    edge(d::LatTop, "LatTop", &View::north);
    t.property(
        d::Result, "Result", VarType::String,
        [](T& f, Variant& out) {
          f.note("Result");
          out = Variant(f.result);
          return hresult::ok;
        },
        [](T& f, const Variant& v) {
          f.result = v.str();
          return hresult::ok;
        });
    // Pixels per 1/15625 of a degree: 625 pixels over 20 degrees give 625 / 312500 = 0.002. With
    // no widget, or one of no width, 1 pixel is assumed.
    t.readOnly(d::Scale, "Scale", VarType::R8, [](T& f, Variant& out) {
      f.note("Scale");
      const int w = f.widget() ? std::max(1, f.widget()->width()) : 1;
      out = Variant::r8(w / ((f.view().east - f.view().west) * 15625.0));
      return hresult::ok;
    });
    t.readOnly(d::Magnitude, "Magnitude", VarType::I4, [](T& f, Variant& out) {
      f.note("Magnitude");
      const View& v = f.view();
      // A value set through TestMagnitude wins as it is. Otherwise a wider extent gives a lower
      // number, held to 0 to 15: the default 20 degrees give 15 - 20, clamped to 0, and half a
      // degree gives 14.5, cut to 14.
      out = Variant::i4(f.magnitude >= 0 ? f.magnitude : std::clamp(static_cast<int>(15 - (v.east - v.west)), 0, 15));
      return hresult::ok;
    });
    t.property(
        d::EdgePan, "EdgePan", VarType::Bool,
        [](T& f, Variant& out) {
          out = Variant::boolean(f.edgePan);
          return hresult::ok;
        },
        [](T& f, const Variant& v) {
          f.note("EdgePan");
          f.edgePan = v.boolean();
          return hresult::ok;
        });
    t.property(
        d::Mapmode, "Mapmode", VarType::I4,
        [](T& f, Variant& out) {
          out = Variant::i4(f.mapmode);
          return hresult::ok;
        },
        [](T& f, const Variant& v) {
          f.note("Mapmode");
          // Keeps the low byte: 258 is stored as 2.
          f.mapmode = static_cast<int>(v.integer() & 0xFF);
          return hresult::ok;
        });
    path(d::Path_states, "Path_states", 0);
    path(d::Path_data1, "Path_data1", 1);
    path(d::Path_data2, "Path_data2", 2);
    path(d::Path_data3, "Path_data3", 3);

    t.method(kFireEvent, "FireEvent", {param("id", VarType::I4)}, [](T& f, Args& a, Variant&) {
      f.fireEvent(a.i4(0));
      return hresult::ok;
    });
    t.method(kClickAt, "ClickAt", {param("x", VarType::I4), param("y", VarType::I4)}, [](T& f, Args& a, Variant&) {
      // Both ends are inside the window at one point, so the listener gets MouseDown, Click and
      // MouseUp, in that order.
      f.mouse(Mouse::Press, 1, 1, 0, a.i4(0), a.i4(1), true);
      f.mouse(Mouse::Release, 1, 0, 0, a.i4(0), a.i4(1), true);
      return hresult::ok;
    });
    t.readOnly(kCallLog, "CallLog", VarType::String, [](T& f, Variant& out) {
      out = Variant(f.log);
      return hresult::ok;
    });
    t.method(kClearLog, "ClearLog", {}, [](T& f, Args&, Variant&) {
      f.log.clear();
      return hresult::ok;
    });
    // Has to bypass note: while failing is set, note would throw and the flag could never be
    // cleared.
    t.property(
        kFailing, "Failing", VarType::Bool,
        [](T& f, Variant& out) {
          out = Variant::boolean(f.failing);
          return hresult::ok;
        },
        [](T& f, const Variant& v) {
          f.failing = v.boolean();
          return hresult::ok;
        });
    t.readOnly(kPaintCount, "PaintCount", VarType::I4, [](T& f, Variant& out) {
      out = Variant::i4(f.paints);
      return hresult::ok;
    });
    t.readOnly(kDcSeen, "DcSeen", VarType::String, [](T& f, Variant& out) {
      out = Variant(f.dcSeen);
      return hresult::ok;
    });
    t.readOnly(kScaleBars, "ScaleBars", VarType::I4, [](T& f, Variant& out) {
      out = Variant::i4(f.scaleBars);
      return hresult::ok;
    });
    t.property(
        kMagnitude, "TestMagnitude", VarType::I4,
        [](T& f, Variant& out) {
          out = Variant::i4(f.magnitude);
          return hresult::ok;
        },
        [](T& f, const Variant& v) {
          f.magnitude = static_cast<int>(v.integer());
          return hresult::ok;
        });
    return t;
  }
};

// The server module that serves `T` like the real control: one control class under the
// control's class id and program id, with its type library.
template <class T>
comlite::ServerModule& standInModule(const char* help) {
  using namespace comlite;
  // Built by the first call for a T; a later call returns the same module and its help text is
  // ignored.
  static ServerModule m = [help] {
    TypeLibraryDesc lib;
    lib.name = vexel::kLibraryName;
    lib.help = help;
    lib.libid = Guid::literal(vexel::kLibraryId);
    lib.versionMajor = vexel::kLibraryVersionMajor;
    lib.versionMinor = vexel::kLibraryVersionMinor;
    lib.describesControls = true;
    lib.interfaces.push_back(T::table().desc());
    InterfaceDesc events;
    events.name = "IVexelEvents";
    events.iid = Guid::literal(vexel::kEventsId);
    events.kind = InterfaceDesc::Kind::DispatchOnly;
    lib.interfaces.push_back(events);
    // The interface names have to match the ones given to the table and to events above.
    lib.classes.push_back(CoclassDesc{vexel::kClassName, Guid::literal(vexel::kClassId), true, "Vexel Control",
                                      "IVexel", "IVexelEvents"});
    ClassEntry control;
    control.clsid = Guid::literal(vexel::kClassId);
    control.name = vexel::kClassName;
    control.description = "Vexel Control";
    control.progId = vexel::kProgId;
    control.control = true;
    control.miscStatus = vexel::kMiscStatus;
    control.toolboxBitmap = vexel::kToolboxBitmap;
    control.verbs = {"Properties,0,2"};
    control.create = creatorOf<T>();
    return ServerModule(std::move(lib), {control});
  }();
  return m;
}

}  // namespace mapstandin
