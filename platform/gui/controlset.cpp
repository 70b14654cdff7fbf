#include "platform/gui/controlset.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QTimeEdit>
#include <QComboBox>
#include <QTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QHeaderView>
#include <QPainter>
#include <QSpinBox>
#include <QTabBar>
#include <QTreeWidget>

#include <mutex>

#include "platform/draw/dcpainter.h"
#include "platform/gui/compactstyle.h"
#include "platform/gui/ownerdraw.h"

namespace platform {
namespace {

// A combo box that says when its list closes (the moment a choice is final). Only a list that was
// open closes: Qt also hides the list of a box whose window goes, and a dialog being destroyed
// must not hear from its controls. Qt hides the list before it takes the entry picked in it, so
// the close-up is told once that is done: a handler reads the new selection, not the old one.
class CloseUpComboBox : public QComboBox {
 public:
  using QComboBox::QComboBox;
  std::function<void()> onCloseUp;
  void hidePopup() override {
    const bool wasOpen = view() && view()->isVisible();
    QComboBox::hidePopup();
    if (!wasOpen || !onCloseUp) return;
    // Dropped with the box when it goes first.
    QTimer::singleShot(0, this, [this] {
      if (onCloseUp) onCloseUp();
    });
  }
};

Qt::Alignment textAlignment(uint32_t style) {
  if (style & kStyleCentre) return Qt::AlignHCenter | Qt::AlignTop;
  if (style & kStyleRight) return Qt::AlignRight | Qt::AlignTop;
  return Qt::AlignLeft | Qt::AlignTop;
}

std::mutex g_classesMutex;
std::map<QString, ControlFactory>& controlClasses() {
  static std::map<QString, ControlFactory> classes;
  return classes;
}

void makeOwnerDrawn(QAbstractItemView* view, uint32_t style) {
  if (!(style & (kStyleOwnerDrawFixed | kStyleOwnerDrawVariable))) return;
  view->setItemDelegate(new OwnerDrawDelegate(style & kStyleOwnerDrawVariable, view));
}

}  // namespace

void registerControlClass(const QString& name, ControlFactory factory) {
  std::lock_guard lock(g_classesMutex);
  controlClasses()[name.toLower()] = std::move(factory);
}

bool isControlClassRegistered(const QString& name) {
  std::lock_guard lock(g_classesMutex);
  return controlClasses().count(name.toLower()) != 0;
}

void OwnerDrawDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  auto* view = qobject_cast<const QAbstractItemView*>(parent());
  if (!draw_ || !view) return QStyledItemDelegate::paint(painter, option, index);
  // The whole row is drawn at once; each column's cell shows its slice of it.
  QRect row = option.rect;
  if (auto* tree = qobject_cast<const QTreeView*>(view); tree && index.model()->columnCount(index.parent()) > 1) {
    const int last = index.model()->columnCount(index.parent()) - 1;
    row.setLeft(tree->visualRect(index.siblingAtColumn(0)).left());
    row.setRight(tree->visualRect(index.siblingAtColumn(last)).right());
  }
  if (row.isEmpty()) return;
  QImage image(row.size(), QImage::Format_RGB32);
  image.fill(option.palette.color(QPalette::Base));
  {
    PainterDc dc(image);
    dc.setWindowOrg(row.left(), row.top());
    DrawItemInfo info;
    info.index = index.row();
    info.rect = row;
    info.selected = option.state & QStyle::State_Selected;
    info.focused = option.state & QStyle::State_HasFocus;
    info.enabled = option.state & QStyle::State_Enabled;
    draw_(dc, info);
  }
  const QRect cell = option.rect.intersected(row);
  painter->drawImage(cell.topLeft(), image, cell.translated(-row.topLeft()));
}

QSize OwnerDrawDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QSize natural = QStyledItemDelegate::sizeHint(option, index);
  if (!measure_) return natural;
  const int h = measure_(variable_ ? index.row() : 0);
  return QSize(natural.width(), h > 0 ? h : natural.height());
}

