// PCC underlay images (row table and packed rows) from any bytes.
#include "fuzz_image_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzimage::readImage(data, size, true);
  return 0;
}
