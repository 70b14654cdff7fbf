// The renderer-state unit: its trace markers, the colour tables, the map palette, the pattern
// colour and the status call points.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "drawfixture.h"
#include "mapcontrol/engine/draw/lineroutines.h"
#include "mapcontrol/engine/draw/shapes.h"
#include "mapcontrol/engine/mapconfig.h"

namespace mapengine::test {
namespace {

namespace fs = std::filesystem;
using platform::ColorRef;

using RenderStateTest = DrawTest;

TEST_F(RenderStateTest, TheUnitTracesItsStartAndStop) {
  const fs::path dir = fs::path(PROJECT_BINARY_DIR) / "testhome" / "mapengine_draw_trace";
  fs::remove_all(dir);
  fs::create_directories(dir);
  Engine& e = engine();
  // The engine is stopped first so that the trace path and DebugOn are in place before the start
  // that is to be traced.
  e.stop();
  e.trace.setPath(dir / "GEODREL40.TXT");
  e.DebugOn = true;
  e.start();
  e.stop();
  e.DebugOn = false;
  // The path is cleared only after the second stop, because the stop markers have to reach the
  // same log as the start markers.
  e.trace.setPath({});
  // Binary mode keeps the \r\n line ends that the searches below include in their markers.
  std::ifstream in(dir / "GEODREL40.TXT", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string log = ss.str();
  // Positions in the log stand for the order of events: I.em comes before I.shp at start, and
  // f.shp before f.em at stop, so the units stop in the reverse order.
  const size_t start = log.find("I.s\r\nI.shp\r\n"), stop = log.find("f.shp\r\n"), pool = log.find("f.em\r\n");
  ASSERT_NE(start, std::string::npos) << log;
  ASSERT_NE(stop, std::string::npos) << log;
  EXPECT_LT(log.find("I.em\r\n"), start) << "the shapes start after the page pool";
  EXPECT_LT(stop, pool) << "and stop before it";
  // Leaves the engine running again, as it was when the test began.
  e.start();
}

TEST_F(RenderStateTest, StartingTheEngineResetsTheDrawingState) {
  // Each field set here gets a value other than its start value, so the checks after the restart
  // cannot pass on leftovers.
  SetLineMode(LmHitTest);
  rs().TickPhase = 5;
  rs().HitFound = true;
  rs().PatternLines = 1;
  rs().instance.ScaleX = 3;
  engine().stop();
  engine().start();
  EXPECT_EQ(rs().LineMode, LmScreen);
  EXPECT_EQ(rs().LineRoutine, &ScreenLine);
  EXPECT_EQ(rs().TickPhase, 0);
  EXPECT_FALSE(rs().HitFound);
  EXPECT_EQ(rs().PatternLines, 0);
  EXPECT_EQ(rs().TickSpacing, 6);
  EXPECT_EQ(rs().TickHalfLength, 2);
  EXPECT_TRUE(rs().instance.identity());
}

TEST_F(RenderStateTest, BasicColoursAndColourCodes) {
  // Red is in the lowest byte and blue in the third: code 4, 0x000080, is dark red and code 1,
  // 0x800000, is dark blue.
  const uint32_t basic[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                              0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(rs().BasicColors[size_t(i)], ColorRef(basic[i])) << i;
    EXPECT_EQ(ColorOfCode(i), ColorRef(basic[i])) << i;
  }
  // Fill colours in memory order red, green, blue: 99CC00 is 0x0000CC99; FFBAF7 is 0x00F7BAFF.
  EXPECT_EQ(ColorOfCode(16), ColorRef(0x0000CC99));
  // Codes 16 to 39 cover the 24 fill colours, so 39 is index 23. Codes 40 and 41 give 0, and the
  // state colours start at 42.
  EXPECT_EQ(ColorOfCode(39), ColorRef(0x00F7BAFF));
  EXPECT_EQ(ColorOfCode(40), ColorRef(0));
  EXPECT_EQ(ColorOfCode(41), ColorRef(0));
  // Bit 27 lies above the 24 colour bits. ColorOfCode hands the reference back unresolved, so a
  // caller gets an index and not a colour to paint with.
  EXPECT_EQ(ColorOfCode(42), ColorRef((1u << 27) | 14)) << "state colours refer to fill colours by bit 27";
  EXPECT_EQ(ColorOfCode(43), ColorRef((1u << 27) | 1));
  EXPECT_EQ(ColorOfCode(112), ColorRef((1u << 27) | 2));
  EXPECT_EQ(ColorOfCode(113), ColorRef(0)) << "the last state colour is plain black";
  EXPECT_EQ(ColorOfCode(114), ColorRef(0));
  EXPECT_EQ(ColorOfCode(-1), ColorRef(0));
  SetPatternColor(4);
  EXPECT_EQ(rs().PatternColor, ColorRef(0x000080));
  // 64 + 12 = 76, and 76 & 63 = 12, which picks the basic colour 0x0000FF.
  SetPatternColor(64 + 12);
  EXPECT_EQ(rs().PatternColor, ColorRef(0x0000FF)) << "codes are taken and 63";
}

TEST_F(RenderStateTest, ResetColorTablesRestoresTheBuiltInColours) {
  mapSettings().Palette[0] = 0x123456;
  mapSettings().StateColors[5] = 0x654321;
  ResetColorTables();
  EXPECT_EQ(mapSettings().Palette[0], 0x0000CC99u);
  EXPECT_EQ(mapSettings().StateColors[5], (1u << 27) | 3);
  // FillColor reads the settings directly, so this change shows at once, without a reset or
  // restart. The restart below then overwrites it with the built-in value.
  mapSettings().Palette[1] = 0xABCDEF;
  EXPECT_EQ(FillColor(1), ColorRef(0xABCDEF)) << "the configured palette is the fill colour table";
  engine().stop();
  engine().start();
  EXPECT_EQ(FillColor(1), ColorRef(0x00E0BA96)) << "the unit resets the tables at start";
}

TEST_F(RenderStateTest, TheMapPaletteIsMadeOnceFromTheFillColours) {
  platform::RecordingDc dc;
  SetMapPalette(dc, false);
  EXPECT_TRUE(rs().MapPalette.empty());
  SetMapPalette(dc, true);
  ASSERT_EQ(rs().MapPalette.size(), 24u);
  EXPECT_EQ(rs().MapPalette[23], ColorRef(0x00F7BAFF));
  // The palette was copied when it was made, so a later change to the settings does not reach it.
  // Stopping the unit empties it.
  mapSettings().Palette[23] = 0x112233;
  SetMapPalette(dc, true);
  EXPECT_EQ(rs().MapPalette[23], ColorRef(0x00F7BAFF)) << "kept until the unit stops";
  engine().stop();
  EXPECT_TRUE(rs().MapPalette.empty());
  engine().start();
  EXPECT_TRUE(dc.lines().empty());
}

TEST_F(RenderStateTest, StatusCallPointsPassAtMost80Characters) {
  // No hook is set here, so the call has to return without trying to use one.
  ShowStatusText("nobody listens");
  std::vector<std::string> seen;
  rs().statusTextHook = [&](std::string_view t) { seen.emplace_back(t); };
  ShowStatusText(std::string(100, 'x'));
  ShowStatusText("Done");
  // The hook captures the local vector by reference and must be cleared before that vector goes
  // out of scope.
  rs().statusTextHook = nullptr;
  EXPECT_EQ(seen, (std::vector<std::string>{std::string(80, 'x'), "Done"}));
  LoopTick();
  NoteFailure();
}

}  // namespace
}  // namespace mapengine::test
