// The map double, served like the real control: one control class under the control's class id
// and program id, its dispatch table on the DISPIDs of vexelids.h, and its events.
#include "tests/viewer_trackview/mapdouble.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "mapcontrol/control/com/vexelids.h"
#include "platform/comlite/control.h"
#include "platform/comlite/handletable.h"
#include "platform/comlite/membertable.h"
#include "platform/comlite/server.h"
#include "platform/draw/dcpainter.h"
#include "platform/gui/window.h"

using namespace comlite;

namespace {

class MapDouble;

class MapWindow final : public platform::Window {
 public:
  MapWindow(MapDouble& owner, QWidget* parent) : platform::Window(parent), owner_(owner) {
    setBackgroundColour(QColor(QRgb(mapdouble::kPaper)));
  }

 protected:
  void onPaint(platform::Dc& dc, const QRegion& region) override;

 private:
  MapDouble& owner_;
};

class MapDouble final : public ControlObject<MapDouble> {
 public:
  static const Guid& eventInterface() {
    static const Guid g = Guid::literal(vexel::kEventsId);
    return g;
  }
  static const DispatchTable<MapDouble>& table();
  QWidget* makeWidget(QWidget* parent) { return new MapWindow(*this, parent); }
  std::vector<Guid> pageIds() const { return {}; }

  void note(const char* name) {
    log += name;
    log += ';';
  }
  void note(const std::string& name) { note(name.c_str()); }
  MapWindow* window() { return static_cast<MapWindow*>(widget()); }
  void repaintNow() {
    if (MapWindow* w = window()) {
      w->invalidate(QRect(), false);
      w->updateWindow();
    }
  }
  void repaintLater() {
    if (MapWindow* w = window()) w->invalidate(QRect(), false);
  }

  // The map picture of the extent over `w` by `h` pixels at (x, y).
  void drawPicture(platform::Dc& dc, int x, int y, int w, int h, bool white, bool mono) const {
    const platform::Rect r{x, y, x + w, y + h};
    dc.fillRect(r, platform::Brush::solid(white ? platform::colors::white
                                                : platform::ColorRef::rgb((mapdouble::kPaper >> 16) & 0xFF,
                                                                          (mapdouble::kPaper >> 8) & 0xFF,
                                                                          mapdouble::kPaper & 0xFF)));
    // A one-colour device gets the plain white paper only.
    if (mono || w <= 0 || h <= 0 || !(east > west) || !(north > south)) return;
    const int level = dc.save();
    dc.intersectClipRect(r);
    const uint32_t g = mono ? 0 : mapdouble::kGrid;
    dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1,
                               platform::ColorRef::rgb((g >> 16) & 0xFF, (g >> 8) & 0xFF, g & 0xFF)));
    const double step = 0.01;
    // No more than a line every four pixels.
    const double every = std::max(step, step * std::ceil((east - west) / step / (w / 4.0)));
    for (double lon = std::ceil(west / every) * every; lon < east; lon += every) {
      const int px = x + static_cast<int>((lon - west) / (east - west) * w);
      dc.moveTo(px, y);
      dc.lineTo(px, y + h);
    }
    for (double lat = std::ceil(south / every) * every; lat < north; lat += every) {
      const int py = y + static_cast<int>((north - lat) / (north - south) * h);
      dc.moveTo(x, py);
      dc.lineTo(x + w, py);
    }
    dc.restore(level);
  }

  void fireWithDc(int32_t id) {
    QImage img(8, 8, QImage::Format_RGB32);
    platform::PainterDc dc(img);
    ScopedHandle h(HandleKind::DeviceContext, &dc);
    fire(id, {Variant::i4(static_cast<int32_t>(h.value()))});
  }

  void fireEvent(int32_t id) {
    switch (id) {
      case vexel::event::PaintAfter:
      case vexel::event::PaintBefore:
      case vexel::event::Direct:
      case vexel::event::DirectBefore: fireWithDc(id); break;
      case vexel::event::FindDir: fire(id, {Variant("Turn left onto 5TH ST")}); break;
      case vexel::event::Status: fire(id, {Variant::i4(50)}); break;
      case vexel::event::MouseDown:
      case vexel::event::MouseUp:
      case vexel::event::MouseMove:
        fire(id, {Variant::i2(1), Variant::i2(0), Variant::i4(40), Variant::i4(30)});
        break;
      default: fire(id); break;
    }
  }

  // The view, shared by every control of the process as the real control's engine shares it.
  static inline double west = -100, east = -80, south = 30, north = 45;
  std::string result;
  std::string paths[4];
  int mapmode = 0;
  bool edgePan = false;
  std::string log;
  int paints = 0;
  int magnitude = -1;
  int scaleBars = 0;
};

