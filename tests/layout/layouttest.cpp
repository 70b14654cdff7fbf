/*
 * Lets pending events run, writes the window's picture and only then checks the fit, so that a
 * failing test leaves a picture to look at.
 */
#include "layouttest.h"

#include <QDir>

#include <chrono>

#include "tests/support/programapp.h"

namespace layouttest {

QApplication& app() { return testsupport::programApp(); }

void pump(int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  // The body runs before the clock is read, so even pump(0) handles pending events once.
  do {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  } while (std::chrono::steady_clock::now() < until);
}

QString galleryFolder() { return QStringLiteral(LAYOUT_GALLERY_DIR); }

void checkShown(QWidget* window, const QString& name) {
  pump();
  layoutcheck::saveShot(window, galleryFolder(), name);
  const std::vector<layoutcheck::Problem> problems = layoutcheck::check(window, name);
  EXPECT_TRUE(problems.empty()) << problems.size() << " controls do not fit:\n" << layoutcheck::describe(problems);
}

}  // namespace layouttest