void ControlSet::build(QWidget* parent, const std::vector<ControlTemplate>& controls, const DialogUnits& units,
                       const QFont& font, const Sink& sink) {
  for (const ControlTemplate& c : controls) add(parent, c, units.toPixels(c.rect), font, sink);
  // Frames go behind what they frame.
  for (auto& [id, e] : byId_) {
    if (e.kind == ControlKind::GroupBox && e.widget) e.widget->lower();
  }
  for (auto& w : unnamed_) {
    if (auto* g = qobject_cast<QGroupBox*>(w.data())) g->lower();
  }
}

DialogItem ControlSet::add(QWidget* parent, const ControlTemplate& c, const QRect& px, const QFont& font,
                           const Sink& sink) {
  const int id = c.id;
  QWidget* w = nullptr;
  const bool radio = c.kind == ControlKind::RadioButton;
  if (!radio) lastWasRadio_ = false;
  switch (c.kind) {
    case ControlKind::Static: {
      auto* l = new QLabel(c.text, parent);
      l->setAlignment(textAlignment(c.style));
      l->setWordWrap(!(c.style & kStyleCentre) || px.height() > QFontMetrics(font).height() * 3 / 2);
      if (c.style & kStyleBorder) l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      w = l;
      break;
    }
    case ControlKind::Icon: {
      auto* l = new QLabel(parent);
      l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      w = l;
      break;
    }
    case ControlKind::Edit: {
      if (c.style & kStyleMultiLine) {
        auto* e = new QPlainTextEdit(c.text, parent);
        e->setReadOnly(c.style & kStyleReadOnly);
        QObject::connect(e, &QPlainTextEdit::textChanged, parent, [sink, id] { sink(id, Notify::Changed); });
        w = e;
      } else {
        auto* e = new QLineEdit(c.text, parent);
        e->setReadOnly(c.style & kStyleReadOnly);
        if (c.style & kStylePassword) e->setEchoMode(QLineEdit::Password);
        if (c.style & kStyleNumber) {
          e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
        }
        if (c.style & kStyleCentre) e->setAlignment(Qt::AlignHCenter);
        if (c.style & kStyleRight) e->setAlignment(Qt::AlignRight);
        QObject::connect(e, &QLineEdit::textChanged, parent, [sink, id] { sink(id, Notify::Changed); });
        w = e;
      }
      break;
    }
    case ControlKind::PushButton: {
      auto* b = new QPushButton(c.text, parent);
      b->setAutoDefault(false);
      if (c.style & kStyleDefault) {
        b->setDefault(true);
        defaultButton_ = id;
      }
      QObject::connect(b, &QPushButton::clicked, parent, [sink, id] { sink(id, Notify::Clicked); });
      w = b;
      break;
    }
    case ControlKind::CheckBox: {
      auto* b = new QCheckBox(c.text, parent);
      b->setTristate(c.style & kStyleTriState);
      QObject::connect(b, &QCheckBox::clicked, parent, [sink, id] { sink(id, Notify::Clicked); });
      w = b;
      break;
    }
    case ControlKind::RadioButton: {
      auto* b = new QRadioButton(c.text, parent);
      b->setAutoExclusive(false);
      if (!lastWasRadio_ || (c.style & kStyleGroup) || !radioGroup_) {
        radioGroup_ = new QButtonGroup(parent);
        radioGroup_->setExclusive(true);
      }
      radioGroup_->addButton(b);
      lastWasRadio_ = true;
      QObject::connect(b, &QRadioButton::clicked, parent, [sink, id] { sink(id, Notify::Clicked); });
      w = b;
      break;
    }
    case ControlKind::GroupBox:
      w = new QGroupBox(c.text, parent);
      break;
    case ControlKind::ListBox: {
      auto* l = new QListWidget(parent);
      l->setSortingEnabled(c.style & kStyleSorted);
      makeOwnerDrawn(l, c.style);
      QObject::connect(l, &QListWidget::itemSelectionChanged, parent, [sink, id] { sink(id, Notify::SelectionChanged); });
      QObject::connect(l, &QListWidget::itemDoubleClicked, parent, [sink, id] { sink(id, Notify::DoubleClicked); });
      w = l;
      break;
    }
    case ControlKind::ComboBox: {
      auto* cb = new CloseUpComboBox(parent);
      cb->setEditable(c.style & kStyleEditableCombo);
      cb->setProperty("sorted", bool(c.style & kStyleSorted));
      cb->setMaxVisibleItems(12);
      cb->onCloseUp = [sink, id] { sink(id, Notify::CloseUp); };
      QObject::connect(cb, &QComboBox::activated, parent, [sink, id] { sink(id, Notify::SelectionChanged); });
      if (cb->isEditable()) {
        QObject::connect(cb, &QComboBox::editTextChanged, parent, [sink, id] { sink(id, Notify::Changed); });
      }
      w = cb;
      break;
    }
    case ControlKind::Progress: {
      auto* p = new QProgressBar(parent);
      p->setRange(0, 100);
      p->setValue(0);
      p->setTextVisible(false);
      w = p;
      break;
    }
    case ControlKind::Spin: {
      auto* s = new QSpinBox(parent);
      s->setRange(0, 100);
      QObject::connect(s, &QSpinBox::valueChanged, parent, [sink, id] { sink(id, Notify::Changed); });
      w = s;
      break;
    }
    case ControlKind::Slider: {
      auto* s = new QSlider((c.style & kStyleVertical) ? Qt::Vertical : Qt::Horizontal, parent);
      s->setRange(0, 100);
      QObject::connect(s, &QSlider::valueChanged, parent, [sink, id] { sink(id, Notify::Scrolled); });
      QObject::connect(s, &QSlider::sliderReleased, parent, [sink, id] { sink(id, Notify::Released); });
      w = s;
      break;
    }
    case ControlKind::Tab: {
      auto* t = new QTabBar(parent);
      t->setExpanding(false);
      t->setDrawBase(true);
      QObject::connect(t, &QTabBar::currentChanged, parent, [sink, id] { sink(id, Notify::SelectionChanged); });
      w = t;
      break;
    }
    case ControlKind::ListView: {
      auto* v = new QTreeWidget(parent);
      v->setRootIsDecorated(false);
      v->setItemsExpandable(false);
      v->setColumnCount(0);
      v->setHeaderHidden(c.style & kStyleNoColumnHeader);
      v->header()->setStretchLastSection(false);
      v->setSelectionMode(QAbstractItemView::SingleSelection);
      v->setSelectionBehavior(QAbstractItemView::SelectRows);
      v->setAllColumnsShowFocus(true);
      v->setUniformRowHeights(!(c.style & kStyleOwnerDrawVariable));
      v->setSortingEnabled(false);
      makeOwnerDrawn(v, c.style);
      QObject::connect(v, &QTreeWidget::itemSelectionChanged, parent, [sink, id] { sink(id, Notify::SelectionChanged); });
      QObject::connect(v, &QTreeWidget::itemDoubleClicked, parent, [sink, id] { sink(id, Notify::DoubleClicked); });
      w = v;
      break;
    }
    case ControlKind::Custom: {
      ControlFactory factory;
      {
        std::lock_guard lock(g_classesMutex);
        auto it = controlClasses().find(c.text.toLower());
        if (it != controlClasses().end()) factory = it->second;
      }
      if (factory) w = factory(parent, [sink, id](Notify code) { sink(id, code); });
      if (!w) {
        // An unknown class still takes its place, so the dialog's layout and ids stay whole.
        qWarning("dialog control %d: no control class \"%s\" is registered", id, qPrintable(c.text));
        w = new QWidget(parent);
      }
      break;
    }
    case ControlKind::DatePicker: {
      auto* e = new QDateEdit(parent);
      e->setCalendarPopup(true);
      e->setDisplayFormat(QStringLiteral("M/d/yyyy"));
      e->setDateRange(QDate(1753, 1, 1), QDate(9999, 12, 31));
      QObject::connect(e, &QDateEdit::dateChanged, parent, [sink, id] { sink(id, Notify::Changed); });
      w = e;
      break;
    }
    case ControlKind::TimePicker: {
      auto* e = new QTimeEdit(parent);
      e->setDisplayFormat(QStringLiteral("h:mm:ss AP"));
      QObject::connect(e, &QTimeEdit::timeChanged, parent, [sink, id] { sink(id, Notify::Changed); });
      w = e;
      break;
    }
    case ControlKind::MonthCalendar: {
      auto* cal = new QCalendarWidget(parent);
      cal->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
      cal->setGridVisible(false);
      QObject::connect(cal, &QCalendarWidget::selectionChanged, parent,
                       [sink, id] { sink(id, Notify::SelectionChanged); });
      QObject::connect(cal, &QCalendarWidget::clicked, parent, [sink, id] { sink(id, Notify::Released); });
      w = cal;
      break;
    }
  }
  if (c.kind != ControlKind::Custom) w->setStyle(compactStyle());
  w->setFont(font);
  QRect geometry = px;
  if (c.kind == ControlKind::ComboBox) {
    // The template's height includes the dropped list; the closed box is one line high.
    geometry.setHeight(std::min(px.height(), w->sizeHint().height()));
  }
  if (c.kind == ControlKind::MonthCalendar) {
    geometry.setSize(geometry.size().expandedTo(w->minimumSizeHint()));
  }
  w->setGeometry(geometry);
  // What the control was built from, for the layout checks.
  w->setProperty(kControlIdProperty, id);
  w->setProperty(kTemplateRectProperty, px);
  w->setEnabled(!(c.style & kStyleDisabled));
  w->setVisible(!(c.style & kStyleHidden));
  linkLabels(c, w);
  if (id == kIdStatic) {
    unnamed_.push_back(w);
  } else {
    byId_[id] = Entry{c.kind, w};
  }
  return DialogItem(id, c.kind, w);
}

