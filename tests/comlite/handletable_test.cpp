#include "platform/comlite/handletable.h"
#include "platform/comlite/hresult.h"

#include <gtest/gtest.h>

using namespace comlite;

TEST(HandleTable, HandsOutDistinctNonZeroValuesAndRefusesUnknownOnes) {
  auto& table = HandleTable::instance();
  int a = 0, b = 0;
  const uint32_t ha = table.add(HandleKind::DeviceContext, &a);
  const uint32_t hb = table.add(HandleKind::Bitmap, &b);
  EXPECT_NE(ha, 0u);
  EXPECT_NE(ha, hb);
  EXPECT_EQ(*table.get<int>(ha, HandleKind::DeviceContext), &a);
  EXPECT_EQ(*table.get<int>(hb, HandleKind::Bitmap), &b);

  // A value of another kind, zero, or one never handed out is an error with a text.
  auto wrongKind = table.lookup(hb, HandleKind::DeviceContext);
  ASSERT_FALSE(wrongKind);
  EXPECT_NE(wrongKind.error().message.find("device context"), std::string::npos);
  EXPECT_EQ(wrongKind.error().code, comlite::hresult::invalidHandle);
  EXPECT_FALSE(table.lookup(0, HandleKind::Window));
  EXPECT_FALSE(table.lookup(0xDEADBEEF, HandleKind::Window));

  EXPECT_TRUE(table.remove(ha));
  EXPECT_FALSE(table.lookup(ha, HandleKind::DeviceContext));
  EXPECT_FALSE(table.remove(ha));
  EXPECT_TRUE(table.remove(hb));
}

TEST(HandleTable, ScopedHandleGoesAwayWithItsScope) {
  int x = 0;
  uint32_t value = 0;
  {
    ScopedHandle h(HandleKind::Window, &x);
    value = h;
    EXPECT_TRUE(HandleTable::instance().lookup(value, HandleKind::Window));
  }
  EXPECT_FALSE(HandleTable::instance().lookup(value, HandleKind::Window));
}
