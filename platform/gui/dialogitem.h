#pragma once
// One control of a dialog, found by its id. Every call on an id the dialog does not have, or on
// a control of another kind, does nothing and returns an empty value (and says so in the log).
#include <QDate>
#include <QTime>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <set>

#include "platform/gui/dialogtemplate.h"
#include "platform/gui/ownerdraw.h"

namespace platform {

enum class StockIcon { None, Application, Warning, Information, Question, Error };

// What a control tells its dialog.
enum class Notify { Clicked, Changed, SelectionChanged, DoubleClicked, CloseUp, Scrolled, Released };

class DialogItem {
 public:
  DialogItem() = default;
  DialogItem(int id, ControlKind kind, QWidget* widget) : id_(id), kind_(kind), widget_(widget) {}

  bool exists() const { return widget_ != nullptr; }
  int id() const { return id_; }
  ControlKind kind() const { return kind_; }
  QWidget* widget() const { return widget_.data(); }

  // Text of any control (a list or combo gives the text of its selection or edit field).
  QString text() const;
  void setText(const QString& text);
  // The text as a whole number; `ok` false when it is none.
  int number(bool* ok = nullptr) const;
  void setNumber(int value);

  int check() const;  // 0 unchecked, 1 checked, 2 indeterminate
  void setCheck(int state);

  void enable(bool on);
  bool isEnabled() const;
  void show(bool on);
  bool isShown() const;  // shown with its dialog (whether the dialog is on screen or not)
  void setFocus();
  bool hasFocus() const;

  // List box, combo box, tab row (the tab texts) and list view (the rows' first column).
  int addString(const QString& s);  // index of the new entry
  void resetContent();
  int count() const;
  QString string(int index) const;
  int curSel() const;  // -1 none
  void setCurSel(int index);
  int findStringExact(const QString& s, bool caseSensitive = false) const;
  // Removes one entry (a list box, combo box, tab or list view row); false when there is none.
  bool deleteString(int index);

  // List view: columns, rows with a text per column, and a number kept with each row.
  int insertColumn(int index, const QString& heading, int widthPixels);
  int columnCount() const;
  int columnWidth(int column) const;
  int insertItem(int row, const QString& text);  // the row's index; past the end appends
  void setItemText(int row, int column, const QString& text);
  QString itemText(int row, int column) const;
  void setItemData(int row, qint64 data);
  qint64 itemData(int row) const;

  // Owner-drawn list box or list view (kStyleOwnerDrawFixed or kStyleOwnerDrawVariable).
  void setDrawItemHandler(DrawItemHandler handler);
  void setMeasureItemHandler(MeasureItemHandler handler);
  // The rectangle of one row in the list's pixels (empty when the row does not exist).
  QRect itemRect(int index) const;

  // Progress bar, spin and slider.
  void setRange(int low, int high);
  int rangeLow() const;
  int rangeHigh() const;
  void setPos(int pos);
  int pos() const;

  // Month calendar.
  void setDateRange(const QDate& first, const QDate& last);
  void setSelectedDate(const QDate& d);
  QDate selectedDate() const;
  // The first day of the month the calendar shows.
  QDate shownMonth() const;
  void setBoldDays(const std::set<QDate>& days);
  std::set<QDate> boldDays() const;

  // Date picker and time picker. A date the picker cannot show (before 1753 or invalid) leaves it
  // as it was.
  void setDate(const QDate& d);
  QDate date() const;
  void setTime(const QTime& t);
  QTime time() const;

  // Static icon.
  void setIcon(StockIcon icon);
  StockIcon icon() const;

 private:
  bool is(ControlKind k, const char* what) const;
  bool isAnyOf(std::initializer_list<ControlKind> kinds, const char* what) const;

  int id_ = kIdStatic;
  ControlKind kind_ = ControlKind::Static;
  QPointer<QWidget> widget_;
};

}  // namespace platform
