#include "platform/gui/dialogitem.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QTabBar>
#include <QTreeWidget>
#include <QTextCharFormat>
#include <QtDebug>

namespace platform {
namespace {

const char* kindName(ControlKind k) {
  switch (k) {
    case ControlKind::Static: return "static text";
    case ControlKind::Icon: return "icon";
    case ControlKind::Edit: return "edit";
    case ControlKind::PushButton: return "button";
    case ControlKind::CheckBox: return "check box";
    case ControlKind::RadioButton: return "radio button";
    case ControlKind::GroupBox: return "group box";
    case ControlKind::ListBox: return "list box";
    case ControlKind::ComboBox: return "combo box";
    case ControlKind::Progress: return "progress bar";
    case ControlKind::Spin: return "spin";
    case ControlKind::Slider: return "slider";
    case ControlKind::MonthCalendar: return "month calendar";
    case ControlKind::DatePicker: return "date picker";
    case ControlKind::TimePicker: return "time picker";
    case ControlKind::Tab: return "tab row";
    case ControlKind::ListView: return "list view";
    case ControlKind::Custom: return "custom control";
  }
  return "control";
}

QStyle::StandardPixmap pixmapFor(StockIcon icon) {
  switch (icon) {
    case StockIcon::Warning: return QStyle::SP_MessageBoxWarning;
    case StockIcon::Information: return QStyle::SP_MessageBoxInformation;
    case StockIcon::Question: return QStyle::SP_MessageBoxQuestion;
    case StockIcon::Error: return QStyle::SP_MessageBoxCritical;
    default: return QStyle::SP_DesktopIcon;
  }
}

}  // namespace

bool DialogItem::is(ControlKind k, const char* what) const {
  if (!widget_) {
    qWarning("dialog control %d does not exist (%s)", id_, what);
    return false;
  }
  if (kind_ != k) {
    qWarning("dialog control %d is a %s, not a %s (%s)", id_, kindName(kind_), kindName(k), what);
    return false;
  }
  return true;
}

bool DialogItem::isAnyOf(std::initializer_list<ControlKind> kinds, const char* what) const {
  if (!widget_) {
    qWarning("dialog control %d does not exist (%s)", id_, what);
    return false;
  }
  for (ControlKind k : kinds) {
    if (k == kind_) return true;
  }
  qWarning("dialog control %d (a %s) has no %s", id_, kindName(kind_), what);
  return false;
}

QString DialogItem::text() const {
  if (!widget_) return {};
  if (auto* e = qobject_cast<QLineEdit*>(widget_)) return e->text();
  if (auto* e = qobject_cast<QPlainTextEdit*>(widget_)) return e->toPlainText();
  if (auto* b = qobject_cast<QAbstractButton*>(widget_)) return b->text();
  if (auto* g = qobject_cast<QGroupBox*>(widget_)) return g->title();
  if (auto* c = qobject_cast<QComboBox*>(widget_)) return c->currentText();
  if (auto* l = qobject_cast<QListWidget*>(widget_)) return l->currentItem() ? l->currentItem()->text() : QString();
  if (auto* t = qobject_cast<QTabBar*>(widget_)) return t->tabText(t->currentIndex());
  if (auto* v = qobject_cast<QTreeWidget*>(widget_)) return v->currentItem() ? v->currentItem()->text(0) : QString();
  if (auto* s = qobject_cast<QSpinBox*>(widget_)) return s->text();
  if (auto* e = qobject_cast<QDateTimeEdit*>(widget_)) return e->text();
  if (auto* l = qobject_cast<QLabel*>(widget_)) return l->text();
  return widget_->windowTitle();
}

void DialogItem::setText(const QString& text) {
  if (!widget_) {
    qWarning("dialog control %d does not exist (set text)", id_);
    return;
  }
  if (auto* e = qobject_cast<QLineEdit*>(widget_)) return e->setText(text);
  if (auto* e = qobject_cast<QPlainTextEdit*>(widget_)) return e->setPlainText(text);
  if (auto* b = qobject_cast<QAbstractButton*>(widget_)) return b->setText(text);
  if (auto* g = qobject_cast<QGroupBox*>(widget_)) return g->setTitle(text);
  if (auto* c = qobject_cast<QComboBox*>(widget_)) {
    const QSignalBlocker block(c);
    if (c->isEditable()) return c->setEditText(text);
    // A drop-down list shows only its own entries: select the matching one, or none.
    return c->setCurrentIndex(c->findText(text, Qt::MatchFixedString));
  }
  if (auto* s = qobject_cast<QSpinBox*>(widget_)) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok) s->setValue(v);
    return;
  }
  if (auto* l = qobject_cast<QLabel*>(widget_)) return l->setText(text);
  widget_->setWindowTitle(text);
}

