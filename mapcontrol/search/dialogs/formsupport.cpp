/*
 * Gives the map dialogs their common helpers: building a dialog template from pixel positions,
 * converting text, filling and remembering choice lists, and painting list rows. FormLayout
 * registers the custom control classes before it collects controls, so that a template can name
 * them. When a row is drawn, paintRowBackground comes first, since it sets the text colour and
 * transparent mode that cellText then draws with.
 */
#include "mapcontrol/search/dialogs/formsupport.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <mutex>

#include "mapcontrol/engine/draw/shapes.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/widgets/tbmpbut.h"
#include "mapcontrol/widgets/tclrbox.h"
#include "mapcontrol/widgets/tpedit.h"
#include "mapcontrol/widgets/tsizer.h"
#include "mapcontrol/widgets/tspdbtn.h"
#include "platform/core/numbers.h"
#include "platform/gui/controlset.h"
#include "platform/gui/headerbar.h"
#include "platform/gui/maskededit.h"
#include "platform/gui/window.h"

namespace mapsearch {

// Registers the classes once per process, whichever form comes first. The factories below hook a
// widget's own callback to notify, so a dialog sees a change or click as an ordinary notification;
// the callback holds a copy of notify because it outlives the factory call.
void ensureFormControls() {
  static std::once_flag once;
  std::call_once(once, [] {
    platform::HeaderBar::registerClass();
    platform::MaskedEdit::registerClass();
    using platform::Notify;
    platform::registerControlClass("TPEdit", [](QWidget* parent, std::function<void(Notify)> notify) -> QWidget* {
      auto* e = new mapcontrol::TPEdit(parent);
      e->OnMod = [notify](QWidget*) { notify(Notify::Changed); };
      return e;
    });
    platform::registerControlClass("TBmpBut", [](QWidget* parent, std::function<void(Notify)> notify) -> QWidget* {
      auto* b = new mapcontrol::TBmpBut(parent);
      b->Onchange = [notify](QWidget*) { notify(Notify::SelectionChanged); };
      return b;
    });
    platform::registerControlClass("Tclrbox", [](QWidget* parent, std::function<void(Notify)> notify) -> QWidget* {
      auto* c = new mapcontrol::Tclrbox(parent);
      c->Onchange = [notify](QWidget*) { notify(Notify::SelectionChanged); };
      return c;
    });
    platform::registerControlClass("tsizer", [](QWidget* parent, std::function<void(Notify)> notify) -> QWidget* {
      auto* s = new mapcontrol::tsizer(parent);
      s->OnSpclose = [notify](QWidget*) { notify(Notify::Clicked); };
      return s;
    });
    platform::registerControlClass("Tspdbtn", [](QWidget* parent, std::function<void(Notify)> notify) -> QWidget* {
      auto* b = new mapcontrol::Tspdbtn(parent);
      b->OnClick = [notify](QWidget*) { notify(Notify::Clicked); };
      return b;
    });
  });
}

// The units come from the template's font, so t_ must be declared before units_ in the class.
FormLayout::FormLayout(int resourceId, const QString& caption, int width, int height, uint32_t style)
    : units_(platform::dialogFont(t_.fontName, t_.fontPoints)) {
  ensureFormControls();
  t_.resourceId = resourceId;
  t_.caption = caption;
  t_.style = style;
  t_.size = QSize(units_.toUnitsX(width), units_.toUnitsY(height));
}

// Converts both edges and takes the difference instead of converting the width, so controls
// meeting at one pixel edge also meet after rounding: a header at 150, 18 high, and a list at 168
// both use the conversion of 168. Sizes are at least 1.
FormLayout& FormLayout::add(int id, platform::ControlKind kind, const QString& text, int x, int y, int w, int h,
                            uint32_t style) {
  const int l = units_.toUnitsX(x), t = units_.toUnitsY(y);
  t_.controls.push_back({id, kind, text, style,
                         QRect(l, t, std::max(1, units_.toUnitsX(x + w) - l), std::max(1, units_.toUnitsY(y + h) - t))});
  return *this;
}

QString qs(std::string_view s) { return QString::fromLatin1(s.data(), qsizetype(s.size())); }
QString qs(const ShortStr& s) { return qs(s.view()); }
// Goes through a C string, so text after an embedded NUL is lost; str below keeps it.
ShortStr ss(const QString& s) { return ShortStr(std::string_view(s.toLatin1().constData())); }
std::string str(const QString& s) { return s.toLatin1().toStdString(); }

void fillChoices(platform::DialogItem item, const std::vector<const char*>& items, int index) {
  item.resetContent();
  for (const char* s : items) item.addString(QString::fromLatin1(s));
  // Leaves before the clamp, whose upper bound would be -1 here. With five items, an index of 9
  // selects the last and -1 the first.
  if (items.empty()) return;
  item.setCurSel(std::clamp(index, 0, int(items.size()) - 1));
}

double choiceValue(const platform::DialogItem& item) {
  const int sel = item.curSel();
  if (sel < 0) return 0;
  return platform::parseDouble(str(item.string(sel))).value_or(0);
}

int rememberedChoice(RememberedDialog dialog, int which) {
  const auto& c = mapengine::mapSettings().ListChoices;
  // RememberedDialog values count from 1. A dialog or list without a slot reads as 0, the first
  // item.
  const int d = int(dialog) - 1;
  if (d < 0 || d >= int(c.size()) || which < 0 || which > 1) return 0;
  return std::max(0, c[size_t(d)][size_t(which)]);
}

void rememberChoice(RememberedDialog dialog, int which, int index) {
  auto& c = mapengine::mapSettings().ListChoices;
  const int d = int(dialog) - 1;
  if (d < 0 || d >= int(c.size()) || which < 0 || which > 1) return;
  c[size_t(d)][size_t(which)] = std::max(0, index);
}

BusyCursor::BusyCursor() {
  // Override cursors need a QApplication and are stacked by Qt; the destructor makes the same test
  // so that pushes and pops pair up.
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::restoreOverrideCursor();
}

// Handles user input as well, so a handler that calls this can be entered again, and its dialog
// may have ended on return; callers must check for both.
void letEventsThrough() {
  if (!QCoreApplication::instance()) return;
  platform::Window::dispatchPending();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void centreOnScreen(QWidget* form, bool vertically) {
  QScreen* s = QGuiApplication::primaryScreen();
  if (!form || !s) return;
  const QRect area = s->availableGeometry();
  const int x = area.center().x() - form->width() / 2;
  const int y = vertically ? area.center().y() - form->height() / 2 : form->y();
  form->move(x, y);
}

// QRect's right() is left + width - 1, while the edge built here is exclusive: left 10 and width 5
// give 15, not 14.
platform::Rect rectOf(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

void paintRowBackground(platform::Dc& dc, const platform::DrawItemInfo& info, platform::ColorRef colour) {
  dc.fillRect(rectOf(info.rect), platform::Brush::solid(info.selected ? kHighlight : colour));
  dc.setTextColour(info.selected ? kHighlightText : platform::colors::black);
  dc.setBackgroundMode(platform::BackgroundMode::Transparent);
}

void cellText(platform::Dc& dc, int x, int y, int width, std::string_view text) {
  // A column dragged narrower than its margins arrives here with a width of 0 or less.
  if (width <= 0) return;
  dc.textOut(x, y, mapengine::FitText(dc, text, width));
}

void columnRule(platform::Dc& dc, int x, int top, int bottom, platform::ColorRef colour) {
  const platform::Pen saved = dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, colour));
  dc.moveTo(x, top);
  dc.lineTo(x, bottom);
  dc.selectPen(saved);
}

}  // namespace mapsearch
