/*
 * Builds and runs a tool bar that either sits as a child along the map's top or floats as a
 * frameless window. Buttons, menu and scale list pass their commands to the map object, and
 * requests for another mode go there too; a mode comes back through ToolbarHandle to applyMode,
 * which shows, hides, docks or undocks the bar. Mouse presses on the title, grip, strip and
 * position label all arrive in eventFilter, which starts drags, opens the menu or changes the
 * notation. The flags filling_, leaving_ and dragging_ keep these paths from setting each other
 * off.
 */
#include "mapcontrol/control/toolbar/ttbar.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include <cmath>
#include <cstdlib>
#include <string>

#include "mapcontrol/control/tdefaultabout.h"
#include "mapcontrol/control/toolbar/toolbarglyphs.h"
#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/draw/gdilayer.h"
#include "mapcontrol/engine/draw/screentransform.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/real6.h"
#include "mapcontrol/engine/textutil.h"
#include "mapcontrol/widgets/controlpictures.h"
#include "mapcontrol/widgets/tdcpanel.h"
#include "mapcontrol/widgets/tdpanel.h"
#include "mapcontrol/widgets/tspdbtn.h"
#include "mapcontrol/widgets/widgetsupport.h"
#include "platform/core/numbers.h"
#include "platform/gui/compactstyle.h"
#include "platform/gui/dialogunits.h"
#include "platform/gui/promptservice.h"

namespace mapcontrol {
namespace {

constexpr int kButtonWidth = 23;
constexpr int kButtonHeight = 22;
constexpr int kScalePanelWidth = 75;
// Placed at x 2 in the panel of 75, the list leaves 2 pixels free on either side.
constexpr int kScaleListWidth = 71;
// Stored as each menu action's data, by which prepareMenu tells the actions apart.
enum MenuId { kMenuUnanchor = 1, kMenuAnchor = 2, kMenuClose = 3 };

QFont formFont() { return platform::dialogFont(QStringLiteral("MS Sans Serif"), 8); }

// An entry "<number>:<unit>" as the list draws it: the number right-aligned so that it ends
// where "1500" would, the unit 4 pixels after it.
void drawScaleEntry(QPainter& p, const QRect& r, const QString& text, bool selected) {
  p.fillRect(r, selected ? QColor(0, 0, 128) : QColor(255, 255, 255));
  p.setPen(selected ? QColor(255, 255, 255) : QColor(0, 0, 0));
  p.setFont(formFont());
  const QString number = text.section(':', 0, 0);
  // The unit written in the entry is not used: "1500:mi" is drawn with "km" while the engine's
  // Unit is 2.
  const QString unit = QString::fromStdString(TScaleList::unitText());
  const int end = r.left() + 2 + p.fontMetrics().horizontalAdvance(QStringLiteral("1500"));
  p.drawText(QRect(r.left(), r.top(), end - r.left(), r.height()), Qt::AlignRight | Qt::AlignVCenter, number);
  p.drawText(QRect(end + 4, r.top(), r.right() - end, r.height()), Qt::AlignLeft | Qt::AlignVCenter, unit);
}

// Gives the rows of the open list the same look as the closed box, since paintEvent uses
// drawScaleEntry as well.
class ScaleDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    drawScaleEntry(*p, option.rect, index.data().toString(), option.state & QStyle::State_Selected);
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {kScaleListWidth, 15}; }
};

// What the map object holds: the bar, which goes with it (or before it, with its window).
class ToolbarHandle final : public MapToolbar {
 public:
  explicit ToolbarHandle(TTbar* bar) : bar_(bar) {}
  ~ToolbarHandle() override { delete bar_.data(); }
  QWidget* widget() override { return bar_.data(); }
  void placeAgain() override {
    if (bar_) bar_->StretchDocked();
  }
  void showPosition(int32_t x, int32_t y, int32_t order) override {
    if (bar_) bar_->ShowPosition(x, y, order);
  }
  void setMode(int32_t mode) override {
    if (bar_) bar_->applyMode(static_cast<Ttbmode>(mode));
  }
  void setFlatButtons(bool on) override {
    if (bar_) bar_->SetFlatButtons(on);
  }
  bool flatButtons() const override { return bar_ && bar_->FlatButtons(); }

