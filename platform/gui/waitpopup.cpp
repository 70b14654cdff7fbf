#include "platform/gui/waitpopup.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>

#include <atomic>

#include "platform/core/clock.h"
#include "platform/gui/dialogunits.h"

namespace platform {

WaitPopup::WaitPopup(QWidget* owner, QSize boxDu, QSize textDu) : owner_(owner), boxDu_(boxDu), textDu_(textDu) {}

WaitPopup::~WaitPopup() = default;

void WaitPopup::make() {
  if (box_) return;
  const QFont font = dialogFont(QStringLiteral("MS Sans Serif"), 8);
  const DialogUnits du(font);
  box_ = std::make_unique<QWidget>(owner_ ? owner_->window() : nullptr,
                                   Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  box_->setAttribute(Qt::WA_ShowWithoutActivating);
  box_->setFont(font);
  box_->setFixedSize(du.toPixels(boxDu_));
  box_->setAutoFillBackground(true);
  label_ = new QLabel(box_.get());
  label_->setFont(font);
  label_->setAlignment(Qt::AlignCenter);
  const QSize textPx = du.toPixels(textDu_);
  label_->setGeometry((box_->width() - textPx.width()) / 2, (box_->height() - textPx.height()) / 2,
                      textPx.width(), textPx.height());
  closer_ = std::make_unique<QTimer>();
  closer_->setSingleShot(true);
  QObject::connect(closer_.get(), &QTimer::timeout, [this] { close(); });
}

void WaitPopup::show(const QString& text, QWidget* over) {
  make();
  closer_->stop();
  label_->setText(text);
  QRect area;
  if (over) {
    area = QRect(over->mapToGlobal(QPoint(0, 0)), over->size());
  } else if (QScreen* s = QGuiApplication::primaryScreen()) {
    area = s->geometry();
  }
  // The same room on both sides, whichever of the two sizes is odd.
  if (area.isValid())
    box_->move(area.topLeft() + QPoint((area.width() - box_->width()) / 2, (area.height() - box_->height()) / 2));
  box_->show();
  box_->raise();
}

void WaitPopup::setText(const QString& text) {
  make();
  label_->setText(text);
}

QString WaitPopup::text() const { return label_ ? label_->text() : QString(); }

void WaitPopup::closeAfter(int64_t ms) {
  make();
  closer_->start(Clock::realMilliseconds(std::max<int64_t>(ms, 0)));
}

void WaitPopup::close() {
  if (closer_) closer_->stop();
  if (box_) box_->hide();
}

bool WaitPopup::isShown() const { return box_ && box_->isVisible(); }

QRect WaitPopup::geometry() const { return box_ ? box_->frameGeometry() : QRect(); }

QWidget* WaitPopup::widget() const { return box_.get(); }

namespace {
std::atomic<int> g_waitDepth{0};
}

WaitCursor::WaitCursor() {
  if (++g_waitDepth == 1 && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  }
}

WaitCursor::~WaitCursor() {
  if (--g_waitDepth == 0 && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    QGuiApplication::restoreOverrideCursor();
  }
}

int WaitCursor::depth() { return g_waitDepth.load(); }

}  // namespace platform
