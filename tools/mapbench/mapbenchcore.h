#pragma once
// The map benchmark's core, shared by the `mapbench` tool and the Google Benchmark program: a map
// data folder opened as the control opens it (start-up load, configuration, view-driven loading),
// full render passes into an image, a capture of one pass's primitives replayed with plain
// QPainter calls, and an export of the drawn geometry in degrees with the classes' styles.
#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

#include "mapcontrol/engine/maphost.h"
#include "platform/core/result.h"
#include "platform/draw/dc.h"

namespace mapbench {

// A map object that reports nothing: the benchmark is the only host.
class BenchHost : public mapengine::MapHost {
 public:
  void* windowHandle() const override { return nullptr; }
  int32_t mapMode() const override { return mapengine::MdNormal; }
  int32_t coords() const override { return mapengine::CdLonLat; }
  mapengine::ShortStr result() const override { return text_; }
  void setResult(const mapengine::ShortStr& text) override { text_ = text; }
  void doFind(const mapengine::ShortStr&) override {}
  void doFindPlace(const mapengine::ShortStr&) override {}
  void doFindRte(const mapengine::ShortStr&) override {}
  void doFindDir(const mapengine::ShortStr&) override {}
  void doStatus(int32_t, int32_t) override {}
  void showMessage(const mapengine::ShortStr&) override {}
  void redraw() override {}
  bool pumpMessage() override { return false; }

 private:
  mapengine::ShortStr text_;
};

// The view of a pass.
struct ViewSpec {
  bool centred = false;       // else the centre of the folder's saved view
  double lon = 0, lat = 0;    // centre in degrees
  double miles = 0;           // miles per screen inch; 0: the coarsest scale that draws streets
  int width = 1024, height = 768;
  double rotation = 0;        // degrees
  bool mono = false;          // black-and-white printing (BWON and Printing)
  bool labels = true;         // the label passes (off for pictures of the map alone)
};

// The engine opened on a data folder; closing detaches the host (the engine stops).
class Session {
 public:
  Session() = default;
  ~Session() { close(); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  platform::Status open(const std::string& folder);
  void close();
  // Sets the view and the renderer options, then loads the view's map files.
  void setView(const ViewSpec& spec);
  // The sum of the last ids of the loaded files that the view draws.
  int64_t recordsInView() const;
  int loadedFiles() const;

 private:
  BenchHost host_;
  bool open_ = false;
  double savedLon_ = 0, savedLat_ = 0;
};

// Miles per inch just finer than the street threshold (streets load and draw finer than 2).
double CoarsestStreetMiles();

// One full pass into an image of the view's size on a white ground.
void RenderInto(QImage& image);
QImage Render();

// Drawing primitives of one pass, kept by a capturing context.
struct Primitive {
  enum Kind { Polyline, Polygon, Line, FillRect, Pixel } kind = Polyline;
  platform::Pen pen;
  platform::Brush brush;
  std::vector<platform::Point> points;
  platform::Rect rect;
  platform::ColorRef colour;
};
std::vector<Primitive> CapturePass();
// Draws the primitives with plain QPainter calls (no emulation of the classic rules).
void Replay(QImage& image, const std::vector<Primitive>& primitives);

// The geometry drawn by one pass as GeoJSON in degrees, with each shape's class, stage and style;
// its "bbox" and "size" members give the view.
std::string ExportGeoJson();

// The hover hint at `count` points of the view drawn from a seeded generator, each timed.
struct HoverRun {
  std::vector<double> seconds;  // each hint
  int found = 0;                // hints that named something
  std::string sample;           // the first hint found
};
HoverRun HoverHints(int count, uint32_t seed = 20);

// The process's resident set in bytes (0 when unknown).
int64_t ResidentBytes();

}  // namespace mapbench