 private:
  // The bar is also a Qt child of the map and may be deleted with it. The pointer then turns null,
  // which is why each method tests it and widget() can return null; deleting null does nothing.
  QPointer<TTbar> bar_;
};

}  // namespace

// ---- the scale list

TScaleList::TScaleList(QWidget* parent) : QComboBox(parent) {
  setItemDelegate(new ScaleDelegate(this));
  setStyle(platform::compactStyle());
  setFont(formFont());
  setMaxVisibleItems(17);
}

// Read afresh at each call, so a change of unit shows at the next paint without refilling the
// list.
std::string TScaleList::unitText() { return mapengine::mapSettings().Unit == 2 ? "km" : "mi"; }

void TScaleList::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  option.currentText.clear();
  // The style draws only the frame and the arrow. The current entry is drawn below like a list
  // row, and with no selection the field stays empty.
  p.drawComplexControl(QStyle::CC_ComboBox, option);
  const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  if (currentIndex() >= 0) drawScaleEntry(p, field, currentText(), false);
}

// ---- position text

std::string PositionText(int32_t x, int32_t y, int32_t order) {
  int32_t ux = x, uy = y;
  mapengine::UnrotateScreenPoint(x, y, ux, uy);
  const mapengine::MapUnit mx = mapengine::SafeRoundDbl(mapengine::ScreenToWorldXR(ux));
  const mapengine::MapUnit my = mapengine::SafeRoundDbl(mapengine::ScreenToWorldYR(uy));
  // Modes 0 and 1 give the engine's coordinate text and are the only ones to use order; mode 2
  // gives raw world units. Mode 3 gives the unrotated pixel, such as "Pt:120,45", and another
  // value gives an empty text.
  switch (mapengine::engine().coord.CoordMode) {
    case 0:
    case 1: return mapengine::CoordPairToText(mx, my, order).str();
    case 2: return std::to_string(mx) + "," + std::to_string(my);
    case 3: return "Pt:" + std::to_string(ux) + "," + std::to_string(uy);
    default: return {};
  }
}

// ---- the form

TTbar::TTbar(TVxObject& owner) : Window(nullptr), map_(&owner) {
  setWindowTitle(QStringLiteral("Toolbar"));
  setFont(formFont());
  setBackgroundColour(syscolours::btnFace.toQColor());
  // Must come before the docked case below, which already uses title_.
  build();
  // A floating form owned by its own map object, hidden until the map object shows it. The tool
  // bar parent names the newest control, which may go before this one: a bar it owned would go
  // with it and leave this control without one.
  setParent(&owner, Qt::Tool | Qt::FramelessWindowHint);
  resize(624, 43);
  // A bar made again while the map wants it docked starts as a child along the map's top.
  if (owner.Toolbarmode() == Ttbmode::TbFix) {
    // Qt hides a widget when its parent is set, so the bar leaves the constructor hidden in both
    // cases and something must show it later.
    setParent(&owner, Qt::Widget);
    title_->hide();
    setGeometry(0, 0, owner.width(), kStripHeight + 3);
  }
}

TTbar::~TTbar() {
  mapengine::TraceLine("Tbar.destroy");
  if (rubber_) rubber_->hide();
}

