#include "platform/gui/promptservice.h"

#include <gtest/gtest.h>

#include "guitestapp.h"
#include "platform/gui/beep.h"
#include "platform/gui/dialogtemplate.h"

using namespace platform;

namespace {
auto failTest = [](const std::string& text) { ADD_FAILURE() << text; };
}

TEST(Prompts, MessageBoxesTakeTheQueuedButtons) {
  guiApp();
  ScopedTestPrompts prompts(failTest);
  PromptService& p = PromptService::instance();
  p.queue(PromptAnswer::messageButton(kIdYes, "safe to turn"));
  p.queue(PromptAnswer::messageButton(kIdNo));
  p.queue(PromptAnswer::messageButton(kIdCancel));
  p.queue(PromptAnswer::messageButton(kIdOk));
  EXPECT_EQ(p.messageBox("It is now safe to turn the unit off.", "Warning", MessageIcon::Error, MessageButtons::YesNo),
            kIdYes);
  EXPECT_EQ(p.messageBox("Save?", "Warning", MessageIcon::Question, MessageButtons::YesNo), kIdNo);
  EXPECT_EQ(p.messageBox("Save?", "Warning", MessageIcon::Question, MessageButtons::YesNoCancel), kIdCancel);
  EXPECT_EQ(p.messageBox("Done", "Restored", MessageIcon::Information, MessageButtons::OkCancel), kIdOk);
  const auto h = p.history();
  ASSERT_EQ(h.size(), 4u);
  EXPECT_EQ(h[0].text, "It is now safe to turn the unit off.");
  EXPECT_EQ(h[0].caption, "Warning");
}

TEST(Prompts, UnexpectedOrMismatchedPromptsFailWithTheirTextAndGetTheCancelAnswer) {
  guiApp();
  std::vector<std::string> failures;
  {
    ScopedTestPrompts prompts([&](const std::string& t) { failures.push_back(t); });
    PromptService& p = PromptService::instance();
    struct Case {
      MessageButtons buttons;
      int expected;
    };
    for (const Case& c : {Case{MessageButtons::Ok, kIdOk}, Case{MessageButtons::OkCancel, kIdCancel},
                          Case{MessageButtons::YesNo, kIdNo}, Case{MessageButtons::YesNoCancel, kIdCancel}}) {
      EXPECT_EQ(p.messageBox("Transfer failed!", "Warning", MessageIcon::Warning, c.buttons), c.expected);
    }
    EXPECT_FALSE(p.openFile({"Open", "QRV Files (*.qrv)|*.qrv||", 1, "", "", "", true}).has_value());
    EXPECT_FALSE(p.chooseFolder("Data folder", "/tmp").has_value());
    p.queue(PromptAnswer::folder("/tmp"));  // wrong kind for a message box
    EXPECT_EQ(p.messageBox("Erase?", "Warning", MessageIcon::Question, MessageButtons::YesNo), kIdNo);
    p.clearAnswers();
    p.queue(PromptAnswer::messageButton(kIdYes));  // a button the box does not have
    EXPECT_EQ(p.messageBox("Info", "Note", MessageIcon::Information, MessageButtons::OkCancel), kIdCancel);
    p.queue(PromptAnswer::messageButton(kIdOk, "Port"));
    EXPECT_EQ(p.messageBox("Could not find module.", "Warning", MessageIcon::Warning, MessageButtons::Ok), kIdOk);
    p.queue(PromptAnswer::messageButton(kIdOk));  // left unused: reported when the scope ends
  }
  ASSERT_EQ(failures.size(), 10u);
  EXPECT_NE(failures[0].find("Transfer failed!"), std::string::npos);
  EXPECT_NE(failures[4].find("file dialog \"Open\""), std::string::npos);
  EXPECT_NE(failures[5].find("folder chooser"), std::string::npos);
  EXPECT_NE(failures[6].find("folder chooser"), std::string::npos);  // what was queued instead
  EXPECT_NE(failures[7].find("no button 6"), std::string::npos);
  EXPECT_NE(failures[8].find("does not contain \"Port\""), std::string::npos);
  EXPECT_NE(failures[9].find("never used"), std::string::npos);
  EXPECT_FALSE(PromptService::instance().testMode() && std::getenv("PLATFORM_PROMPTS") == nullptr);
}

