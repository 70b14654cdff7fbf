// The companion's window, page by page (the Meters page with a replayed point on its instruments),
// its About box, password and advanced setup; and the instruments drawn whole inside their page.
#include <QDir>
#include <QTemporaryDir>

#include "companion/cadvancepassworddlg.h"
#include "companion/cadvancesetupdlg.h"
#include "companion/ctrackingsheet.h"
#include "layouttest.h"
#include "platform/draw/dcpainter.h"
#include "platform/gui/promptservice.h"
#include "recorder/pointfile.h"

using namespace companion;
using platform::PromptAnswer;
using platform::PromptService;

namespace {

auto failTest = [](const std::string& t) { ADD_FAILURE() << t; };

class CompanionLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    layouttest::app();
    ASSERT_TRUE(scratch.isValid());
  }

  // A drive at 120 km/h, 8000 m up, with a stop of half an hour in it, so that the instruments
  // and the stop texts are long.
  std::string writeDrive() {
    std::vector<recorder::TrackPointRecord> recs;
    for (int k = 0; k < 50; ++k) {
      const bool stopped = k >= 10 && k < 40;
      recorder::TrackPointRecord r;
      r.time = recorder::timeOfDayValue(22 + k / 60, k % 60, 45);
      r.year = recorder::yearByteFromYear(2007);
      r.month = 12;
      r.day = 26;
      r.latitude = recorder::degreesToDdmm(-37.7 - 0.01 * std::min(k, 10) - 0.01 * std::max(k - 40, 0));
      r.longitude = recorder::degreesToDdmm(-121.8);
      recorder::setSpeedFromKmh(r, stopped ? 0 : 120);
      recorder::setCourses(r, 275.5f);
      r.altitude = recorder::altitudeField(8000);
      recs.push_back(r);
    }
    const std::string path = QDir(scratch.path()).filePath("drive.dat").toStdString();
    EXPECT_TRUE(recorder::PointFile::write(path, recs));
    return path;
  }

  QTemporaryDir scratch;
};

TEST_F(CompanionLayout, EveryPageOfTheSheet) {
  platform::ScopedTestPrompts prompts(failTest);
  const std::string drive = writeDrive();
  CTrackingSheet sheet("Meridane");
  PromptService::instance().queue(PromptAnswer::dialogButton(kIdExit, [&drive](platform::Window& w) {
    auto& s = static_cast<CTrackingSheet&>(w);
    ASSERT_TRUE(s.LoadRecording(drive));
    s.EnablePlay(true);  // a recording is chosen: the stop buttons work
    for (int i = 0; i < s.pageCount(); ++i) {
      // The Download page tells at once that no port is assigned (its port text then is the longest).
      if (s.page(i) == &s.downloadPage) PromptService::instance().queue(PromptAnswer::messageButton(platform::kIdOk));
      ASSERT_TRUE(s.setActivePage(i));
      if (s.page(i) == &s.stopsPage) {
        s.stopsPage.command(CControlPage5::kIdNext);
        EXPECT_FALSE(s.stopsPage.item(CControlPage5::kIdStopTime).text().isEmpty()) << "a stop is shown";
      }
      if (s.page(i) == &s.metersPage) {
        recorder::TrackPointRecord r;
        ASSERT_TRUE(s.store().CopyRecord(&r, 0, 5));
        s.playbackIndex = 5;
        s.ShowPointAndFeedNmea(r);
      }
      layouttest::checkShown(&s, QStringLiteral("companion-page-%1-%2").arg(i + 1).arg(s.tabText(i).replace('/', '-')));
    }
  }));
  sheet.runModal();
}

// The dials, their scales and labels, drawn where the page puts them, leave nothing outside it: on
// a canvas larger than the page, nothing is drawn beyond its right or bottom edge.
TEST_F(CompanionLayout, TheInstrumentsAreDrawnWholeInsideTheirPage) {
  CControlPage2 page;
  const QSize size = page.size();
  ASSERT_FALSE(size.isEmpty());
  QImage canvas(size + QSize(100, 100), QImage::Format_RGB32);
  const QRgb blank = qRgb(1, 2, 3);
  canvas.fill(blank);
  {
    platform::PainterDc dc(canvas);
    page.DrawDials(dc);
  }
  QRect drawn;
  for (int y = 0; y < canvas.height(); ++y) {
    for (int x = 0; x < canvas.width(); ++x) {
      if (canvas.pixel(x, y) != blank) drawn |= QRect(x, y, 1, 1);
    }
  }
  EXPECT_TRUE(QRect(QPoint(0, 0), size).contains(drawn))
      << "drawn " << drawn.x() << "," << drawn.y() << " " << drawn.width() << "x" << drawn.height() << ", page "
      << size.width() << "x" << size.height();
  EXPECT_EQ(drawn, page.gaugeArea()) << "the faces fill their rectangles and nothing else is drawn";
}

TEST_F(CompanionLayout, AboutPasswordAndAdvancedSetup) {
  platform::ScopedTestPrompts prompts(failTest);
  CTrackingSheet sheet("Meridane");
  PromptService::instance().queue(PromptAnswer::dialogButton(kIdExit, [](platform::Window& w) {
    auto& s = static_cast<CTrackingSheet&>(w);
    bool about = false, password = false, setup = false;
    PromptService::instance().queue(layouttest::checkedAnswer("companion-about", platform::kIdOk, {}, &about));
    s.ShowAboutBox();
    CAdvancePasswordDlg passwordDlg(&s);
    PromptService::instance().queue(
        layouttest::checkedAnswer("companion-advance-password", platform::kIdCancel, {}, &password));
    passwordDlg.runModal();
    CAdvanceSetupDlg setupDlg(s.store(), s, &s);
    PromptService::instance().queue(layouttest::checkedAnswer("companion-advance-setup", platform::kIdCancel, {}, &setup));
    setupDlg.runModal();
    EXPECT_TRUE(about && password && setup);
  }));
  sheet.runModal();
}

}  // namespace
