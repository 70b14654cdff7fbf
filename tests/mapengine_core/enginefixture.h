#pragma once
// Every test starts from a freshly started engine and leaves it stopped, so that no test sees
// pages, records or views of another.
#include <gtest/gtest.h>

#include "mapcontrol/engine/engine.h"
#include "tests/support/shortstrprint.h"

namespace mapengine::test {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine& e = engine();
    e.stop();
    e.DebugOn = false;
    e.start();
  }
  void TearDown() override {
    engine().stop();
    engine().DebugOn = false;
  }
  Engine& eng() { return engine(); }
};

}  // namespace mapengine::test
