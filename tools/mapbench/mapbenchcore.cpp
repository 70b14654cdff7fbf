#include "mapbenchcore.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <tuple>
#include <unistd.h>

#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/draw/screentransform.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/labels/hint.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/render/rendererstate.h"
#include "mapcontrol/engine/render/renderpass.h"
#include "mapcontrol/engine/startupload.h"
#include "mapcontrol/engine/viewload.h"
#include "mapcontrol/engine/viewport.h"
#include "platform/core/numbers.h"
#include "platform/draw/dcpainter.h"
#include "platform/draw/recordingdc.h"

namespace mapbench {

using namespace mapengine;

platform::Status Session::open(const std::string& folderIn) {
  close();
  std::string folder = folderIn;
  if (folder.empty() || folder.back() != '/') folder += '/';
  engine().attach(&host_);
  open_ = true;
  engine().DataDir = folder;
  InitViewDefaults();
  if (auto s = StartupLoad(); !s) return s;
  // The folder's own configuration (its data paths and saved view), whatever the user keeps.
  if (auto s = ReadConfigFile(folder + "Geodrel40.cfg"); !s) return s;
  const TSavedExtent& x = engine().view.SavedExtent;
  if (x.x1 == 0 && x.x2 == 0) return platform::Status::failure("the folder's configuration holds no saved view");
  savedLon_ = (double(x.x1) + x.x2) / 2 * kDegPerUnit;
  savedLat_ = (double(x.y1) + x.y2) / 2 * kDegPerUnit;
  return {};
}

void Session::close() {
  if (!open_) return;
  engine().detach(&host_);
  open_ = false;
}

void Session::setView(const ViewSpec& spec) {
  TViewRec& v = CurView();
  v.DrawWidth = v.WindowWidth = spec.width;
  v.DrawHeight = v.WindowHeight = spec.height;
  v.Aspect = 1;
  const double miles = spec.miles > 0 ? spec.miles : CoarsestStreetMiles();
  v.ScaleX = v.ScaleY = ScaleForMiles(miles);
  const double lon = spec.centred ? spec.lon : savedLon_, lat = spec.centred ? spec.lat : savedLat_;
  v.Left = SafeRound(lon * kUnitsPerDeg - spec.width / v.ScaleX / 2);
  v.Bottom = SafeRound(lat * kUnitsPerDeg - spec.height / v.ScaleY / 2);
  RenderState& rs = renderState();
  rs.options.RotationAngle = spec.rotation * M_PI / 180;
  rs.options.Printing = spec.mono;
  mapSettings().BlackWhite = spec.mono;
  renderer().settings.LabelsOn = spec.labels;
  PrepareViewTransform();
  NoteMapRotation();
  LoadViewData(v.ScaleX);
}

int64_t Session::recordsInView() const {
  MapFiles& files = mapFiles();
  int64_t n = 0;
  for (int i = 1; i <= files.count(); ++i)
    if (files.MapFileInView(i) && files.SelectMapFile(i)) n += files.entry(i).lastId;
  return n;
}

int Session::loadedFiles() const { return mapFiles().count(); }

double CoarsestStreetMiles() { return 2.0 * (1 - 1e-6); }

void RenderInto(QImage& image) {
  image.fill(Qt::white);
  platform::PainterDc dc(image);
  DrawMap(dc, 0);
}

QImage Render() {
  const TViewRec& v = CurView();
  QImage image(v.DrawWidth, v.DrawHeight, QImage::Format_RGB32);
  RenderInto(image);
  return image;
}

namespace {

// Keeps the primitives of a pass; everything else behaves as the recording context does (the
// log of selections and attributes is kept off the record of primitives).
class CaptureDc : public platform::RecordingDc {
 public:
  CaptureDc(platform::Size size, std::vector<Primitive>& out) : platform::RecordingDc(size), out_(out) {
    setLogQueries(false);
  }
  platform::Point moveTo(int x, int y) override { return Dc::moveTo(x, y); }
  void lineTo(int x, int y) override {
    Primitive p;
    p.kind = Primitive::Line;
    p.pen = pen();
    p.points = {currentPosition(), {x, y}};
    out_.push_back(std::move(p));
    Dc::moveTo(x, y);
  }
  void polyline(const platform::Point* points, int count) override {
    Primitive p;
    p.kind = Primitive::Polyline;
    p.pen = pen();
    p.points.assign(points, points + count);
    out_.push_back(std::move(p));
  }
  void polygon(const platform::Point* points, int count) override {
    Primitive p;
    p.kind = Primitive::Polygon;
    p.pen = pen();
    p.brush = brush();
    p.points.assign(points, points + count);
    out_.push_back(std::move(p));
  }
  void fillRect(const platform::Rect& r, const platform::Brush& b) override {
    Primitive p;
    p.kind = Primitive::FillRect;
    p.brush = b;
    p.rect = r;
    out_.push_back(std::move(p));
  }
  platform::ColorRef setPixel(int x, int y, platform::ColorRef colour) override {
    Primitive p;
    p.kind = Primitive::Pixel;
    p.points = {{x, y}};
    p.colour = colour;
    out_.push_back(std::move(p));
    return colour;
  }

