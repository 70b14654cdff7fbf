// Engine start and stop, the trace log, the error flags and the current map object.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "enginefixture.h"
#include "fakemaphost.h"
#include "unittrace.h"
#include "mapcontrol/engine/textutil.h"
#include "platform/core/files.h"

namespace mapengine::test {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class TraceTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    dir_ = fs::path(PROJECT_BINARY_DIR) / "testhome" / "mapengine_trace" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    eng().trace.setPath(dir_ / "GEODREL40.TXT");
  }
  void TearDown() override {
    EngineTest::TearDown();
    eng().trace.setPath({});
  }
  fs::path dir_;
};

TEST_F(TraceTest, NothingIsWrittenWhileDebugIsOff) {
  eng().stop();
  eng().start();
  TraceLine("hello");
  eng().stop();
  EXPECT_FALSE(fs::exists(dir_ / "GEODREL40.TXT"));
}

TEST_F(TraceTest, FirstLineCreatesTheFileAndLaterLinesAppendWithCrLf) {
  eng().DebugOn = true;
  TraceLine("* I.load *");
  EXPECT_EQ(slurp(dir_ / "GEODREL40.TXT"), "* I.load *\r\n");
  TraceLine("second");
  EXPECT_EQ(slurp(dir_ / "GEODREL40.TXT"), "* I.load *\r\nsecond\r\n");
  struct stat st {};
  ASSERT_EQ(::stat((dir_ / "GEODREL40.TXT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0077, 0u) << "the trace file is private to its user";
}

TEST_F(TraceTest, UnitMarkersFollowTheStartAndStopOrder) {
  eng().stop();
  EXPECT_EQ(unittrace::traceOfOneStartAndStop(eng(), dir_ / "GEODREL40.TXT"), unittrace::kExpectedTrace);
  EXPECT_EQ(eng().unitNames(), unittrace::kExpectedUnits);
}

TEST_F(TraceTest, ALinkAtTheTracePathIsNotFollowed) {
  const fs::path victim = dir_ / "victim.txt";
  { std::ofstream(victim) << "keep"; }
  fs::create_symlink(victim, dir_ / "GEODREL40.TXT");
  eng().DebugOn = true;
  TraceLine("line");
  EXPECT_EQ(slurp(victim), "keep");
  EXPECT_EQ(eng().EngineError, false) << "tracing never touches the error flags";
}

TEST_F(TraceTest, AnUnwritableTraceIsIgnored) {
  eng().trace.setPath(dir_ / "missing-folder" / "GEODREL40.TXT");
  eng().DebugOn = true;
  TraceLine("lost");
  EXPECT_FALSE(eng().EngineError);
  EXPECT_EQ(eng().ErrorCount, 0);
}

TEST_F(EngineTest, TheDefaultTraceFileIsInTheUsersDataFolder) {
  auto dir = platform::userFolder(platform::UserFolder::Data, "Geodrel40");
  ASSERT_TRUE(dir.ok());
  EXPECT_EQ(eng().trace.path(), *dir / "GEODREL40.TXT");
}

TEST_F(EngineTest, CheckIOTakesThePendingResult) {
  SetIoResult(2);
  EXPECT_EQ(CheckIO(), 2);
  EXPECT_TRUE(eng().EngineError);
  EXPECT_EQ(eng().LastIoResult, 2);
  EXPECT_EQ(CheckIO(), 0);
  EXPECT_FALSE(eng().EngineError);
  EXPECT_EQ(eng().LastIoResult, 0);
}

TEST_F(EngineTest, NoteErrorOnlyCounts) {
  NoteError();
  NoteError();
  EXPECT_EQ(eng().ErrorCount, 2);
  EXPECT_FALSE(eng().EngineError);
}

TEST_F(EngineTest, StartSetsTheDefaults) {
  for (bool on : eng().LayerOn) EXPECT_TRUE(on);
  for (const Real6& m : eng().PrintMargins) EXPECT_EQ(m.toDouble(), 0.25);
  ASSERT_NE(eng().PolyBuf(), nullptr);
  ASSERT_NE(eng().PolyPoints(), nullptr);
  EXPECT_EQ(eng().pool.pageLimit(), 1500);
  EXPECT_EQ(eng().pool.CurrentTag, 1);
  EXPECT_EQ(eng().trig.TanTable[45], 102);
}

TEST_F(EngineTest, PolyBuffersAreAllocatedOnce) {
  uint8_t* a = eng().PolyBuf();
  eng().AllocPolyBuffers();
  EXPECT_EQ(eng().PolyBuf(), a);
  eng().FreePolyBuffers();
  EXPECT_EQ(eng().PolyBuf(), nullptr);
}

TEST_F(EngineTest, UnitsOfOtherModulesRunInTheirPlace) {
  std::vector<std::string> log;
  Engine& e = eng();
  e.stop();
  // Registered out of order; the pool (unit 5) must be ready before 9 and 12 start and still
  // hold its pages while they stop.
  e.registerUnit(UoArchives, "test-Grow", [&] { log.push_back("start 12 pool=" + std::to_string(e.pool.pageLimit())); },
                 [&] { log.push_back("stop 12 pages=" + std::to_string(e.pool.livePages())); });
  e.registerUnit(UoConfig, "test-Teskb", [&] { log.push_back("start 9"); }, [&] { log.push_back("stop 9"); });
  e.registerUnit(UoConfig, "test-Teskb", [&] { log.push_back("twice"); }, nullptr);
  e.start();
  ASSERT_NE(e.pool.EmsAlloc(100), nullptr);
  e.stop();
  e.unregisterUnit("test-Grow");
  e.unregisterUnit("test-Teskb");
  EXPECT_EQ(log, (std::vector<std::string>{"start 9", "start 12 pool=1500", "stop 12 pages=1", "stop 9"}));
  EXPECT_EQ(e.pool.livePages(), 0);
}

TEST_F(EngineTest, ARestartBeginsFromTheInitialState) {
  eng().EngineError = true;
  eng().ErrorCount = 7;
  eng().coord.CoordMode = 2;
  eng().view.cur().ScaleX = 3;
  eng().DataDir = "/data/";
  ASSERT_NE(eng().records.NewTextRecord("A"), nullptr);
  eng().stop();
  eng().start();
  EXPECT_FALSE(eng().EngineError);
  EXPECT_EQ(eng().ErrorCount, 0);
  EXPECT_EQ(eng().coord.CoordMode, 0);
  EXPECT_EQ(eng().view.cur().ScaleX, 1);  // the neutral view of the start-up defaults
  EXPECT_EQ(eng().DataDir, "");
  EXPECT_EQ(eng().records.RecordLastId, 0);
  EXPECT_EQ(eng().records.RecordById(1), nullptr);
}

TEST(EngineHosts, FirstAttachStartsLastDetachStopsAndTheNewestIsCurrent) {
  Engine& e = engine();
  e.stop();
  FakeMapHost a, b, c;
  EXPECT_EQ(e.MapObject(), nullptr);
  FireFindRte("nobody");  // no current map object: nothing happens
  ShowMsg("nobody");
  e.attach(&a);
  EXPECT_TRUE(e.started());
  e.attach(&b);
  e.attach(&c);
  EXPECT_EQ(e.MapObject(), &c);
  e.detach(&c);  // the newest goes: the newest live one is current again
  EXPECT_EQ(e.MapObject(), &b);
  e.detach(&a);  // an older one goes: the current stays
  EXPECT_EQ(e.MapObject(), &b);
  FireFindRte("row");
  FireFindDir("Turn left");
  EXPECT_EQ(b.routeRows, std::vector<std::string>{"row"});
  EXPECT_EQ(b.directions, std::vector<std::string>{"Turn left"});
  EXPECT_EQ(b.resultText, "row");
  ShowMsg("Route not found");
  EXPECT_EQ(b.messages, std::vector<std::string>{"Route not found"});
  EXPECT_FALSE(PumpMessage());
  EXPECT_EQ(b.pumps, 1);
  EXPECT_TRUE(e.started());
  e.detach(&b);
  EXPECT_FALSE(e.started());
  EXPECT_EQ(e.MapObject(), nullptr);
}

}  // namespace
}  // namespace mapengine::test
