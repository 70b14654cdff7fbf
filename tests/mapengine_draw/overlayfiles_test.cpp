// Overlay files: .ZXQ text samples for each rule and its edge cases, .OVR files written by the
// builder's own writer read back into the objects asked for, and damaged files that keep what
// was read without reading out of bounds.
#include <clocale>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QProcess>

#include "drawfixture.h"
#include "mapcontrol/engine/draw/overlayfiles.h"
#include "mapcontrol/engine/draw/overlays.h"
#include "ovrwriter.h"
#include "platform/core/files.h"
#include "platform/core/numbers.h"

namespace mapengine::test {
namespace {

namespace fs = std::filesystem;
using mapbuild::OvrFileGroup;
using mapbuild::OvrItem;
using mapbuild::OvrWriter;

// Helpers shared by the tests below, which read a file or a byte buffer and then inspect the
// global list behind overlayList().
class OverlayFileTest : public DrawTest {
 protected:
  // Collects the raw kind of each id from 1 to count(), with -1 for an id that holds no object, as
  // happens once an object has moved into a group. Flag bits are not masked off, so a match with
  // the plain kind constants also shows that the listed objects carry no flags. Tests assert this
  // list first, because the code after it dereferences OverlayById() without a null check.
  static std::vector<int> kinds() {
    std::vector<int> out;
    for (int id = 1; id <= overlayList().count(); ++id)
      out.push_back(OverlayById(id) ? OverlayById(id)->kind : -1);
    return out;
  }
  // The folder is created on demand and creating it again is harmless, so tests can run in any
  // order or alone. Files stay behind after a run, so "missing.ovr" must remain a name that no
  // test writes.
  static fs::path scratch(const std::string& name) {
    const fs::path dir = fs::path(PROJECT_BINARY_DIR) / "testhome" / "mapengine_draw_files";
    fs::create_directories(dir);
    return dir / name;
  }
};

// The maker's word is in the first line, a free line follows, and DATA ends the header. These
// lines end in CRLF while the samples appended to them use a bare LF, so the reader has to take
// both.
constexpr const char* kHeader = "KARTUVEL overlay 2.0\r\nmade by hand\r\nDATA\r\n";

// The sample is complete apart from the maker's word, so the refusal can come from nothing else.
// Empty input is an error as well, not an empty overlay.
TEST_F(OverlayFileTest, TextFilesWithoutTheMakersWordLoadNothing) {
  EXPECT_FALSE(ReadZxqText("Overlay file\nDATA\nLine\n1,2\n3,4\n").ok());
  EXPECT_EQ(overlayList().count(), 0);
  EXPECT_FALSE(ReadZxqText("").ok());
}

// Degrees become map units by a factor of 15625, so -122.5 gives -1914062.5. Lines, boxes and
// curves keep the fraction, while circles and "Pline" points are rounded. The sample values for
// lines and boxes are exact in binary, which is why plain EXPECT_EQ works on doubles.
TEST_F(OverlayFileTest, TextObjectsAndTheirCoordinates) {
  ASSERT_TRUE(ReadZxqText(std::string(kHeader) +
                          "Line\n-122.5,37.75\n-122.25,37.5\n"
                          "Box\n1,2\n1.5,2.5\n"
                          "Ellipse\n0,0\n0.001,0.0005\n"
                          "Bezier\n0,0\n0.5,1\n1,0\n"
                          "Text\n2,3\n7.5,-4\n"
                          "Pline0004\n0.00001,0\n0.00009,0.00003\n1,1\n2,x\n")
                  .ok());
  // A "Box" arrives as a polyline and an "Ellipse" as a circle, so the kinds differ from the words
  // in the file.
  ASSERT_EQ(kinds(), (std::vector<int>{OkLine, OkPolyline, OkCircle, OkCurve, OkText, OkPolyline}));
  const OverlayObject& line = *OverlayById(1);
  EXPECT_EQ(line.x1, -1914062.5);
  EXPECT_EQ(line.y1, 589843.75);
  EXPECT_EQ(line.x2, -1910156.25);
  EXPECT_EQ(line.y2, 585937.5);
  EXPECT_EQ(line.style, 0);
  EXPECT_EQ(OverlayById(2)->points, (std::vector<OverlayPoint>{{15625, 31250},
                                                                {15625, 39062.5},
                                                                {23437.5, 39062.5},
                                                                {23437.5, 31250},
                                                                {15625, 31250}}))
      << "a box is five points from the first corner round to it";
  const OverlayObject& circle = *OverlayById(3);
  EXPECT_EQ(circle.x2, 16) << "radius 15.625 rounds to 16";
  // The file's second number, 0.0005, would give 7.8125, yet y2 is 16 too: the circle has one
  // radius for both axes.
  EXPECT_EQ(circle.y2, 16);
  EXPECT_EQ(OverlayById(4)->y2, 15625);
  EXPECT_EQ(OverlayById(4)->x3, 15625);
  const OverlayObject& text = *OverlayById(5);
  EXPECT_EQ(text.x1, 31250);
  EXPECT_EQ(text.x2, 7.5) << "the second line of a text is not converted";
  EXPECT_EQ(text.y2, -4);
  EXPECT_EQ(text.size, 0);
  // The first point is 0.00001 x 15625 = 0.156, rounded to 0. The second is 1.406 and 0.469,
  // rounded to 1 and 0. The "x" in the last line becomes 0 without losing the point or failing the
  // read.
  EXPECT_EQ(OverlayById(6)->points,
            (std::vector<OverlayPoint>{{0, 0}, {1, 0}, {15625, 15625}, {31250, 0}}))
      << "polyline points are whole map units; a number that does not parse is 0";
}

// An indented attribute line applies to the object made just before it, if there is one and the
// attribute suits its kind. The sample covers the cases where nothing may change: no object yet, a
// "Meta" that made no symbol, and a "Str" after a line.
TEST_F(OverlayFileTest, AttributesChangeTheObjectMadeLast) {
  ASSERT_TRUE(ReadZxqText(std::string(kHeader) +
                          "  Pen (1, 9, 2)\n"  // before any object: nothing to change
                          "Line\n0,0\n1,1\n"
                          "  Pen (2, 4, 3)\n"
                          "Text\n0,0\n0,0\n"
                          "\tStr (\"Pier 39, the wharf\", 120, 45)\n"
                          "\tBrush(3, 14)\n"
                          "Meta\n5,5\n1,2\n"
                          "  Name(\"church\", 3)\n"  // no symbol was made: the text keeps its look
                          "Note\nMcircle\nMline\n"
                          "Line\n2,2\n3,3\n"
                          "  Str(\"not a text\", 1, 2)\n")
                  .ok());
  // "Meta", "Note", "Mcircle" and "Mline" add no object here and use up no id, so the second line
  // has id 3.
  ASSERT_EQ(kinds(), (std::vector<int>{OkLine, OkText, OkLine}));
  // The pen style goes into the top four bits and the pen colour into the lowest four: Pen (2, 4,
  // 3) gives 0x2000 + 4, and the 3 is kept apart as the width.
  EXPECT_EQ(OverlayById(1)->style, 0x2004) << "dotted pen in maroon";
  EXPECT_EQ(OverlayById(1)->width, 3);
  const OverlayObject& text = *OverlayById(2);
  // The comma inside the quotes belongs to the text, so the arguments cannot be found by simply
  // splitting the line at commas.
  EXPECT_EQ(text.text, "Pier 39, the wharf");
  EXPECT_EQ(text.size, 120);
  EXPECT_EQ(text.angle, 45);
  // Brush(3, 14) puts 3 into bits 8 to 11 and 14 into bits 4 to 7: 0x300 + 0xE0 = 0x3E0. The pen
  // bits stay 0.
  EXPECT_EQ(text.style, 0x03E0);
  EXPECT_EQ(OverlayById(3)->text, "");
}

// A "Group" line takes that many of the last objects still listed and appends the group under a
// new id. Asking for more than there are, as "Group0009" does with four left, takes them all and
// is no error.
TEST_F(OverlayFileTest, GroupsTakeTheLastObjectsOfTheList) {
  std::string text = kHeader;
  for (int i = 0; i < 5; ++i) text += "Line\n0,0\n1,1\n";
  text += "Group0003\n  Pen(0,12,1)\nLine\n0,0\n1,1\nGroup0009\n";
  ASSERT_TRUE(ReadZxqText(text).ok());
  // Objects 3 to 5 went into group 6; then 1, 2, 6 and 7 into group 8.
  EXPECT_EQ(overlayList().count(), 8);
  // Grouping leaves empty slots instead of closing the gaps, so ids never shift and count() still
  // includes the slots. Code that walks the ids has to expect null.
  for (int id = 1; id <= 7; ++id) EXPECT_EQ(OverlayById(id), nullptr) << id;
  const OverlayObject& outer = *OverlayById(8);
  ASSERT_EQ(outer.members.size(), 4u);
  // Members carry a flag bit in kind, so their kind is compared through kindNumber(), which leaves
  // the flag out.
  EXPECT_EQ(outer.members[2]->kindNumber(), OkGroup);
  EXPECT_EQ(outer.members[2]->style, 12) << "the attribute line after a group changes the group";
  EXPECT_EQ(outer.members[2]->members.size(), 3u);
  for (const auto& m : outer.members) EXPECT_NE(m->kind & kOverlayTextGroupMember, 0);
}

// The second "data" line must pass without effect. The polyline keeps 100 of its 150 points, but
// the others still have to be consumed, or they would be taken for the lines of the next object.
TEST_F(OverlayFileTest, TextFilesCapPolylinesAndReadNumbersInTheCLocale) {
  std::string text = std::string(kHeader) + "data\nPline0150\n";
  for (int i = 0; i < 150; ++i) text += platform::cformat("%d.5,0\n", i);
  // 1e9 x 15625 is far beyond 32 bits. The last "Line" has one coordinate pair instead of two, so
  // it fails the read and adds no object.
  text += "Line\n1e9,-1e9\n0,0\nLine\n0,0\n";
  const char* old = std::setlocale(LC_ALL, nullptr);
  // The name has to be copied, because the next setlocale() call may overwrite the string that the
  // pointer refers to.
  const std::string saved = old ? old : "C";
  // German writes decimals with a comma, so a parser that followed the locale would stop at the
  // point in "1.5". If this locale is not installed, the call changes nothing and the test runs in
  // the old one.
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  const platform::Status s = ReadZxqText(text);
  // The locale is restored before the first assertion, since a failing ASSERT leaves the function
  // and would pass the German locale on to later tests.
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_FALSE(s.ok()) << "the last line is cut short";
  ASSERT_EQ(kinds(), (std::vector<int>{OkPolyline, OkLine}));
  EXPECT_EQ(OverlayById(1)->points.size(), 100u);
  // The expected value goes through SafeRound too, so the test does not fix how the half in
  // 23437.5 is rounded.
  EXPECT_EQ(OverlayById(1)->points[1].x, SafeRound(1.5 * 15625));
  EXPECT_EQ(OverlayById(2)->x1, 2147483647.0) << "degrees times 15625 saturate";
  // Saturation is symmetric: the lower limit is -2147483647, one above the smallest 32-bit
  // integer.
  EXPECT_EQ(OverlayById(2)->y1, -2147483647.0);
}

// An .OVR file of every kind, nested groups and a file group with its instance.
OvrWriter everyKind() {
  OvrWriter w;
  OvrItem line;
  line.kind = 0x81;  // high bits are dropped
  line.style = 0x1234;
  line.width = 2;
  line.x1 = 100.5, line.y1 = -200.25, line.x2 = 300, line.y2 = 400;
  w.object(line);
  w.object(OvrItem{.kind = 0});
  // Each record carries its kind as style and x1 too, so a mix-up between neighbouring records
  // shows up. Kind 6 is left out because it needs a third point, and it follows on its own.
  for (int k : {2, 3, 4, 5, 7}) w.object(OvrItem{.kind = k, .style = int16_t(k), .x1 = double(k), .y2 = 7});
  w.object(OvrItem{.kind = 6, .x1 = 1, .y1 = 2, .x2 = 3, .y2 = 4, .x3 = 5, .y3 = 6});
  w.object(OvrItem{.kind = 8, .x1 = 10, .y1 = 20, .size = 500, .angle = -30, .text = "Ferry Bldg"});
  // The instance names file group 1, which is written further down, so the reader cannot demand
  // that the group is already known.
  w.object(OvrItem{.kind = 9, .x1 = 1000, .y1 = 2000, .x2 = 2, .y2 = 0.5, .number = 1});
  w.object(OvrItem{.kind = 11});
  w.object(OvrItem{.kind = 10, .width = 4, .points = {{1, 2}, {3, 4}, {5, 6.5}}});
  w.object(OvrItem{.kind = 12, .x1 = 8, .y1 = 9, .text = "~Home"});
  OvrItem inner{.kind = 14, .members = {OvrItem{.kind = 1, .x1 = 42}}};
  // The group mixes a plain member, a kind 13 that yields no member, and a nested group, so the
  // reader must skip the middle record without losing its place.
  w.object(OvrItem{.kind = 14, .style = 0x100, .members = {OvrItem{.kind = 3}, OvrItem{.kind = 13}, inner}});
  w.object(OvrItem{.kind = 15, .x2 = 16, .y2 = 16, .number = 7, .text = "church"});
  w.fileGroup(OvrFileGroup{.name = "Neighbourhood", .value1 = 1, .value2 = 2, .value3 = 3, .value4 = 4,
                           .members = {OvrItem{.kind = 1, .x2 = 10}, OvrItem{.kind = 8, .text = "Here"}}});
  w.end();
  // Reading has to stop at the end marker, otherwise these bytes would be taken for another record
  // and spoil the result.
  w.raw({0x01, 0xFF, 0x42});  // junk after the end
  return w;
}

TEST_F(OverlayFileTest, BinaryFilesReadBackIntoTheObjectsWritten) {
  ASSERT_TRUE(ReadOvrBytes(everyKind().bytes()).ok());
  // Kinds 0 and 11 make no object and use up no id. Kind 7 was written before kind 6, so id 6 is
  // the kind 7 object and id 7 the kind 6 one.
  EXPECT_EQ(kinds(), (std::vector<int>{1, 2, 3, 4, 5, 7, 6, 8, 9, 10, 12, 14, 15}));
  const OverlayObject& line = *OverlayById(1);
  EXPECT_EQ(line.style, 0x1234);
  EXPECT_EQ(line.width, 2);
  EXPECT_EQ(line.x1, 100.5);
  EXPECT_EQ(line.y1, -200.25);
  EXPECT_EQ(line.x2, 300);
  EXPECT_EQ(line.y2, 400);
  EXPECT_EQ(OverlayById(6)->style, 7);
  EXPECT_EQ(OverlayById(7)->x3, 5);
  EXPECT_EQ(OverlayById(7)->y3, 6);
  const OverlayObject& text = *OverlayById(8);
  EXPECT_EQ(text.size, 500);
  EXPECT_EQ(text.angle, -30);
  EXPECT_EQ(text.text, "Ferry Bldg");
  const OverlayObject& instance = *OverlayById(9);
  EXPECT_EQ(instance.x1, 1000);
  EXPECT_EQ(instance.y2, 0.5);
  EXPECT_EQ(instance.groupNumber, 1);
  EXPECT_EQ(OverlayById(10)->points, (std::vector<OverlayPoint>{{1, 2}, {3, 4}, {5, 6.5}}));
  EXPECT_EQ(OverlayById(10)->width, 4);
  EXPECT_EQ(OverlayById(11)->text, "~Home");
  const OverlayObject& group = *OverlayById(12);
  EXPECT_EQ(group.style, 0x100);
  ASSERT_EQ(group.members.size(), 2u) << "kind 13 makes no member";
  // Members read from an .OVR file get the file group flag even in an ordinary group, while groups
  // from text files mark theirs with kOverlayTextGroupMember.
  EXPECT_EQ(group.members[0]->kind, OkCircle | kOverlayFileGroupMember);
  ASSERT_EQ(group.members[1]->members.size(), 1u);
  EXPECT_EQ(group.members[1]->members[0]->x1, 42);
  EXPECT_EQ(OverlayById(13)->symbolIndex, 7);
  EXPECT_EQ(OverlayById(13)->text, "church");
  const auto& groups = overlayList().fileGroups();
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].name, "Neighbourhoo") << "file group names keep 12 characters";
  ASSERT_EQ(groups[0].members.size(), 2u);
  EXPECT_EQ(groups[0].members[0]->kind, OkLine | kOverlayFileGroupMember);
  EXPECT_EQ(groups[0].members[1]->text, "Here");
}