// Creates every child once, left to right along the strip. The pointers stored here are used
// without null tests by layoutStrip, floatingWidth and the others, so nothing may call those
// before the children exist.
void TTbar::build() {
  // Title strip: white caption on the active caption colour, anchor and close at its right end.
  title_ = new QWidget(this);
  title_->setAutoFillBackground(true);
  QPalette tp = title_->palette();
  tp.setColor(QPalette::Window, syscolours::activeCaption.toQColor());
  tp.setColor(QPalette::WindowText, Qt::white);
  title_->setPalette(tp);
  auto* caption = new QLabel(QStringLiteral(" Toolbar"), title_);
  caption->setFont(formFont());
  caption->setGeometry(0, 0, 200, kTitleHeight);
  // Presses on the caption text must reach title_, whose event filter starts the drag.
  caption->setAttribute(Qt::WA_TransparentForMouseEvents);
  anchor_ = new Tspdbtn(title_);
  anchor_->setGlyph(anchorGlyph());
  anchor_->setColor(syscolours::btnFace);
  anchor_->resize(14, 14);
  anchor_->setToolTip(QStringLiteral("Anchor"));
  // Asks the map object for the docked mode instead of calling Dock, so that the map's mode and
  // the bar's place stay in step.
  anchor_->OnClick = [this](QWidget*) {
    if (map_) map_->setToolbarmode(Ttbmode::TbFix);
  };
  close_ = new Tspdbtn(title_);
  close_->setGlyph(closeCrossGlyph());
  close_->setColor(syscolours::btnFace);
  close_->resize(14, 14);
  close_->setToolTip(QStringLiteral("Close"));
  close_->OnClick = [this](QWidget*) {
    if (map_) map_->setToolbarmode(Ttbmode::TbHide);
  };
  title_->installEventFilter(this);

  // Button strip.
  strip_ = new QWidget(this);
  strip_->setAutoFillBackground(true);
  QPalette sp = strip_->palette();
  sp.setColor(QPalette::Window, syscolours::btnFace.toQColor());
  strip_->setPalette(sp);
  // The filters let the bar see mouse events that go to its children; eventFilter tells them apart
  // by the watched widget.
  strip_->installEventFilter(this);
  grip_ = new TDPanel(strip_);
  grip_->setGeometry(0, 0, 24, kStripHeight);
  grip_->installEventFilter(this);

  struct Spec {
    const char* name;
    const char* hint;
    // The command number for runCommand. The tag of "spdbtn3" is not read, because that button is
    // wired by name below.
    int tag;
  };
  const std::vector<std::vector<Spec>> groups = {
      {{"Asp1", "Zoom In", 1},
       {"altsp2", "Zoom Out", 2},
       {"altsp3", "Zoom Last", 3},
       {"Altsp4", "Zoom USA", 4},
       {"spdbtn3", "", 14},
       {"AltspG", "Grid: On/Off", 14}},
      {{"altsp7", "Find Street", 7},
       {"altsp6", "Find Place", 6},
       {"sp5", "Find Area Code", 5},
       {"altsp8", "Find Zipcode", 8},
       {"Altsp9", "Find Lon/Lat", 9}},
      {{"AltspPr", "Print Map", 13}, {"Altspx", "Find Route", 10}},
  };
  // Starts after the 24 pixel grip. The groups of 6, 5 and 2 buttons take 142, 119 and 50 pixels,
  // so x goes 24, 166, 285, 335.
  int x = 24;
  for (const auto& group : groups) {
    auto* panel = new TDcPanel(strip_);
    panel->setEdge(Tedge::edright);
    const int w = int(group.size()) * kButtonWidth + 4;
    panel->setGeometry(x, 0, w, kStripHeight);
    x += w;
    groups_.push_back(panel);
    int bx = 1;
    for (const Spec& s : group) {
      auto* b = new Tspdbtn(panel);
      b->setColor(syscolours::btnFace);
      b->setGlyph(toolbarGlyph(s.name));
      b->setToolTip(QString::fromUtf8(s.hint));
      b->setFlat(true);
      b->setGeometry(bx, 1, kButtonWidth, kButtonHeight);
      bx += kButtonWidth;
      const std::string name = s.name;
      // Copied, because the click handler outlives the local table that s refers to.
      const int tag = s.tag;
      if (name == "spdbtn3") {
        b->OnClick = [this](QWidget*) {
          if (map_) map_->ZoomNorthAmerica();
        };
      } else {
        b->OnClick = [this, tag](QWidget*) { runCommand(tag); };
      }
      buttons_.emplace_back(name, b);
    }
  }
  help_ = new Tspdbtn(strip_);
  help_->setColor(syscolours::btnFace);
  help_->setGlyph(toolbarGlyph("spdhelp"));
  help_->setToolTip(QStringLiteral("About Geodrel"));
  help_->setGeometry(x + 2, 1, kButtonWidth, kButtonHeight);
  help_->OnClick = [](QWidget*) { ShowAboutBox(); };
  buttons_.emplace_back("spdhelp", help_);

  scalePanel_ = new QWidget(strip_);
  scalePanel_->setGeometry(help_->x() + help_->width(), 0, kScalePanelWidth, kStripHeight);
  scales_ = new TScaleList(scalePanel_);
  scales_->setGeometry(2, 1, kScaleListWidth, 21);
  scales_->setToolTip(QStringLiteral("Magnitude"));
  // Qt sends this signal for a user's choice, also when the entry chosen is the current one, but
  // not for setCurrentIndex.
  QObject::connect(scales_, &QComboBox::activated, scales_, [this](int index) { chooseScale(index); });

  position_ = new QLabel(strip_);
  position_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  position_->setFont(formFont());
  position_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  position_->installEventFilter(this);

  // The strip's pop-up menu.
  menu_ = std::make_unique<QMenu>();
  auto add = [this](const char* text, int id, Ttbmode mode) {
    QAction* a = menu_->addAction(QString::fromUtf8(text));
    a->setData(id);
    // The menu is the context object, so the connection ends with the menu.
    QObject::connect(a, &QAction::triggered, menu_.get(), [this, mode] {
      if (map_) map_->setToolbarmode(mode);
    });
  };
  add("&Unanchor", kMenuUnanchor, Ttbmode::TbFloat);
  add("&Anchor", kMenuAnchor, Ttbmode::TbFix);
  add("&Close", kMenuClose, Ttbmode::TbHide);

  // These two come last because they need the list, the title buttons and the position label.
  fillScales();
  layoutStrip();
}

