/*
 * Sets the map engine's current view field by field and then prepares its transform, and picks out
 * the lines of a recording context by how they start.
 */
#include "tests/support/engineview.h"

#include "mapcontrol/engine/draw/screentransform.h"
#include "mapcontrol/engine/viewport.h"

namespace testsupport {

void setEngineView(mapengine::MapUnit left, mapengine::MapUnit bottom, double scale, int32_t width, int32_t height,
                   double aspect) {
  mapengine::TViewRec& v = mapengine::CurView();
  v.Left = left;
  v.Bottom = bottom;
  v.Aspect = aspect;
  v.ScaleX = scale;
  // Scale 2 with aspect 4 gives 2 pixels across and 0.5 down.
  v.ScaleY = scale / aspect;
  v.DrawWidth = v.WindowWidth = width;
  v.DrawHeight = v.WindowHeight = height;
  mapengine::PrepareViewTransform();
}

std::vector<std::string> recordedCalls(const platform::RecordingDc& dc, std::initializer_list<std::string> prefixes) {
  std::vector<std::string> out;
  for (const std::string& l : dc.lines())
    for (const std::string& p : prefixes)
      if (l.rfind(p, 0) == 0) {
        out.push_back(l);
        // A line matching two prefixes is still listed once.
        break;
      }
  return out;
}

}  // namespace testsupport