// The second half writes no end marker: data that stops exactly between two records still reads as
// a success.
TEST_F(OverlayFileTest, ALoneEndMarkerAndKindZeroMakeNothing) {
  EXPECT_TRUE(ReadOvrBytes(std::vector<uint8_t>{0xFD}).ok());
  EXPECT_EQ(overlayList().count(), 0);
  OvrWriter w;
  w.object(OvrItem{.kind = 0});
  w.object(OvrItem{.kind = 1, .x1 = 3});
  EXPECT_TRUE(ReadOvrBytes(w.bytes()).ok());
  ASSERT_EQ(kinds(), (std::vector<int>{OkLine}));
  EXPECT_EQ(OverlayById(1)->x1, 3);
}

// Tries every shorter length of the file, so that each field of each record is cut once at each of
// its bytes.
TEST_F(OverlayFileTest, CutFilesKeepWhatWasReadBeforeTheCut) {
  const std::vector<uint8_t> whole = everyKind().bytes();
  ASSERT_TRUE(ReadOvrBytes(whole).ok());
  const std::vector<int> all = kinds();
  for (size_t n = 0; n < whole.size(); ++n) {
    // The prefix gets a vector of its own, so reading past the cut leaves the buffer instead of
    // quietly finding the rest of the whole file.
    const std::vector<uint8_t> cut(whole.begin(), whole.begin() + long(n));
    // The status is ignored on purpose, since it depends on the place: a cut between two records
    // succeeds and one inside a record may not.
    ReadOvrBytes(cut);
    const std::vector<int> got = kinds();
    // This must stop the test, because the loop below uses the indexes of got to read from all.
    ASSERT_LE(got.size(), all.size()) << n;
    // A cut group keeps the members read before the cut; every other object is whole or absent.
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], all[i]) << "cut at " << n;
  }
}