int DialogItem::number(bool* ok) const {
  bool good = false;
  const int v = text().trimmed().toInt(&good);
  if (ok) *ok = good;
  return good ? v : 0;
}

void DialogItem::setNumber(int value) { setText(QString::number(value)); }

int DialogItem::check() const {
  if (!isAnyOf({ControlKind::CheckBox, ControlKind::RadioButton, ControlKind::PushButton}, "check state")) return 0;
  if (auto* c = qobject_cast<QCheckBox*>(widget_)) {
    switch (c->checkState()) {
      case Qt::Checked: return 1;
      case Qt::PartiallyChecked: return 2;
      default: return 0;
    }
  }
  return static_cast<QAbstractButton*>(widget_.data())->isChecked() ? 1 : 0;
}

void DialogItem::setCheck(int state) {
  if (!isAnyOf({ControlKind::CheckBox, ControlKind::RadioButton, ControlKind::PushButton}, "check state")) return;
  const QSignalBlocker block(widget_);
  if (auto* c = qobject_cast<QCheckBox*>(widget_)) {
    c->setCheckState(state == 1 ? Qt::Checked : state == 2 && c->isTristate() ? Qt::PartiallyChecked : Qt::Unchecked);
    return;
  }
  auto* b = static_cast<QAbstractButton*>(widget_.data());
  b->setCheckable(b->isCheckable() || state != 0);
  b->setChecked(state != 0);
}

void DialogItem::enable(bool on) {
  if (widget_) widget_->setEnabled(on);
}
bool DialogItem::isEnabled() const { return widget_ && widget_->isEnabled(); }

void DialogItem::show(bool on) {
  if (widget_) widget_->setVisible(on);
}
bool DialogItem::isShown() const { return widget_ && !widget_->isHidden(); }

void DialogItem::setFocus() {
  if (widget_) widget_->setFocus(Qt::OtherFocusReason);
}
bool DialogItem::hasFocus() const {
  return widget_ && (widget_->hasFocus() || (widget_->window() && widget_->window()->focusWidget() == widget_));
}

int DialogItem::addString(const QString& s) {
  if (!isAnyOf({ControlKind::ListBox, ControlKind::ComboBox, ControlKind::Tab, ControlKind::ListView}, "entries"))
    return -1;
  if (auto* t = qobject_cast<QTabBar*>(widget_)) {
    const QSignalBlocker block(t);
    const int current = t->currentIndex();
    const int index = t->addTab(s);
    if (current >= 0) t->setCurrentIndex(current);
    return index;
  }
  if (kind_ == ControlKind::ListView) return insertItem(count(), s);
  if (auto* c = qobject_cast<QComboBox*>(widget_)) {
    const QSignalBlocker block(c);
    const int current = c->currentIndex();
    c->addItem(s);
    if (c->property("sorted").toBool()) c->model()->sort(0);
    if (current < 0) c->setCurrentIndex(-1);  // adding gives no selection
    return c->findText(s, Qt::MatchFixedString | Qt::MatchCaseSensitive);
  }
  auto* l = static_cast<QListWidget*>(widget_.data());
  const QSignalBlocker block(l);
  l->addItem(s);
  if (l->isSortingEnabled()) l->sortItems();
  return l->row(l->findItems(s, Qt::MatchExactly | Qt::MatchCaseSensitive).value(0));
}

