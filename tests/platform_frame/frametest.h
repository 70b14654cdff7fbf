#pragma once
// The showcase program's application and main frame for one test, with prompts answered in
// advance and files in a scratch folder.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

#include "platform/gui/dialogtemplate.h"
#include "platform/gui/frame/childframe.h"
#include "platform/gui/frame/doctemplate.h"
#include "platform/gui/promptservice.h"
#include "tests/support/programapp.h"
#include "tools/showcase/showcaseapp.h"

inline QApplication& frameTestApp() { return testsupport::programApp(); }

inline void pumpEvents(int realMs = 20) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
  do {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    // Outside a running event loop Qt keeps what was deleted later: let it go now.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  } while (std::chrono::steady_clock::now() < until);
}

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frameTestApp();
    prompts_ = std::make_unique<platform::ScopedTestPrompts>([this](const std::string& f) { onPromptFailure(f); });
    ASSERT_TRUE(dir.isValid());
    app = std::make_unique<showcase::ShowcaseApp>();
    app->recentFiles()->clear();
    frame = &app->createMainFrame();
    frame->show();
  }
  void TearDown() override {
    app.reset();
    pumpEvents(5);
    prompts_.reset();
  }
  // A test that expects a prompt failure overrides this.
  virtual void onPromptFailure(const std::string& f) { ADD_FAILURE() << f; }

  static platform::PromptService& prompts() { return platform::PromptService::instance(); }

  QString makeFile(const QString& name, int lines = 5) {
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) {
      for (int i = 1; i <= lines; ++i) f.write(QStringLiteral("line %1\n").arg(i).toUtf8());
    }
    return path;
  }

  // The menu bar's pop-up titles, left to right.
  QStringList menuTitles() const {
    QStringList out;
    for (QAction* a : frame->menuBar()->actions()) out << a->text();
    return out;
  }
  // The action of command `id` anywhere on the menu bar (after the update handlers ran).
  QAction* menuAction(int id) const {
    frame->updateCommandUi();
    std::function<QAction*(QMenu*)> find = [&](QMenu* m) -> QAction* {
      for (QAction* a : m->actions()) {
        if (a->menu()) {
          if (QAction* inner = find(a->menu())) return inner;
        } else if (!a->isSeparator() && a->data().toInt() == id) {
          return a;
        }
      }
      return nullptr;
    };
    for (QAction* top : frame->menuBar()->actions()) {
      if (top->menu()) {
        if (QAction* a = find(top->menu())) return a;
      }
    }
    return nullptr;
  }
  // Texts of the pop-up `title`'s items, separators as "-".
  QStringList popupTexts(const QString& title) const {
    QStringList out;
    for (QAction* top : frame->menuBar()->actions()) {
      if (top->text() != title || !top->menu()) continue;
      emit top->menu()->aboutToShow();
      for (QAction* a : top->menu()->actions()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    }
    return out;
  }

  QTemporaryDir dir;
  std::unique_ptr<showcase::ShowcaseApp> app;
  showcase::ShowcaseFrame* frame = nullptr;

 private:
  std::unique_ptr<platform::ScopedTestPrompts> prompts_;
};