void TTbar::fillScales() {
  // While this is set chooseScale does nothing, so filling the list cannot change the map's scale.
  filling_ = true;
  scales_->clear();
  for (double miles : kMagnitudeMiles) scales_->addItem(QString::fromStdString(mapengine::FormatReal(miles).str() + ":mi"));
  scales_->setCurrentIndex(0);
  filling_ = false;
}

Tspdbtn* TTbar::button(const std::string& name) const {
  // The two title buttons are not in buttons_ and have names of their own here. Names are
  // case-sensitive, and an unknown one gives null.
  if (name == "Anchor") return anchor_;
  if (name == "Close") return close_;
  for (const auto& [n, b] : buttons_)
    if (n == name) return b;
  return nullptr;
}

QString TTbar::positionText() const { return position_->text(); }

int TTbar::floatingWidth() const {
  // The help button starts at 337, so with its 23 pixels, the 75 of the scale panel and 2 to spare
  // this is kPositionWidth + 437.
  return help_->x() + help_->width() + scalePanel_->width() + kPositionWidth + 2;
}

void TTbar::onSize(const QSize&) { layoutStrip(); }

void TTbar::layoutStrip() {
  const int w = width(), h = height();
  title_->setGeometry(0, 0, w, kTitleHeight);
  // At width 624 the anchor goes to 590 and the close button to 606: 2 pixels between them and 4
  // at the right edge.
  anchor_->move(w - close_->width() - anchor_->width() - 6, 1);
  close_->move(w - close_->width() - 4, 1);
  // The strip keeps to the bottom edge, leaving the title the space above; in a window lower than
  // the strip it starts at 0.
  strip_->setGeometry(0, std::max(0, h - kStripHeight), w, kStripHeight);
  const int pw = w < kPositionWidth ? 0 : kPositionWidth;
  position_->setGeometry(w - pw, 0, pw, kStripHeight);
}

// ---- commands

