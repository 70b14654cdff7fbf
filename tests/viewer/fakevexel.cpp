// The fake map control, served like the real one: one control class under the control's class
// id and program id, its dispatch table on the DISPIDs of vexelids.h, and its events.
#include "tests/viewer/fakevexel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>

#include "mapcontrol/control/com/vexelids.h"
#include "platform/comlite/control.h"
#include "platform/comlite/handletable.h"
#include "platform/comlite/membertable.h"
#include "platform/comlite/server.h"
#include "platform/draw/dcpainter.h"

using namespace comlite;

namespace {

class FakeVexel;

class MapWidget final : public QWidget {
 public:
  MapWidget(FakeVexel& owner, QWidget* parent) : QWidget(parent), owner_(owner) {}

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  FakeVexel& owner_;
};

class FakeVexel final : public ControlObject<FakeVexel> {
 public:
  static const Guid& eventInterface() {
    static const Guid g = Guid::literal(vexel::kEventsId);
    return g;
  }
  static const DispatchTable<FakeVexel>& table();
  QWidget* makeWidget(QWidget* parent) { return new MapWidget(*this, parent); }
  std::vector<Guid> pageIds() const { return {}; }

  void note(const char* name) {
    if (failing) throw ComError(hresult::fail, fakevexel::kFailureText);
    log += name;
    log += ';';
  }
  void repaintLater() {
    if (widget()) widget()->update();
  }
  void fireEvent(int32_t id) {
    switch (id) {
      case vexel::event::PaintAfter:
      case vexel::event::PaintBefore:
      case vexel::event::Direct:
      case vexel::event::DirectBefore: {
        QImage img(8, 8, QImage::Format_RGB32);
        platform::PainterDc dc(img);
        ScopedHandle h(HandleKind::DeviceContext, &dc);
        fire(id, {Variant::i4(static_cast<int32_t>(h.value()))});
        break;
      }
      case vexel::event::FindDir: fire(id, {Variant("Turn left onto 5TH ST")}); break;
      case vexel::event::Status: fire(id, {Variant::i4(50)}); break;
      case vexel::event::MouseDown:
      case vexel::event::MouseUp:
      case vexel::event::MouseMove:
        fire(id, {Variant::i2(2), Variant::i2(2), Variant::i4(40), Variant::i4(30)});
        break;
      default: fire(id); break;
    }
  }

