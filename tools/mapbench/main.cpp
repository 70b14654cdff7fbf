// mapbench: full render passes of a map data folder, timed.
//
//   mapbench [options] FOLDER
//   options: [--png FILE] [--passes N] [--miles M] [--center LON,LAT] [--rotate DEG] [--size WxH]
//            [--mono] [--no-labels] [--export FILE.geojson] [--no-replay] [--hover]
//
// Opens the folder as the map control does (start-up load, the folder's configuration, view-driven
// loading), draws N full passes into a 1024x768 image (by default the folder's saved view at the
// coarsest scale that draws streets), and prints the median and 95th percentile of a pass, the
// phases of a pass with the label passes' share, the records in view and the memory, and the time
// of the same pass's primitives replayed with plain QPainter calls. --hover also times the hover
// hint at 1000 seeded points of the view (at 0.15 mile per inch unless --miles is given) against
// the redraw of the same view (goal: a median hint within a quarter of a redraw).
#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "mapbenchcore.h"
#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/render/rendererstate.h"
#include "mapcontrol/engine/viewport.h"
#include "platform/core/numbers.h"

namespace {

using Clock = std::chrono::steady_clock;

// Returns the exit status for a bad command line, so main can leave with `return usage()`.
int usage() {
  std::fprintf(stderr,
               "usage: mapbench [--png FILE] [--passes N] [--miles M] [--center LON,LAT] [--rotate DEG]\n"
               "                [--size WxH] [--mono] [--no-labels] [--export FILE.geojson] [--no-replay]\n"
               "                [--hover] FOLDER\n");
  return 2;
}

// Leaves `out` as it was when the text is no number or is infinite or NaN, so a default in the
// view spec is not overwritten by a bad value.
bool number(const char* text, double& out) {
  const auto v = platform::parseDouble(text);
  if (!v || !std::isfinite(*v)) return false;
  out = *v;
  return true;
}

// The nearest-rank percentile, a value that was really measured and not one in between. With 20
// passes, p 0.95 gives ceil(19) - 1 = 18, the 19th smallest, and p 0.5 gives index 9, the lower of
// the two middle ones. `p` must be above 0, or the rank would fall below the first value. The
// vector comes by value because it is sorted here while callers still need the order of the
// passes.
double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, size_t(std::ceil(p * double(v.size())) - 1));
  return v[i];
}

double ms(double seconds) { return seconds * 1000; }

}  // namespace