TEST_F(OverlayFileTest, HugeCountsNegativeCountsAndLongTextsAreBounded) {
  OvrWriter w;
  // The reader keeps 100 points but must step over all 120, or the records after this one would
  // start in the middle of its points.
  OvrItem many{.kind = 10, .count = 120};
  for (int i = 0; i < 120; ++i) many.points.emplace_back(i, -i);
  w.object(many);
  w.object(OvrItem{.kind = 10, .count = -5});
  w.object(OvrItem{.kind = 1, .x1 = 5});
  ASSERT_TRUE(ReadOvrBytes(w.bytes()).ok());
  ASSERT_EQ(kinds(), (std::vector<int>{OkPolyline, OkPolyline, OkLine}));
  EXPECT_EQ(OverlayById(1)->points.size(), 100u);
  EXPECT_EQ(OverlayById(1)->points[99], (OverlayPoint{99, -99}));
  EXPECT_TRUE(OverlayById(2)->points.empty()) << "a negative count is 0";
  EXPECT_EQ(OverlayById(3)->x1, 5) << "and the next record follows at once";

  OvrWriter g;
  OvrItem big{.kind = 14};
  for (int i = 0; i < 150; ++i) big.members.push_back(OvrItem{.kind = 1, .x1 = double(i)});
  g.object(big);
  // Both lengths are set by hand to exceed their fields, 200 against 80 characters and 60 against
  // 12. The reader may not trust the length byte.
  g.object(OvrItem{.kind = 8, .text = std::string(200, 'x'), .textLength = 200});
  g.object(OvrItem{.kind = 15, .text = "a very long symbol name", .textLength = 60});
  ASSERT_TRUE(ReadOvrBytes(g.bytes()).ok());
  // Finding the text and the symbol after the group shows that its 50 surplus members were read
  // past, not left in the stream. The earlier objects are gone too, so each read starts with an
  // empty list.
  ASSERT_EQ(kinds(), (std::vector<int>{OkGroup, OkText, OkSymbol}));
  EXPECT_EQ(OverlayById(1)->members.size(), 100u);
  EXPECT_EQ(OverlayById(1)->members[99]->x1, 99);
  EXPECT_EQ(OverlayById(2)->text, std::string(80, 'x')) << "a length byte beyond the field is cut to it";
  EXPECT_EQ(OverlayById(3)->text, "a very long ");

  OvrWriter claims;
  // One point is present but 32767 are claimed. The polyline is dropped whole, unlike a cut group,
  // which keeps the members it has.
  claims.object(OvrItem{.kind = 10, .points = {{1, 1}}, .count = 32767});
  claims.object(OvrItem{.kind = 14, .count = 30000});
  EXPECT_FALSE(ReadOvrBytes(claims.bytes()).ok());
  EXPECT_EQ(overlayList().count(), 0) << "a count beyond the file's end is a cut object";
}

