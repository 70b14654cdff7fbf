#pragma once
// The running viewer over the real map control, registered from the build, with the synthetic
// city's map data as the control's own data and as the viewer's map folder.
#include <QApplication>
#include <QImage>

#include <cstdlib>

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
