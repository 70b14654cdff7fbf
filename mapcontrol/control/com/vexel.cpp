// The control object: its map object, the events it turns into calls of the host's sink, and
// the properties it keeps beside the map object (colour value, host cursor, visibility, font,
// window and palette handles).
#include "mapcontrol/control/com/vexel.h"

#include <QPointer>

#include <map>

#include "mapcontrol/control/com/vexelargs.h"
#include "mapcontrol/control/com/vexelforms.h"
#include "mapcontrol/control/com/vexelids.h"
#include "mapcontrol/control/mapobject/mapcursors.h"
#include "mapcontrol/control/mapobject/tvxmap.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "platform/comlite/errorinfo.h"
#include "platform/core/numbers.h"

namespace vexel {

using comlite::ComError;
using comlite::DispId;
using comlite::HandleKind;
using comlite::ScopedHandle;
using comlite::Variant;
namespace hresult = comlite::hresult;
using mapcontrol::MouseButton;
using mapcontrol::Tvxmap;

namespace {

// The interface's values of the mouse events: buttons 1 left, 2 right, 4 middle; shift keys
// 1 Shift, 2 Ctrl, 4 Alt.
int16_t buttonCode(MouseButton b) {
  switch (b) {
    case MouseButton::Left: return 1;
    case MouseButton::Right: return 2;
    case MouseButton::Middle: return 4;
  }
  return 0;
}

int16_t shiftCode(int shift) {
  return int16_t(((shift & mapcontrol::kShiftBit) ? 1 : 0) | ((shift & mapcontrol::kCtrlBit) ? 2 : 0) |
                 ((shift & mapcontrol::kAltBit) ? 4 : 0));
}

int16_t heldCode(unsigned keys) {
  return int16_t(((keys & platform::kMkLeftButton) ? 1 : 0) | ((keys & platform::kMkRightButton) ? 2 : 0) |
                 ((keys & platform::kMkMiddleButton) ? 4 : 0));
}

// The classic defaults of the system colours 0..30, so that a colour like 0x8000000F (button
// face) means the same on every desktop.
constexpr uint32_t kSystemColours[31] = {
    0xC8C8C8, 0x808000, 0x800000, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000000, 0x000000, 0x000000, 0xFFFFFF, 0xC0C0C0,
    0xC0C0C0, 0x808080, 0x800000, 0xFFFFFF, 0xC0C0C0, 0x808080, 0x808080, 0x000000, 0xC0C0C0, 0xFFFFFF, 0x000000,
    0xC0C0C0, 0x000000, 0xE1FFFF, 0xB5B5B5, 0x800000, 0xF0CAA6, 0xC0C0C0, 0x800000, 0xC0C0C0};

// Window handles, one value per window for as long as the window lives: the value a host gave
// (so that it reads back what it wrote), or one made here for a window of ours.
class WindowValues {
 public:
  static WindowValues& instance() {
    static WindowValues w;
    return w;
  }
  uint32_t valueOf(QWidget* w) {
    if (!w) return 0;
    auto it = entries_.find(w);
    if (it != entries_.end()) return it->second.value;
    Entry e;
    e.owned = std::make_unique<ScopedHandle>(HandleKind::Window, w);
    e.value = e.owned->value();
    return add(w, std::move(e));
  }
  void remember(QWidget* w, uint32_t value) {
    if (!w || entries_.count(w)) return;
    Entry e;
    e.value = value;
    add(w, std::move(e));
  }

