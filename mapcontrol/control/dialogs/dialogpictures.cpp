/*
 * Draws the check mark picture once, on the first call, and hands out the same bitmap by reference
 * afterwards.
 */
#include "mapcontrol/control/dialogs/dialogpictures.h"

#include "mapcontrol/widgets/controlpictures.h"
#include "mapcontrol/widgets/widgetsupport.h"

namespace mapcontrol {

const platform::Bitmap& visibleCheckPicture() {
  static const platform::Bitmap picture = drawn(14, 14, syscolours::white, [](platform::Dc& dc) {
    dc.frameRect({0, 0, 14, 14}, platform::Brush::solid(syscolours::black));
    const platform::Pen old = dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, syscolours::black));
    // Three copies of the stroke, each one pixel lower, thicken the check: its lowest point goes
    // from y = 8 to y = 10.
    for (int dy = 0; dy < 3; ++dy) {
      const platform::Point stroke[] = {{3, 6 + dy}, {5, 8 + dy}, {11, 2 + dy}};
      dc.polyline(stroke, 3);
    }
    dc.selectPen(old);
  });
  return picture;
}

}  // namespace mapcontrol
