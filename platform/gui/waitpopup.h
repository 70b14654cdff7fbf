#pragma once
// The one-line popup the programs show while they work or as a notice that closes itself: a
// borderless box with one text, centred on the screen or over a window, keeping its size.
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>

class QLabel;
class QTimer;
class QWidget;

namespace platform {

class WaitPopup {
 public:
  // Size of the box and of its text in dialog units of "MS Sans Serif" 8.
  explicit WaitPopup(QWidget* owner = nullptr, QSize boxDu = QSize(190, 30), QSize textDu = QSize(172, 11));
  ~WaitPopup();
  WaitPopup(const WaitPopup&) = delete;
  WaitPopup& operator=(const WaitPopup&) = delete;

  // Shows the popup with `text`, centred over `over` (the screen when null).
  void show(const QString& text, QWidget* over = nullptr);
  void setText(const QString& text);
  QString text() const;
  // Closes the popup after `ms` of program time (a self-closing notice).
  void closeAfter(int64_t ms);
  void close();
  bool isShown() const;
  QRect geometry() const;
  QWidget* widget() const;

 private:
  void make();

  QPointer<QWidget> owner_;
  QSize boxDu_;
  QSize textDu_;
  std::unique_ptr<QWidget> box_;
  QLabel* label_ = nullptr;
  std::unique_ptr<QTimer> closer_;
};

// The wait cursor for the life of a scope; scopes nest.
class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
  static int depth();
};

}  // namespace platform
