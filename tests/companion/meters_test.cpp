// The Meters page: the texts of a shown point by unit, the instruments against golden pictures
// (checked again with ImageMagick's compare), the labels' angles around each dial, and the
// instruments coming back when the page is shown again.
//
// METERS_GOLDEN_UPDATE=1 rewrites the golden pictures in the source tree; every run writes what it
// drew to <build>/companion-meters/.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "companion/ccontrolpage2.h"
#include "companion/ctrackingsheet.h"
#include "companionharness.h"
#include "platform/core/numbers.h"
#include "platform/draw/imagecompare.h"
#include "platform/draw/recordingdc.h"
#include "platform/gui/promptservice.h"
#include "recorder/pointfile.h"

using namespace companion;

namespace {

auto failTest = [](const std::string& t) { ADD_FAILURE() << t; };

class MetersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    comptest::guiApp();
    comptest::clearSettings();
    // 15 June 2007 from 12:00:00 UTC at 180 m, moving.
    file = comptest::writeDrive("meters.dat", "2007-06-15T12:00:00", 60, 3600);
    records = recorder::PointFile::read(file).value();
  }

  // Loads the drive, shows the Meters page and the point `index` on it.
  static void showPoint(CTrackingSheet& s, const std::string& path, int index) {
    ASSERT_TRUE(s.LoadRecording(path));
    s.setActivePage(1);
    s.playbackIndex = index;
    recorder::TrackPointRecord r;
    ASSERT_TRUE(s.store().CopyRecord(&r, 0, index));
    s.ShowPointAndFeedNmea(r);
  }

  static QImage gaugeArea(CTrackingSheet& s) {
    return s.metersPage.surfaceImage().copy(s.metersPage.gaugeArea()).convertToFormat(QImage::Format_RGB32);
  }

  std::string file;
  std::vector<recorder::TrackPointRecord> records;
};

std::string goldenPath(const std::string& name) {
  return std::string(PROJECT_SOURCE_DIR) + "/tests/companion/golden/" + name + ".png";
}

void checkAgainstGolden(const QImage& picture, const std::string& name) {
  const QString outDir = QString(PROJECT_BINARY_DIR) + "/companion-meters";
  QDir().mkpath(outDir);
  const QString drawn = outDir + "/" + QString::fromStdString(name) + ".png";
  picture.save(drawn);
  const QImage indexed = picture.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
  if (std::getenv("METERS_GOLDEN_UPDATE")) {
    ASSERT_TRUE(indexed.save(QString::fromStdString(goldenPath(name))));
    return;
  }
  const QImage golden(QString::fromStdString(goldenPath(name)));
  ASSERT_FALSE(golden.isNull()) << goldenPath(name) << " (run with METERS_GOLDEN_UPDATE=1 to make it)";
  const platform::ImageComparison r = platform::compareImages(
      picture, golden.convertToFormat(QImage::Format_RGB32), {8, 0.0001}, outDir.toStdString(), name);
  EXPECT_TRUE(r.matches) << r.message;
  // ImageMagick's count of differing pixels (with the same channel tolerance) must be 0 too.
  QProcess compare;
  compare.start("compare", {"-metric", "AE", "-fuzz", "4%", QString::fromStdString(goldenPath(name)), drawn, "null:"});
  ASSERT_TRUE(compare.waitForFinished(60000));
  const QString count = QString::fromUtf8(compare.readAllStandardError()).trimmed();
  EXPECT_EQ(count, "0") << "ImageMagick compare: " << count.toStdString();
}

}  // namespace

