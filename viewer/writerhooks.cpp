/*
 * The writer set starts empty and is shared by reference.
 */
#include "viewer/writerhooks.h"

namespace viewer {

WriterHooks& writerHooks() {
  static WriterHooks hooks;
  return hooks;
}

}  // namespace viewer
