// Saved routes: the "*.hst" lines as written by hand, read back whatever their line ends, and the
// lines' fields.
#include <gtest/gtest.h>

#include "mapcontrol/search/dialogs/routehistory.h"

using namespace mapsearch;

namespace {

TEST(RouteHistory, LinesAndFields) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  // A lone CR, a lone LF and a CR LF pair each end one line, so "A\r\rB" holds an empty line,
  // while a final line end adds none. The NUL case needs its explicit length of 5 to get past the
  // zero byte.
  const Case cases[] = {
      {"", {}},
      {"A\tB\tC\r\nD\tE\tF\r\n", {"A\tB\tC", "D\tE\tF"}},
      {"A\nB", {"A", "B"}},
      {"A\r\rB\r\n\r\n", {"A", "", "B", ""}},
      {std::string("A\0B\r\n", 5), {std::string("A\0B", 3)}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseRouteHistory(c.bytes), c.lines);
  // CR and LF each turn into a space, hence two between c and d.
  EXPECT_EQ(RouteHistoryText({"a\tb", "c\r\nd"}), "a\tb\r\nc  d\r\n") << "a line never splits";

  const HistoryLine h = ParseHistoryLine("Home to Work\t-121.800000,37.700000\t-121.750000,37.750000\t");
  EXPECT_TRUE(h.positions);
  EXPECT_EQ(h.description, "Home to Work");
  // Degrees times 15625: -121.8 gives -1903125.
  EXPECT_EQ(h.startX, -1903125);
  EXPECT_EQ(h.startY, 589062);  // 589062.5 to the even neighbour
  EXPECT_EQ(h.finishX, -1902344);
  // Both positions must read: missing, empty, non-numeric or out-of-range ones clear the flag.
  for (const char* bad : {"only a description", "x\t-121.8,37.7", "x\t-121.8,37.7\tnorth", "x\t-200,37\t-121,37",
                          "x\t\t-121.8,37.7"})
    EXPECT_FALSE(ParseHistoryLine(bad).positions) << bad;
  EXPECT_EQ(EditedHistoryLine("New", "Old\t1,2\t3,4"), "New\t1,2\t3,4\t");
  EXPECT_EQ(WithHistoryExtension("/tmp/trips"), "/tmp/trips.hst");
  // A dot in a directory name is no extension.
  EXPECT_EQ(WithHistoryExtension("/tmp.d/trips.txt"), "/tmp.d/trips.txt");
  EXPECT_EQ(WithHistoryExtension("/tmp.d/trips"), "/tmp.d/trips.hst");
}

}  // namespace
