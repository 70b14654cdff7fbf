#pragma once
// The print preview: a window of its own that shows the pages a view's print routine drew for
// the preview, one at a time, each as a white sheet with the printable area drawn on it. Its
// buttons print for real ("Print..."), page on and back, and close it.
#include <QImage>
#include <QString>

#include <functional>
#include <vector>

#include "platform/gui/window.h"

class QLabel;
class QPushButton;

namespace platform {

class PrintPreview : public Window {
  Q_OBJECT

 public:
  // `printNow` runs when "Print..." is pressed (the preview closes first).
  PrintPreview(std::vector<QImage> pages, const QString& title, std::function<void()> printNow,
               QWidget* owner = nullptr);

  int pageCount() const { return int(pages_.size()); }
  const QImage& page(int index) const;
  int shownPage() const { return shown_; }
  void showPage(int index);

  // The buttons, as a click would press them.
  void pressPrint();
  void pressNext() { showPage(shown_ + 1); }
  void pressPrevious() { showPage(shown_ - 1); }

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void refresh();

  std::vector<QImage> pages_;
  std::function<void()> printNow_;
  int shown_ = 0;
  QLabel* sheet_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* next_ = nullptr;
  QPushButton* previous_ = nullptr;
};

}  // namespace platform