void TTbar::runCommand(int tag) {
  if (!map_) return;
  TVxObject& m = *map_;
  // The zoom commands return at once; the rest go through the hiding and showing further down.
  switch (tag) {
    case 1: m.ZoomIn(); return;
    case 2: m.ZoomOut(); return;
    case 3: m.ZoomLast(); return;
    case 4: m.ZoomAll(); return;
    default: break;
  }
  // The bar may be deleted while the command runs, so self is tested before closed_ is read again.
  QPointer<TTbar> self(this);
  if (closed_) hide();
  switch (tag) {
    // The second argument picks the kind of search and does not follow the tags: 0 street, 1
    // place, 2 ZIP code, 3 area code, 4 longitude/latitude.
    case 7: m.ExecSearch("Locate", 0); break;
    case 6: m.ExecSearch("Locate", 1); break;
    case 8: m.ExecSearch("Locate", 2); break;
    case 5: m.ExecSearch("Locate", 3); break;
    case 9: m.ExecSearch("Locate", 4); break;
    case 10: m.ExecRoute(0, 0, 0, 0); break;
    case 13: (void)m.ExecPrint(); break;
    // The grid button turns the map's own grid, whatever set it last (a host's Grid too).
    case 14: m.setGrid(!m.Grid()); break;
    default: break;
  }
  if (self && closed_) show();
}

void TTbar::chooseScale(int index) {
  // Refuses a choice made while the list is being filled, after the map has gone, or outside the
  // list.
  if (filling_ || !map_ || index < 0 || index >= scales_->count()) return;
  if (scales_->currentIndex() != index) {
    filling_ = true;  // a programmatic selection is no choice of its own
    scales_->setCurrentIndex(index);
    filling_ = false;
  }
  // Only the part before the colon is the number: "1500:mi" gives 1500. A text that does not parse
  // leaves the map as it is.
  const std::string text = scales_->itemText(index).section(':', 0, 0).toStdString();
  const std::optional<double> number = platform::parseDouble(text);
  if (!number) return;
  // The scale asked for is one per cent below the entry, so 100 becomes 99.
  const double value = *number * 0.99;
  // The label says kilometres while the engine counts in kilometres: the entry is read so.
  if (mapengine::mapSettings().Unit == 2) {
    map_->setKms(value);
    map_->RepaintNow();
  } else {
    map_->ToolbarMiles(value);
  }
}

void TTbar::ShowPosition(int32_t x, int32_t y, int32_t order) {
  // The engine's texts are in the Western code page (its degree sign).
  position_->setText(QString::fromLatin1(PositionText(x, y, order)));
}

void TTbar::cycleNotation() {
  // A reference into the engine's own state: the notation is not private to this bar.
  int32_t& mode = mapengine::engine().coord.CoordMode;
  // Steps 0, 1, 2, 3 and back to 0; a value outside that range also restarts at 0.
  mode = mode >= 3 || mode < 0 ? 0 : mode + 1;
  // Shows the new notation at once, for the fixed point 200,200, until the next position arrives.
  ShowPosition(200, 200, 0);
}

// Changes only the two title buttons; the group buttons were made flat in build. flat_ is kept for
// the next Shift press on the grip or title.
void TTbar::SetFlatButtons(bool on) {
  flat_ = on;
  anchor_->setFlat(on);
  close_->setFlat(on);
}

// ---- placing

void TTbar::applyMode(Ttbmode mode) {
  if (leaving_) return;  // a drop placed the bar itself
  switch (mode) {
    case Ttbmode::TbHide: hide(); break;
    case Ttbmode::TbFix:
      // A docked bar that is hidden counts as Hidden, so it goes to Dock too, which then asks for
      // a fresh bar.
      if (place() != Place::Docked) Dock();
      break;
    case Ttbmode::TbFloat:
      if (docked()) {
        undockAt(geometry());
      } else if (!isVisible()) {
        // First shown: just below the map's top edge, clear of the docking zone.
        if (pos() == QPoint(0, 0) && map_) move(map_->mapToGlobal(QPoint(8, 32)));
        show();
      }
      break;
  }
}

TTbar::Place TTbar::place() const {
  if (!isVisible()) return Place::Hidden;
  return docked() ? Place::Docked : Place::Floating;
}

