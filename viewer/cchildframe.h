#pragma once
// The window of one track document inside the main frame: the platform's child frame with the
// track icon (129), always opened maximised.
#include "platform/gui/frame/childframe.h"

namespace viewer {

class CChildFrame : public platform::ChildFrame {
  Q_OBJECT

 public:
  CChildFrame();
};

}  // namespace viewer