 private:
  struct Entry {
    uint32_t value = 0;
    std::unique_ptr<ScopedHandle> owned;
  };
  uint32_t add(QWidget* w, Entry e) {
    const uint32_t v = e.value;
    entries_.emplace(w, std::move(e));
    QObject::connect(w, &QObject::destroyed, [this, w] { entries_.erase(w); });
    return v;
  }
  std::map<QWidget*, Entry> entries_;
};

}  // namespace

bool resolveOleColor(uint32_t value, uint32_t& colorRef) {
  switch (value >> 24) {
    case 0x00:
    case 0x02: colorRef = value & 0xFFFFFF; return true;
    case 0x80:
      if ((value & 0xFFFFFF) > 30) return false;
      colorRef = kSystemColours[value & 0xFF];
      return true;
    default: return false;
  }
}

const comlite::Guid& Vexel::eventInterface() {
  static const comlite::Guid g = comlite::Guid::literal(kEventsId);
  return g;
}

const comlite::InterfaceDesc& Vexel::eventDescription() {
  static const comlite::InterfaceDesc d = [] {
    using comlite::MemberDesc;
    using comlite::MemberKind;
    using comlite::VarType;
    comlite::InterfaceDesc e;
    e.name = "IVexelEvents";
    e.iid = eventInterface();
    e.kind = comlite::InterfaceDesc::Kind::DispatchOnly;
    e.help = "Events of the Geodrel40 street-map control";
    auto ev = [&](DispId id, const char* name, std::vector<comlite::ParamDesc> params) {
      e.members.push_back(MemberDesc{id, name, MemberKind::Method, std::move(params), VarType::Empty, {}, false, {}});
    };
    auto lng = [](const char* n) { return comlite::param(n, VarType::I4); };
    ev(event::FindRte, "FindRte", {});
    ev(event::PaintAfter, "PaintAfter", {lng("dc")});
    ev(event::PaintBefore, "PaintBefore", {lng("dc")});
    ev(event::FindDir, "FindDir", {comlite::param("s", VarType::String)});
    ev(event::Find, "Find", {});
    ev(event::FindPlace, "FindPlace", {});
    ev(event::Status, "Status", {lng("s")});
    ev(event::Direct, "Direct", {lng("dc")});
    ev(event::DirectBefore, "DirectBefore", {lng("dc")});
    ev(event::Click, "Click", {});
    ev(event::DblClick, "DblClick", {});
    ev(event::Resize, "Resize", {});
    ev(event::MouseMove, "MouseMove", {lng("button"), lng("shift"), lng("x"), lng("y")});
    ev(event::MouseDown, "MouseDown", {lng("button"), lng("shift"), lng("x"), lng("y")});
    ev(event::MouseUp, "MouseUp", {lng("button"), lng("shift"), lng("x"), lng("y")});
    return e;
  }();
  return d;
}

Vexel::Vexel() {
  installForms();
  // The map object exists from creation on, hidden, so that a host sets its properties before
  // it shows the control; activation puts it into the host's widget.
  map_ = new Tvxmap();
  map_->hide();
  map_->setColor(platform::ColorRef(oleColor_));
  wireEvents();
}

Vexel::~Vexel() {
  mapengine::TraceLine("Tvexel.destroy");
  delete map_.data();
  if (cursorHandle_) mapcontrol::releaseCursorHandle(cursorHandle_);
}

QWidget* Vexel::makeWidget(QWidget* parent) {
  if (!map_) throw ComError(hresult::unexpected, "The control's map object was released (FREEALL)");
  map_->setParent(parent);
  return map_.data();
}

std::vector<comlite::Guid> Vexel::pageIds() const {
  return {comlite::Guid::literal(kPageScreenId), comlite::Guid::literal(kPagePathsId),
          comlite::Guid::literal(kPageOverlaysId), comlite::Guid::literal(kPageUnderlayId)};
}

comlite::HResult Vexel::setClientSite(comlite::ClientSite* site) noexcept {
  const comlite::HResult h = ControlObject::setClientSite(site);
  if (map_) map_->SetOleObject(site);
  return h;
}

comlite::HResult Vexel::activate(QWidget* parent, const QRect& rect) noexcept {
  const comlite::HResult h = ControlObject::activate(parent, rect);
  if (comlite::succeeded(h) && map_ && !visible_) map_->hide();
  return h;
}

comlite::HResult Vexel::close() noexcept {
  if (map_) {
    map_->hide();
    map_->setParent(nullptr);
  }
  return hresult::ok;
}

comlite::HResult Vexel::invoke(DispId id, uint16_t kind, std::vector<Variant>& args, Variant* result,
                               uint32_t* argError) noexcept {
  if (onOwnerThread() && !map_) {
    comlite::clearErrorInfo();
    return comlite::fail(hresult::unexpected, "The control was released (FREEALL): it takes no more calls",
                         kProgId);
  }
  CallScope scope(*this);
  // The engine is shared by every control: this control's member answers to this control.
  mapengine::Engine::CallerScope caller(mapengine::engine(), map_.data());
  return ControlObject::invoke(id, kind, args, result, argError);
}

Tvxmap& Vexel::map() {
  if (!map_) throw ComError(hresult::unexpected, "The control's map object was released (FREEALL)");
  return *map_;
}

void Vexel::freeAll() {
  Tvxmap* m = map_.data();
  if (!m) return;
  // From now on the control is released: no member reaches the map object and no event fires.
  map_ = nullptr;
  m->OnPaintBefore = m->OnpaintAfter = m->OndirectBefore = m->OnDirect = nullptr;
  m->OnStatus = nullptr;
  m->OnFind = m->OnFindPlace = m->OnFindRte = m->OnClick = m->OnDblClick = m->OnResize = nullptr;
  m->OnFindDir = nullptr;
  m->OnMouseDown = m->OnMouseUp = nullptr;
  m->OnMouseMove = nullptr;
  m->hide();
  // Inside a member call or an event that runs in the map object (a search loop, a paint), the
  // object goes when that operation has returned.
  if (calls_ > 1 || events_ > 0) m->deleteLater();
  else delete m;
}

void Vexel::fireEvent(DispId id, std::vector<Variant> args) {
  if (!map_) return;
  ++events_;
  struct Done {
    int& n;
    ~Done() { --n; }
  } done{events_};
  fire(id, std::move(args));
}

void Vexel::wireEvents() {
  Tvxmap& m = *map_;
  auto dcEvent = [this](DispId id) {
    return [this, id](platform::Dc& dc) {
      // The context is the host's for the event only: its handle goes when the event returns.
      ScopedHandle handle(HandleKind::DeviceContext, &dc);
      fireEvent(id, {Variant::i4(static_cast<int32_t>(handle.value()))});
    };
  };
  m.OnpaintAfter = dcEvent(event::PaintAfter);
  m.OnPaintBefore = dcEvent(event::PaintBefore);
  m.OnDirect = dcEvent(event::Direct);
  m.OndirectBefore = dcEvent(event::DirectBefore);
  m.OnStatus = [this](int32_t percent) { fireEvent(event::Status, {Variant::i4(percent)}); };
  m.OnFind = [this] { fireEvent(event::Find); };
  m.OnFindPlace = [this] { fireEvent(event::FindPlace); };
  m.OnFindRte = [this] { fireEvent(event::FindRte); };
  m.OnFindDir = [this](const mapengine::ShortStr& text) { fireEvent(event::FindDir, {Variant(hostText(text))}); };
  m.OnClick = [this] { fireEvent(event::Click); };
  m.OnDblClick = [this] { fireEvent(event::DblClick); };
  m.OnResize = [this] { fireEvent(event::Resize); };
  m.OnMouseDown = [this](MouseButton b, int shift, int x, int y) {
    fireEvent(event::MouseDown, {Variant::i2(buttonCode(b)), Variant::i2(shiftCode(shift)), Variant::i4(x), Variant::i4(y)});
  };
  m.OnMouseUp = [this](MouseButton b, int shift, int x, int y) {
    fireEvent(event::MouseUp, {Variant::i2(buttonCode(b)), Variant::i2(shiftCode(shift)), Variant::i4(x), Variant::i4(y)});
  };
  m.OnMouseMove = [this](int shift, int x, int y) {
    const int16_t held = map_ ? heldCode(map_->HeldButtons()) : 0;
    fireEvent(event::MouseMove, {Variant::i2(held), Variant::i2(shiftCode(shift)), Variant::i4(x), Variant::i4(y)});
  };
}

// ---- properties kept here

void Vexel::setOleColor(uint32_t value) {
  uint32_t ref = 0;
  if (!resolveOleColor(value, ref))
    throw comlite::ArgumentError(hresult::invalidArgument, 0,
                                 platform::cformat("0x%08X is not a colour (OLE_COLOR)", value));
  Tvxmap& m = map();
  oleColor_ = value;
  m.setColor(platform::ColorRef(ref));
  m.invalidate(QRect(), false);
}

void Vexel::setCustomCursor(int32_t value) {
  Tvxmap& m = map();
  if (value == 0) {
    m.setCustom(0);
    customCursor_ = 0;
    return;
  }
  auto* cursor = static_cast<QCursor*>(handleObject(value, HandleKind::Other, 0, "Custom"));
  // One cursor handle per control, given each new cursor.
  m.setCustom(mapcontrol::holdCursorHandle(cursorHandle_, *cursor));
  customCursor_ = value;
}

void Vexel::setVisible(bool v) {
  Tvxmap& m = map();
  visible_ = v;
  // Before activation the map object has no place to show in; activation applies the flag.
  if (m.parentWidget()) m.setVisible(v);
}

comlite::ComPtr<comlite::FontObject> Vexel::font() {
  Tvxmap& m = map();
  if (!font_) {
    font_ = comlite::makeObject<comlite::FontObject>(
        comlite::FontObject::fromFont(m.ControlFont(), mapengine::engine().coord.ScreenPPI));
    // The host may change the object it read: the map takes each change.
    font_->setOnChange([this](DispId) { applyFont(); });
  }
  return font_;
}

void Vexel::applyFont() {
  if (!map_ || !font_) return;
  map_->setControlFont(font_->toFont(mapengine::engine().coord.ScreenPPI));
  map_->invalidate(QRect(), false);
}

void Vexel::setFont(comlite::Dispatch* source) {
  if (!source) throw comlite::ArgumentError(hresult::invalidArgument, 0, "Font needs a font object, not nothing");
  comlite::ComPtr<comlite::FontObject> mine = font();
  comlite::FontObject::Description d = mine->description();
  if (auto* f = dynamic_cast<comlite::FontObject*>(source)) {
    d = f->description();
  } else {
    // A font object of another kind: read its standard properties by DISPID.
    auto read = [&](DispId id, comlite::VarType type, auto apply) {
      Variant raw, v;
      if (comlite::succeeded(comlite::getProperty(source, id, raw)) && comlite::succeeded(comlite::convert(raw, type, v)))
        apply(v);
      comlite::clearErrorInfo();
    };
    read(comlite::FontObject::kName, comlite::VarType::String, [&](const Variant& v) { d.name = v.str(); });
    read(comlite::FontObject::kSize, comlite::VarType::Currency, [&](const Variant& v) { d.sizeScaled = v.currencyScaled(); });
    read(comlite::FontObject::kWeight, comlite::VarType::I2, [&](const Variant& v) { d.weight = int16_t(v.integer()); });
    read(comlite::FontObject::kItalic, comlite::VarType::Bool, [&](const Variant& v) { d.italic = v.boolean(); });
    read(comlite::FontObject::kUnderline, comlite::VarType::Bool, [&](const Variant& v) { d.underline = v.boolean(); });
    read(comlite::FontObject::kStrikethrough, comlite::VarType::Bool, [&](const Variant& v) { d.strikethrough = v.boolean(); });
  }
  if (d.name.empty() || d.name.size() > 31 || d.sizeScaled <= 0 || d.sizeScaled > 3000 * 10000LL || d.weight < 1 ||
      d.weight > 1000)
    throw comlite::ArgumentError(hresult::invalidArgument, 0, "The font object describes no usable font");
  mine->setDescription(d);
  applyFont();
}

uint32_t Vexel::windowHandle() { return WindowValues::instance().valueOf(&map()); }

uint32_t Vexel::paletteHandle() {
  (void)map();
  static ScopedHandle palette(HandleKind::Palette,
                              const_cast<std::vector<platform::ColorRef>*>(&mapengine::renderState().MapPalette));
  return palette.value();
}

// Values of windows for VxParent, which reads and writes the module's tool bar parent.
uint32_t windowValue(QWidget* w) { return WindowValues::instance().valueOf(w); }
void rememberWindowValue(QWidget* w, uint32_t value) { WindowValues::instance().remember(w, value); }

}  // namespace vexel
