#pragma once
// The label tests' fixture: the render tests' started engine and known view, with the label
// fonts set up as a pass makes them, and a recording context whose text has fixed metrics (every
// character 6 pixels wide, every line 10 high), so that placements can be worked out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/draw/recordingdc.h"
#include "renderfixture.h"

namespace labelstest {

class FixedDc : public platform::RecordingDc {
 public:
  explicit FixedDc(platform::Size pixels = {640, 480}) : platform::RecordingDc(pixels) {}
  static constexpr int kCharWidth = 6;
  static constexpr int kLineHeight = 10;
  platform::Size textExtent(std::string_view s) const override;
  platform::TextMetrics textMetrics() const override;
};

// The text of each TextOut line of the log, in order ("TextOut x,y 'text'" gives "text").
std::vector<std::string> texts(const platform::RecordingDc& dc);
// The recorded lines that contain the fragment.
std::vector<std::string> linesWith(const platform::RecordingDc& dc, const std::string& fragment);

}  // namespace labelstest

class LabelsTest : public RenderTest {
 protected:
  void SetUp() override;
};