  double west = -100, east = -80, south = 30, north = 45;  // the shared default view
  std::string result, street;
  std::string paths[4];
  int mapmode = 0;
  bool edgePan = false;
  bool failing = false;
  std::string log;
  int paints = 0;
  std::string dcSeen;
};

void MapWidget::paintEvent(QPaintEvent*) {
  ++owner_.paints;
  QImage back(size(), QImage::Format_RGB32);
  back.fill(QColor(236, 232, 220));
  {
    platform::PainterDc dc(back);
    ScopedHandle h(HandleKind::DeviceContext, &dc);
    owner_.fire(vexel::event::PaintBefore, {Variant::i4(static_cast<int32_t>(h.value()))});
    owner_.fire(vexel::event::PaintAfter, {Variant::i4(static_cast<int32_t>(h.value()))});
  }
  QPainter(this).drawImage(0, 0, back);
}

void MapWidget::mousePressEvent(QMouseEvent* e) {
  owner_.fire(vexel::event::MouseDown, {Variant::i2(1), Variant::i2(0), Variant::i4(int(e->position().x())),
                                        Variant::i4(int(e->position().y()))});
}
void MapWidget::mouseReleaseEvent(QMouseEvent* e) {
  owner_.fire(vexel::event::MouseUp, {Variant::i2(1), Variant::i2(0), Variant::i4(int(e->position().x())),
                                      Variant::i4(int(e->position().y()))});
  owner_.fire(vexel::event::Click);
}
void MapWidget::mouseDoubleClickEvent(QMouseEvent*) { owner_.fire(vexel::event::DblClick); }
void MapWidget::resizeEvent(QResizeEvent*) { owner_.fire(vexel::event::Resize); }

double degrees(const Variant& v) {
  Variant d;
  if (HResult h = convert(v, VarType::R8, d); failed(h)) throw ComError(h, "a coordinate is not a number");
  return d.real();
}

void checkDc(FakeVexel& f, const Variant& handle) {
  auto dc = HandleTable::instance().get<platform::Dc>(static_cast<uint32_t>(handle.integer()), HandleKind::DeviceContext);
  if (!dc) throw ComError(hresult::invalidHandle, dc.error().message);
  f.dcSeen = (*dc)->describe();
}

const DispatchTable<FakeVexel>& FakeVexel::table() {
  static const DispatchTable<FakeVexel> t = [] {
    namespace d = vexel::dispid;
    DispatchTable<FakeVexel> t("IVexel", Guid::literal(vexel::kInterfaceId));
    auto plain = [&t](int32_t id, const char* name, std::function<void(FakeVexel&)> body) {
      t.method(id, name, {}, [name, body](FakeVexel& f, Args&, Variant&) {
        f.note(name);
        body(f);
        return hresult::ok;
      });
    };
    auto edge = [&t](int32_t id, const char* name, double FakeVexel::*field) {
      t.readOnly(id, name, VarType::R8, [name, field](FakeVexel& f, Variant& out) {
        f.note(name);
        out = Variant::r8(f.*field);
        return hresult::ok;
      });
    };
    auto path = [&t](int32_t id, const char* name, int index) {
      t.property(
          id, name, VarType::String,
          [index](FakeVexel& f, Variant& out) {
            out = Variant(f.paths[index]);
            return hresult::ok;
          },
          [name, index](FakeVexel& f, const Variant& v) {
            f.note(name);
            f.paths[index] = v.str();
            return hresult::ok;
          });
    };
    plain(d::ExecZipcode, "ExecZipcode", [](FakeVexel&) {});
    plain(d::ExecStreet, "ExecStreet", [](FakeVexel&) {});
    plain(d::ExecPlace, "ExecPlace", [](FakeVexel&) {});
    plain(d::ExecPhone, "ExecPhone", [](FakeVexel&) {});
    plain(d::Redraw, "Redraw", [](FakeVexel& f) {
      if (f.widget()) f.widget()->repaint();
    });
    plain(d::ZoomAll, "ZoomAll", [](FakeVexel& f) {
      f.west = -125, f.east = -66, f.south = 24, f.north = 50;
      f.repaintLater();
    });
    auto scale = [](double factor) {
      return [factor](FakeVexel& f) {
        const double cx = (f.west + f.east) / 2, cy = (f.south + f.north) / 2;
        const double hw = (f.east - f.west) / 2 * factor, hh = (f.north - f.south) / 2 * factor;
        f.west = cx - hw, f.east = cx + hw, f.south = cy - hh, f.north = cy + hh;
        f.repaintLater();
      };
    };
    plain(d::ZoomIn, "ZoomIn", scale(0.5));
    plain(d::ZoomOut, "ZoomOut", scale(2.0));
    t.method(d::ZoomPan, "ZoomPan", {param("i", VarType::I4)}, [](FakeVexel& f, Args& a, Variant&) {
      f.note("ZoomPan");
      const double dx = (f.east - f.west) / 2, dy = (f.north - f.south) / 2;
      const int i = a.i4(0);
      if (i & vexel::pan::West) f.west -= dx, f.east -= dx;
      if (i & vexel::pan::East) f.west += dx, f.east += dx;
      if (i & vexel::pan::North) f.south += dy, f.north += dy;
      if (i & vexel::pan::South) f.south -= dy, f.north -= dy;
      f.repaintLater();
      return hresult::ok;
    });
    t.method(d::ZoomWindow, "ZoomWindow",
             {param("x1", VarType::Variant), param("y1", VarType::Variant), param("x2", VarType::Variant),
              param("y2", VarType::Variant)},
             [](FakeVexel& f, Args& a, Variant&) {
               f.note("ZoomWindow");
               const double x1 = degrees(a[0]), y1 = degrees(a[1]), x2 = degrees(a[2]), y2 = degrees(a[3]);
               f.west = std::min(x1, x2), f.east = std::max(x1, x2);
               f.south = std::min(y1, y2), f.north = std::max(y1, y2);
               f.repaintLater();
               return hresult::ok;
             });
    t.method(d::FindClosest, "FindClosest",
             {param("xctr", VarType::Variant), param("yctr", VarType::Variant), param("mradius", VarType::Variant)},
             [](FakeVexel& f, Args& a, Variant&) {
               f.note("FindClosest");
               // The control's line: street, place, range, state, ZIP, then where it is.
               char text[160];
               std::snprintf(text, sizeof text, "MAIN ST\tNORTHGATE\t100 - 198\tCA\t95811\t%.4f\t%.4f\t0.10",
                             degrees(a[0]), degrees(a[1]));
               f.result = text;
               return hresult::ok;
             });
    t.method(d::DrawScalebar, "DrawScalebar", {param("dc", VarType::I4), param("x", VarType::I4), param("y", VarType::I4)},
             [](FakeVexel& f, Args& a, Variant&) {
               f.note("DrawScalebar");
               checkDc(f, a[0]);
               return hresult::ok;
             });
    t.method(d::DirectDraw, "DirectDraw",
             {param("dc", VarType::I4), param("x", VarType::I4), param("y", VarType::I4), param("w", VarType::I4),
              param("h", VarType::I4), param("flag", VarType::Bool), param("scaleflag", VarType::Bool),
              param("mono", VarType::Bool)},
             [](FakeVexel& f, Args& a, Variant&) {
               f.note("DirectDraw");
               checkDc(f, a[0]);
               return hresult::ok;
             });
    edge(d::LonLeft, "LonLeft", &FakeVexel::west);
    edge(d::LonRight, "LonRight", &FakeVexel::east);
    edge(d::LatBottom, "LatBottom", &FakeVexel::south);
    edge(d::LatTop, "LatTop", &FakeVexel::north);
    t.property(
        d::Result, "Result", VarType::String,
        [](FakeVexel& f, Variant& out) {
          f.note("Result");
          out = Variant(f.result);
          return hresult::ok;
        },
        [](FakeVexel& f, const Variant& v) {
          f.result = v.str();
          return hresult::ok;
        });
    t.readOnly(d::Scale, "Scale", VarType::R8, [](FakeVexel& f, Variant& out) {
      f.note("Scale");
      const int w = f.widget() ? std::max(1, f.widget()->width()) : 1;
      out = Variant::r8(w / ((f.east - f.west) * 15625.0));
      return hresult::ok;
    });
    t.readOnly(d::Magnitude, "Magnitude", VarType::I4, [](FakeVexel& f, Variant& out) {
      f.note("Magnitude");
      out = Variant::i4(std::clamp(static_cast<int>(15 - (f.east - f.west)), 0, 15));
      return hresult::ok;
    });
    t.property(
        d::EdgePan, "EdgePan", VarType::Bool,
        [](FakeVexel& f, Variant& out) {
          out = Variant::boolean(f.edgePan);
          return hresult::ok;
        },
        [](FakeVexel& f, const Variant& v) {
          f.note("EdgePan");
          f.edgePan = v.boolean();
          return hresult::ok;
        });
    t.property(
        d::Mapmode, "Mapmode", VarType::I4,
        [](FakeVexel& f, Variant& out) {
          out = Variant::i4(f.mapmode);
          return hresult::ok;
        },
        [](FakeVexel& f, const Variant& v) {
          f.note("Mapmode");
          f.mapmode = static_cast<int>(v.integer() & 0xFF);
          return hresult::ok;
        });
    path(d::Path_states, "Path_states", 0);
    path(d::Path_data1, "Path_data1", 1);
    path(d::Path_data2, "Path_data2", 2);
    path(d::Path_data3, "Path_data3", 3);

    t.method(fakevexel::kFireEvent, "FireEvent", {param("id", VarType::I4)}, [](FakeVexel& f, Args& a, Variant&) {
      f.fireEvent(a.i4(0));
      return hresult::ok;
    });
    t.readOnly(fakevexel::kCallLog, "CallLog", VarType::String, [](FakeVexel& f, Variant& out) {
      out = Variant(f.log);
      return hresult::ok;
    });
    t.method(fakevexel::kClearLog, "ClearLog", {}, [](FakeVexel& f, Args&, Variant&) {
      f.log.clear();
      return hresult::ok;
    });
    t.property(
        fakevexel::kFailing, "Failing", VarType::Bool,
        [](FakeVexel& f, Variant& out) {
          out = Variant::boolean(f.failing);
          return hresult::ok;
        },
        [](FakeVexel& f, const Variant& v) {
          f.failing = v.boolean();
          return hresult::ok;
        });
    t.readOnly(fakevexel::kPaintCount, "PaintCount", VarType::I4, [](FakeVexel& f, Variant& out) {
      out = Variant::i4(f.paints);
      return hresult::ok;
    });
    t.readOnly(fakevexel::kDcSeen, "DcSeen", VarType::String, [](FakeVexel& f, Variant& out) {
      out = Variant(f.dcSeen);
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
    lib.help = "Geodrel40 stand-in for the viewer's tests";
    lib.libid = Guid::literal(vexel::kLibraryId);
    lib.versionMajor = vexel::kLibraryVersionMajor;
    lib.versionMinor = vexel::kLibraryVersionMinor;
    lib.describesControls = true;
    lib.interfaces.push_back(FakeVexel::table().desc());
    InterfaceDesc events;
    events.name = "IVexelEvents";
    events.iid = Guid::literal(vexel::kEventsId);
    events.kind = InterfaceDesc::Kind::DispatchOnly;
    lib.interfaces.push_back(events);
    lib.classes.push_back(CoclassDesc{vexel::kClassName, Guid::literal(vexel::kClassId), true, "Vexel Control", "IVexel",
                                      "IVexelEvents"});
    ClassEntry control;
    control.clsid = Guid::literal(vexel::kClassId);
    control.name = vexel::kClassName;
    control.description = "Vexel Control";
    control.progId = vexel::kProgId;
    control.control = true;
    control.miscStatus = vexel::kMiscStatus;
    control.toolboxBitmap = vexel::kToolboxBitmap;
    control.verbs = {"Properties,0,2"};
    control.create = creatorOf<FakeVexel>();
    return ServerModule(std::move(lib), {control});
  }();
  return m;
}

}  // namespace

COMLITE_SERVER_ENTRY_POINTS(module)
