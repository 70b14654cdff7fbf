// The companion's advanced setup against the simulated u-blox unit on a pseudo-terminal, at a
// test time scale: the NMEA speed change, a unit that refuses or stays silent, the port list and
// the Google Earth path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "companion/cadvancesetupdlg.h"
#include "companion/companionsettings.h"
#include "companion/ctrackingsheet.h"
#include "downloadharness.h"
#include "platform/core/clock.h"
#include "platform/core/serialport.h"
#include "platform/core/settings.h"
#include "platform/gui/promptservice.h"

using namespace companion;
using platform::PromptAnswer;
using platform::PromptService;

namespace {

auto failTest = [](const std::string& text) { ADD_FAILURE() << text; };

class CompanionSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dltest::guiApp();
    platform::Settings::currentUser(kProfileKey).deleteKey();
    sheetOwner = std::make_unique<CTrackingSheet>("Meridane");
  }

  std::unique_ptr<dltest::SimPort> startUnit(int nmeaBaud, recsim::Faults faults = {}) {
    recsim::UnitConfig config;
    config.kind = recsim::UnitKind::Ubx;
    config.nmeaBaud = nmeaBaud;
    config.faults = faults;
    auto unit = std::make_unique<dltest::SimPort>(config, 50);
    EXPECT_TRUE(unit->ok());
    dltest::mapPorts({{4, unit->path()}});
    return unit;
  }

  static bool idle(CAdvanceSetupDlg& d) {
    return d.config().queued() == recorder::ConfigOperation::None && !d.config().busy() && !d.config().portOpen();
  }

  // Runs the dialog for the sheet's device port COM4 with `baud` stored as BAUDRATE: `act` presses
  // buttons; Exit closes it.
  void run(int baud, const std::function<void(CAdvanceSetupDlg&)>& act, const std::vector<PromptAnswer>& inner) {
    sheet().settings.devicePort = "COM4";
    sheet().settings.nmeaBaud = baud;
    sheet().deviceBaud = baud;
    PromptService::instance().queue(PromptAnswer::dialogButton(platform::kIdOk, [act](platform::Window& w) {
      act(static_cast<CAdvanceSetupDlg&>(w));
    }));
    for (const auto& a : inner) PromptService::instance().queue(a);
    recorder::CTrackApi api(recorder::TrackApiVariant::Companion);
    CAdvanceSetupDlg dlg(api, sheet());
    EXPECT_EQ(dlg.runModal(), platform::kIdOk);
    EXPECT_TRUE(dltest::pumpUntil([&] { return dlg.readerEnded(); }, 5000));
  }

  static void pressAndWait(CAdvanceSetupDlg& d, int id) {
    d.command(id);
    EXPECT_TRUE(dltest::pumpUntil([&] { return idle(d); }, 60000)) << "button " << id;
  }

  std::unique_ptr<CTrackingSheet> sheetOwner;
  CTrackingSheet& sheet() { return *sheetOwner; }
};

int unitSpeed(dltest::SimPort& unit) {
  return unit.runner().withUnit([](recsim::Unit& u) { return u.speed(); });
}

}  // namespace

// A unit at 9600 set to 4800: the port configuration goes out at 9600, the port opens again at
// 4800 and the configuration is saved there; BAUDRATE and the device baud follow.
TEST_F(CompanionSetupTest, Set4800FromA9600Unit) {
  platform::ScopedTimeScale scale(0.25);
  platform::ScopedTestPrompts prompts(failTest);
  auto unit = startUnit(9600);
  run(9600,
      [](CAdvanceSetupDlg& d) {
        EXPECT_EQ(d.item(CAdvanceSetupDlg::kIdBaudText).text(), "Baudrate currently set at 9600");
        pressAndWait(d, CAdvanceSetupDlg::kIdSet4800);
      },
      {PromptAnswer::messageButton(platform::kIdOk, "Unit Baudrate set at 4800")});
  EXPECT_EQ(unitSpeed(*unit), 4800);
  const std::string host = dltest::hexBytes(unit->runner().capturedBytes(false));
  EXPECT_NE(host.find("B5 62 06 00 28 00 "), std::string::npos) << "the two-port configuration";
  EXPECT_NE(host.find("B5 62 06 09 0C 00 "), std::string::npos) << "the save";
  EXPECT_EQ(sheet().settings.nmeaBaud, 4800);
  EXPECT_EQ(sheet().deviceBaud, 4800);
  EXPECT_EQ(PromptService::instance().history().back().caption, "Meridane");
}

