// The recorder library's viewer dialogs and services: the open-action choice, the small settings
// dialogs, data cutting and the text export, the utility object and the speech bubble.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTimer>

#include <cstdlib>
#include <ctime>
#include <fstream>

#include "platform/core/calendar.h"
#include "platform/core/clock.h"
#include "platform/core/files.h"
#include "platform/draw/recordingdc.h"
#include "platform/gui/app/launcher.h"
#include "platform/gui/beep.h"
#include "platform/gui/waitpopup.h"
#include "platform/gui/window.h"
#include "recorder/computerzone.h"
#include "recorder/ctrackapi.h"
#include "recorder/dialogs/cbubbleshape.h"
#include "recorder/dialogs/cdatacuttingdlg.h"
#include "recorder/dialogs/cdataexportdlg.h"
#include "recorder/dialogs/cpostdownloadactiondlg.h"
#include "recorder/dialogs/cutility.h"
#include "recorder/dialogs/recordertime.h"
#include "recorder/dialogs/settingsdialogs.h"
#include "recorder/dialogs/viewerhost.h"
#include "recorder/pointfile.h"
#include "tests/viewer/viewertest.h"

using namespace recorder;
using platform::PromptAnswer;
using platform::PromptService;

namespace {

int64_t civil(int y, int mo, int d, int h, int mi, int s) { return platform::secondsFromCivil({{y, mo, d}, h, mi, s}); }

// The viewer as the recorder's parts see it: settings and a record of the files it was asked to open.
class HostStandIn : public ViewerHost {
 public:
  ViewerAppSettings settings;
  std::vector<std::string> opened;
  ConsoleRecorderServices services{true};
  std::filesystem::path folder;
  ViewerAppSettings& appSettings() override { return settings; }
  platform::Document* OpenDocumentFile(const std::string& path) override {
    opened.push_back(path);
    return nullptr;
  }
  std::filesystem::path realTimeAreaPath() const override { return folder / "Last.are"; }
  QWidget* mainWindow() const override { return nullptr; }
  RecorderServices& recorderServices() override { return services; }
};

class RecorderDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    vtest::guiApp();
    data = vtest::freshFolder(vtest::testName());
    prompts = std::make_unique<platform::ScopedTestPrompts>(vtest::failTest);
    PromptService::instance().clearHistory();
    platform::resetBeeps();
  }
  void TearDown() override { prompts.reset(); }
  std::filesystem::path data;
  std::unique_ptr<platform::ScopedTestPrompts> prompts;
};