TEST_F(OverlayFileTest, DeepGroupsEndTheReading) {
  OvrWriter w;
  w.object(OvrItem{.kind = 1, .x1 = 1});
  OvrItem deep{.kind = 1};
  // Each pass wraps a copy of the item so far, which ends as a line inside 40 groups.
  for (int i = 0; i < 40; ++i) deep = OvrItem{.kind = 14, .members = {deep}};
  w.object(deep);
  w.object(OvrItem{.kind = 1, .x1 = 2});
  const platform::Status s = ReadOvrBytes(w.bytes());
  EXPECT_FALSE(s.ok());
  EXPECT_NE(s.message().find("16"), std::string::npos) << s.message();
  EXPECT_EQ(kinds(), (std::vector<int>{OkLine, OkGroup})) << "the group keeps the levels read; nothing after it";

  OvrWriter ok;
  OvrItem sixteen{.kind = 1};
  // Counts the groups and not the line inside them: sixteen groups around a line are just within
  // the limit.
  for (int i = 0; i < 16; ++i) sixteen = OvrItem{.kind = 14, .members = {sixteen}};
  ok.object(sixteen);
  EXPECT_TRUE(ReadOvrBytes(ok.bytes()).ok()) << "16 levels are read";
}

// A text file whose "Group" lines each take the group before nests one level per line; drawing,
// measuring and freeing go down a level at a time, so 30000 levels used to overflow the stack.
TEST_F(OverlayFileTest, TextGroupsNestAtMostSixteenDeep) {
  const fs::path deep = scratch("deep.zxq");
  {
    std::ofstream out(deep, std::ios::binary);
    out << "KARTUVEL\nDATA\nLine\n0,0\n0.001,0.001\n";
    // Each line wraps the group made by the line before. The file makes at most 31991 objects,
    // below the list's limit of 32000, so the depth limit is what ends the reading.
    for (int i = 0; i < 31990; ++i) out << "Group0001\n";
  }
  const platform::Status s = OpenOverlayFile(deep.string());
  EXPECT_FALSE(s.ok());
  EXPECT_NE(s.message().find("line 22"), std::string::npos) << s.message();
  EXPECT_NE(s.message().find("16"), std::string::npos) << s.message();
  // Loaded to the limit: one group holding the line sixteen levels down.
  std::vector<const OverlayObject*> listed;
  // Skips the empty slots that the line and the fifteen inner groups left behind when they were
  // wrapped.
  for (int id = 1; id <= overlayList().count(); ++id)
    if (const OverlayObject* o = OverlayById(id)) listed.push_back(o);
  ASSERT_EQ(listed.size(), 1u);
  int levels = 0;
  const OverlayObject* o = listed[0];
  while (o->kindNumber() == OkGroup) {
    ++levels;
    ASSERT_EQ(o->members.size(), 1u);
    o = o->members[0].get();
  }
  EXPECT_EQ(levels, 16);
  EXPECT_EQ(o->kindNumber(), OkLine);
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  ASSERT_TRUE(OverlayExtent(x1, y1, x2, y2));
  EXPECT_EQ(x1, 0);
  // 0.001 has no exact binary form, so the product with 15625 is compared with a tolerance.
  EXPECT_DOUBLE_EQ(x2, 15.625);
  platform::RecordingDc dc;
  // Drawing and clearing both have to walk down all sixteen levels. Nothing is asserted, as
  // getting through is the test.
  DrawOverlays(dc);
  ClearOverlays();

  // Sixteen levels read whole; a group beside a deep one counts its own depth.
  std::string text = std::string(kHeader) + "Line\n0,0\n1,1\n";
  for (int i = 0; i < 16; ++i) text += "Group0001\n";
  // The box's group is one level deep and the other sixteen. A group around both counts from the
  // deeper one: 16 + 1 = 17, one too many.
  text += "Box\n0,0\n1,1\nGroup0001\nGroup0002\n";
  const platform::Status mixed = ReadZxqText(text);
  EXPECT_FALSE(mixed.ok()) << "the last group would hold 17 levels";
  // Takes off just the offending line, so the same text now has to read without an error.
  text.resize(text.size() - std::string("Group0002\n").size());
  EXPECT_TRUE(ReadZxqText(text).ok());
}

