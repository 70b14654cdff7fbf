#pragma once
// The control's four property pages, by index in the order the control names them: 0 "Screen",
// 1 "Paths", 2 "Overlays", 3 "&Underlay". Their classes are registered with the control; the code
// that provides a page installs its maker here (`comlite::creatorOf<Page>()`). Creating a page
// without a maker fails with a text that says which page is missing.
#include "platform/comlite/server.h"

namespace vexel {

using PageMaker = comlite::ClassEntry::Creator;

// The maker of page `index` (0..3).
PageMaker& propertyPageMaker(int index);
// Makes page `index`, counted as a live object of the library.
comlite::ComPtr<comlite::Unknown> makePropertyPage(int index, comlite::LiveCount* live);

}  // namespace vexel