// Measures in a fixed order: open, view load, passes, replay, hover. The files are written last,
// so their cost stays out of the timings. Returns 1 when the folder cannot be opened or a file
// cannot be written.
int main(int argc, char** argv) {
  // Built before the options are read, because Qt takes its own arguments, such as -platform, out
  // of argc and argv.
  QGuiApplication app(argc, argv);
  std::string folder, png, exportPath;
  // Stays at least 1 after parsing: atoi gives 0 for text that is no number, and that is raised to
  // 1, so the percentiles have a sample to work on.
  int passes = 20;
  bool replay = true, hover = false;
  mapbench::ViewSpec spec;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Moves on to the option's value, or gives null at the end of the line. Null makes that
    // option's condition fail, and since the text starts with "--" it is not taken for the folder
    // either and ends in usage().
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (a == "--png" && (v = value())) png = v;
    else if (a == "--export" && (v = value())) exportPath = v;
    else if (a == "--passes" && (v = value())) passes = std::max(1, std::atoi(v));
    else if (a == "--miles" && (v = value())) {
      // Zero is refused because a scale of 0 or less stands for "none given" further down.
      if (!number(v, spec.miles) || !(spec.miles > 0)) return usage();
    } else if (a == "--rotate" && (v = value())) {
      if (!number(v, spec.rotation)) return usage();
    } else if (a == "--center" && (v = value())) {
      const std::string s = v;
      // Longitude comes first: "-122.3,47.6" is split at the comma into lon -122.3 and lat 47.6.
      const size_t comma = s.find(',');
      if (comma == std::string::npos || !number(s.substr(0, comma).c_str(), spec.lon) ||
          !number(s.substr(comma + 1).c_str(), spec.lat))
        return usage();
      spec.centred = true;
    } else if (a == "--size" && (v = value())) {
      // Both numbers must be read. At the upper limit of 16384 a side, an image of 4 bytes a pixel
      // already takes 1 GiB.
      if (std::sscanf(v, "%dx%d", &spec.width, &spec.height) != 2 || spec.width < 1 || spec.height < 1 ||
          spec.width > 16384 || spec.height > 16384)
        return usage();
    } else if (a == "--mono") spec.mono = true;
    else if (a == "--no-labels") spec.labels = false;
    else if (a == "--no-replay") replay = false;
    else if (a == "--hover") hover = true;
    else if (a.rfind("--", 0) != 0 && folder.empty()) folder = a;
    else return usage();
  }
  if (folder.empty()) return usage();
  // Decided after the loop, so `--hover` and `--miles` may come in either order.
  if (hover && spec.miles <= 0) spec.miles = 0.15;

  // Taken before the session exists, so the growth printed later covers both the opening and the
  // view load.
  const int64_t rssStart = mapbench::ResidentBytes();
  mapbench::Session session;
  const Clock::time_point t0 = Clock::now();
  if (auto s = session.open(folder); !s) {
    std::fprintf(stderr, "mapbench: %s: %s\n", folder.c_str(), s.message().c_str());
    return 1;
  }
  const double openSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
  const Clock::time_point t1 = Clock::now();
  // Timed apart from the opening, because setting the view loads the data which that view needs.
  session.setView(spec);
  const double loadSeconds = std::chrono::duration<double>(Clock::now() - t1).count();
  const int64_t records = session.recordsInView();
  const int64_t rssLoaded = mapbench::ResidentBytes();

  // Read after setView, so the images below get the size the engine really draws at.
  const mapengine::TViewRec view = mapengine::CurView();
  QImage image(view.DrawWidth, view.DrawHeight, QImage::Format_RGB32);
  mapengine::RendererState& r = mapengine::renderer();
  // Has to be on before the first pass, since each pass's phase times are read from the renderer
  // below.
  r.timePhases = true;
  std::vector<double> totals;
  std::vector<mapengine::RenderPhaseTimes> phases;
  for (int i = 0; i < passes; ++i) {
    const Clock::time_point t = Clock::now();
    mapbench::RenderInto(image);
    totals.push_back(std::chrono::duration<double>(Clock::now() - t).count());
    // Copied after each pass, so that totals[i] and phases[i] belong to the same pass; the replay
    // comparison subtracts one from the other.
    phases.push_back(r.phases);
  }
  const int64_t rssDrawn = mapbench::ResidentBytes();
  // Takes the median of one phase over all passes, in milliseconds. Each phase has a median of its
  // own, possibly from a different pass, so the printed phases need not add up to the median pass.
  auto phaseMedian = [&](double mapengine::RenderPhaseTimes::*field) {
    std::vector<double> v;
    for (const auto& p : phases) v.push_back(p.*field);
    return ms(percentile(v, 0.5));
  };

  std::printf("folder      %s\n", folder.c_str());
  std::printf("view        %dx%d at %.4f mi/in, rotated %.1f deg%s%s\n", view.DrawWidth, view.DrawHeight,
              spec.miles > 0 ? spec.miles : mapbench::CoarsestStreetMiles(), spec.rotation,
              spec.mono ? ", black and white" : "", spec.labels ? "" : ", no labels");
  std::printf("files       %d loaded, %lld records in view\n", session.loadedFiles(), static_cast<long long>(records));
  std::printf("open        %.1f ms, view load %.1f ms\n", ms(openSeconds), ms(loadSeconds));
  std::printf("pass        median %.2f ms, p95 %.2f ms over %d passes\n", ms(percentile(totals, 0.5)),
              ms(percentile(totals, 0.95)), passes);
  std::printf("phases      set-up %.2f, layers %.2f, user streets %.2f, cased lines %.2f, deferred %.2f, labels %.2f ms\n",
              phaseMedian(&mapengine::RenderPhaseTimes::setup), phaseMedian(&mapengine::RenderPhaseTimes::layers),
              phaseMedian(&mapengine::RenderPhaseTimes::userStreets),
              phaseMedian(&mapengine::RenderPhaseTimes::casedLines), phaseMedian(&mapengine::RenderPhaseTimes::deferred),
              phaseMedian(&mapengine::RenderPhaseTimes::labels));
  // In milliseconds, as labelMedian is: 2 ms of labels in an 8 ms pass print as 25.0 %. The hover
  // goal uses it too.
  const double passMedian = ms(percentile(totals, 0.5));
  const double labelMedian = phaseMedian(&mapengine::RenderPhaseTimes::labels);
  std::printf("labels      street names %.3f, places %.3f, landmarks %.3f, shields %.3f, fixed names %.3f, callout %.3f ms"
              " (%.1f %% of a pass)\n",
              phaseMedian(&mapengine::RenderPhaseTimes::streetNames), phaseMedian(&mapengine::RenderPhaseTimes::placeLabels),
              phaseMedian(&mapengine::RenderPhaseTimes::landmarks), phaseMedian(&mapengine::RenderPhaseTimes::shields),
              phaseMedian(&mapengine::RenderPhaseTimes::fixedNames), phaseMedian(&mapengine::RenderPhaseTimes::callout),
              passMedian > 0 ? 100.0 * labelMedian / passMedian : 0.0);
  std::printf("memory      %.1f MB resident after the load (+%.1f MB), %.1f MB after drawing\n",
              double(rssLoaded) / 1e6, double(rssLoaded - rssStart) / 1e6, double(rssDrawn) / 1e6);
  std::printf("status      %s\n", r.lastStatus.str().c_str());

  if (replay) {
    // Captured once and outside the clock, so only the drawing of the primitives is timed.
    const std::vector<mapbench::Primitive> prims = mapbench::CapturePass();
    // An image of its own with the size and format of the first: the replay meets the same
    // conditions and leaves the picture for `--png` alone.
    QImage replayed(view.DrawWidth, view.DrawHeight, QImage::Format_RGB32);
    std::vector<double> times;
    for (int i = 0; i < passes; ++i) {
      const Clock::time_point t = Clock::now();
      mapbench::Replay(replayed, prims);
      times.push_back(std::chrono::duration<double>(Clock::now() - t).count());
    }
    const double replayMedian = percentile(times, 0.5);
    // The capture keeps shapes, not text: compare the replay with the passes less their label phase.
    std::vector<double> shapes;
    // The labels are taken off pass by pass, before the median. A 10 ms pass with 4 ms of labels
    // counts as 6 ms, and against a replay of 4 ms that gives 1.50. Both sides are in seconds
    // here, so the ratio needs no conversion.
    for (size_t i = 0; i < totals.size(); ++i) shapes.push_back(totals[i] - phases[i].labels);
    std::printf("replay      %zu primitives with plain QPainter: median %.2f ms; DrawMap without its labels / replay = %.2f "
                "(goal below 2)\n",
                prims.size(), ms(replayMedian), replayMedian > 0 ? percentile(shapes, 0.5) / replayMedian : 0.0);
  }
  if (hover) {
    // Switched on only now, when the passes and the replay have been timed.
    mapengine::renderState().options.HintKind = true;
    const mapbench::HoverRun run = mapbench::HoverHints(1000);
    const double hint = ms(percentile(run.seconds, 0.5));
    std::printf("hover       1000 seeded points: median %.3f ms, p95 %.3f ms, %d named (\"%s\")\n", hint,
                ms(percentile(run.seconds, 0.95)), run.found, run.sample.c_str());
    // The verdict compares products, so it needs no division when the pass median is 0. A 1.5 ms
    // hint against an 8 ms redraw prints 0.188 and meets the limit of 2 ms.
    std::printf("hover goal  median hint / median redraw = %.3f (goal at most 0.25): %s\n",
                passMedian > 0 ? hint / passMedian : 0.0, hint <= 0.25 * passMedian ? "met" : "missed");
  }
  if (!exportPath.empty()) {
    std::ofstream out(exportPath, std::ios::binary);
    out << mapbench::ExportGeoJson();
    // Also catches a file that could not be opened, since the stream is then already in a failed
    // state.
    if (!out) {
      std::fprintf(stderr, "mapbench: cannot write %s\n", exportPath.c_str());
      return 1;
    }
    std::printf("export      %s\n", exportPath.c_str());
  }
  if (!png.empty()) {
    // Holds what the last timed pass drew.
    if (!image.save(QString::fromStdString(png), "PNG")) {
      std::fprintf(stderr, "mapbench: cannot write %s\n", png.c_str());
      return 1;
    }
    std::printf("picture     %s\n", png.c_str());
  }
  return 0;
}
