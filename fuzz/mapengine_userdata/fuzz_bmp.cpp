// BMP underlay images from any bytes.
#include "fuzz_image_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzimage::readImage(data, size, false);
  return 0;
}
