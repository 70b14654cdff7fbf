// The recording-unit set-up: the port search against simulated units, the kind and speed
// choices, and the memory card drive.
#include "recorder/dialogs/csetdownloadspeed.h"

#include <gtest/gtest.h>

#include <QDir>

#include "downloadharness.h"
#include "platform/core/clock.h"
#include "platform/gui/promptservice.h"

using namespace recorder;
using platform::PromptAnswer;
using platform::PromptService;

namespace {

auto failTest = [](const std::string& text) { ADD_FAILURE() << text; };

class UnitSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dltest::guiApp();
    settings.serial = 0;
    settings.nmeaBaud = 4800;
    settings.downloadSpeed = 2;
    settings.port = "COM1";
  }

  int run(int button, const std::function<void(CSetDownloadSpeed&)>& act, const std::vector<PromptAnswer>& inner) {
    PromptService::instance().queue(PromptAnswer::dialogButton(button, [act](platform::Window& w) {
      act(static_cast<CSetDownloadSpeed&>(w));
    }));
    for (const auto& a : inner) PromptService::instance().queue(a);
    return runRecorderSetup(settings);
  }

  RecorderSettings settings;
};

}  // namespace

TEST_F(UnitSetupTest, AutoFindKeepsThePortWhereTheUnitTalks) {
  platform::ScopedTimeScale scale(0.05);
  platform::ScopedTestPrompts prompts(failTest);
  recsim::UnitConfig quiet;
  quiet.faults.silent = true;
  dltest::SimPort a(quiet, 10), b(quiet, 10), unit(recsim::UnitConfig{}, 10);
  ASSERT_TRUE(a.ok() && b.ok() && unit.ok());
  dltest::mapPorts({{1, a.path()}, {2, b.path()}, {12, unit.path()}});
  std::string label;
  EXPECT_EQ(run(platform::kIdOk,
                [&](CSetDownloadSpeed& d) {
                  d.command(CSetDownloadSpeed::kIdAutoFind);
                  EXPECT_TRUE(dltest::pumpUntil([&] { return !d.search().searching(); }, 30000));
                  label = d.item(CSetDownloadSpeed::kIdPortState).text().toStdString();
                },
                {PromptAnswer::messageButton(platform::kIdOk, "Device Found")}),
            platform::kIdOk);
  EXPECT_EQ(settings.port, "COM12");
  EXPECT_EQ(label, "ASSIGNED");
  EXPECT_EQ(platform::Settings::currentUser(kViewerProfileKey).readString("5820 PORT"), "COM12");
  EXPECT_EQ(PromptService::instance().history().back().text, "Device Found");
  EXPECT_EQ(PromptService::instance().history().back().caption, "FOUND");

  dltest::mapPorts({{1, a.path()}, {2, b.path()}});
  run(platform::kIdOk,
      [&](CSetDownloadSpeed& d) {
        d.command(CSetDownloadSpeed::kIdAutoFind);
        EXPECT_TRUE(dltest::pumpUntil([&] { return !d.search().searching(); }, 30000));
        label = d.item(CSetDownloadSpeed::kIdStatus).text().toStdString();
      },
      {PromptAnswer::messageButton(platform::kIdOk,
                                   "Could not find module.  Please check unit power status and port assignment.")});
  EXPECT_EQ(settings.port, "UNASSIGNED");
  EXPECT_EQ(label, "Track recording device not found.");
}

TEST_F(UnitSetupTest, KindAndSpeedChoices) {
  platform::ScopedTestPrompts prompts(failTest);
  // The serial unit checks "Faster" and stores speed 2 at once; the kind is stored at the click.
  settings.downloadSpeed = 3;
  EXPECT_EQ(run(platform::kIdCancel,
                [&](CSetDownloadSpeed& d) {
                  EXPECT_TRUE(d.item(CSetDownloadSpeed::kIdFastest).check());
                  d.item(CSetDownloadSpeed::kIdSerial).setCheck(1);
                  d.command(CSetDownloadSpeed::kIdSerial);
                  EXPECT_EQ(settings.downloadSpeed, 2);
                  EXPECT_TRUE(d.item(CSetDownloadSpeed::kIdFaster).check());
                  EXPECT_FALSE(d.item(CSetDownloadSpeed::kIdFaster).isEnabled());
                  EXPECT_EQ(d.item(CSetDownloadSpeed::kIdPortState).text(), "UNASSIGNED");
                },
                {}),
            platform::kIdCancel);
  EXPECT_EQ(settings.serial, 1);
  EXPECT_EQ(settings.port, "COM1");  // cancelled: the port is not taken

  // The USB unit: "Fastest" wins over the others; with none checked the speed stays.
  struct Case {
    bool standard, faster, fastest;
    int expected;
  };
  for (const Case& c : {Case{false, true, false, 2}, Case{true, false, true, 3}, Case{true, false, false, 1},
                        Case{false, false, false, 7}}) {
    settings.serial = 0;
    settings.downloadSpeed = 7;
    run(platform::kIdOk,
        [&](CSetDownloadSpeed& d) {
          d.item(CSetDownloadSpeed::kIdStandard).setCheck(c.standard);
          d.item(CSetDownloadSpeed::kIdFaster).setCheck(c.faster);
          d.item(CSetDownloadSpeed::kIdFastest).setCheck(c.fastest);
        },
        {});
    EXPECT_EQ(settings.downloadSpeed, c.expected);
  }
}

// The card reader is a folder, chosen with the folder chooser: it starts at the stored folder
// while that exists (else at home); a cancel keeps what was stored.
TEST_F(UnitSetupTest, MemoryCardFolder) {
  platform::ScopedTestPrompts prompts(failTest);
  const std::filesystem::path card = dltest::freshFolder("card-reader");
  const std::filesystem::path other = dltest::freshFolder("other-card");
  struct Case {
    std::string stored;
    std::optional<QString> chosen;  // none: cancelled
    QString start;
    std::string expected;
    int result;
  };
  const Case cases[] = {
      {card.string(), other.string().c_str(), QString::fromStdString(card.string()), other.string(), platform::kIdOk},
      {"E:\\", card.string().c_str(), QDir::homePath(), card.string(), platform::kIdOk},
      {"", std::nullopt, QDir::homePath(), "", platform::kIdCancel},
      {card.string(), std::nullopt, QString::fromStdString(card.string()), card.string(), platform::kIdCancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    settings.memoryCardDrive = c.stored;
    PromptService::instance().clearHistory();
    PromptService::instance().queue(c.chosen ? PromptAnswer::folder(*c.chosen) : PromptAnswer::folderCancelled());
    EXPECT_EQ(runMemoryCardDrive(settings), c.result);
    EXPECT_EQ(settings.memoryCardDrive, c.expected);
    const auto history = PromptService::instance().history();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].kind, platform::PromptKind::Folder);
    EXPECT_EQ(history[0].text, kMemoryCardTitle);
    EXPECT_EQ(history[0].caption, c.start);
    if (c.result == platform::kIdOk) {
      EXPECT_EQ(platform::Settings::currentUser(kViewerSettingsKey).readString("Memory Card Drive"), c.expected);
    }
  }
  settings.memoryCardDrive = card.string();
  EXPECT_EQ(memoryCardFile(settings), card / "QRV_REC.DAT");
}
