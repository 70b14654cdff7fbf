#pragma once
// Every test starts from a freshly started engine and leaves it stopped, so that no test sees
// pages, records or views of another.
#include <gtest/gtest.h>

#include <ostream>

#include "mapcontrol/engine/engine.h"

namespace mapengine {
// Short strings print as quoted text in test failures.
inline void PrintTo(const ShortStr& s, std::ostream* os) { *os << '"' << s.view() << '"'; }
}  // namespace mapengine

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