 private:
  std::vector<Primitive>& out_;
};

QPen qtPen(const platform::Pen& pen) {
  if (pen.isNull()) return QPen(Qt::NoPen);
  QPen q(pen.colour().toQColor());
  q.setWidth(pen.width() <= 1 ? 0 : pen.width());
  q.setCapStyle(Qt::RoundCap);
  q.setJoinStyle(Qt::RoundJoin);
  if (pen.style() == platform::PenStyle::Dash) q.setStyle(Qt::DashLine);
  if (pen.style() == platform::PenStyle::Dot) q.setStyle(Qt::DotLine);
  return q;
}

QBrush qtBrush(const platform::Brush& b) {
  if (b.isNull()) return QBrush(Qt::NoBrush);
  return QBrush(b.colour().toQColor());
}

std::string hexColour(platform::ColorRef c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.red(), c.green(), c.blue());
  return buf;
}

}  // namespace

HoverRun HoverHints(int count, uint32_t seed) {
  HoverRun run;
  const TViewRec& v = CurView();
  QImage image(std::max(1, v.DrawWidth), std::max(1, v.DrawHeight), QImage::Format_RGB32);
  platform::PainterDc dc(image);
  std::mt19937 random(seed);
  std::uniform_int_distribution<int32_t> xs(0, std::max(0, v.DrawWidth - 1)), ys(0, std::max(0, v.DrawHeight - 1));
  for (int i = 0; i < count; ++i) {
    const int32_t x = xs(random), y = ys(random);
    const auto t = std::chrono::steady_clock::now();
    const ShortStr text = HintTextAt(dc, x, y);
    run.seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count());
    if (text.empty()) continue;
    if (run.found++ == 0) run.sample = text.str();
  }
  return run;
}

std::vector<Primitive> CapturePass() {
  std::vector<Primitive> out;
  const TViewRec& v = CurView();
  CaptureDc dc({v.DrawWidth, v.DrawHeight}, out);
  DrawMap(dc, 0);
  return out;
}

void Replay(QImage& image, const std::vector<Primitive>& primitives) {
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  std::vector<QPoint> pts;
  for (const Primitive& prim : primitives) {
    pts.clear();
    for (const platform::Point& q : prim.points) pts.emplace_back(q.x, q.y);
    switch (prim.kind) {
      case Primitive::Polyline:
        p.setPen(qtPen(prim.pen));
        p.drawPolyline(pts.data(), int(pts.size()));
        break;
      case Primitive::Polygon:
        p.setPen(qtPen(prim.pen));
        p.setBrush(qtBrush(prim.brush));
        p.drawPolygon(pts.data(), int(pts.size()), Qt::OddEvenFill);
        break;
      case Primitive::Line:
        p.setPen(qtPen(prim.pen));
        p.drawLine(pts[0], pts[1]);
        break;
      case Primitive::FillRect:
        p.fillRect(QRect(prim.rect.left, prim.rect.top, prim.rect.right - prim.rect.left,
                         prim.rect.bottom - prim.rect.top),
                   qtBrush(prim.brush));
        break;
      case Primitive::Pixel:
        image.setPixel(pts[0], prim.colour.toArgb());
        break;
    }
  }
}

std::string ExportGeoJson() {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out.precision(9);
  const TViewRec& v = CurView();
  size_t features = 0;
  out << "{\"type\":\"FeatureCollection\",\"bbox\":[" << v.Left * kDegPerUnit << "," << v.Bottom * kDegPerUnit << ","
      << v.Right * kDegPerUnit << "," << v.Top * kDegPerUnit << "],\"size\":[" << v.DrawWidth << "," << v.DrawHeight
      << "],\"features\":[\n";
  RendererState& r = renderer();
  r.shapeSink = [&](const DrawnShape& d) {
    if (!d.points || d.points->size() < 2) return;
    out << (features++ ? ",\n" : "") << "{\"type\":\"Feature\",\"properties\":{\"cls\":" << d.cls
        << ",\"code\":" << d.code << ",\"stage\":" << d.stage << ",\"kind\":\""
        << (d.area ? "area" : d.cased ? "cased" : "line") << "\"";
    if (d.area) out << ",\"fill\":\"" << hexColour(d.fill) << "\"";
    if (!d.area) out << ",\"stroke\":\"" << hexColour(d.line) << "\",\"width\":" << d.lineWidth << ",\"dash\":" << d.penStyle;
    if (d.cased)
      out << ",\"casing\":\"" << hexColour(d.casing) << "\",\"casingWidth\":" << d.casingWidth << ",\"centre\":\""
          << hexColour(d.centre) << "\",\"centreWidth\":" << d.centreWidth;
    out << "},\"geometry\":{\"type\":\"" << (d.area ? "Polygon" : "LineString") << "\",\"coordinates\":"
        << (d.area ? "[[" : "[");
    bool first = true;
    for (const auto& p : *d.points) {
      out << (first ? "" : ",") << "[" << p[0] * kDegPerUnit << "," << p[1] * kDegPerUnit << "]";
      first = false;
    }
    if (d.area && !(d.points->front() == d.points->back()))
      out << ",[" << d.points->front()[0] * kDegPerUnit << "," << d.points->front()[1] * kDegPerUnit << "]";
    out << (d.area ? "]]" : "]") << "}}";
  };
  QImage image(v.DrawWidth, v.DrawHeight, QImage::Format_RGB32);
  RenderInto(image);
  r.shapeSink = nullptr;
  out << "\n]}\n";
  return out.str();
}

int64_t ResidentBytes() {
  std::ifstream in("/proc/self/statm");
  int64_t size = 0, resident = 0;
  if (!(in >> size >> resident)) return 0;
  return resident * int64_t(sysconf(_SC_PAGESIZE));
}

}  // namespace mapbench