TEST(Prompts, FileAndFolderDialogsTakeQueuedPaths) {
  guiApp();
  ScopedTestPrompts prompts(failTest);
  PromptService& p = PromptService::instance();
  FileDialogRequest save;
  save.title = "Save Current Data As";
  save.filter = "QRV Files (*.qrv)|*.qrv|DAT Files (*.dat)|*.dat|All File (*.*)|*.*||";
  save.defaultExtension = "dat";
  save.proposedName = "031726.qrv";
  p.queue(PromptAnswer::file("/data/031726.qrv"));
  p.queue(PromptAnswer::file("/data/trip"));  // no extension: the default one is added
  p.queue(PromptAnswer::fileCancelled());
  EXPECT_EQ(p.saveFile(save), std::optional<QString>("/data/031726.qrv"));
  EXPECT_EQ(p.saveFile(save), std::optional<QString>("/data/trip.dat"));
  EXPECT_FALSE(p.saveFile(save).has_value());
  EXPECT_EQ(p.history().back().caption, "031726.qrv");

  p.queue(PromptAnswer::file("/opt/google/earth/googleearth"));
  EXPECT_EQ(p.openFile({"Locate Google Earth", "EXE Files (*.exe)|*.exe|All Files (*.*)|*.*||", 1, "exe", "", "", true}),
            std::optional<QString>("/opt/google/earth/googleearth"));
  p.queue(PromptAnswer::folder("/media/card"));
  p.queue(PromptAnswer::folderCancelled());
  EXPECT_EQ(p.chooseFolder("Memory Card Drive", "/"), std::optional<QString>("/media/card"));
  EXPECT_FALSE(p.chooseFolder("Memory Card Drive", "/").has_value());
  p.queue(PromptAnswer::colourChosen(QColor(255, 0, 0)));
  EXPECT_EQ(p.chooseColour(Qt::blue), std::optional<QColor>(QColor(255, 0, 0)));
  p.queue(PromptAnswer::fontChosen(QFont("Liberation Sans", 12)));
  EXPECT_EQ(p.chooseFont(QFont())->family(), "Liberation Sans");
}

TEST(Prompts, PipeFiltersBecomeQtFilters) {
  EXPECT_EQ(qtFileFilters("QRV Files (*.qrv)|*.qrv|DAT Files (*.dat)|*.dat|All File (*.*)|*.*||"),
            (QStringList{"QRV Files (*.qrv)", "DAT Files (*.dat)", "All File (*)"}));
  EXPECT_EQ(qtFileFilters("Pictures|*.bmp;*.png||"), (QStringList{"Pictures (*.bmp *.png)"}));
  EXPECT_EQ(qtFileFilters(""), QStringList{});
  EXPECT_EQ(withDefaultExtension("/a/b", ".qrv"), "/a/b.qrv");
  EXPECT_EQ(withDefaultExtension("/a.d/b", "qrv"), "/a.d/b.qrv");
  EXPECT_EQ(withDefaultExtension("/a/b.txt", "qrv"), "/a/b.txt");
  EXPECT_EQ(withDefaultExtension("/a/b", ""), "/a/b");
}

TEST(Prompts, TheProgramsOwnBoxBeepsByKind) {
  guiApp();
  ScopedTestPrompts prompts(failTest);
  resetBeeps();
  PromptService& p = PromptService::instance();
  for (int i = 0; i < 3; ++i) p.queue(PromptAnswer::messageButton(kIdOk));
  p.ownMessageBox("No data to cut!  Please load a data file first.", "Warning", 0);
  p.ownMessageBox("Done.", "Note", 1);
  p.ownMessageBox("Plain.", "Note", 2);
  EXPECT_EQ(beepLog(), (std::vector<BeepKind>{BeepKind::Warning, BeepKind::Ok}));
  EXPECT_EQ(beepCount(), 2);
}