TEST_F(OverlayFileTest, TheListStopsAt32000AndReportsProgress) {
  std::vector<std::string> status;
  // The hook refers to a local vector, so it has to be removed again before this function returns.
  rs().statusTextHook = [&](std::string_view t) { status.emplace_back(t); };
  OvrWriter w;
  for (int i = 0; i < 32005; ++i) w.object(OvrItem{.kind = 1, .x1 = double(i)});
  w.object(OvrItem{.kind = 14, .members = {OvrItem{.kind = 1}}});
  const platform::Status s = ReadOvrBytes(w.bytes());
  // Cleared before the assertions, because a failing ASSERT would return with the hook still
  // pointing at the dead vector.
  rs().statusTextHook = nullptr;
  EXPECT_FALSE(s.ok()) << "a group that no longer fits ends the reading";
  EXPECT_EQ(overlayList().count(), 32000);
  // Ids start at 1 and x1 at 0, so the last object kept is the one with 31999.
  EXPECT_EQ(OverlayById(32000)->x1, 31999);
  ASSERT_GE(status.size(), 2u);
  EXPECT_EQ(status[0], "1 objects");
  // The second report comes 32 objects after the first, so progress is not sent for each object.
  EXPECT_EQ(status[1], "33 objects");
}

TEST_F(OverlayFileTest, FilesAreOpenedByTheirExtension) {
  ASSERT_TRUE(ReadZxqText(std::string(kHeader) + "Line\n0,0\n1,1\n").ok());
  // This file is never created. That the list survives, unlike with the missing .ovr below, shows
  // that the extension is checked before anything is cleared.
  EXPECT_FALSE(OpenOverlayFile(scratch("overlay.txt").string()).ok());
  EXPECT_EQ(overlayList().count(), 1) << "another extension changes nothing";

  // Reset first, so that the true found afterwards must come from this call.
  engine().IoError = false;
  EXPECT_FALSE(OpenOverlayFile(scratch("missing.ovr").string()).ok());
  EXPECT_EQ(overlayList().count(), 0) << "the list is cleared before the file is opened";
  EXPECT_TRUE(engine().IoError);

  // The mixed case is deliberate: the extension has to match whatever its case.
  const fs::path zxq = scratch("sample.zXq");
  ASSERT_TRUE(platform::writeFileAtomic(zxq, std::string(kHeader) + "Box\n0,0\n1,1\n").ok());
  EXPECT_TRUE(OpenOverlayFile(zxq.string()).ok());
  EXPECT_EQ(kinds(), (std::vector<int>{OkPolyline}));
}