void ControlSet::linkLabels(const ControlTemplate& c, QWidget* w) {
  if (c.kind == ControlKind::Static) {
    if (auto* label = qobject_cast<QLabel*>(w); label && c.text.contains('&')) waitingLabels_.emplace_back(label);
    return;
  }
  if (c.kind == ControlKind::GroupBox || c.kind == ControlKind::Icon) return;
  for (const QPointer<QLabel>& label : waitingLabels_)
    if (label) label->setBuddy(w);
  waitingLabels_.clear();
}

DialogItem ControlSet::item(int id) const {
  auto it = byId_.find(id);
  if (it == byId_.end()) return DialogItem(id, ControlKind::Static, nullptr);
  return DialogItem(id, it->second.kind, it->second.widget.data());
}

std::vector<int> ControlSet::ids() const {
  std::vector<int> out;
  for (const auto& [id, e] : byId_) out.push_back(id);
  return out;
}

void ControlSet::clear() {
  for (auto& [id, e] : byId_) delete e.widget.data();
  for (auto& w : unnamed_) delete w.data();
  byId_.clear();
  unnamed_.clear();
  radioGroup_ = nullptr;
  lastWasRadio_ = false;
  defaultButton_ = 0;
  waitingLabels_.clear();
}

void ControlSet::setDefaultButton(int id) {
  for (auto& [bid, e] : byId_) {
    if (auto* b = qobject_cast<QPushButton*>(e.widget.data())) b->setDefault(bid == id);
  }
  defaultButton_ = id;
}

}  // namespace platform