// A record in file encoding at a date and time (UTC), position in degrees, speed in km/h.
TrackPointRecord record(int64_t utc, double lat, double lon, float kmh, float course, int metres) {
  const platform::CivilTime c = platform::civilFromSeconds(utc);
  TrackPointRecord r;
  r.time = timeOfDayValue(c.hour, c.minute, c.second);
  r.year = yearByteFromYear(c.date.year);
  r.month = static_cast<int8_t>(c.date.month);
  r.day = static_cast<int8_t>(c.date.day);
  r.latitude = degreesToDdmm(lat);
  r.longitude = degreesToDdmm(lon);
  setSpeedFromKmh(r, kmh);
  setCourses(r, course);
  r.altitude = altitudeField(metres);
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------------------------- action

// The period shows in the zone of GMTOffset and goes back in the recorder's time; whole days run
// from midnight to the last second; an end before the start is refused and the dialog stays;
// equal ends are accepted.
TEST_F(RecorderDialogs, TheActionDialogShowsThePeriodInTheChosenZone) {
  ViewerAppSettings s;
  s.gmtOffset = -5;
  s.wholeDay = 0;
  s.downloadAction = 2;
  s.actionStart = civil(2007, 6, 14, 15, 0, 0);
  s.actionEnd = civil(2007, 6, 15, 2, 30, 0);
  {
    CPostDownloadActionDlg d(s);
    ASSERT_TRUE(d.create());
    EXPECT_EQ(d.item(CPostDownloadActionDlg::kIdActivityReport).check(), 1);
    EXPECT_EQ(d.item(CPostDownloadActionDlg::kIdStartTime).time(), QTime(10, 0, 0));
    EXPECT_EQ(d.item(CPostDownloadActionDlg::kIdEndDate).date(), QDate(2007, 6, 14));
    EXPECT_EQ(d.item(CPostDownloadActionDlg::kIdEndTime).time(), QTime(21, 30, 0));
    EXPECT_TRUE(d.item(CPostDownloadActionDlg::kIdStartTime).isEnabled());
    d.command(platform::kIdOk);
    ASSERT_TRUE(d.ended());
    EXPECT_EQ(s.actionStart, civil(2007, 6, 14, 15, 0, 0));  // 10:00 accepted is 15:00 again
    EXPECT_EQ(s.actionEnd, civil(2007, 6, 15, 2, 30, 0));
  }
  {
    CPostDownloadActionDlg d(s);
    ASSERT_TRUE(d.create());
    d.item(CPostDownloadActionDlg::kIdWholeDay).setCheck(1);
    d.command(CPostDownloadActionDlg::kIdWholeDay);
    EXPECT_EQ(d.item(CPostDownloadActionDlg::kIdStartTime).time(), QTime(0, 0, 0));
    EXPECT_EQ(d.item(CPostDownloadActionDlg::kIdEndTime).time(), QTime(23, 59, 59));
    EXPECT_FALSE(d.item(CPostDownloadActionDlg::kIdEndTime).isEnabled());
    d.item(CPostDownloadActionDlg::kIdGoogleEarth).setCheck(1);
    d.command(platform::kIdOk);
    EXPECT_EQ(s.downloadAction, 0);
    EXPECT_EQ(s.wholeDay, 1);
    EXPECT_EQ(s.actionStart, civil(2007, 6, 14, 5, 0, 0));
    EXPECT_EQ(s.actionEnd, civil(2007, 6, 15, 4, 59, 59));
  }
  {
    // Unchecking whole days brings the stored times back.
    CPostDownloadActionDlg d(s);
    ASSERT_TRUE(d.create());
    d.item(CPostDownloadActionDlg::kIdWholeDay).setCheck(0);
    d.command(CPostDownloadActionDlg::kIdWholeDay);
    EXPECT_EQ(d.item(CPostDownloadActionDlg::kIdStartTime).time(), QTime(0, 0, 0));
    EXPECT_TRUE(d.item(CPostDownloadActionDlg::kIdStartTime).isEnabled());
    d.item(CPostDownloadActionDlg::kIdStartDate).setDate(QDate(2007, 6, 14));
    d.item(CPostDownloadActionDlg::kIdEndDate).setDate(QDate(2007, 6, 14));
    d.item(CPostDownloadActionDlg::kIdStartTime).setTime(QTime(10, 0, 0));
    d.item(CPostDownloadActionDlg::kIdEndTime).setTime(QTime(9, 59, 59));
    PromptService::instance().queue(PromptAnswer::messageButton(platform::kIdOk, CPostDownloadActionDlg::kEndBeforeStart));
    d.command(platform::kIdOk);
    EXPECT_FALSE(d.ended());
    EXPECT_EQ(PromptService::instance().history().back().caption, "Error");
    d.item(CPostDownloadActionDlg::kIdEndTime).setTime(QTime(10, 0, 0));
    d.command(platform::kIdOk);
    EXPECT_TRUE(d.ended());
    EXPECT_EQ(s.actionStart, s.actionEnd);
  }
}

// ---------------------------------------------------------------------------------------------- time zone

// The computer's zone comes from the recorder's one rule: whole hours toward zero, so half-hour
// zones do not round away; the dialog stores the slider or the computer's choice.
TEST_F(RecorderDialogs, TheTimeZoneDialogTakesTheComputersZoneFromTheOneRule) {
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  struct Case {
    const char* zone;
    int hours;
  };
  for (const Case c : {Case{"Asia/Kolkata", 5}, Case{"America/St_Johns", -3}, Case{"Asia/Kathmandu", 5}, Case{"UTC", 0}}) {
    SCOPED_TRACE(c.zone);
    ::setenv("TZ", c.zone, 1);
    ::tzset();
    ViewerAppSettings s;
    s.ifUseComputerTime = 1;
    CTimeZoneDlg d(s);
    ASSERT_TRUE(d.create());
    EXPECT_FALSE(d.item(CTimeZoneDlg::kIdSlider).isEnabled());
    d.item(CTimeZoneDlg::kIdSetOffset).setCheck(1);
    d.command(CTimeZoneDlg::kIdSetOffset);
    EXPECT_EQ(d.item(CTimeZoneDlg::kIdSlider).pos(), c.hours);
    EXPECT_EQ(d.item(CTimeZoneDlg::kIdSlider).pos(), computerZoneHours());
    EXPECT_TRUE(d.item(CTimeZoneDlg::scaleLabelId(12)).isEnabled());
    d.command(platform::kIdOk);
    EXPECT_EQ(s.ifUseComputerTime, 0);
    EXPECT_EQ(s.gmtOffset, c.hours);
  }
  if (old) ::setenv("TZ", saved.c_str(), 1); else ::unsetenv("TZ");
  ::tzset();

  ViewerAppSettings s;
  s.ifUseComputerTime = 0;
  s.gmtOffset = -7;
  CTimeZoneDlg d(s);
  d.use12H = 0;
  d.use24H = 1;
  ASSERT_TRUE(d.create());
  EXPECT_EQ(d.item(CTimeZoneDlg::kIdSlider).pos(), -7);
  EXPECT_EQ(d.item(CTimeZoneDlg::scaleLabelId(12)).text(), "12");
  EXPECT_EQ(d.item(CTimeZoneDlg::scaleLabelId(-12)).text(), "-12");
  d.item(CTimeZoneDlg::kIdUseComputer).setCheck(1);
  d.command(CTimeZoneDlg::kIdUseComputer);
  d.item(CTimeZoneDlg::kId12H).setCheck(1);
  d.command(platform::kIdOk);
  EXPECT_EQ(s.ifUseComputerTime, 1);
  EXPECT_EQ(s.gmtOffset, -7);
  EXPECT_EQ(d.use12H, 1);
  EXPECT_EQ(d.use24H, 0);
}

// ---------------------------------------------------------------------------------------------- small dialogs

TEST_F(RecorderDialogs, TrackColoursDisplayUnitAndPrintTitle) {
  ViewerAppSettings s;
  s.enableSpeedColor = 0;
  {
    CTrackColorDlg d(s);
    d.lowUnit = d.hiUnit = speedUnitLabel(1);
    ASSERT_TRUE(d.create());
    EXPECT_EQ(d.item(CTrackColorDlg::kIdLowUnit).text(), "MPH");
    EXPECT_EQ(d.item(CTrackColorDlg::kIdHiUnit).text(), "MPH");
    EXPECT_EQ(d.item(CTrackColorDlg::kIdTrackColor).text(), "CYAN");
    EXPECT_EQ(d.item(CTrackColorDlg::kIdHiColor).count(), 8);
    EXPECT_FALSE(d.item(CTrackColorDlg::kIdLowLimit).isEnabled());
    d.item(CTrackColorDlg::kIdEnableSpeedColor).setCheck(1);
    d.command(CTrackColorDlg::kIdEnableSpeedColor);
    EXPECT_TRUE(d.item(CTrackColorDlg::kIdHiColor).isEnabled());
    d.item(CTrackColorDlg::kIdLowLimit).setText("15");
    d.item(CTrackColorDlg::kIdHiLimit).setText("");
    d.item(CTrackColorDlg::kIdHiColor).setCurSel(7);
    d.command(platform::kIdOk);
    EXPECT_EQ(s.enableSpeedColor, 1);
    EXPECT_EQ(s.lowSpeedColorLimit, 15);
    EXPECT_EQ(s.hiSpeedColorLimit, 0);
    EXPECT_EQ(s.hiTrackColor, 7);
  }
  EXPECT_STREQ(speedUnitLabel(0), "KMH");
  EXPECT_STREQ(speedUnitLabel(2), "KNOTS");

  // Display unit: the caller presets one; after OK the last checked one wins.
  CDisplayUnitDlg u;
  u.knot = 1;
  ASSERT_TRUE(u.create());
  EXPECT_EQ(u.item(CDisplayUnitDlg::kIdKnot).check(), 1);
  u.item(CDisplayUnitDlg::kIdMile).setCheck(1);
  u.command(platform::kIdOk);
  EXPECT_EQ(u.km + u.mile * 2 + u.knot * 4, 2);

  // Print title: a chosen font is copied into the caller's description; a cancelled choice keeps
  // it (it does not become an empty font).
  platform::Font font;
  font.face = "Arial";
  font.height = -27;
  font.weight = 700;
  const platform::Font before = font;
  CPrintTitleDlg t(&font);
  t.title = "Weekend trip";
  ASSERT_TRUE(t.create());
  EXPECT_EQ(t.item(CPrintTitleDlg::kIdTitle).text(), "Weekend trip");
  PromptAnswer cancelled;
  cancelled.kind = platform::PromptKind::Font;  // no font: cancelled
  PromptService::instance().queue(cancelled);
  t.command(CPrintTitleDlg::kIdSelectFont);
  EXPECT_EQ(font, before);
  QFont chosen("Liberation Serif");
  chosen.setPixelSize(18);
  chosen.setItalic(true);
  PromptService::instance().queue(PromptAnswer::fontChosen(chosen));
  t.command(CPrintTitleDlg::kIdSelectFont);
  EXPECT_EQ(font.face, "Liberation Serif");
  EXPECT_EQ(font.height, -18);
  EXPECT_TRUE(font.italic);
  t.item(CPrintTitleDlg::kIdTitle).setText("Monday");
  t.command(platform::kIdOk);
  EXPECT_EQ(t.title, "Monday");
}

// ---------------------------------------------------------------------------------------------- cutting

// A cut holds the chosen range in the device's encoding: the summary trackdump prints of it is the
// summary of the same records of the original file, with a point moved by the correction box and
// points south and west of zero among them; the range is checked first.
TEST_F(RecorderDialogs, ACutHoldsExactlyItsRange) {
  pointgen::Options hawaii = vtest::cityTrack(80);
  hawaii.latitude = 21.3;   // inside the correction box
  hawaii.longitude = -157.85;
  hawaii.movingRun = 100000;
  pointgen::Options chile = hawaii;
  chile.latitude = -33.45;
  chile.longitude = -70.66;
  chile.startHour = 17;
  auto a = pointgen::generate(hawaii);
  const auto b = pointgen::generate(chile);
  a.records.insert(a.records.end(), b.records.begin(), b.records.end());
  const std::filesystem::path original = data / "two-places.qrv";
  ASSERT_TRUE(pointgen::writeFile(original.string(), a));

  ViewerAppSettings s;
  s.ifUseComputerTime = 0;
  s.gmtOffset = -5;
  CTrackApi store;
  applyLoadSettings(store, s);
  ASSERT_EQ(store.LoadFile(original.string(), s.loadFilterArgs()), 160);

  auto cut = [&](const char* from, const char* to, std::optional<QString> name) {
    CDataCuttingDlg d(store);
    EXPECT_TRUE(d.create());
    EXPECT_EQ(d.item(CDataCuttingDlg::kIdCount).text(), "160");
    EXPECT_EQ(d.item(CDataCuttingDlg::kIdEnd).text(), "160");
    d.item(CDataCuttingDlg::kIdStart).setText(from);
    d.item(CDataCuttingDlg::kIdEnd).setText(to);
    if (name) PromptService::instance().queue(PromptAnswer::file(*name));
    d.command(CDataCuttingDlg::kIdSave);
    return d.ended();
  };
  struct Refusal {
    const char* from;
    const char* to;
    const char* message;
  };
  for (const Refusal r : {Refusal{"0", "10", CDataCuttingDlg::kBadStart}, Refusal{"161", "170", CDataCuttingDlg::kBadStart},
                          Refusal{"1", "161", CDataCuttingDlg::kBadEnd}, Refusal{"1", "0", CDataCuttingDlg::kBadEnd},
                          Refusal{"160", "160", CDataCuttingDlg::kEndNotAfterStart}}) {
    SCOPED_TRACE(std::string(r.from) + ".." + r.to);
    PromptService::instance().queue(PromptAnswer::messageButton(platform::kIdOk, r.message));
    EXPECT_FALSE(cut(r.from, r.to, std::nullopt));
  }
  EXPECT_TRUE(cut("61", "100", QString::fromStdString((data / "range").string())));
  ASSERT_TRUE(std::filesystem::exists(data / "range.qrv"));
  EXPECT_TRUE(cut("1", "160", QString::fromStdString((data / "all.txt").string())));
  EXPECT_TRUE(std::filesystem::exists(data / "all.qrv"));
  EXPECT_TRUE(cut("1", "2", QString::fromStdString((data / "two.DAT").string())));
  EXPECT_TRUE(std::filesystem::exists(data / "two.DAT"));
  EXPECT_EQ(std::filesystem::file_size(data / "all.qrv"), 160u * 64);

  // The same records straight from the original file, for comparison.
  auto records = PointFile::read(original);
  ASSERT_TRUE(records);
  ASSERT_TRUE(PointFile::write(data / "expected.qrv",
                               std::span<const TrackPointRecord>(records->data() + 60, 40)));
  auto dump = [](const std::filesystem::path& p) {
    QProcess run;
    run.start(TRACKDUMP_PATH, {QString::fromStdString(p.string()), "--zone", "-5", "--unit", "0"});
    EXPECT_TRUE(run.waitForFinished(30000));
    return run.readAllStandardOutput().toStdString();
  };
  const std::string expected = dump(data / "expected.qrv");
  EXPECT_NE(expected.find("kept 40"), std::string::npos) << expected;
  EXPECT_NE(expected.find("south -33."), std::string::npos) << expected;
  EXPECT_NE(expected.find("north 21."), std::string::npos) << expected;
  EXPECT_EQ(dump(data / "range.qrv"), expected);

  // A name that cannot be written leaves nothing behind and the dialog open.
  CDataCuttingDlg d(store);
  ASSERT_TRUE(d.create());
  PromptService::instance().queue(PromptAnswer::file(QString::fromStdString((data / "no-such-folder" / "x.qrv").string())));
  PromptService::instance().queue(PromptAnswer::messageButton(platform::kIdOk, CDataCuttingDlg::kCannotSave));
  d.command(CDataCuttingDlg::kIdSave);
  EXPECT_FALSE(d.ended());
  EXPECT_FALSE(std::filesystem::exists(data / "no-such-folder"));
}

// ---------------------------------------------------------------------------------------------- export

namespace {
// Three points: two a second apart at 41.5 N 87.625 W, one an hour later south and west of zero.
CTrackApi& exportStore(CTrackApi& store, const std::filesystem::path& file) {
  const int64_t t0 = civil(2007, 6, 14, 15, 0, 0);
  const std::vector<TrackPointRecord> recs = {record(t0, 41.5, -87.625, 18.52f, 45.0f, 180),
                                              record(t0 + 1, 41.5001, -87.6249, 92.6f, 46.5f, 181),
                                              record(t0 + 3600, -33.5, -70.25, 0.0f, 0.0f, 520)};
  EXPECT_TRUE(PointFile::write(file, recs));
  ViewerAppSettings s;
  s.ifUseComputerTime = 0;
  s.gmtOffset = -5;
  s.disableFilter = 1;
  s.ifDisplayLowSpeed = 1;
  applyLoadSettings(store, s);
  EXPECT_EQ(store.LoadFile(file.string(), s.loadFilterArgs()), 3);
  return store;
}
}  // namespace

// The lines as the format writes them, in each unit, local time or UTC, with quoted coordinates;
// knots keep the altitude in metres and say so.
TEST_F(RecorderDialogs, ExportLinesFollowTheFormat) {
  CTrackApi store;
  exportStore(store, data / "three.qrv");
  auto line = [&store](int index, TextExportOptions o) {
    std::string out;
    EXPECT_EQ(formatExportLine(store, index, o, out), 1);
    return out;
  };
  TextExportOptions o;
  o.displayUnit = 1;
  EXPECT_EQ(line(0, o), "06-14-2007,10:00:00,N 41\xC2\xB0" "30'00.0000\",W 87\xC2\xB0" "37'30.0000\",11.5mph,45.0\xC2\xB0,590ft\r\n");
  o.localTime = 0;
  o.displayUnit = 0;
  o.quoteCoordinates = 1;
  EXPECT_EQ(line(0, o),
            "06-14-2007,15:00:00,\"N 41\xC2\xB0" "30'00.0000\"\",\"W 87\xC2\xB0" "37'30.0000\"\",18.5kmh,45.0\xC2\xB0,180m\r\n");
  o.quoteCoordinates = 0;
  o.displayUnit = 2;
  o.localTime = 1;
  EXPECT_EQ(line(2, o), "06-14-2007,11:00:00,S 33\xC2\xB0" "30'00.0000\",W 70\xC2\xB0" "15'00.0000\",0.0knots,0.0\xC2\xB0,520m\r\n");
}

// The dialog stores its choices, writes the points at or above the limit (typed in the display
// unit) and hands the written file to the text editor; a file that cannot be written is said and
// the dialog stays.
TEST_F(RecorderDialogs, TheExportDialogWritesAndOpensTheFileOrSaysWhyNot) {
  CTrackApi store;
  exportStore(store, data / "three.qrv");
  // A stand-in for the text editor that writes down what it was started for and with.
  const std::filesystem::path script = data / "editor";
  ASSERT_TRUE(platform::writeFileAtomic(script, std::string_view(
      "#!/bin/sh\nprintf '%s\\n' \"$PLATFORM_LAUNCH_KIND\" \"$@\" > \"$0.part\" && mv \"$0.part\" \"$0.calls\"\n")));
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  platform::Launcher::instance().setSubstitute(QString::fromStdString(script.string()));
  ViewerAppSettings s;
  s.displayUnit = 1;
  s.exportAll = 1;
  s.exportSpeedLimit = 100.0;
  {
    CDataExportDlg d(store, s);
    ASSERT_TRUE(d.create());
    EXPECT_EQ(d.item(CDataExportDlg::kIdUnit).text(), "mph");
    EXPECT_EQ(d.item(CDataExportDlg::kIdLimit).text(), " 62.1");
    EXPECT_FALSE(d.item(CDataExportDlg::kIdLimit).isEnabled());
    d.item(CDataExportDlg::kIdHighSpeed).setCheck(1);
    d.command(CDataExportDlg::kIdHighSpeed);
    EXPECT_TRUE(d.item(CDataExportDlg::kIdLimit).isEnabled());
    d.item(CDataExportDlg::kIdLimit).setText("50");
    d.item(CDataExportDlg::kIdUtc).setCheck(1);
    PromptService::instance().queue(PromptAnswer::file(QString::fromStdString((data / "fast").string())));
    d.command(platform::kIdOk);
    EXPECT_TRUE(d.ended());
  }
  EXPECT_EQ(s.exportAll, 0);
  EXPECT_NEAR(s.exportSpeedLimit, 80.4672, 1e-9);
  EXPECT_EQ(s.exportTimezone, 0);
  auto text = platform::readFileText(data / "fast.txt");
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "06-14-2007,15:00:01,N 41\xC2\xB0" "30'00.3600\",W 87\xC2\xB0" "37'29.6400\",57.5mph,46.5\xC2\xB0,593ft\r\n");
  // UTF-8 as iconv reads it: the degree sign is the character U+00B0 for any editor.
  {
    QProcess iconv;
    iconv.start("iconv", {"-f", "UTF-8", "-t", "UTF-32LE", QString::fromStdString((data / "fast.txt").string())});
    ASSERT_TRUE(iconv.waitForFinished(30000));
    EXPECT_EQ(iconv.exitCode(), 0) << iconv.readAllStandardError().toStdString();
    const QByteArray wide = iconv.readAllStandardOutput();
    EXPECT_TRUE(wide.contains(QByteArray("\xB0\x00\x00\x00", 4))) << "U+00B0";
  }
  ASSERT_TRUE(vtest::pumpUntil([&script] { return std::filesystem::exists(script.string() + ".calls"); }));
  EXPECT_EQ(*platform::readFileText(script.string() + ".calls"), "text-editor\n" + (data / "fast.txt").string() + "\n");

  // An editor that starts and gives up on the file (a desktop with no way to show it): the
  // export is there, and the user hears so with its path.
  const std::filesystem::path givingUp = data / "giving-up";
  ASSERT_TRUE(platform::writeFileAtomic(givingUp, std::string_view(
      "#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n")));
  std::filesystem::permissions(givingUp, std::filesystem::perms::owner_all);
  platform::Launcher::instance().setSubstitute(QString::fromStdString(givingUp.string()));
  PromptService::instance().clearHistory();
  {
    CDataExportDlg d(store, s);
    ASSERT_TRUE(d.create());
    PromptService::instance().queue(PromptAnswer::file(QString::fromStdString((data / "again.txt").string())));
    PromptService::instance().queue(PromptAnswer::messageButton(platform::kIdOk, "could not show them"));
    d.command(platform::kIdOk);
    EXPECT_TRUE(d.ended());
  }
  ASSERT_TRUE(vtest::pumpUntil([] { return !PromptService::instance().history().empty() &&
                                           PromptService::instance().history().back().text.contains("no method"); }));
  EXPECT_TRUE(PromptService::instance().history().back().text.contains(QString::fromStdString((data / "again.txt").string())));
  EXPECT_TRUE(std::filesystem::exists(data / "again.txt"));

  CDataExportDlg d(store, s);
  ASSERT_TRUE(d.create());
  PromptService::instance().queue(PromptAnswer::file(QString::fromStdString((data / "gone" / "x.txt").string())));
  PromptService::instance().queue(PromptAnswer::messageButton(platform::kIdOk, "could not be written"));
  d.command(platform::kIdOk);
  EXPECT_FALSE(d.ended());
  platform::Launcher::instance().setSubstitute(QString());
}