void MapWindow::onPaint(platform::Dc& dc, const QRegion&) {
  ++owner_.paints;
  owner_.drawPicture(dc, 0, 0, width(), height(), false, false);
  ScopedHandle h(HandleKind::DeviceContext, &dc);
  owner_.fire(vexel::event::PaintBefore, {Variant::i4(static_cast<int32_t>(h.value()))});
  owner_.fire(vexel::event::PaintAfter, {Variant::i4(static_cast<int32_t>(h.value()))});
}

double degrees(const Variant& v) {
  Variant d;
  if (HResult h = convert(v, VarType::R8, d); failed(h)) throw ComError(h, "a coordinate is not a number");
  return d.real();
}

platform::Dc& dcOf(const Variant& handle) {
  auto dc =
      HandleTable::instance().get<platform::Dc>(static_cast<uint32_t>(handle.integer()), HandleKind::DeviceContext);
  if (!dc) throw ComError(hresult::invalidHandle, dc.error().message);
  return **dc;
}

const DispatchTable<MapDouble>& MapDouble::table() {
  static const DispatchTable<MapDouble> t = [] {
    namespace d = vexel::dispid;
    DispatchTable<MapDouble> t("IVexel", Guid::literal(vexel::kInterfaceId));
    auto plain = [&t](int32_t id, const char* name, std::function<void(MapDouble&)> body) {
      t.method(id, name, {}, [name, body](MapDouble& f, Args&, Variant&) {
        f.note(name);
        body(f);
        return hresult::ok;
      });
    };
    auto edge = [&t](int32_t id, const char* name, double* field) {
      t.readOnly(id, name, VarType::R8, [field](MapDouble&, Variant& out) {
        out = Variant::r8(*field);
        return hresult::ok;
      });
    };
    auto path = [&t](int32_t id, const char* name, int index) {
      t.property(
          id, name, VarType::String,
          [index](MapDouble& f, Variant& out) {
            out = Variant(f.paths[index]);
            return hresult::ok;
          },
          [name, index](MapDouble& f, const Variant& v) {
            f.note(name);
            f.paths[index] = v.str();
            return hresult::ok;
          });
    };
    for (auto [id, name] : {std::pair{d::ExecZipcode, "ExecZipcode"}, {d::ExecStreet, "ExecStreet"},
                            {d::ExecPlace, "ExecPlace"}, {d::ExecPhone, "ExecPhone"}})
      plain(id, name, [](MapDouble&) {});
    plain(d::Redraw, "Redraw", [](MapDouble& f) { f.repaintNow(); });
    plain(d::ZoomAll, "ZoomAll", [](MapDouble& f) {
      f.west = -125, f.east = -66, f.south = 24, f.north = 50;
      f.repaintNow();
    });
    auto scale = [](double factor) {
      return [factor](MapDouble& f) {
        const double cx = (f.west + f.east) / 2, cy = (f.south + f.north) / 2;
        const double hw = (f.east - f.west) / 2 * factor, hh = (f.north - f.south) / 2 * factor;
        f.west = cx - hw, f.east = cx + hw, f.south = cy - hh, f.north = cy + hh;
        f.repaintNow();
      };
    };
    plain(d::ZoomIn, "ZoomIn", scale(0.5));
    plain(d::ZoomOut, "ZoomOut", scale(2.0));
    t.method(d::ZoomPan, "ZoomPan", {param("i", VarType::I4)}, [](MapDouble& f, Args& a, Variant&) {
      f.note("ZoomPan");
      const double dx = (f.east - f.west) / 2, dy = (f.north - f.south) / 2;
      const int i = a.i4(0);
      if (i & vexel::pan::West) f.west -= dx, f.east -= dx;
      if (i & vexel::pan::East) f.west += dx, f.east += dx;
      if (i & vexel::pan::North) f.south += dy, f.north += dy;
      if (i & vexel::pan::South) f.south -= dy, f.north -= dy;
      f.repaintNow();
      return hresult::ok;
    });
    t.method(d::ZoomWindow, "ZoomWindow",
             {param("x1", VarType::Variant), param("y1", VarType::Variant), param("x2", VarType::Variant),
              param("y2", VarType::Variant)},
             [](MapDouble& f, Args& a, Variant&) {
               f.note("ZoomWindow");
               const double x1 = degrees(a[0]), y1 = degrees(a[1]), x2 = degrees(a[2]), y2 = degrees(a[3]);
               f.west = std::min(x1, x2), f.east = std::max(x1, x2);
               f.south = std::min(y1, y2), f.north = std::max(y1, y2);
               f.repaintNow();
               return hresult::ok;
             });
    t.method(d::FindClosest, "FindClosest",
             {param("xctr", VarType::Variant), param("yctr", VarType::Variant), param("mradius", VarType::Variant)},
             [](MapDouble& f, Args& a, Variant&) {
               f.note("FindClosest");
               char text[160];
               std::snprintf(text, sizeof text, "MAIN ST\tNORTHGATE\t100 - 198\tCA\t95811\t%.4f\t%.4f\t0.10",
                             degrees(a[0]), degrees(a[1]));
               f.result = text;
               return hresult::ok;
             });
    t.method(
        d::DrawScalebar, "DrawScalebar", {param("dc", VarType::I4), param("x", VarType::I4), param("y", VarType::I4)},
        [](MapDouble& f, Args& a, Variant&) {
          f.note("DrawScalebar " + std::to_string(a.i4(1)) + "," + std::to_string(a.i4(2)));
          platform::Dc& dc = dcOf(a[0]);
          ++f.scaleBars;
          // A plain bar, so that where it goes can be seen.
          dc.fillRect({a.i4(1), a.i4(2), a.i4(1) + 100, a.i4(2) + 4}, platform::Brush::solid(platform::colors::black));
          return hresult::ok;
        });
    t.method(d::DirectDraw, "DirectDraw",
             {param("dc", VarType::I4), param("x", VarType::I4), param("y", VarType::I4), param("w", VarType::I4),
              param("h", VarType::I4), param("flag", VarType::Bool), param("scaleflag", VarType::Bool),
              param("mono", VarType::Bool)},
             [](MapDouble& f, Args& a, Variant&) {
               f.note("DirectDraw " + std::to_string(a.i4(1)) + "," + std::to_string(a.i4(2)) + "," +
                      std::to_string(a.i4(3)) + "," + std::to_string(a.i4(4)));
               platform::Dc& dc = dcOf(a[0]);
               f.drawPicture(dc, a.i4(1), a.i4(2), a.i4(3), a.i4(4), a[6].boolean(), a[7].boolean());
               return hresult::ok;
             });
    edge(d::LonLeft, "LonLeft", &MapDouble::west);
    edge(d::LonRight, "LonRight", &MapDouble::east);
    edge(d::LatBottom, "LatBottom", &MapDouble::south);
    edge(d::LatTop, "LatTop", &MapDouble::north);
    t.property(
        d::Result, "Result", VarType::String,
        [](MapDouble& f, Variant& out) {
          out = Variant(f.result);
          return hresult::ok;
        },
        [](MapDouble& f, const Variant& v) {
          f.result = v.str();
          return hresult::ok;
        });
    t.readOnly(d::Scale, "Scale", VarType::R8, [](MapDouble& f, Variant& out) {
      const int w = f.widget() ? std::max(1, f.widget()->width()) : 1;
      out = Variant::r8(w / ((f.east - f.west) * 15625.0));
      return hresult::ok;
    });
    t.readOnly(d::Magnitude, "Magnitude", VarType::I4, [](MapDouble& f, Variant& out) {
      out = Variant::i4(f.magnitude >= 0 ? f.magnitude : std::clamp(static_cast<int>(15 - (f.east - f.west)), 0, 15));
      return hresult::ok;
    });
    t.property(
        d::EdgePan, "EdgePan", VarType::Bool,
        [](MapDouble& f, Variant& out) {
          out = Variant::boolean(f.edgePan);
          return hresult::ok;
        },
        [](MapDouble& f, const Variant& v) {
          f.note("EdgePan");
          f.edgePan = v.boolean();
          return hresult::ok;
        });
    t.property(
        d::Mapmode, "Mapmode", VarType::I4,
        [](MapDouble& f, Variant& out) {
          out = Variant::i4(f.mapmode);
          return hresult::ok;
        },
        [](MapDouble& f, const Variant& v) {
          f.note("Mapmode");
          f.mapmode = static_cast<int>(v.integer() & 0xFF);
          return hresult::ok;
        });
    path(d::Path_states, "Path_states", 0);
    path(d::Path_data1, "Path_data1", 1);
    path(d::Path_data2, "Path_data2", 2);
    path(d::Path_data3, "Path_data3", 3);

    t.method(mapdouble::kFireEvent, "FireEvent", {param("id", VarType::I4)}, [](MapDouble& f, Args& a, Variant&) {
      f.fireEvent(a.i4(0));
      return hresult::ok;
    });
    t.method(mapdouble::kClickAt, "ClickAt", {param("x", VarType::I4), param("y", VarType::I4)},
             [](MapDouble& f, Args& a, Variant&) {
               const Variant x = Variant::i4(a.i4(0)), y = Variant::i4(a.i4(1));
               f.fire(vexel::event::MouseDown, {Variant::i2(1), Variant::i2(0), x, y});
               f.fire(vexel::event::MouseUp, {Variant::i2(1), Variant::i2(0), x, y});
               f.fire(vexel::event::Click);
               return hresult::ok;
             });
    t.readOnly(mapdouble::kCallLog, "CallLog", VarType::String, [](MapDouble& f, Variant& out) {
      out = Variant(f.log);
      return hresult::ok;
    });
    t.method(mapdouble::kClearLog, "ClearLog", {}, [](MapDouble& f, Args&, Variant&) {
      f.log.clear();
      return hresult::ok;
    });
    t.readOnly(mapdouble::kPaintCount, "PaintCount", VarType::I4, [](MapDouble& f, Variant& out) {
      out = Variant::i4(f.paints);
      return hresult::ok;
    });
    t.readOnly(mapdouble::kScaleBars, "ScaleBars", VarType::I4, [](MapDouble& f, Variant& out) {
      out = Variant::i4(f.scaleBars);
      return hresult::ok;
    });
    t.property(
        mapdouble::kMagnitude, "TestMagnitude", VarType::I4,
        [](MapDouble& f, Variant& out) {
          out = Variant::i4(f.magnitude);
          return hresult::ok;
        },
        [](MapDouble& f, const Variant& v) {
          f.magnitude = static_cast<int>(v.integer());
          return hresult::ok;
        });
    return t;
  }();
  return t;
}

ServerModule& module() {
  static ServerModule m = [] {
    TypeLibraryDesc lib;
    lib.name = vexel::kLibraryName;
    lib.help = "Geodrel40 stand-in for the track view's tests";
    lib.libid = Guid::literal(vexel::kLibraryId);
    lib.versionMajor = vexel::kLibraryVersionMajor;
    lib.versionMinor = vexel::kLibraryVersionMinor;
    lib.describesControls = true;
    lib.interfaces.push_back(MapDouble::table().desc());
    InterfaceDesc events;
    events.name = "IVexelEvents";
    events.iid = Guid::literal(vexel::kEventsId);
    events.kind = InterfaceDesc::Kind::DispatchOnly;
    lib.interfaces.push_back(events);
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
    control.create = creatorOf<MapDouble>();
    return ServerModule(std::move(lib), {control});
  }();
  return m;
}

}  // namespace

COMLITE_SERVER_ENTRY_POINTS(module)
