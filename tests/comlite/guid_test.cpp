#include "platform/comlite/guid.h"

#include <gtest/gtest.h>

using comlite::Guid;

TEST(Guid, ParsesAndFormatsBothCases) {
  auto g = Guid::parse("{6a1c2e40-1b7d-4c39-9E21-0f4b5d8a7c10}");
  ASSERT_TRUE(g);
  EXPECT_EQ(g->data1, 0x6A1C2E40u);
  EXPECT_EQ(g->data2, 0x1B7Du);
  EXPECT_EQ(g->data3, 0x4C39u);
  EXPECT_EQ(g->data4[0], 0x9E);
  EXPECT_EQ(g->data4[7], 0x10);
  EXPECT_EQ(g->toString(), "{6A1C2E40-1B7D-4C39-9E21-0F4B5D8A7C10}");
  EXPECT_EQ(Guid::parse(g->toString()), g);
  EXPECT_TRUE(Guid{}.isNull());
  EXPECT_EQ(Guid{}.toString(), "{00000000-0000-0000-0000-000000000000}");
}

TEST(Guid, RefusesMalformedTexts) {
  for (const char* bad : {"", "{}", "6A1C2E40-1B7D-4C39-9E21-0F4B5D8A7C10",
                          "{6A1C2E40-1B7D-4C39-9E21-0F4B5D8A7C10", "{6A1C2E40-1B7D-4C39-9E21-0F4B5D8A7C1}",
                          "{6A1C2E40-1B7D-4C39-9E21-0F4B5D8A7C100}", "{6A1C2E40 1B7D-4C39-9E21-0F4B5D8A7C10}",
                          "{6A1C2E4G-1B7D-4C39-9E21-0F4B5D8A7C10}", "{6A1C2E401-B7D-4C39-9E21-0F4B5D8A7C10}",
                          " {6A1C2E40-1B7D-4C39-9E21-0F4B5D8A7C10}", "{+A1C2E40-1B7D-4C39-9E21-0F4B5D8A7C10}"}) {
    EXPECT_FALSE(Guid::parse(bad)) << bad;
  }
}