// ---------------------------------------------------------------------------------------------- utility

namespace {
// A window with a picture that has a different colour in every pixel.
class Pattern : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QImage img(size(), QImage::Format_RGB32);
    for (int y = 0; y < height(); ++y)
      for (int x = 0; x < width(); ++x) img.setPixel(x, y, qRgb((x * 7) % 256, (y * 13 + x) % 256, (x + y * 5) % 256));
    QPainter(this).drawImage(0, 0, img);
  }
};

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

std::string run(const QString& program, const QStringList& args) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  if (!p.waitForFinished(60000)) return "(did not finish)";
  return p.readAll().trimmed().toStdString();
}
}  // namespace

// Windows 100 to 103 pixels wide become 24-bit bitmaps whose rows are padded to four bytes, that
// ImageMagick reads as the very picture of the window.
TEST_F(RecorderDialogs, AWindowIsSavedAsA24BitBitmap) {
  HostStandIn host;
  CUtility utility(host);
  for (int width = 100; width <= 103; ++width) {
    SCOPED_TRACE(width);
    Pattern window;
    window.resize(width, 17);
    const QString reference = QString::fromStdString((data / ("ref" + std::to_string(width) + ".png")).string());
    ASSERT_TRUE(window.grab().toImage().save(reference));
    const std::filesystem::path bmp = data / ("shot" + std::to_string(width) + ".bmp");
    PromptService::instance().queue(PromptAnswer::file(QString::fromStdString(bmp.string())));
    ASSERT_EQ(utility.SaveWindowAsBmp(&window), 1);
    auto bytes = platform::readFileBytes(bmp);
    ASSERT_TRUE(bytes);
    const size_t row = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    EXPECT_EQ(bytes->size(), 58 + 17 * row);
    EXPECT_EQ(le32(*bytes, 2), bytes->size());
    EXPECT_EQ(le32(*bytes, 10), 58u);
    EXPECT_EQ((*bytes)[28], 24);
    for (size_t pad = width * 3; pad < row; ++pad) EXPECT_EQ((*bytes)[58 + pad], 0x20);
    EXPECT_EQ(run("identify", {"-format", "%w %h %z %m", QString::fromStdString(bmp.string())}),
              std::to_string(width) + " 17 8 BMP3");  // BMP3: the Windows 3 layout
    EXPECT_EQ(run("compare", {"-metric", "AE", reference, QString::fromStdString(bmp.string()), "null:"}), "0");
  }
  PromptService::instance().queue(PromptAnswer::fileCancelled());
  Pattern window;
  EXPECT_EQ(utility.SaveWindowAsBmp(&window), 0);
}