void TTbar::Dock() {
  if (!map_) return;
  // Already a child of the map: the map object makes a fresh bar in its place.
  if (docked()) {
    map_->post(kRecreateToolbarMessage);
    return;
  }
  hide();
  // From here on the geometry counts from the map's top-left corner. Setting the parent also hides
  // the bar, hence the show() at the end.
  setParent(map_, Qt::Widget);
  title_->hide();
  setGeometry(0, 0, map_->width(), kStripHeight + 3);
  show();
  update();
}

void TTbar::StretchDocked() {
  // Only a docked bar in the map's corner follows the map's width; one lying elsewhere keeps its
  // size.
  if (!map_ || !docked() || pos() != QPoint(0, 0)) return;
  resize(map_->width(), height());
}

// A docked bar leaves the map: it shows its title strip above where its buttons were and the map
// object makes a floating bar at that place (the re-create message).
void TTbar::undockAt(QRect rect) {
  title_->show();
  rect.setTop(rect.top() - 17);
  // setTop moves the top edge alone and so changes the height, which is why the height is set
  // after it.
  rect.setHeight(kStripHeight + 2 + 17);
  hide();
  setGeometry(rect.left(), rect.top(), floatingWidth(), rect.height());
  if (map_) map_->post(kRecreateToolbarMessage);
}

void TTbar::changeEvent(QEvent* e) {
  Window::changeEvent(e);
  // A docked bar is no window and is left out by isWindow().
  if (e->type() == QEvent::WindowStateChange && isWindow() && (windowState() & Qt::WindowMaximized) && map_) {
    // Maximised: a strip just over the map's width along its top.
    setWindowState(windowState() & ~Qt::WindowMaximized);
    // One pixel beyond the map on either side: over a map 800 wide the bar is 802 wide.
    setGeometry(QRect(map_->mapToGlobal(QPoint(-1, -1)), QSize(map_->width() + 2, 47)));
  }
}

void TTbar::closeEvent(QCloseEvent* e) {
  // The close is refused and the bar only hidden, so its object stays usable. closed_ tells
  // runCommand about it.
  e->ignore();
  hide();
  closed_ = true;
}

// ---- the menu

void TTbar::prepareMenu() {
  for (QAction* a : menu_->actions()) {
    switch (a->data().toInt()) {
      // Unanchor needs a bar that is docked and visible, while Anchor is offered for any undocked
      // bar, even a hidden one.
      case kMenuUnanchor: a->setEnabled(place() == Place::Docked); break;
      case kMenuAnchor: a->setEnabled(!docked()); break;
      case kMenuClose: a->setEnabled(isVisible()); break;
      default: break;
    }
  }
}

void TTbar::openMenu(const QPoint& global) {
  // Done at each opening, since the bar's place may have changed since the last one.
  prepareMenu();
  platform::PromptService::instance().popupMenu(*menu_, global);
}

// ---- dragging

void TTbar::beginDrag(const QPoint& global, bool shift) {
  // With Shift the press toggles the flat look and no drag begins.
  if (shift) {
    SetFlatButtons(!flat_);
    return;
  }
  dragging_ = true;
  // In screen coordinates even for a docked bar, because the band is a window of its own and the
  // pointer positions are global.
  start_ = QRect(mapToGlobal(QPoint(0, 0)), size());
  grab_ = global;
  band_ = start_;
  // A band window of its own: nothing is drawn on the screen or on other windows.
  if (!rubber_) rubber_ = std::make_unique<QRubberBand>(QRubberBand::Rectangle);
  rubber_->setGeometry(band_);
  rubber_->show();
}

void TTbar::dragTo(const QPoint& global) {
  if (!dragging_) return;
  // Always moved from the starting rectangle, so small steps add no error.
  band_ = start_.translated(global - grab_);
  if (rubber_) rubber_->setGeometry(band_);
}

