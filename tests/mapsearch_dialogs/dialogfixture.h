#pragma once
// The forms' test fixture: a started engine (with the routing unit) whose current map object is a
// recording fake of the control, prompts answered in advance (an unexpected one fails the test),
// beeps counted from zero, the forms' single instances freed afterwards; and helpers to run a
// modal form with what the person would do before pressing a button.
#include <QImage>

#include <functional>
#include <memory>
#include <string>

#include "formhostfake.h"
#include "platform/gui/dialog.h"
#include "platform/gui/promptservice.h"
#include "searchfixture.h"

class DialogTest : public SearchTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Queues the answer for the next modal form: `before` runs on the shown form, then `button` is
  // pressed (as a click would).
  template <typename Form>
  void answer(int button, std::function<void(Form&)> before = {}) {
    platform::PromptService::instance().queue(platform::PromptAnswer::dialogButton(button, [before](platform::Window& w) {
      if (before) before(dynamic_cast<Form&>(w));
    }));
  }
  void answerMessage(int button, const QString& expect = {}) {
    platform::PromptService::instance().queue(platform::PromptAnswer::messageButton(button, expect));
  }
  // Saves a picture of a widget for a person to look at (SCREENSHOT_DIR/<name>.png).
  static void screenshot(QWidget* w, const std::string& name);

  dialogtest::FakeFormHost fake;
  std::unique_ptr<platform::ScopedTestPrompts> prompts;
};

// Runs pending events (a form's paint, a posted click).
void pumpEvents();
// Selects a row of a list (or an entry of a combo box) as a click would, telling the form.
void choose(platform::Dialog& d, int id, int row);
