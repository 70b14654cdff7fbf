#pragma once
// The application object a GUI test program needs before its first test: gtest's own main does not
// make one. `App` is QGuiApplication for fonts and painting, QApplication where widgets, popups or
// prompts are shown.
#include <errno.h>

#include <gtest/gtest.h>

namespace testsupport {

template <class App>
class ApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (!App::instance()) app_ = new App(argc_, argv_);
  }
  void TearDown() override {
    delete app_;
    app_ = nullptr;
  }

 private:
  int argc_ = 1;
  char* argv_[2] = {program_invocation_short_name, nullptr};  // the program's own name, as main would pass it
  App* app_ = nullptr;
};

}  // namespace testsupport
