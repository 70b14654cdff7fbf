// The web-map links of the activity report: the control's answer cut into address pieces, the
// two link kinds with their hemisphere letters, the coordinates where no address comes, and text
// escaped whatever the control answers.
#include <gtest/gtest.h>

#include "reportfixture.h"
#include "viewer/common/maplink.h"

using namespace reporttest;
using viewer::AddressPieces;

TEST(Maplink, SplitAddressPieces) {
  struct Case {
    const char* what;
    std::string answer;
    AddressPieces pieces;
    const char* joined;
  };
  const std::vector<Case> cases = {
      {"a whole line", "MAIN ST\tSPRINGFIELD\t100 - 198\tIL\t62701\t-87.500000\t41.750000\t0.010000",
       {"MAIN ST, ", "SPRINGFIELD, ", "100 - 198 ", "IL ", "62701"}, "100 - 198 MAIN ST, SPRINGFIELD, IL 62701"},
      {"no house numbers: the link starts with the street", "I-5\tNORTHGATE\tN/A\tCA\tN/A\t-121.7\t37.8\t0.1",
       {"I-5, ", "NORTHGATE, ", "", "CA ", ""}, "I-5, NORTHGATE, CA "},
      {"N/A anywhere in a field", "SN/A ST\t\t7\tCA\t95813\t", {"", "", "7 ", "CA ", "95813"}, "7 CA 95813"},
      {"fewer than five TABs", "MAIN ST\tSPRINGFIELD\t12", {"MAIN ST, ", "SPRINGFIELD, ", "", "", ""},
       "MAIN ST, SPRINGFIELD, "},
      {"the fifth field only when a TAB follows it", "A\tB\tC\tD\tE", {"A, ", "B, ", "C ", "D ", ""}, "C A, B, D "},
      {"no TAB at all", "MAIN ST", {"", "", "", "", ""}, ""},
      {"nothing", "", {"", "", "", "", ""}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const AddressPieces p = viewer::SplitAddress(c.answer);
    EXPECT_EQ(p, c.pieces);
    EXPECT_EQ(viewer::JoinAddress(p), c.joined);
  }
}

TEST(Maplink, LinkKindsAndHemispheres) {
  struct Case {
    double lat, lon;
    int kind;
    const char* address;
  };
  const std::vector<Case> cases = {
      {41.75, -87.5, 0,
       "https://maps.google.com/maps?f=q&hl=en&q=+41.750000n,87.500000w&t=h&om=1&ll=41.750000,-87.500000"
       "&spn=0.004966,0.013218"},
      {41.75, -87.5, 1,
       "https://www.bing.com/maps/default.aspx?v=2&cp=41.750000~-87.500000&style=r&lvl=16&rtp=null~null"
       "&sp=pin_Selected%2520Location%2520from%2520Activity%2520Report"},
      // Only values above 0 count as north or east.
      {0.0, 12.25, 0,
       "https://maps.google.com/maps?f=q&hl=en&q=+0.000000s,12.250000e&t=h&om=1&ll=0.000000,12.250000"
       "&spn=0.004966,0.013218"},
      {51.4778, 0.0, 0,
       "https://maps.google.com/maps?f=q&hl=en&q=+51.477800n,0.000000w&t=h&om=1&ll=51.477800,0.000000"
       "&spn=0.004966,0.013218"},
      {-33.856784, 151.215297, 1,
       "https://www.bing.com/maps/default.aspx?v=2&cp=-33.856784~151.215297&style=r&lvl=16&rtp=null~null"
       "&sp=pin_Selected%2520Location%2520from%2520Activity%2520Report"},
  };
  for (const Case& c : cases) EXPECT_EQ(viewer::MapLinkAddress(c.lat, c.lon, c.kind), c.address);
  // REPORT LINK values other than 1 all give the first kind.
  for (int kind : {-1, 2, 7, 100}) EXPECT_EQ(viewer::MapLinkAddress(41.75, -87.5, kind), cases[0].address) << kind;
}

// The anchor of a stored point: the look-up asked at the point with a radius of 2 miles, its
// answer escaped, the address with &amp;; the coordinates where no street comes.
TEST(Maplink, AnchorsOfStoredPoints) {
  TrackBuilder t(2008, 3, 10, 9, 0, 0, 41.75, -87.5);
  t.drive(2, 5, 40, 0.25, 0);
  auto l = load("anchor", t.fixes);
  CoordinateLookup lookup;
  lookup.answer(41.75, -87.5, "A & B <ST>\tSPRING \"FALL\"\t100 - 198\tIL\t62701\t-87.5\t41.75\t0.01");
  const std::string first =
      "<a href=\"https://maps.google.com/maps?f=q&amp;hl=en&amp;q=+41.750000n,87.500000w&amp;t=h&amp;om=1&amp;"
      "ll=41.750000,-87.500000&amp;spn=0.004966,0.013218\">";
  EXPECT_EQ(viewer::MakeMapLink(&lookup, l->store, 0, 0),
            first + "100 - 198 A &amp; B &lt;ST&gt;, SPRING &quot;FALL&quot;, IL 62701</a>");
  EXPECT_EQ(lookup.asked, std::vector<std::string>({"41.750000,-87.500000"}));
  EXPECT_EQ(lookup.lastRadius, 2.0);

  // No street; a control that cannot answer; an answer of nothing but "N/A"; no control: the
  // coordinates in the store's style 2, eight blanks apart.
  const std::string coordinates = "42.000000 N         87.500000 W</a>";
  EXPECT_EQ(viewer::MakeMapLink(&lookup, l->store, 1, 0).substr(first.size()), coordinates);
  lookup.answer(42.0, -87.5, "N/A\tN/A\tN/A\tN/A\tN/A\t-87.5\t42\t0.1");
  EXPECT_EQ(viewer::MakeMapLink(&lookup, l->store, 1, 0).substr(first.size()), coordinates);
  lookup.unusable = true;
  EXPECT_EQ(viewer::MakeMapLink(&lookup, l->store, 1, 0).substr(first.size()), coordinates);
  EXPECT_EQ(viewer::MakeMapLink(nullptr, l->store, 1, 0).substr(first.size()), coordinates);

  // An 8-bit answer (Latin-1) comes out as UTF-8; control characters as blanks.
  const std::string link = viewer::MapLinkFromAnswer(std::string("CAF\xC9 ST\x01\tX\t1\tCA\t95813\t"), 1, 1, "c", 0);
  EXPECT_NE(link.find(">1 CAF\xC3\x89 ST , X, CA 95813</a>"), std::string::npos) << link;
}
