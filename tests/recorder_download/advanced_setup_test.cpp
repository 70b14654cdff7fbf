// The advanced set-up's receiver operations against the simulated u-blox unit, and its filters.
#include "recorder/dialogs/cadvancesetupdlg.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "downloadharness.h"
#include "platform/core/clock.h"
#include "platform/gui/promptservice.h"

using namespace recorder;
using platform::PromptAnswer;
using platform::PromptService;

namespace {

auto failTest = [](const std::string& text) { ADD_FAILURE() << text; };

// Frames one "class id payload" line of the golden file with the UBX checksum.
std::vector<uint8_t> frameOfLine(const std::string& line) {
  std::istringstream in(line);
  std::vector<uint8_t> body;
  unsigned v;
  while (in >> std::hex >> v) body.push_back(static_cast<uint8_t>(v));
  std::vector<uint8_t> f{0xB5, 0x62, body[0], body[1], static_cast<uint8_t>((body.size() - 2) & 0xFF),
                         static_cast<uint8_t>((body.size() - 2) >> 8)};
  f.insert(f.end(), body.begin() + 2, body.end());
  uint8_t a = 0, b = 0;
  for (std::size_t i = 2; i < f.size(); ++i) {
    a = static_cast<uint8_t>(a + f[i]);
    b = static_cast<uint8_t>(b + a);
  }
  f.push_back(a);
  f.push_back(b);
  return f;
}

std::vector<uint8_t> goldenFactoryFrames() {
  std::ifstream in(PROJECT_SOURCE_DIR "/tests/recorder_download/golden/factory_restore.txt");
  std::vector<uint8_t> all;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto f = frameOfLine(line);
    all.insert(all.end(), f.begin(), f.end());
  }
  return all;
}

class AdvancedSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dltest::guiApp();
    settings.serial = 0;
    settings.nmeaBaud = 4800;
    settings.displayUnit = 0;
  }

  std::unique_ptr<dltest::SimPort> startUnit(int nmeaBaud = 4800) {
    recsim::UnitConfig config;
    config.kind = recsim::UnitKind::Ubx;
    config.nmeaBaud = nmeaBaud;
    auto unit = std::make_unique<dltest::SimPort>(config, 50);
    EXPECT_TRUE(unit->ok());
    dltest::mapPorts({{4, unit->path()}});
    return unit;
  }

  static bool idle(CAdvanceSetupDlg& d) {
    return d.config().queued() == ConfigOperation::None && !d.config().busy() && !d.config().portOpen();
  }

  // Runs the dialog on port COM4: `act` presses buttons; OK closes it.
  void run(const std::function<void(CAdvanceSetupDlg&)>& act, const std::vector<PromptAnswer>& inner) {
    PromptService::instance().queue(PromptAnswer::dialogButton(platform::kIdOk, [act](platform::Window& w) {
      act(static_cast<CAdvanceSetupDlg&>(w));
    }));
    for (const auto& a : inner) PromptService::instance().queue(a);
    CTrackApi api;
    CAdvanceSetupDlg dlg(api, settings);
    dlg.portName() = "COM4";
    result = dlg.runModal();
    // A reader stopped inside its own hand-over ends as soon as that hand-over returns.
    EXPECT_TRUE(dltest::pumpUntil([&] { return dlg.readerEnded(); }, 5000));
  }

  static void pressAndWait(CAdvanceSetupDlg& d, int id) {
    d.command(id);
    EXPECT_TRUE(dltest::pumpUntil([&] { return idle(d); }, 60000)) << "button " << id;
  }

  RecorderSettings settings;
  int result = 0;
};

}  // namespace

// Each speed change leaves the unit at the new speed and the setting with it.
TEST_F(AdvancedSetupTest, SpeedChangesLeaveTheUnitAtTheNewSpeed) {
  platform::ScopedTimeScale scale(0.25);
  platform::ScopedTestPrompts prompts(failTest);
  auto unit = startUnit(4800);
  int afterFirst = 0;
  run(
      [&](CAdvanceSetupDlg& d) {
        EXPECT_TRUE(d.item(CAdvanceSetupDlg::kIdSet9600).isEnabled());
        EXPECT_EQ(d.item(CAdvanceSetupDlg::kIdBaudText).text(), "Baudrate currently set at 4800");
        pressAndWait(d, CAdvanceSetupDlg::kIdSet9600);
        afterFirst = unit->runner().withUnit([](recsim::Unit& u) { return u.speed(); });
        EXPECT_EQ(settings.nmeaBaud, 9600);
        pressAndWait(d, CAdvanceSetupDlg::kIdSet4800);
      },
      {PromptAnswer::messageButton(platform::kIdOk, "Unit Baudrate set at 9600"),
       PromptAnswer::messageButton(platform::kIdOk, "Unit Baudrate set at 4800")});
  EXPECT_EQ(afterFirst, 9600);
  EXPECT_EQ(unit->runner().withUnit([](recsim::Unit& u) { return u.speed(); }), 4800);
  EXPECT_EQ(settings.nmeaBaud, 4800);
  EXPECT_EQ(result, platform::kIdOk);
}

