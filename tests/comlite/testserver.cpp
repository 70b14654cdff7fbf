// A small control served the way a real control library serves itself: one class with methods,
// properties of each type, two events, an enumeration and one property page.
#include "tests/comlite/testserver.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QWidget>
#include <atomic>

#include "platform/comlite/control.h"
#include "platform/comlite/handletable.h"
#include "platform/comlite/membertable.h"
#include "platform/comlite/propertypage.h"
#include "platform/comlite/server.h"

using namespace comlite;
using namespace testserver;

namespace {

std::atomic<int32_t> g_nextId{1};

class Gadget final : public ControlObject<Gadget> {
 public:
  static const Guid& eventInterface() {
    static const Guid g = Guid::literal(kEventsId);
    return g;
  }
  static const DispatchTable<Gadget>& table();
  QWidget* makeWidget(QWidget* parent) {
    auto* w = new QWidget(parent);
    w->setObjectName("GadgetWidget");
    return w;
  }
  std::vector<Guid> pageIds() const { return {Guid::literal(kPageId)}; }

  std::string name = "gadget";
  int32_t count = 0;
  double ratio = 0.5;
  int16_t small = 0;
  bool flag = false;
  int64_t price = 0;
  double when = 0;
  Variant anything;
  int32_t level = 0;
  uint8_t byte = 0;
  int64_t big = 0;
  float single = 0;
  uint16_t word = 0;
  uint32_t unsignedValue = 0;
  uint64_t huge = 0;
  int8_t tiny = 0;
  int32_t id = g_nextId++;
  int32_t ticks = 0;
  std::unique_ptr<ScopedHandle> windowHandle;
};

template <typename F>
DispatchTable<Gadget>::GetFn getter(F f) {
  return [f](Gadget& g, Variant& out) {
    out = f(g);
    return hresult::ok;
  };
}

const DispatchTable<Gadget>& Gadget::table() {
  static const DispatchTable<Gadget> t = [] {
    DispatchTable<Gadget> t("IGadget", Guid::literal(kInterfaceId));
    t.desc().hidden = true;
    t.method(kAdd, "Add", {param("a", VarType::I4), param("b", VarType::I4)}, VarType::I4,
             [](Gadget&, Args& a, Variant& r) {
               r = Variant::i8(int64_t(a.i4(0)) + a.i4(1));  // the table narrows it, with overflow
               return hresult::ok;
             });
    t.method(kDescribe, "Describe", {param("text", VarType::String), optionalParam("times", VarType::I4)},
             VarType::String, [](Gadget&, Args& a, Variant& r) {
               const int times = a.present(1) ? a.i4(1) : 1;
               if (times < 0 || times > 100) throw ComError(hresult::invalidArgument, "times must be 0 to 100");
               std::string s;
               for (int i = 0; i < times; ++i) s += a.str(0);
               r = s;
               return hresult::ok;
             });
    t.method(kScale, "Scale", {refParam("x", VarType::R8), param("factor", VarType::R8)},
             [](Gadget&, Args& a, Variant&) {
               *a.refR8(0) *= a.r8(1);
               return hresult::ok;
             });
    t.method(kPing, "Ping", {}, VarType::I4, [](Gadget& g, Args&, Variant& r) {
      g.fire(kEventTick, {Variant::i4(++g.ticks)});
      r = Variant::i4(g.ticks);
      return hresult::ok;
    });
    t.method(kFail, "Fail", {param("how", VarType::I4)}, [](Gadget&, Args& a, Variant&) -> HResult {
      switch (a.i4(0)) {
        case 0: return hresult::ok;
        case 1: throw std::runtime_error("the gadget broke");
        case 2: throw ComError(hresult::accessDenied, "the gadget is locked");
        default: return hresult::fail;
      }
    });
    t.method(kDistance, "Distance",
             {param("x1", VarType::Variant), param("y1", VarType::Variant), param("x2", VarType::Variant),
              param("y2", VarType::Variant)},
             VarType::R8, [](Gadget&, Args& a, Variant& r) {
               double v[4];
               for (size_t i = 0; i < 4; ++i) {
                 Variant d;
                 if (HResult h = convert(a[i], VarType::R8, d); failed(h))
                   throw ComError(h, "coordinate " + std::to_string(i + 1) + " is not a number");
                 v[i] = d.real();
               }
               r = std::abs(v[2] - v[0]) + std::abs(v[3] - v[1]);
               return hresult::ok;
             });
    t.method(kDrawOn, "DrawOn", {param("dc", VarType::I4)}, [](Gadget&, Args& a, Variant&) {
      auto target = HandleTable::instance().get<QWidget>(static_cast<uint32_t>(a.i4(0)), HandleKind::DeviceContext);
      if (!target) throw ComError(hresult::invalidHandle, target.error().message);
      return hresult::ok;
    });
    t.method(kRename, "Rename", {param("name", VarType::String)}, [](Gadget& g, Args& a, Variant&) {
      if (!g.propertyNotify().requestEdit(kName)) return hresult::falseOk;
      g.name = a.str(0);
      g.propertyNotify().notifyChanged(kName);
      g.fire(kEventChanged, {Variant(g.name)});
      return hresult::ok;
    });
    t.property(
        kName, "Name", VarType::String, getter([](Gadget& g) { return Variant(g.name); }),
        [](Gadget& g, const Variant& v) {
          if (v.str().size() > 255) throw ComError(hresult::invalidArgument, "Name is longer than 255 characters");
          g.name = v.str();
          g.propertyNotify().notifyChanged(kName);
          g.fire(kEventChanged, {Variant(g.name)});
          return hresult::ok;
        });
#define GADGET_PROPERTY(id, label, vt, field, make, read)                                    \
  t.property(id, label, vt, getter([](Gadget& g) { return make(g.field); }),                 \
             [](Gadget& g, const Variant& v) {                                              \
               g.field = static_cast<decltype(g.field)>(v.read());                          \
               g.propertyNotify().notifyChanged(id);                                        \
               return hresult::ok;                                                          \
             })
    GADGET_PROPERTY(kCount, "Count", VarType::I4, count, Variant::i4, integer);
    GADGET_PROPERTY(kRatio, "Ratio", VarType::R8, ratio, Variant::r8, real);
    GADGET_PROPERTY(kSmall, "Small", VarType::I2, small, Variant::i2, integer);
    GADGET_PROPERTY(kFlag, "Flag", VarType::Bool, flag, Variant::boolean, boolean);
    GADGET_PROPERTY(kPrice, "Price", VarType::Currency, price, Variant::currency, currencyScaled);
    GADGET_PROPERTY(kWhen, "When", VarType::Date, when, Variant::date, real);
    GADGET_PROPERTY(kByte, "Byte", VarType::UI1, byte, Variant::ui1, unsignedInteger);
    GADGET_PROPERTY(kBig, "Big", VarType::I8, big, Variant::i8, integer);
    GADGET_PROPERTY(kSingle, "Single", VarType::R4, single, Variant::r4, real);
    GADGET_PROPERTY(kWord, "Word", VarType::UI2, word, Variant::ui2, unsignedInteger);
    GADGET_PROPERTY(kUnsigned, "Unsigned", VarType::UI4, unsignedValue, Variant::ui4, unsignedInteger);
    GADGET_PROPERTY(kHuge, "Huge", VarType::UI8, huge, Variant::ui8, unsignedInteger);
    GADGET_PROPERTY(kTiny, "Tiny", VarType::I1, tiny, Variant::i1, integer);
#undef GADGET_PROPERTY
    t.property(kAnything, "Anything", VarType::Variant, getter([](Gadget& g) { return g.anything; }),
               [](Gadget& g, const Variant& v) {
                 g.anything = v;
                 return hresult::ok;
               });
    // Enumerations pass their low 8 bits, as the control's own enumerations do.
    t.property(
        kLevel, "Level", VarType::I4, getter([](Gadget& g) { return Variant::i4(g.level); }),
        [](Gadget& g, const Variant& v) {
          g.level = static_cast<int32_t>(v.integer() & 0xFF);
          return hresult::ok;
        },
        "GadgetLevel");
    t.readOnly(kUserMode, "UserMode", VarType::Bool, getter([](Gadget& g) { return Variant(g.userMode()); }));
    t.readOnly(kId, "Id", VarType::I4, getter([](Gadget& g) { return Variant::i4(g.id); }));
    t.readOnly(kHandle, "Handle", VarType::I4, [](Gadget& g, Variant& out) {
       if (!g.windowHandle) {
         if (!g.widget()) return fail(hresult::unexpected, "The gadget has no window");
         g.windowHandle = std::make_unique<ScopedHandle>(HandleKind::Window, g.widget());
       }
       out = Variant::i4(static_cast<int32_t>(g.windowHandle->value()));
       return hresult::ok;
     }).hidden = true;
    return t;
  }();
  return t;
}

class GeneralPage final : public PropertyPageObject {
 public:
  GeneralPage() : PropertyPageObject("General") {}

