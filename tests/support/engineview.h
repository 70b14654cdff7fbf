#pragma once
// The map engine in tests: a known view, and what a recording context was asked to draw.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "mapcontrol/engine/real6.h"
#include "platform/draw/recordingdc.h"

namespace testsupport {

// The engine's view with its lower left corner at (left, bottom), `scale` pixels per map unit across
// and scale / aspect down, and a drawing area of width by height pixels.
void setEngineView(mapengine::MapUnit left, mapengine::MapUnit bottom, double scale, int32_t width, int32_t height,
                   double aspect = 1.0);

// The recorded lines that start with one of the prefixes.
std::vector<std::string> recordedCalls(const platform::RecordingDc& dc, std::initializer_list<std::string> prefixes);

}  // namespace testsupport