// A unit that never talks is given up after a few listen periods: the dialog says so and goes back
// to idle with the port closed and nothing queued.
TEST_F(AdvancedSetupTest, ASilentUnitIsGivenUpWithAMessage) {
  platform::ScopedTimeScale scale(0.05);
  platform::ScopedTestPrompts prompts(failTest);
  recsim::UnitConfig quiet;
  quiet.kind = recsim::UnitKind::Ubx;
  quiet.faults.silent = true;
  dltest::SimPort unit(quiet, 50);
  ASSERT_TRUE(unit.ok());
  dltest::mapPorts({{4, unit.path()}});
  run([&](CAdvanceSetupDlg& d) { pressAndWait(d, CAdvanceSetupDlg::kIdSet9600); },
      {PromptAnswer::messageButton(platform::kIdOk, "The unit on port COM4 does not answer.")});
  EXPECT_EQ(unit.runner().withUnit([](recsim::Unit& u) { return u.speed(); }), 4800);
  EXPECT_EQ(settings.nmeaBaud, 4800);
}

// The factory restore sends exactly the frames of the factory table after the switch to UBX, reads
// each acknowledgement and names what the unit refused or left unanswered instead of a success.
TEST_F(AdvancedSetupTest, FactoryRestoreSendsTheTableAndReportsRefusals) {
  platform::ScopedTimeScale scale(0.25);
  platform::ScopedTestPrompts prompts(failTest);
  settings.serial = 2;
  auto unit = startUnit(4800);
  std::vector<std::string> refused, unanswered;
  run(
      [&](CAdvanceSetupDlg& d) {
        EXPECT_TRUE(d.item(CAdvanceSetupDlg::kIdRestore).isEnabled());
        EXPECT_FALSE(d.item(CAdvanceSetupDlg::kIdSet9600).isEnabled());
        pressAndWait(d, CAdvanceSetupDlg::kIdRestore);
        refused = d.config().refused();
        unanswered = d.config().unanswered();
      },
      {PromptAnswer::messageButton(platform::kIdYes, "Do you want to restore fireware settings to factory default?"),
       PromptAnswer::messageButton(platform::kIdOk, "The unit refused: CFG-ANT")});
  const std::vector<uint8_t> host = unit->runner().capturedBytes(false);
  const std::string sw = "$PSRF100,0,38400,8,1,0*3C\r\n";
  std::vector<uint8_t> expected(sw.begin(), sw.end());
  const auto prt = frameOfLine("06 00 01 00 00 00 D0 08 00 00 C0 12 00 00 01 00 01 00 00 00 00 00");
  expected.insert(expected.end(), prt.begin(), prt.end());
  const auto golden = goldenFactoryFrames();
  expected.insert(expected.end(), golden.begin(), golden.end());
  EXPECT_EQ(dltest::hexBytes(host), dltest::hexBytes(expected));
  // The simulated receiver takes only port, rate, mode and save messages; after the second port
  // block it talks at 57600 and hears nothing more.
  ASSERT_FALSE(refused.empty());
  EXPECT_EQ(refused.front(), "CFG-ANT");
  ASSERT_FALSE(unanswered.empty());
  EXPECT_EQ(unanswered.back(), "CFG-CFG");
}

TEST_F(AdvancedSetupTest, PowerSavingOffIsAnnouncedWhenTheUnitAcknowledgesEveryMessage) {
  platform::ScopedTimeScale scale(0.25);
  platform::ScopedTestPrompts prompts(failTest);
  settings.serial = 2;
  auto unit = startUnit(4800);
  run([&](CAdvanceSetupDlg& d) { pressAndWait(d, CAdvanceSetupDlg::kIdPowerSaving); },
      {PromptAnswer::messageButton(platform::kIdYes, "Are you sure you want to disable power saving mode?"),
       PromptAnswer::messageButton(
           platform::kIdOk,
           "Power save mode has been disabled.  Please use firmware setting restoration to enable power save mode.")});
  const auto history = PromptService::instance().history();
  EXPECT_EQ(history.back().caption, "Remember...");
}