 protected:
  QWidget* build(QWidget* parent) override {
    auto* w = new QWidget(parent);
    auto* form = new QFormLayout(w);
    name_ = new QLineEdit(w);
    name_->setObjectName("name");
    flag_ = new QCheckBox("Flag", w);
    flag_->setObjectName("flag");
    form->addRow("Name:", name_);
    form->addRow(flag_);
    QObject::connect(name_, &QLineEdit::textChanged, w, [this] { markChanged(); });
    QObject::connect(flag_, &QCheckBox::toggled, w, [this] { markChanged(); });
    return w;
  }
  HResult load() override {
    Variant name, flag;
    if (HResult h = read("name", name); failed(h)) return h;
    if (HResult h = read("FLAG", flag); failed(h)) return h;
    name_->setText(QString::fromStdString(name.str()));
    flag_->setChecked(flag.boolean());
    return hresult::ok;
  }
  HResult store() override {
    if (HResult h = write("Name", name_->text().toStdString()); failed(h)) return h;
    return write("Flag", flag_->isChecked());
  }

 private:
  QLineEdit* name_ = nullptr;
  QCheckBox* flag_ = nullptr;
};

ServerModule& module() {
  static ServerModule m = [] {
    TypeLibraryDesc lib;
    lib.name = "GadgetLib";
    lib.help = "Gadget Test Library";
    lib.libid = Guid::literal(kLibraryId);
    lib.versionMajor = 1;
    lib.versionMinor = 2;
    lib.describesControls = true;
    lib.interfaces.push_back(Gadget::table().desc());
    InterfaceDesc events;
    events.name = "IGadgetEvents";
    events.iid = Guid::literal(kEventsId);
    events.kind = InterfaceDesc::Kind::DispatchOnly;
    events.members = {
        MemberDesc{kEventChanged, "Changed", MemberKind::Method, {param("s", VarType::String)}, VarType::Empty, {}, false, {}},
        MemberDesc{kEventTick, "Tick", MemberKind::Method, {param("n", VarType::I4)}, VarType::Empty, {}, false, {}},
    };
    lib.interfaces.push_back(events);
    lib.classes.push_back(
        CoclassDesc{"Gadget", Guid::literal(kClassId), true, "Gadget Control", "IGadget", "IGadgetEvents"});
    lib.enums.push_back(EnumDesc{"GadgetLevel", {{"LvLow", 0}, {"LvMid", 1}, {"LvHigh", 2}}});

    ClassEntry gadget;
    gadget.clsid = Guid::literal(kClassId);
    gadget.name = "Gadget";
    gadget.description = "Gadget Control";
    gadget.progId = kProgId;
    gadget.control = true;
    gadget.miscStatus = 205201;
    gadget.toolboxBitmap = 401;
    gadget.verbs = {"Properties,0,2"};
    gadget.create = creatorOf<Gadget>();
    ClassEntry page;
    page.clsid = Guid::literal(kPageId);
    page.name = "GeneralPage";
    page.description = "GeneralPage property page";
    page.propertyPage = true;
    page.create = creatorOf<GeneralPage>();
    return ServerModule(std::move(lib), {gadget, page});
  }();
  return m;
}

}  // namespace

COMLITE_SERVER_ENTRY_POINTS(module)