TEST_F(RecorderDialogs, TrackColoursByIndex) {
  const std::pair<int, uint32_t> table[] = {{0, 0x000000}, {1, 0xFF0000}, {2, 0x00FF00}, {3, 0x0000FF}, {4, 0x00FFFF},
                                            {5, 0xFFFF00}, {6, 0xFF00FF}, {7, 0xFFFFFF}, {-1, 0xFFFFFF}, {99, 0xFFFFFF}};
  for (const auto& [index, colour] : table) EXPECT_EQ(CUtility::ColorFromIndex(index), colour) << index;
}

// Open mode: the filter follows the data folder setting, the chosen file's folder becomes it, and
// the file opens with the action choice. Save mode: the name gets ".qrv" unless it is a point
// file's, the file is moved there, a file chosen as its own new name stays whole, and a move that
// cannot be done keeps the source and says so.
TEST_F(RecorderDialogs, TheDataFileDialogOpensAndMovesFiles) {
  HostStandIn host;
  CUtility utility(host);
  EXPECT_EQ(CUtility::filterIndexFor("/x/track.QRV"), 1);
  EXPECT_EQ(CUtility::filterIndexFor("/x/track.flt"), 2);
  EXPECT_EQ(CUtility::filterIndexFor("/x/track.dat"), 3);
  EXPECT_EQ(CUtility::filterIndexFor("/x/home.are"), 4);
  EXPECT_EQ(CUtility::filterIndexFor("/x/folder"), 5);

  host.settings.dataFilePath = data.string();
  host.settings.openActionFlag = 0;
  PromptService::instance().queue(PromptAnswer::file(QString::fromStdString((data / "sub" / "a.qrv").string())));
  EXPECT_EQ(utility.OpenDataFileDialog(nullptr, 1, {}), 1);
  EXPECT_EQ(PromptService::instance().history().back().text, "Open Data File");
  EXPECT_EQ(host.settings.dataFilePath, (data / "sub").string());
  EXPECT_EQ(host.settings.openActionFlag, 1);
  ASSERT_EQ(host.opened.size(), 1u);

  const std::string content(640, 'x');
  struct Case {
    const char* chosen;
    const char* saved;
  };
  for (const Case c : {Case{"trip.txt", "trip.qrv"}, Case{"trip", "trip.qrv"}, Case{"trip.DAT", "trip.DAT"}}) {
    SCOPED_TRACE(c.chosen);
    const std::filesystem::path source = data / "download.tmp";
    ASSERT_TRUE(platform::writeFileAtomic(source, content));
    PromptService::instance().queue(PromptAnswer::file(QString::fromStdString((data / c.chosen).string())));
    EXPECT_EQ(utility.OpenDataFileDialog(nullptr, 0, source.string()), 1);
    EXPECT_FALSE(std::filesystem::exists(source));
    EXPECT_EQ(platform::readFileText(data / c.saved).value(), content);
    EXPECT_EQ(host.opened.back(), (data / c.saved).string());
  }
  // Chosen as its own new name: nothing is moved onto itself, the file stays whole and opens.
  const std::filesystem::path same = data / "same.qrv";
  ASSERT_TRUE(platform::writeFileAtomic(same, content));
  PromptService::instance().queue(PromptAnswer::file(QString::fromStdString(same.string())));
  EXPECT_EQ(utility.OpenDataFileDialog(nullptr, 0, same.string()), 1);
  EXPECT_EQ(platform::readFileText(same).value(), content);
  // A target that cannot be made: the source stays, nothing opens.
  const size_t openedBefore = host.opened.size();
  const std::filesystem::path kept = data / "kept.tmp";
  ASSERT_TRUE(platform::writeFileAtomic(kept, content));
  PromptService::instance().queue(PromptAnswer::file(QString::fromStdString((data / "no" / "where.qrv").string())));
  PromptService::instance().queue(PromptAnswer::messageButton(platform::kIdOk, "could not be saved"));
  EXPECT_EQ(utility.OpenDataFileDialog(nullptr, 0, kept.string()), 0);
  EXPECT_EQ(platform::readFileText(kept).value(), content);
  EXPECT_EQ(host.opened.size(), openedBefore);
  PromptService::instance().queue(PromptAnswer::fileCancelled());
  EXPECT_EQ(utility.OpenDataFileDialog(nullptr, 1, {}), 0);
}