void DialogItem::resetContent() {
  if (!isAnyOf({ControlKind::ListBox, ControlKind::ComboBox, ControlKind::Tab, ControlKind::ListView}, "entries"))
    return;
  const QSignalBlocker block(widget_);
  if (auto* t = qobject_cast<QTabBar*>(widget_)) {
    while (t->count() > 0) t->removeTab(t->count() - 1);
    return;
  }
  if (auto* v = qobject_cast<QTreeWidget*>(widget_)) return v->clear();
  if (auto* c = qobject_cast<QComboBox*>(widget_)) return c->clear();
  static_cast<QListWidget*>(widget_.data())->clear();
}

int DialogItem::count() const {
  if (!isAnyOf({ControlKind::ListBox, ControlKind::ComboBox, ControlKind::Tab, ControlKind::ListView}, "entries"))
    return 0;
  if (auto* t = qobject_cast<QTabBar*>(widget_)) return t->count();
  if (auto* v = qobject_cast<QTreeWidget*>(widget_)) return v->topLevelItemCount();
  if (auto* c = qobject_cast<QComboBox*>(widget_)) return c->count();
  return static_cast<QListWidget*>(widget_.data())->count();
}

QString DialogItem::string(int index) const {
  if (!isAnyOf({ControlKind::ListBox, ControlKind::ComboBox, ControlKind::Tab, ControlKind::ListView}, "entries"))
    return {};
  if (auto* t = qobject_cast<QTabBar*>(widget_)) return t->tabText(index);
  if (kind_ == ControlKind::ListView) return itemText(index, 0);
  if (auto* c = qobject_cast<QComboBox*>(widget_)) return c->itemText(index);
  auto* it = static_cast<QListWidget*>(widget_.data())->item(index);
  return it ? it->text() : QString();
}

int DialogItem::curSel() const {
  if (!isAnyOf({ControlKind::ListBox, ControlKind::ComboBox, ControlKind::Tab, ControlKind::ListView}, "selection"))
    return -1;
  if (auto* t = qobject_cast<QTabBar*>(widget_)) return t->currentIndex();
  if (auto* v = qobject_cast<QTreeWidget*>(widget_)) {
    const auto selected = v->selectedItems();
    return selected.isEmpty() ? -1 : v->indexOfTopLevelItem(selected.front());
  }
  if (auto* c = qobject_cast<QComboBox*>(widget_)) return c->currentIndex();
  auto* l = static_cast<QListWidget*>(widget_.data());
  return l->selectedItems().isEmpty() ? -1 : l->currentRow();
}

void DialogItem::setCurSel(int index) {
  if (!isAnyOf({ControlKind::ListBox, ControlKind::ComboBox, ControlKind::Tab, ControlKind::ListView}, "selection"))
    return;
  const QSignalBlocker block(widget_);
  if (auto* t = qobject_cast<QTabBar*>(widget_)) {
    if (index >= 0 && index < t->count()) t->setCurrentIndex(index);
    return;
  }
  if (auto* v = qobject_cast<QTreeWidget*>(widget_)) {
    v->clearSelection();
    if (QTreeWidgetItem* it = v->topLevelItem(index)) {
      v->setCurrentItem(it);
      it->setSelected(true);
      v->scrollToItem(it);
    }
    return;
  }
  if (auto* c = qobject_cast<QComboBox*>(widget_)) {
    c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1);
    return;
  }
  auto* l = static_cast<QListWidget*>(widget_.data());
  if (index >= 0 && index < l->count()) {
    l->setCurrentRow(index);
  } else {
    l->clearSelection();
    l->setCurrentRow(-1);
  }
}