// Speed, direction, altitude and time by UNIT; with miles or knots the altitude is in feet.
TEST_F(MetersTest, TextsOfAShownPointByUnit) {
  const recorder::TrackPointRecord& r = records[10];
  struct Case {
    int unit;
    std::string speed;
    std::string altitude;
  };
  const Case cases[] = {
      {0, platform::cformat("%5.1f kmh", static_cast<double>(r.speedKmh)), "180 m"},
      {1, platform::cformat("%5.1f mph", r.speedKmh * 0.621371192237334), "590 ft"},  // 180 m = 590.55 ft
      {2, platform::cformat("%5.1f knots", static_cast<double>(r.speedKnots)), "590 ft"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    platform::ScopedTestPrompts prompts(failTest);
    CTrackingSheet sheet("Meridane");
    sheet.settings.usePcTime = 0;
    sheet.settings.unit = c.unit;
    comptest::runSheet(sheet, [&](CTrackingSheet& s) {
      showPoint(s, file, 10);
      auto text = [&s](int id) { return s.metersPage.item(id).text().toStdString(); };
      EXPECT_EQ(text(CControlPage2::kIdSpeed), c.speed);
      EXPECT_EQ(text(CControlPage2::kIdAltitude), c.altitude);
      EXPECT_EQ(text(CControlPage2::kIdDirection), platform::cformat(" %5.1f", static_cast<double>(r.trueCourse)));
      EXPECT_EQ(text(CControlPage2::kIdTime), "12:00:10pm");
      EXPECT_EQ(text(CControlPage2::kIdDate), "Friday, 15 June 2007");
      EXPECT_EQ(text(CControlPage2::kIdLatitude).back(), 'N');
      EXPECT_EQ(text(CControlPage2::kIdLongitude).back(), 'W');
      EXPECT_EQ(s.metersPage.speedometer.Unit(), c.unit);
    });
  }
}

// A point without altitude leaves the text of the point before.
TEST_F(MetersTest, APointWithoutAltitudeKeepsThePreviousText) {
  pointgen::Options o;
  o.startYear = 2007, o.startMonth = 6, o.startDay = 15, o.startHour = 13;
  o.points = 20, o.movingRun = 3600, o.altitude = 0, o.spikes = false, o.damaged = false;
  const std::string flat = comptest::scratch("no_altitude.dat").string();
  ASSERT_TRUE(pointgen::writeFile(flat, pointgen::generate(o)));
  platform::ScopedTestPrompts prompts(failTest);
  CTrackingSheet sheet("Meridane");
  comptest::runSheet(sheet, [&](CTrackingSheet& s) {
    showPoint(s, file, 3);
    const QString before = s.metersPage.item(CControlPage2::kIdAltitude).text();
    EXPECT_TRUE(before.endsWith(" m")) << before.toStdString();
    showPoint(s, flat, 3);
    EXPECT_EQ(s.metersPage.item(CControlPage2::kIdAltitude).text(), before);
  });
}

// The instruments as the page draws them at 12:00:30 of the drive, for km/h and for mph.
TEST_F(MetersTest, GoldenInstrumentsForKmhAndMph) {
  for (int unit : {0, 1}) {
    SCOPED_TRACE(unit);
    platform::ScopedTestPrompts prompts(failTest);
    CTrackingSheet sheet("Meridane");
    sheet.settings.usePcTime = 0;
    sheet.settings.unit = unit;
    comptest::runSheet(sheet, [&](CTrackingSheet& s) {
      showPoint(s, file, 30);
      checkAgainstGolden(gaugeArea(s), "meters-unit" + std::to_string(unit));
    });
  }
}

// Where each dial's labels stand: the angle of each label's centre around its dial's centre, as
// the layout gives it (degrees clockwise from straight up).
TEST_F(MetersTest, LabelAnglesAroundEachDial) {
  struct Label {
    QRect dial;
    std::string text;
    double angle;
  };
  const CControlPage2 layout;
  const QRect speed = layout.speedRect(), clock = layout.clockRect(), compass = layout.compassRect();
  const std::vector<Label> kmh = {
      {speed, "0", -135},  {speed, "20", -101}, {speed, "40", -67}, {speed, "60", -34}, {speed, "80", 0},
      {speed, "100", 34},  {speed, "120", 68},  {speed, "140", 101}, {speed, "160", 135},
  };
  const std::vector<Label> mph = {
      {speed, "0", -135}, {speed, "20", -81}, {speed, "40", -27}, {speed, "60", 27}, {speed, "80", 81},
      {speed, "100", 135},
  };
  std::vector<Label> common;
  for (int k = 1; k <= 12; ++k) common.push_back({clock, std::to_string(k), 30.0 * k});
  const char* points[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
  for (int k = 0; k < 8; ++k) common.push_back({compass, points[k], 45.0 * k});

  for (int unit : {0, 1}) {
    SCOPED_TRACE(unit);
    CControlPage2 page;
    page.speedometer.SetUnit(unit);
    platform::RecordingDc dc({400, 160});
    page.DrawDials(dc);
    // "TextOut x,y "text"" lines, each after the extent query of its text ("GetTextExtent ... -> WxH").
    std::map<std::string, std::vector<std::pair<int, int>>> at;  // by text: centre points
    int height = 0;
    for (const std::string& line : dc.lines()) {
      int w, h;
      if (const size_t arrow = line.rfind(" -> "); line.rfind("GetTextExtent ", 0) == 0 && arrow != std::string::npos &&
          std::sscanf(line.c_str() + arrow, " -> %dx%d", &w, &h) == 2) {
        height = h;
      }
      int x, y;
      char quoted[32];
      if (std::sscanf(line.c_str(), "TextOut %d,%d \"%31[^\"]\"", &x, &y, quoted) == 3) {
        at[quoted].push_back({x, y + height / 2});
      }
    }
    std::vector<Label> expected = unit == 0 ? kmh : mph;
    expected.insert(expected.end(), common.begin(), common.end());
    for (const Label& l : expected) {
      SCOPED_TRACE(l.text);
      const double cx = l.dial.x() + l.dial.width() / 2, cy = l.dial.y() + l.dial.height() / 2;
      bool found = false;
      for (const auto& [x, y] : at[l.text]) {
        if (!l.dial.contains(x, y)) continue;
        const double a = std::atan2(x - cx, cy - y) * 180.0 / M_PI;
        EXPECT_NEAR(std::fmod(a - l.angle + 720 + 180, 360) - 180, 0, 3.0) << "at " << a;
        found = true;
      }
      EXPECT_TRUE(found);
    }
  }
}

// The instruments stay on the page when it is covered and shown again, without a new point.
TEST_F(MetersTest, InstrumentsComeBackWhenThePageIsShownAgain) {
  platform::ScopedTestPrompts prompts(failTest);
  CTrackingSheet sheet("Meridane");
  comptest::runSheet(sheet, [&](CTrackingSheet& s) {
    showPoint(s, file, 20);
    s.metersPage.updateWindow();
    const QImage shown = gaugeArea(s);
    // Something is drawn: the speedometer's black face.
    const QPoint speedCentre = s.metersPage.speedRect().center() - s.metersPage.gaugeArea().topLeft();
    EXPECT_EQ(shown.pixelColor(speedCentre + QPoint(0, 38)), QColor(Qt::black));
    s.setActivePage(0);
    s.setActivePage(1);
    s.metersPage.invalidate();
    s.metersPage.updateWindow();
    const QImage again = gaugeArea(s);
    const platform::ImageComparison r = platform::compareImages(again, shown, {});
    EXPECT_TRUE(r.matches) << r.message;
  });
}
