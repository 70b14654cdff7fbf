// The viewer's dialogs and those of the recorder library it shows: the download, advanced set-up,
// download speed, open-action choice, print title, track colours, time zone, display unit, data
// cutting and text export; the report set-up, area selection, low speed, day selection, About box,
// the program's message box and the wait popup.
#include <QDir>

#include <fstream>

#include "layouttest.h"
#include "platform/gui/frame/commands.h"
#include "platform/gui/print/printpreview.h"
#include "platform/gui/promptservice.h"
#include "recorder/ctrackapi.h"
#include "recorder/dialogs/cadvancesetupdlg.h"
#include "recorder/dialogs/cdatacuttingdlg.h"
#include "recorder/dialogs/cdataexportdlg.h"
#include "recorder/dialogs/cdownloaddlg.h"
#include "recorder/dialogs/cpostdownloadactiondlg.h"
#include "recorder/dialogs/csetdownloadspeed.h"
#include "recorder/dialogs/settingsdialogs.h"
#include "recorder/pointfile.h"
#include "tests/viewer/viewertest.h"
#include "viewer/cnimbrelapp.h"
#include "viewer/common/viewerpopups.h"
#include "viewer/cselectdatedlg.h"
#include "viewer/smalldialogs.h"

using namespace recorder;
using platform::PromptAnswer;
using platform::PromptService;

namespace {

// Gives each test its own data folder and scoped prompts. Modal dialogs go through checkModal(),
// while windows that do not block are checked directly and then closed or left to go out of scope.
class ViewerLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    layouttest::app();
    data = vtest::freshFolder(vtest::testName());
    // The scope is handed vtest::failTest and lasts until TearDown, so it covers the whole test
    // body.
    prompts = std::make_unique<platform::ScopedTestPrompts>(vtest::failTest);
  }
  void TearDown() override { prompts.reset(); }

  // A recording of three days, a few points each, for the dialogs that show one.
  void loadRecording(CTrackApi& store) {
    // Three days with four points each make 12 records: 12, 13 and 14 June 2007, at 12:00, 12:10,
    // 12:20 and 12:30.
    std::vector<TrackPointRecord> recs;
    for (int d = 0; d < 3; ++d) {
      for (int k = 0; k < 4; ++k) {
        TrackPointRecord r;
        r.time = timeOfDayValue(12, 10 * k, 0);
        r.year = yearByteFromYear(2007);
        r.month = 6;
        r.day = static_cast<int8_t>(12 + d);
        // Moves north by a thousandth of a degree per point, 37.700 to 37.703, while the longitude
        // stays the same.
        r.latitude = degreesToDdmm(37.7 + 0.001 * k);
        r.longitude = degreesToDdmm(-121.8);
        setSpeedFromKmh(r, 30);
        r.altitude = altitudeField(100);
        recs.push_back(r);
      }
    }
    const auto file = data / "trip.qrv";
    ASSERT_TRUE(PointFile::write(file, recs));
    // Time zone and filter are set ahead of LoadFile, so they are in place when the records come
    // in.
    store.SetTimeZone(0, 0);
    store.SetLowSpeedFilter(1, 0, 0);
    // The count has to equal the 12 records written, which shows that none was dropped on loading.
    ASSERT_EQ(store.LoadFile(file.string(), 1), static_cast<int>(recs.size()));
  }

  // Runs `dialog` modally; it is checked while shown, then `button` closes it.
  static void checkModal(platform::Dialog& dialog, const QString& name, int button = platform::kIdCancel) {
    // The fit is checked inside the queued answer, so a dialog that never opened would otherwise
    // pass unnoticed. The answer keeps a pointer to this local, which is why the dialog has to run
    // before the function returns.
    bool shown = false;
    PromptService::instance().queue(layouttest::checkedAnswer(name, button, {}, &shown));
    dialog.runModal();
    EXPECT_TRUE(shown) << name.toStdString();
  }

  std::filesystem::path data;
  std::unique_ptr<platform::ScopedTestPrompts> prompts;
};

