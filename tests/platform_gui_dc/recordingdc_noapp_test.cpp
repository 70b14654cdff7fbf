// The recording context without a GUI application: no fonts, so text is measured by estimate.
#include "platform/draw/recordingdc.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(RecordingDcWithoutApplication, RecordsAndMeasuresText) {
  ASSERT_EQ(qGuiApp, nullptr);
  RecordingDc dc;
  Font f;
  f.height = -20;
  f.face = "Arial";
  dc.selectFont(f);
  const Size one = dc.textExtent("abcd");
  const Size two = dc.textExtent("abcdabcd");
  EXPECT_GT(one.width, 20);
  EXPECT_EQ(two.width, 2 * one.width);
  EXPECT_NEAR(one.height, 22, 1);
  const TextMetrics tm = dc.textMetrics();
  EXPECT_EQ(tm.height, one.height);
  EXPECT_EQ(tm.height - tm.internalLeading, 20);
  dc.textOut(1, 2, "abcd");
  EXPECT_EQ(dc.lines().back(), "TextOut 1,2 \"abcd\"");
}

}  // namespace