// A port that does not open queues nothing: the next button runs its own operation, not the one
// that could not start.
TEST_F(AdvancedSetupTest, AFailedOpeningLeavesNoOperationQueued) {
  platform::ScopedTimeScale scale(0.25);
  platform::ScopedTestPrompts prompts(failTest);
  auto unit = startUnit(4800);
  dltest::mapPorts({{7, unit->path()}});  // COM4 names no port for now
  run(
      [&](CAdvanceSetupDlg& d) {
        d.config().restoreFirmware();  // what the button does after Yes
        EXPECT_EQ(d.config().queued(), ConfigOperation::None);
        dltest::mapPorts({{4, unit->path()}});
        pressAndWait(d, CAdvanceSetupDlg::kIdSet9600);
      },
      {PromptAnswer::messageButton(platform::kIdOk, "Could not open port COM4."),
       PromptAnswer::messageButton(platform::kIdOk, "Unit Baudrate set at 9600")});
  const std::string host = dltest::hexBytes(unit->runner().capturedBytes(false));
  EXPECT_EQ(host.find("B5 62 06 13 "), std::string::npos) << "a factory restore was sent";
  EXPECT_EQ(unit->runner().withUnit([](recsim::Unit& u) { return u.speed(); }), 9600);
}

// The filters shown and stored in each display unit, and the sampling rate's check.
TEST_F(AdvancedSetupTest, FiltersAreShownAndStoredInTheDisplayUnit) {
  platform::ScopedTestPrompts prompts(failTest);
  settings.serial = 2;
  settings.displayUnit = 1;
  settings.minAlt = 100;
  settings.maxAlt = 100;
  settings.maxSpeed = 100;
  settings.minDistChange = 0.08;
  run(
      [&](CAdvanceSetupDlg& d) {
        EXPECT_EQ(d.item(CAdvanceSetupDlg::kIdMinAlt).text(), "327");
        EXPECT_EQ(d.item(CAdvanceSetupDlg::kIdMaxAlt).text(), "328");
        EXPECT_EQ(d.item(CAdvanceSetupDlg::kIdMaxSpeed).text(), "62");
        EXPECT_EQ(d.item(CAdvanceSetupDlg::kIdMaxDistance).text(), "262");
        EXPECT_EQ(d.item(1130).text(), "mph");
        EXPECT_EQ(d.item(1131).text(), "feet");
        EXPECT_EQ(d.item(CAdvanceSetupDlg::kIdSamplingRate).text(), "1");
        for (const char* bad : {"0", "-3", "abc", "2.5"}) {
          d.item(CAdvanceSetupDlg::kIdSamplingRate).setText(bad);
          d.command(CAdvanceSetupDlg::kIdSetRate);
          EXPECT_EQ(d.config().queued(), ConfigOperation::None) << bad;
        }
        d.item(CAdvanceSetupDlg::kIdMaxSpeed).setText("60");
        d.item(CAdvanceSetupDlg::kIdDisableFilters).setCheck(1);
        d.command(CAdvanceSetupDlg::kIdDisableFilters);
        EXPECT_FALSE(d.item(CAdvanceSetupDlg::kIdMaxAlt).isEnabled());
      },
      {PromptAnswer::messageButton(platform::kIdOk, "In correct sampling rate!"),
       PromptAnswer::messageButton(platform::kIdOk, "In correct sampling rate!"),
       PromptAnswer::messageButton(platform::kIdOk, "In correct sampling rate!"),
       PromptAnswer::messageButton(platform::kIdOk, "In correct sampling rate!")});
  EXPECT_NEAR(settings.maxSpeed, 96.56064, 1e-9);
  EXPECT_EQ(settings.disableFilter, 1);
  // The boxes left alone write nothing back: no round trip through feet moves them.
  EXPECT_EQ(settings.maxAlt, 100);
  EXPECT_EQ(settings.minAlt, 100);
  EXPECT_EQ(settings.minDistChange, 0.08);

  settings.displayUnit = 2;
  run([&](CAdvanceSetupDlg& d) { d.item(CAdvanceSetupDlg::kIdMaxSpeed).setText("60"); }, {});
  EXPECT_NEAR(settings.maxSpeed, 111.12, 1e-9);
}

// OK alone changes no filter, in any display unit: 250 km/h shown as 155 mph stays 250 km/h.
TEST_F(AdvancedSetupTest, OkAloneKeepsEveryFilterValue) {
  platform::ScopedTestPrompts prompts(failTest);
  for (int unit : {0, 1, 2}) {
    SCOPED_TRACE(unit);
    RecorderSettings defaults;
    settings.displayUnit = unit;
    settings.maxSpeed = defaults.maxSpeed;
    settings.maxAlt = defaults.maxAlt;
    settings.minAlt = defaults.minAlt;
    settings.minAltChange = defaults.minAltChange;
    settings.minDistChange = defaults.minDistChange;
    settings.minSegment = defaults.minSegment;
    run([&](CAdvanceSetupDlg&) {}, {});
    EXPECT_EQ(settings.maxSpeed, 250);
    EXPECT_EQ(settings.maxAlt, 5000);
    EXPECT_EQ(settings.minAlt, -400);
    EXPECT_EQ(settings.minAltChange, 50);
    EXPECT_EQ(settings.minDistChange, 0.08);
    EXPECT_EQ(settings.minSegment, 10);
  }
}