// The popup notice sits centred on its parent wherever the parent is, sounds the warning beep and
// keeps the caller waiting two seconds (of program time).
TEST_F(RecorderDialogs, ThePopupNoticeIsCentredOnItsParent) {
  HostStandIn host;
  CUtility utility(host);
  QWidget parent;
  parent.setGeometry(300, 200, 500, 400);
  parent.show();
  vtest::pumpUntil([&parent] { return parent.isVisible(); });
  platform::ScopedTimeScale fast(0.01);
  QRect shown;
  // Runs while the notice is up (it lets waiting work through once before it waits).
  QTimer::singleShot(0, [&shown, &parent] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w != &parent && w->isVisible() && (w->windowFlags() & Qt::FramelessWindowHint)) shown = w->frameGeometry();
    }
  });
  const int64_t before = platform::Clock::nowMs();
  utility.ShowPopupMessage(&parent, "New Data Found.");
  EXPECT_GE(platform::Clock::nowMs() - before, 2000);
  EXPECT_EQ(platform::beepLog(), std::vector<platform::BeepKind>{platform::BeepKind::Warning});
  ASSERT_TRUE(shown.isValid());
  EXPECT_EQ(shown.center(), QRect(parent.mapToGlobal(QPoint(0, 0)), parent.size()).center());
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w != &parent && (w->windowFlags() & Qt::FramelessWindowHint)) EXPECT_FALSE(w->isVisible()) << "the notice closed";
  }
}

