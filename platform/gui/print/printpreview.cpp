/*
 * Shows a fixed list of page images one at a time in a window of its own. Paging goes through
 * showPage(), which keeps the index in range and calls refresh(); refresh() alone brings the
 * label, the paging buttons and the scaled sheet in line with that index, and a resize calls it
 * too. Printing is left to the callback given at construction, which runs once the window has
 * closed.
 */
#include "platform/gui/print/printpreview.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>

namespace platform {

PrintPreview::PrintPreview(std::vector<QImage> pages, const QString& title, std::function<void()> printNow,
                           QWidget* owner)
    : Window(owner, Qt::Window), pages_(std::move(pages)), printNow_(std::move(printNow)) {
  // Closing deletes the object, so it has to be created with new, and a pointer to it must not be
  // used after close.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(title);
  auto* column = new QVBoxLayout(this);
  auto* buttons = new QHBoxLayout();
  auto* print = new QPushButton(QStringLiteral("&Print..."), this);
  next_ = new QPushButton(QStringLiteral("&Next Page"), this);
  previous_ = new QPushButton(QStringLiteral("Pre&v Page"), this);
  auto* close = new QPushButton(QStringLiteral("&Close"), this);
  status_ = new QLabel(this);
  for (QWidget* w : {static_cast<QWidget*>(print), static_cast<QWidget*>(next_), static_cast<QWidget*>(previous_),
                     static_cast<QWidget*>(close)})
    buttons->addWidget(w);
  buttons->addStretch(1);
  buttons->addWidget(status_);
  column->addLayout(buttons);
  sheet_ = new QLabel(this);
  sheet_->setAlignment(Qt::AlignCenter);
  sheet_->setMinimumSize(100, 100);
  sheet_->setBackgroundRole(QPalette::Dark);
  sheet_->setAutoFillBackground(true);
  column->addWidget(sheet_, 1);
  connect(print, &QPushButton::clicked, this, [this] { pressPrint(); });
  connect(next_, &QPushButton::clicked, this, [this] { pressNext(); });
  connect(previous_, &QPushButton::clicked, this, [this] { pressPrevious(); });
  connect(close, &QPushButton::clicked, this, [this] { this->close(); });
  resize(640, 760);
  refresh();
}

const QImage& PrintPreview::page(int index) const {
  static const QImage none;
  return index >= 0 && index < pageCount() ? pages_[size_t(index)] : none;
}

void PrintPreview::showPage(int index) {
  // Without pages the upper bound below would be -1, under the lower one, which std::clamp does
  // not allow. With three pages, 5 becomes 2 and -1 becomes 0.
  if (pages_.empty()) return;
  shown_ = std::clamp(index, 0, pageCount() - 1);
  refresh();
}

void PrintPreview::pressPrint() {
  // A local copy, because close() sets off the deletion of this object and printNow_ with it; the
  // timer then holds a copy of its own.
  std::function<void()> print = printNow_;
  close();
  // After this window is gone: the print dialog must not open over a closing preview.
  if (print) QTimer::singleShot(0, print);
}

void PrintPreview::resizeEvent(QResizeEvent* e) {
  Window::resizeEvent(e);
  refresh();
}

void PrintPreview::refresh() {
  // The sheet is created after the status label and the paging buttons, so once it exists they do
  // too.
  if (!sheet_) return;
  status_->setText(pages_.empty() ? QStringLiteral("No pages") : QStringLiteral("Page %1 of %2").arg(shown_ + 1).arg(pageCount()));
  next_->setEnabled(shown_ + 1 < pageCount());
  previous_->setEnabled(shown_ > 0);
  const QImage& img = page(shown_);
  if (img.isNull()) {
    sheet_->clear();
    return;
  }
  // Leaves 8 pixels free on each side and never scales to less than a 10 by 10 box: a 616 by 716
  // label gives 600 by 700.
  const QSize room = sheet_->size() - QSize(16, 16);
  sheet_->setPixmap(QPixmap::fromImage(img.scaled(room.expandedTo(QSize(10, 10)), Qt::KeepAspectRatio,
                                                  Qt::SmoothTransformation)));
}

}  // namespace platform
