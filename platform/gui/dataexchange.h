#pragma once
// Binding of a dialog's members to its controls: one routine per dialog names each pair once and
// runs both ways, filling the controls from the members or reading the members back. A value that
// does not read (a number field holding no number) stops the reading at that control.
#include <QDate>
#include <QTime>
#include <QString>

#include <string>
#include <vector>

namespace platform {

class Dialog;

class DataExchange {
 public:
  DataExchange(Dialog& dialog, bool saving) : dialog_(dialog), saving_(saving) {}

  bool saving() const { return saving_; }
  bool failed() const { return failedId_ != 0; }
  int failedId() const { return failedId_; }
  const QString& failureText() const { return failureText_; }

  void text(int id, QString& value);
  void text(int id, std::string& value);
  void integer(int id, int& value);
  // As `integer`, and the value read must lie in low..high.
  void integer(int id, int& value, int low, int high);
  void real(int id, double& value);
  void check(int id, int& state);
  // The index of the checked button among `ids` (-1 none).
  void radio(const std::vector<int>& ids, int& index);
  void selection(int id, int& index);  // list or combo box
  void position(int id, int& pos);     // slider, spin or progress bar
  void date(int id, QDate& value);     // month calendar or date picker
  void time(int id, QTime& value);     // time picker

 private:
  bool skip() const { return failed(); }
  void fail(int id, const QString& text);

  Dialog& dialog_;
  bool saving_;
  int failedId_ = 0;
  QString failureText_;
};

}  // namespace platform