int DialogItem::findStringExact(const QString& s, bool caseSensitive) const {
  const int n = count();
  for (int i = 0; i < n; ++i) {
    if (QString::compare(string(i), s, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

bool DialogItem::deleteString(int index) {
  if (!isAnyOf({ControlKind::ListBox, ControlKind::ComboBox, ControlKind::Tab, ControlKind::ListView}, "entries"))
    return false;
  if (index < 0 || index >= count()) return false;
  const QSignalBlocker block(widget_);
  if (auto* t = qobject_cast<QTabBar*>(widget_)) t->removeTab(index);
  else if (auto* c = qobject_cast<QComboBox*>(widget_)) c->removeItem(index);
  else if (auto* l = qobject_cast<QListWidget*>(widget_)) delete l->takeItem(index);
  else if (auto* v = qobject_cast<QTreeWidget*>(widget_)) delete v->takeTopLevelItem(index);
  return true;
}

int DialogItem::insertColumn(int index, const QString& heading, int widthPixels) {
  if (!is(ControlKind::ListView, "columns")) return -1;
  auto* v = static_cast<QTreeWidget*>(widget_.data());
  const int n = v->columnCount();
  const int at = std::clamp(index, 0, n);
  QStringList headings;
  for (int i = 0; i < n; ++i) headings << v->headerItem()->text(i);
  std::vector<int> widths;
  for (int i = 0; i < n; ++i) widths.push_back(v->columnWidth(i));
  headings.insert(at, heading);
  widths.insert(widths.begin() + at, widthPixels);
  v->setColumnCount(n + 1);
  v->setHeaderLabels(headings);
  // Rows keep their texts in their columns: shift the cells right of the new column.
  for (int r = 0; r < v->topLevelItemCount(); ++r) {
    QTreeWidgetItem* it = v->topLevelItem(r);
    for (int c = n; c > at; --c) it->setText(c, it->text(c - 1));
    it->setText(at, QString());
  }
  for (int i = 0; i <= n; ++i) v->setColumnWidth(i, widths[size_t(i)]);
  return at;
}

int DialogItem::columnCount() const {
  if (!is(ControlKind::ListView, "columns")) return 0;
  return static_cast<QTreeWidget*>(widget_.data())->columnCount();
}

int DialogItem::columnWidth(int column) const {
  if (!is(ControlKind::ListView, "columns")) return 0;
  return static_cast<QTreeWidget*>(widget_.data())->columnWidth(column);
}

int DialogItem::insertItem(int row, const QString& text) {
  if (!is(ControlKind::ListView, "rows")) return -1;
  auto* v = static_cast<QTreeWidget*>(widget_.data());
  const QSignalBlocker block(v);
  if (v->columnCount() == 0) v->setColumnCount(1);
  auto* it = new QTreeWidgetItem();
  it->setText(0, text);
  const int at = std::clamp(row, 0, v->topLevelItemCount());
  v->insertTopLevelItem(at, it);
  return at;
}

void DialogItem::setItemText(int row, int column, const QString& text) {
  if (!is(ControlKind::ListView, "rows")) return;
  auto* v = static_cast<QTreeWidget*>(widget_.data());
  if (QTreeWidgetItem* it = v->topLevelItem(row); it && column >= 0 && column < v->columnCount()) it->setText(column, text);
}

QString DialogItem::itemText(int row, int column) const {
  if (!is(ControlKind::ListView, "rows")) return {};
  auto* v = static_cast<QTreeWidget*>(widget_.data());
  QTreeWidgetItem* it = v->topLevelItem(row);
  return it ? it->text(column) : QString();
}

void DialogItem::setItemData(int row, qint64 data) {
  if (!is(ControlKind::ListView, "rows")) return;
  if (QTreeWidgetItem* it = static_cast<QTreeWidget*>(widget_.data())->topLevelItem(row))
    it->setData(0, Qt::UserRole, data);
}

qint64 DialogItem::itemData(int row) const {
  if (!is(ControlKind::ListView, "rows")) return 0;
  QTreeWidgetItem* it = static_cast<QTreeWidget*>(widget_.data())->topLevelItem(row);
  return it ? it->data(0, Qt::UserRole).toLongLong() : 0;
}

namespace {

OwnerDrawDelegate* ownerDrawDelegateOf(QWidget* w) {
  auto* view = qobject_cast<QAbstractItemView*>(w);
  return view ? dynamic_cast<OwnerDrawDelegate*>(view->itemDelegate()) : nullptr;
}

}  // namespace

void DialogItem::setDrawItemHandler(DrawItemHandler handler) {
  if (!isAnyOf({ControlKind::ListBox, ControlKind::ListView}, "owner drawing")) return;
  OwnerDrawDelegate* d = ownerDrawDelegateOf(widget_);
  if (!d) {
    qWarning("dialog control %d is not owner-drawn", id_);
    return;
  }
  d->setDrawHandler(std::move(handler));
  static_cast<QAbstractItemView*>(widget_.data())->viewport()->update();
}

void DialogItem::setMeasureItemHandler(MeasureItemHandler handler) {
  if (!isAnyOf({ControlKind::ListBox, ControlKind::ListView}, "owner drawing")) return;
  OwnerDrawDelegate* d = ownerDrawDelegateOf(widget_);
  if (!d) {
    qWarning("dialog control %d is not owner-drawn", id_);
    return;
  }
  d->setMeasureHandler(std::move(handler));
  // Row heights are asked again.
  if (auto* l = qobject_cast<QListWidget*>(widget_)) l->doItemsLayout();
  if (auto* v = qobject_cast<QTreeWidget*>(widget_)) v->doItemsLayout();
}

QRect DialogItem::itemRect(int index) const {
  if (!isAnyOf({ControlKind::ListBox, ControlKind::ListView}, "rows")) return {};
  if (auto* l = qobject_cast<QListWidget*>(widget_)) {
    QListWidgetItem* it = l->item(index);
    return it ? l->visualItemRect(it) : QRect();
  }
  auto* v = static_cast<QTreeWidget*>(widget_.data());
  QTreeWidgetItem* it = v->topLevelItem(index);
  if (!it) return {};
  QRect r = v->visualItemRect(it);
  if (v->columnCount() > 1) r.setRight(v->visualRect(v->indexFromItem(it, v->columnCount() - 1)).right());
  return r;
}

void DialogItem::setRange(int low, int high) {
  if (!isAnyOf({ControlKind::Progress, ControlKind::Spin, ControlKind::Slider}, "range")) return;
  const QSignalBlocker block(widget_);
  if (auto* p = qobject_cast<QProgressBar*>(widget_)) return p->setRange(std::min(low, high), std::max(low, high));
  if (auto* s = qobject_cast<QSpinBox*>(widget_)) return s->setRange(std::min(low, high), std::max(low, high));
  static_cast<QSlider*>(widget_.data())->setRange(std::min(low, high), std::max(low, high));
}

int DialogItem::rangeLow() const {
  if (!isAnyOf({ControlKind::Progress, ControlKind::Spin, ControlKind::Slider}, "range")) return 0;
  if (auto* p = qobject_cast<QProgressBar*>(widget_)) return p->minimum();
  if (auto* s = qobject_cast<QSpinBox*>(widget_)) return s->minimum();
  return static_cast<QSlider*>(widget_.data())->minimum();
}

int DialogItem::rangeHigh() const {
  if (!isAnyOf({ControlKind::Progress, ControlKind::Spin, ControlKind::Slider}, "range")) return 0;
  if (auto* p = qobject_cast<QProgressBar*>(widget_)) return p->maximum();
  if (auto* s = qobject_cast<QSpinBox*>(widget_)) return s->maximum();
  return static_cast<QSlider*>(widget_.data())->maximum();
}

void DialogItem::setPos(int pos) {
  if (!isAnyOf({ControlKind::Progress, ControlKind::Spin, ControlKind::Slider}, "position")) return;
  const QSignalBlocker block(widget_);
  if (auto* p = qobject_cast<QProgressBar*>(widget_)) return p->setValue(std::clamp(pos, p->minimum(), p->maximum()));
  if (auto* s = qobject_cast<QSpinBox*>(widget_)) return s->setValue(pos);
  static_cast<QSlider*>(widget_.data())->setValue(pos);
}

int DialogItem::pos() const {
  if (!isAnyOf({ControlKind::Progress, ControlKind::Spin, ControlKind::Slider}, "position")) return 0;
  if (auto* p = qobject_cast<QProgressBar*>(widget_)) return p->value();
  if (auto* s = qobject_cast<QSpinBox*>(widget_)) return s->value();
  return static_cast<QSlider*>(widget_.data())->value();
}

void DialogItem::setDateRange(const QDate& first, const QDate& last) {
  if (!is(ControlKind::MonthCalendar, "date range")) return;
  const QSignalBlocker block(widget_);
  static_cast<QCalendarWidget*>(widget_.data())->setDateRange(first, last);
}

void DialogItem::setSelectedDate(const QDate& d) {
  if (!is(ControlKind::MonthCalendar, "selection")) return;
  const QSignalBlocker block(widget_);
  auto* cal = static_cast<QCalendarWidget*>(widget_.data());
  cal->setSelectedDate(d);
  cal->setCurrentPage(d.year(), d.month());
}

QDate DialogItem::selectedDate() const {
  if (!is(ControlKind::MonthCalendar, "selection")) return {};
  return static_cast<QCalendarWidget*>(widget_.data())->selectedDate();
}

QDate DialogItem::shownMonth() const {
  if (!is(ControlKind::MonthCalendar, "shown month")) return {};
  auto* cal = static_cast<QCalendarWidget*>(widget_.data());
  return QDate(cal->yearShown(), cal->monthShown(), 1);
}

void DialogItem::setBoldDays(const std::set<QDate>& days) {
  if (!is(ControlKind::MonthCalendar, "bold days")) return;
  auto* cal = static_cast<QCalendarWidget*>(widget_.data());
  for (const QDate& d : boldDays()) cal->setDateTextFormat(d, QTextCharFormat());
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  QVariantList stored;
  for (const QDate& d : days) {
    cal->setDateTextFormat(d, bold);
    stored.push_back(d);
  }
  cal->setProperty("boldDays", stored);
}

std::set<QDate> DialogItem::boldDays() const {
  std::set<QDate> out;
  if (!is(ControlKind::MonthCalendar, "bold days")) return out;
  for (const QVariant& v : widget_->property("boldDays").toList()) out.insert(v.toDate());
  return out;
}

void DialogItem::setDate(const QDate& d) {
  if (!is(ControlKind::DatePicker, "date")) return;
  auto* e = static_cast<QDateEdit*>(widget_.data());
  if (!d.isValid() || d < e->minimumDate() || d > e->maximumDate()) return;
  const QSignalBlocker block(e);
  e->setDate(d);
}

QDate DialogItem::date() const {
  if (!is(ControlKind::DatePicker, "date")) return {};
  return static_cast<QDateEdit*>(widget_.data())->date();
}

void DialogItem::setTime(const QTime& t) {
  if (!is(ControlKind::TimePicker, "time")) return;
  if (!t.isValid()) return;
  const QSignalBlocker block(widget_);
  static_cast<QTimeEdit*>(widget_.data())->setTime(t);
}

QTime DialogItem::time() const {
  if (!is(ControlKind::TimePicker, "time")) return {};
  return static_cast<QTimeEdit*>(widget_.data())->time();
}

void DialogItem::setIcon(StockIcon icon) {
  if (!is(ControlKind::Icon, "icon")) return;
  auto* label = static_cast<QLabel*>(widget_.data());
  label->setProperty("stockIcon", static_cast<int>(icon));
  if (icon == StockIcon::None) {
    label->clear();
    return;
  }
  const int side = std::max(16, std::min(label->width(), label->height()));
  label->setPixmap(QApplication::style()->standardIcon(pixmapFor(icon)).pixmap(side, side));
}

StockIcon DialogItem::icon() const {
  if (!is(ControlKind::Icon, "icon")) return StockIcon::None;
  return static_cast<StockIcon>(widget_->property("stockIcon").toInt());
}

}  // namespace platform