// ---------------------------------------------------------------------------------------------- bubble

// Bubbles drawn as the format of their shape says: a one-line text centred in a bubble pointing
// right; a two-line text (CR LF ends each line) near the right edge, mirrored to the left, with the
// highlight's wider outline. The golden log was checked against the shape's rules by hand.
TEST_F(RecorderDialogs, SpeechBubblesFollowTheirShape) {
  platform::RecordingDc dc({400, 300});
  dc.setLogQueries(false);
  QWidget window;
  window.resize(400, 300);
  CBubbleShape bubble;
  bubble.Attach(&window, &dc, nullptr);
  bubble.Draw("10:32:05am", 100, 150, 0);
  bubble.Draw("Stop 1\r\n0:20:00\r\n", 380, 150, 1);
  bubble.Draw("", 10, 10, 0);  // nothing at all
  const std::filesystem::path golden = std::filesystem::path(PROJECT_SOURCE_DIR) / "tests/viewer/golden/bubbles.txt";
  auto expected = platform::readFileText(golden);
  ASSERT_TRUE(expected) << "missing " << golden << "; drawn:\n" << dc.text();
  EXPECT_EQ(dc.text(), *expected);
}

// A whole export is every point's line as the store's own text formats make it, in order, for
// each unit and zone, with damaged records and spikes among the points and enough of them to be
// written in several blocks.
TEST_F(RecorderDialogs, AWholeExportIsEveryPointsLineInOrder) {
  struct Case {
    int points;
    int unit;
    int localTime;
    int quote;
  };
  for (const Case c : {Case{70000, 1, 1, 1}, Case{3000, 0, 0, 0}, Case{3000, 2, 1, 0}, Case{3000, 1, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.points) + " unit " + std::to_string(c.unit) + " local " + std::to_string(c.localTime));
    pointgen::Options g;
    g.points = c.points;
    g.latitude = -33.9;  // south and west of zero
    g.longitude = -70.6;
    const std::filesystem::path file = vtest::writeTrack(data / "many.qrv", g);
    ViewerAppSettings s;
    s.ifUseComputerTime = 0;
    s.gmtOffset = -5;
    s.ifDisplayLowSpeed = 1;
    CTrackApi store;
    applyLoadSettings(store, s);
    ASSERT_GT(store.LoadFile(file.string(), s.loadFilterArgs()), 0);
    TextExportOptions o;
    o.displayUnit = c.unit;
    o.localTime = c.localTime;
    o.quoteCoordinates = c.quote;
    auto written = writeTextExport(store, o, data / "many.txt");
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, store.GetPointCount(0));
    std::string expected, line;
    for (int i = 0; i < store.GetPointCount(0); ++i) {
      formatExportLine(store, i, o, line);
      expected += line;
    }
    const std::string got = platform::readFileText(data / "many.txt").value();
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected) << "first difference at byte "
                                 << std::distance(got.begin(), std::mismatch(got.begin(), got.end(), expected.begin()).first);
  }
}
