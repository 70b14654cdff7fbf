#pragma once
// The running viewer over the real map control, registered from the build, with the synthetic
// city's map data as the control's own data and as the viewer's map folder.
#include <QApplication>
#include <QImage>

#include <cstdlib>
#include <functional>

#include "platform/comlite/host.h"
#include "platform/core/settings.h"
#include "tests/viewer_trackview/trackviewapp.h"
#include "viewer/viewerresources.h"

namespace tvtest {

class RealControl : public TrackViewApp {
 protected:
  void SetUp() override {
    TrackViewApp::SetUp();
    // The control's own data and configuration folders: the synthetic city, and a fresh folder.
    const std::filesystem::path synthetic = std::filesystem::path(PROJECT_BINARY_DIR) / "mapdata" / "synthetic";
    ASSERT_TRUE(std::filesystem::exists(synthetic / "mstate.zpx")) << synthetic;
    ::setenv("GEODREL40_DATA_DIR", (synthetic.string() + "/").c_str(), 1);
    const auto config = tvfix::scratch("real-control-config");
    ::setenv("GEODREL40_CONFIG_DIR", (config.string() + "/").c_str(), 1);
    // The viewer's map folder holds the map data in "data".
    const auto folder = tvfix::scratch("real-control-map");
    std::filesystem::create_directory_symlink(synthetic, folder / "data");
    platform::Settings::currentUser(viewer::kFrameListKey).writeString(viewer::kMapDataPathValue, folder.string());
    const comlite::HResult h = comlite::registerServerLibrary(GEODREL40_PATH, false);
    ASSERT_TRUE(comlite::succeeded(h)) << comlite::describe(h);
  }
  // Writes three days inside the city (the test folder's "city.qrv", its path put in `city`) and
  // opens them in the started viewer, focused and drawn; null when they did not open.
  viewer::CNimbrelView* openCity(int points, std::filesystem::path* city = nullptr) {
    const auto path = data / "city.qrv";
    if (city) *city = path;
    if (!pointgen::writeFile(path.string(), pointgen::generate(tvfix::threeCityDays(points)))) return nullptr;
    viewer::CNimbrelView* view = open(path);
    if (view) focusAndSettle(view);
    return view;
  }
  // The map window's picture once `act` has had the view draw its overlay again and nothing
  // changes the picture any more (the panels follow the overlay by a posted message).
  QImage afterOverlay(viewer::CNimbrelView* view, const std::function<void()>& act) {
    const int before = view->overlaysDrawn();
    act();
    // Inside the control's bevel: the view's drawing in a paint that only copies the map (on the
    // window, after the copy) may also cover that frame, and whether such a paint comes last
    // depends on what asked for the picture.
    EXPECT_TRUE(vtest::pumpUntil([&] { return view->overlaysDrawn() > before; }));
    auto inside = [view] {
      const QImage all = screen(view);
      return all.copy(1, 1, all.width() - 2, all.height() - 2);
    };
    QImage last = inside();
    for (int i = 0; i < 100; ++i) {
      settle(150);
      QImage now = inside();
      if (now == last) break;
      last = std::move(now);
    }
    return last;
  }
  // The map window's picture after the map is drawn afresh.
  QImage redrawn(viewer::CNimbrelView* view) {
    return afterOverlay(view, [&] { ASSERT_TRUE(view->vexel().Redraw()); });
  }
  // Activates the window and waits for its picture.
  QImage focusAndSettle(viewer::CNimbrelView* view) {
    return afterOverlay(view, [&] {
      if (!view->HasViewFocus()) focus(view);
      else view->vexel().Redraw();
    });
  }
  void focus(viewer::CNimbrelView* view) {
    frame().activate(view->frame());
    QApplication::setActiveWindow(&frame());
    view->setFocus();
    ASSERT_TRUE(vtest::pumpUntil([view] { return view->HasViewFocus(); }, 5000));
  }
  // Pixels of the track's colours (normal, low and high) in the map window.
  static int trackPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QRgb c = image.pixel(x, y) & 0xFFFFFF;
        n += c == 0x00FFFF || c == 0xFF0000 || c == 0xFF00FF;
      }
    return n;
  }
};

}  // namespace tvtest
