/*
 * Gives a new track window its icon and its maximised start.
 */
#include "viewer/cchildframe.h"

#include "viewer/viewerresources.h"

namespace viewer {

CChildFrame::CChildFrame() {
  setIcon(trackIcon());
  setMaximizedOnCreate(true);
}

}  // namespace viewer