// Runs the real builder program, so its description parser, its writer and the reader here are
// checked against each other. The style may be given as four parts, where 4,0,0,2 becomes 0x2004,
// or as a single number.
TEST_F(OverlayFileTest, TheBuildersOvrCommandWritesWhatTheDescriptionSays) {
  const fs::path spec = scratch("sheet.txt"), out = scratch("sheet.OVR");
  ASSERT_TRUE(platform::writeFileAtomic(spec, std::string("# a line, a group and a file group with its instance\n"
                                                          "line 4,0,0,2 3 10 20 30 40\n"
                                                          "group 0 0 {\n"
                                                          "  text 1 0 5 5 100 90 \"North\"\n"
                                                          "  kind 0\n"
                                                          "}\n"
                                                          "filegroup \"House\" {\n"
                                                          "  pline 0 1 0 0 10 0 10 10\n"
                                                          "}\n"
                                                          "instance 500 600 2 2 1\n"
                                                          "end\n"
                                                          "bytes 01 02\n"))
                  .ok());
  QProcess p;
  p.start(MAPBUILD_PATH, {"ovr", QString::fromStdString(spec.string()), QString::fromStdString(out.string())});
  // The limit is in milliseconds. The call also returns false if the program could not be started.
  ASSERT_TRUE(p.waitForFinished(60000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  ASSERT_TRUE(OpenOverlayFile(out.string()).ok());
  ASSERT_EQ(kinds(), (std::vector<int>{OkLine, OkGroup, OkInstance}));
  EXPECT_EQ(OverlayById(1)->style, 0x2004);
  EXPECT_EQ(OverlayById(1)->width, 3);
  EXPECT_EQ(OverlayById(1)->y2, 40);
  // The "kind 0" line in the group writes a record that makes no member, so the text is alone.
  ASSERT_EQ(OverlayById(2)->members.size(), 1u);
  EXPECT_EQ(OverlayById(2)->members[0]->text, "North");
  EXPECT_EQ(OverlayById(2)->members[0]->angle, 90);
  ASSERT_EQ(overlayList().fileGroups().size(), 1u);
  EXPECT_EQ(overlayList().fileGroups()[0].members[0]->points.size(), 3u);
  EXPECT_EQ(OverlayById(3)->x1, 500);

  // A line takes a style, a width and four coordinates, and this one is a number short.
  ASSERT_TRUE(platform::writeFileAtomic(spec, std::string("line 0 0 1 2 3\n")).ok());
  QProcess bad;
  bad.start(MAPBUILD_PATH, {"ovr", QString::fromStdString(spec.string()), QString::fromStdString(out.string())});
  ASSERT_TRUE(bad.waitForFinished(60000));
  EXPECT_EQ(bad.exitCode(), 1);
  EXPECT_TRUE(bad.readAllStandardError().contains("line 1")) << "a bad description names its line";
}

}  // namespace
}  // namespace mapengine::test