TEST_F(ViewerLayout, RecorderDialogs) {
  CTrackApi api;
  ViewerAppSettings settings;
  {
    CDownloadDlg d(api, settings);
    checkModal(d, "recorder-download");
  }
  {
    CAdvanceSetupDlg d(api, settings);
    checkModal(d, "recorder-advance-setup", platform::kIdOk);
  }
  {
    CSetDownloadSpeed d(api, settings);
    checkModal(d, "recorder-download-speed");
  }
  {
    CPostDownloadActionDlg d(settings);
    checkModal(d, "recorder-open-action");
  }
  {
    // Declared ahead of the dialog, which is given its address, so that the font is destroyed
    // after it.
    platform::Font font;
    CPrintTitleDlg d(&font);
    checkModal(d, "recorder-print-title");
  }
  {
    CTrackColorDlg d(settings);
    checkModal(d, "recorder-track-colours");
  }
  // 0 gives the picture named "set", 1 the one named "computer".
  for (int clock : {0, 1}) {
    settings.ifUseComputerTime = clock;
    CTimeZoneDlg d(settings);
    checkModal(d, QStringLiteral("recorder-time-zone-%1").arg(clock ? "computer" : "set"));
  }
  {
    CDisplayUnitDlg d;
    checkModal(d, "recorder-display-unit");
  }
  // A second store, filled with the recording; the dialogs above were built on one into which
  // nothing was loaded.
  CTrackApi store;
  loadRecording(store);
  {
    CDataCuttingDlg d(store);
    checkModal(d, "recorder-data-cutting");
  }
  // The same settings object is changed for each round, and a new dialog is built on it so that it
  // starts from that unit.
  for (int unit : {0, 1, 2}) {
    settings.displayUnit = unit;
    CDataExportDlg d(store, settings);
    checkModal(d, QStringLiteral("recorder-text-export-unit%1").arg(unit));
  }
}

TEST_F(ViewerLayout, ViewerDialogs) {
  viewer::ViewerSettings settings;
  {
    viewer::CActivityReportSetupDlg d(settings);
    checkModal(d, "viewer-report-setup");
  }
  {
    // An ofstream does not create folders, so this one is made first.
    QDir().mkpath(QString::fromStdString((data / "Area").string()));
    for (const char* name : {"Downtown and the waterfront", "Home"}) {
      // The stream is a temporary and closes at the end of the statement, so the file is complete
      // on disk before the dialog is built. One name is long and one short, to try the list with
      // both.
      std::ofstream(data / "Area" / (std::string(name) + ".are")) << "AREA";
    }
    viewer::CAreaSelectionDlg d(data / "Area");
    checkModal(d, "viewer-area-selection");
  }
  for (int unit : {0, 1, 2}) {
    settings.displayUnit = unit;
    viewer::CLowSpeedDlg d(settings);
    checkModal(d, QStringLiteral("viewer-low-speed-unit%1").arg(unit));
  }
  {
    CTrackApi store;
    loadRecording(store);
    // Parent and store are declared before the dialog and so outlive it. Create() returns with the
    // window open, so it is checked without a queued answer and then destroyed by hand.
    platform::Window view;
    viewer::CSelectDateDlg d(settings);
    ASSERT_TRUE(d.Create(viewer::CSelectDateDlg::kResourceId, &view, &store));
    layouttest::checkShown(&d, "viewer-select-date");
    d.destroyWindow();
  }
  {
    viewer::CMessageBox box(QStringLiteral("Recording device's port unassigned!  Please find port before downloading."),
                            QStringLiteral("Quorix"), 0);
    checkModal(box, "viewer-message-box", platform::kIdOk);
  }
  // The popup with each of the texts the programs show in it.
  const char* notices[] = {" Locating device... ", "Memory Empty.  No Downloadable Data.",
                           " It is now safe to turn the unit off. ", " Generating activity report.  Please wait... ",
                           " Generating Google Earth track.  Please wait... "};
  // A new popup for each text, so that no size is carried over from the one before. The pictures
  // are numbered from 1.
  for (size_t i = 0; i < std::size(notices); ++i) {
    viewer::CWaitPopupDlg popup;
    popup.show(QString::fromLatin1(notices[i]));
    layouttest::checkShown(popup.widget(), QStringLiteral("viewer-wait-popup-%1").arg(i + 1));
    popup.close();
  }
}

TEST_F(ViewerLayout, PrintPreview) {
  std::vector<QImage> pages(2, QImage(850, 1100, QImage::Format_RGB32));
  // A QImage made from a size alone has undefined pixels, so the pages are filled before they are
  // shown.
  for (QImage& p : pages) p.fill(Qt::white);
  platform::PrintPreview preview(std::move(pages), QStringLiteral("sample.qrv - Print Preview"), [] {});
  preview.resize(800, 600);
  preview.show();
  layouttest::checkShown(&preview, "viewer-print-preview");
}

TEST_F(ViewerLayout, AboutBox) {
  viewer::CNimbrelApp app;
  bool shown = false;
  // The box is opened through the program's own command and not built here; the flag proves that
  // the command really brought it up.
  PromptService::instance().queue(layouttest::checkedAnswer("viewer-about", platform::kIdOk, {}, &shown));
  app.onCommand(platform::cmd::kAppAbout);
  EXPECT_TRUE(shown);
}

}  // namespace