// Set 9600 on a unit that already talks at 9600: heard after the switch to 9600, nothing sent.
TEST_F(CompanionSetupTest, Set9600OnA9600UnitSendsNothing) {
  platform::ScopedTimeScale scale(0.25);
  platform::ScopedTestPrompts prompts(failTest);
  auto unit = startUnit(9600);
  run(4800, [](CAdvanceSetupDlg& d) { pressAndWait(d, CAdvanceSetupDlg::kIdSet9600); },
      {PromptAnswer::messageButton(platform::kIdOk, "Unit Baudrate set at 9600")});
  EXPECT_EQ(unit->runner().capturedBytes(false).size(), 0u);
  EXPECT_EQ(unitSpeed(*unit), 9600);
  EXPECT_EQ(sheet().settings.nmeaBaud, 9600);
  EXPECT_EQ(sheet().deviceBaud, 9600);
}

// A unit that refuses to save the new speed, and one that never talks: each is reported and
// BAUDRATE keeps its value.
TEST_F(CompanionSetupTest, ARefusedOrSilentUnitChangesNoSetting) {
  struct Case {
    const char* name;
    recsim::Faults faults;
    double scale;
    const char* message;
  };
  recsim::Faults refuse;
  refuse.refuseSave = true;
  recsim::Faults silent;
  silent.silent = true;
  for (const Case& c : {Case{"refused", refuse, 0.25, "The unit refused: CFG-CFG."},
                        Case{"silent", silent, 0.05, "The unit on port COM4 does not answer."}}) {
    SCOPED_TRACE(c.name);
    platform::ScopedTimeScale scale(c.scale);
    platform::ScopedTestPrompts prompts(failTest);
    auto unit = startUnit(9600, c.faults);
    run(9600, [](CAdvanceSetupDlg& d) { pressAndWait(d, CAdvanceSetupDlg::kIdSet4800); },
        {PromptAnswer::messageButton(platform::kIdOk, c.message)});
    EXPECT_EQ(sheet().settings.nmeaBaud, 9600);
    EXPECT_EQ(sheet().deviceBaud, 9600);
  }
}

// The port list names the ports that open now; the choice becomes "5.X PORT". Browse stores the
// Google Earth path under the companion's key.
TEST_F(CompanionSetupTest, PortListAndGoogleEarth) {
  platform::ScopedTestPrompts prompts(failTest);
  auto unit = startUnit(4800);
  recsim::UnitConfig other;
  other.kind = recsim::UnitKind::Ubx;
  dltest::SimPort held(other, 5);
  ASSERT_TRUE(held.ok());
  dltest::mapPorts({{4, unit->path()}, {6, held.path()}});
  platform::SerialPort holder;  // another program holds COM6
  ASSERT_TRUE(holder.open("COM6", platform::SerialConfig{}).ok());
  // Browse stores only a program that can be run.
  const std::filesystem::path program = std::filesystem::temp_directory_path() /
                                        ("companion-ge-" + std::to_string(::getpid())) / "googleearth";
  std::filesystem::create_directories(program.parent_path());
  { std::ofstream(program) << "#!/bin/sh\n"; }
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  run(4800,
      [](CAdvanceSetupDlg& d) {
        auto list = d.item(CAdvanceSetupDlg::kIdPortList);
        ASSERT_EQ(list.count(), 1);
        EXPECT_EQ(list.string(0), "COM4");
        d.OnPortDropDown();
        ASSERT_EQ(list.count(), 1);  // COM6 is held and not listed
        EXPECT_EQ(list.string(0), "COM4");
        list.setCurSel(0);
        d.command(CAdvanceSetupDlg::kIdPortList, platform::Notify::CloseUp);
        d.command(CAdvanceSetupDlg::kIdBrowse);
      },
      {PromptAnswer::file(QString::fromStdString(program.string()))});
  EXPECT_EQ(sheet().settings.devicePort, "COM4");
  EXPECT_EQ(platform::Settings::currentUser(kProfileKey).readString("GOOGLEEARTH.EXE").value_or(""),
            program.string());
  std::filesystem::remove_all(program.parent_path());
}
