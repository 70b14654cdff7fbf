/*
 * Keeps one shared table of four page makers and builds property pages from it. makePropertyPage
 * finds its maker through propertyPageMaker, so assigning to the reference that function returns
 * changes the page later calls build.
 */
#include "mapcontrol/control/com/vexelpages.h"

#include "mapcontrol/control/proppages/proppages.h"

#include <array>
#include <stdexcept>
#include <string>

namespace vexel {

PageMaker& propertyPageMaker(int index) {
  // The pages the control library builds; a test may put others in their place.
  static std::array<PageMaker, 4> makers = {mapcontrol::propertyPageCreator(0), mapcontrol::propertyPageCreator(1),
                                            mapcontrol::propertyPageCreator(2), mapcontrol::propertyPageCreator(3)};
  // The unsigned cast turns -1 into a huge number, so at() throws std::out_of_range for it as for
  // 4.
  return makers.at(size_t(index));
}

comlite::ComPtr<comlite::Unknown> makePropertyPage(int index, comlite::LiveCount* live) {
  static const char* const kTitles[4] = {"Screen", "Paths", "Overlays", "&Underlay"};
  const PageMaker& maker = propertyPageMaker(index);
  if (!maker)
    throw std::runtime_error(std::string("the property page \"") + kTitles[index] +
                             "\" is not built into this library");
  return maker(live);
}

}  // namespace vexel