void TTbar::endDrag(const QPoint& global) {
  if (!dragging_) return;
  // Must run before the flag is cleared, as dragTo does nothing without it.
  dragTo(global);
  dragging_ = false;
  if (rubber_) rubber_->hide();
  const QPoint moved = band_.topLeft() - start_.topLeft();
  // A move under 4 pixels both ways counts as a click: 3,3 leaves the bar alone, 3,4 drops it.
  if (std::abs(moved.x()) < 4 && std::abs(moved.y()) < 4) return;
  dropAt(band_);
}

void TTbar::dropAt(QRect rect) {
  if (!map_) return;
  QPointer<TVxObject> map = map_;
  const bool wasDocked = docked();
  // The band is in screen coordinates, but a docked bar is placed in the map's.
  if (wasDocked) rect.moveTopLeft(map->mapFromGlobal(rect.topLeft()));
  if (!wasDocked) {
    const int mapTop = map->mapToGlobal(QPoint(0, 0)).y();
    // Only the height matters for docking: with the map's top at 100, a bar dropped at 119 docks
    // and one at 120 stays floating.
    if (std::abs(rect.top() - mapTop) < 20) {
      map->setToolbarmode(Ttbmode::TbFix);
      return;
    }
  }
  if (wasDocked && QRect(QPoint(0, 0), size()).contains(rect.topLeft())) {
    rect.moveTopLeft(QPoint(0, 0));
  } else {
    title_->show();
    if (wasDocked) {
      // The height is set first and the top then raised by 17, which adds room for the title above
      // while the buttons stay where they were dropped.
      rect.setHeight(kStripHeight + 2);
      rect.setTop(rect.top() - 17);
    }
  }
  if (wasDocked) hide();
  setGeometry(rect.left(), rect.top(), floatingWidth(), rect.height());
  if (wasDocked) map->post(kRecreateToolbarMessage);
  // The bar is where it belongs already: the mode only follows.
  if (!wasDocked) show();
  leaving_ = true;
  map->setToolbarmode(Ttbmode::TbFloat);
  leaving_ = false;
}

bool TTbar::eventFilter(QObject* watched, QEvent* e) {
  const QEvent::Type t = e->type();
  // The cast below is valid only for mouse events, so all other types leave here.
  if (t != QEvent::MouseButtonPress && t != QEvent::MouseMove && t != QEvent::MouseButtonRelease)
    return Window::eventFilter(watched, e);
  auto* me = static_cast<QMouseEvent*>(e);
  const QPoint global = me->globalPosition().toPoint();
  if (watched == position_ && t == QEvent::MouseButtonPress && me->button() == Qt::LeftButton) {
    cycleNotation();
    return true;
  }
  // The grip serves a docked bar, whose title is hidden; the title serves a floating one.
  if (watched == grip_ || watched == title_) {
    if (t == QEvent::MouseButtonPress && me->button() == Qt::LeftButton) {
      beginDrag(global, me->modifiers() & Qt::ShiftModifier);
      return true;
    }
    if (t == QEvent::MouseMove && dragging_) {
      dragTo(global);
      return true;
    }
    if (t == QEvent::MouseButtonRelease && me->button() == Qt::LeftButton && dragging_) {
      if (me->modifiers() & Qt::ShiftModifier) {
        // Shift at the release: the band goes, the bar stays.
        dragging_ = false;
        if (rubber_) rubber_->hide();
      } else {
        endDrag(global);
      }
      return true;
    }
  }
  if (watched == strip_ && t == QEvent::MouseButtonPress) {
    const Qt::KeyboardModifiers mods = me->modifiers();
    // Tested before the right button, so with Ctrl and Alt held a press of any button runs the
    // method and opens no menu.
    if ((mods & Qt::ControlModifier) && (mods & Qt::AltModifier)) {
      if (map_) map_->ExecMethod("WOLMY");
      return true;
    }
    if (me->button() == Qt::RightButton) {
      openMenu(global);
      return true;
    }
  }
  return Window::eventFilter(watched, e);
}

// The caller owns the handle, and destroying the handle deletes the bar if it still exists.
std::unique_ptr<MapToolbar> MakeToolbar(TVxObject& owner) {
  return std::make_unique<ToolbarHandle>(new TTbar(owner));
}

}  // namespace mapcontrol
