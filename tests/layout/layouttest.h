#pragma once
// What the layout test programs share: the application, the gallery folder, and the check of one
// shown window with its picture written to the gallery.
#include <QApplication>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

#include "fitcheck.h"
#include "platform/gui/promptservice.h"
#include "platform/gui/window.h"

namespace layouttest {

QApplication& app();
// Runs the event loop briefly (a page's first paint, a posted message).
void pump(int ms = 20);
// The folder the pictures of every dialog and page go to.
QString galleryFolder();

// Checks `window` as it is shown now and writes its picture to the gallery as `name`; each problem
// is a test failure that names the dialog, the control, its text and the sizes.
void checkShown(QWidget* window, const QString& name);

// The answer for the next modal window, a D: `prepare` sets it up (a page to show), then it is
// checked as shown and `button` is pressed. `*shown` (when given) tells that it came.
template <typename D = platform::Window>
platform::PromptAnswer checkedAnswer(const QString& name, int button, std::function<void(D&)> prepare = {},
                                     bool* shown = nullptr) {
  return platform::PromptAnswer::dialogButton(button, [name, prepare, shown](platform::Window& w) {
    auto* d = dynamic_cast<D*>(&w);
    ASSERT_NE(d, nullptr) << name.toStdString() << ": another window was shown";
    if (shown) *shown = true;
    if (prepare) prepare(*d);
    checkShown(d, name);
  });
}

}  // namespace layouttest
