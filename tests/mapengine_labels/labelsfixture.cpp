/*
 * Gives the label tests text of a known size and ways to pick lines out of a drawing log. Tests
 * draw into a FixedDc and filter what it recorded; the fixture makes the label fonts once the base
 * set-up has run.
 */
#include "labelsfixture.h"

#include <QString>

#include "mapcontrol/engine/render/renderpass.h"

namespace labelstest {

platform::Size FixedDc::textExtent(std::string_view s) const {
  // Counts characters after decoding UTF-8, not bytes, so a two-byte letter is 6 pixels wide, not
  // 12.
  return {int(QString::fromUtf8(s.data(), qsizetype(s.size())).size()) * kCharWidth, kLineHeight};
}

platform::TextMetrics FixedDc::textMetrics() const {
  platform::TextMetrics t;
  t.height = kLineHeight;
  t.ascent = 8;
  t.descent = 2;
  t.internalLeading = 1;
  t.averageCharWidth = kCharWidth;
  t.maxCharWidth = kCharWidth;
  return t;
}

std::vector<std::string> texts(const platform::RecordingDc& dc) {
  std::vector<std::string> out;
  for (const std::string& l : dc.lines()) {
    if (l.rfind("TextOut", 0) != 0) continue;
    const size_t a = l.find('"'), b = l.rfind('"');
    out.push_back(a != std::string::npos && b > a ? l.substr(a + 1, b - a - 1) : l);
  }
  return out;
}

std::vector<std::string> linesWith(const platform::RecordingDc& dc, const std::string& fragment) {
  std::vector<std::string> out;
  for (const std::string& l : dc.lines())
    if (l.find(fragment) != std::string::npos) out.push_back(l);
  return out;
}

}  // namespace labelstest

void LabelsTest::SetUp() {
  RenderTest::SetUp();
  mapengine::SetupLabelFonts(1.0);
}
