/*
 * Turns a built-in text description of 72 pictograms into one bitmap strip for the map's
 * landmarks, and derives a monochrome mask from such a strip. ParseLandmarkIcons checks the text
 * line by line and yields icons made of shapes; LandmarkIconStrip runs it once on the built-in
 * text and paints each icon into its own cell. The drawing step relies on the parser's checks and
 * does not repeat them. Exact white links the two bitmaps: it is the strip's background, and the
 * mask treats it as not belonging to an icon.
 */
#include "mapcontrol/engine/labels/landmarkicons.h"

#include <QImage>

#include <charconv>

#include "platform/draw/dcpainter.h"

namespace mapengine {
namespace {

// The pictograms. One block per icon: "icon N name", then one shape a line, in the 24 x 24 cell
// (x to the right, y downwards):
//   P c x,y x,y ...        polygon in colour c with a black outline
//   F c x,y x,y ...        polygon in colour c, outlined in its own colour
//   R c l,t,r,b            rectangle (right and bottom edges outside) with a black outline
//   B c l,t,r,b            rectangle filled in colour c
//   E c l,t,r,b            ellipse in its box with a black outline
//   O c l,t,r,b            ellipse outlined in its own colour
//   L c w x,y x,y ...      line of width w
// Colours: k black, W white (left out on the map), w paper white (drawn), r red, m dark red,
// o orange, y yellow, t tan, n brown, g green, d dark green, c aqua, s sky blue, b blue, v navy,
// e grey, l light grey, p purple.
constexpr std::string_view kIcons = R"(
icon 1 airport
  P v 12,1 13,2 14,4 14,9 22,14 22,16 14,14 14,19 17,21 17,22 12,21 7,22 7,21 10,19 10,14 2,16 2,14 10,9 10,4 11,2
icon 2 arch
  P n 2,21 2,10 4,5 8,2 16,2 20,5 22,10 22,21 17,21 17,13 15,9 12,8 9,9 7,13 7,21
icon 3 area
  P l 3,7 10,3 20,5 21,15 14,21 4,18
  L g 1 6,9 9,12
  L g 1 12,8 16,13
  L g 1 8,15 12,18
icon 4 arroyo
  B t 1,13,23,21
  L n 3 1,16 6,18 11,15 16,19 22,16
  F n 4,11 8,7 12,11
icon 5 bar
  B s 1,5,23,20
  O y 3,10,21,16
  L b 1 2,7 6,8 10,7
icon 6 basin
  P n 1,5 6,14 18,14 23,5 23,21 1,21
  O b 5,12,19,19
icon 7 bay
  B g 1,1,23,23
  F s 7,23 5,15 8,8 12,6 16,8 19,15 17,23
  L v 1 9,14 11,13 13,14 15,13
icon 8 beach
  B s 1,3,23,11
  B y 1,11,23,21
  L n 1 12,6 12,19
  P r 4,9 8,5 12,4 16,5 20,9
icon 9 bench
  E y 3,3,21,21
  P k 12,7 17,16 7,16
icon 10 bend
  L b 4 5,1 5,11 8,17 12,19 16,17 19,11 19,1
icon 11 bridge
  B s 1,15,23,22
  R e 1,7,23,11
  R e 4,11,8,20
  R e 16,11,20,20
  L k 1 1,5 23,5
icon 12 building
  R e 6,3,18,22
  B s 8,5,11,8
  B s 13,5,16,8
  B s 8,10,11,13
  B s 13,10,16,13
  B s 8,15,11,18
  B s 13,15,16,18
icon 13 canal
  B e 1,7,23,17
  B b 1,9,23,15
  L w 1 3,12 8,12
  L w 1 14,12 19,12
icon 14 cape
  B s 1,1,23,23
  P t 1,23 1,8 9,5 16,5 21,8 16,12 9,15 5,23
icon 15 cave
  P e 1,21 4,8 12,2 20,8 23,21
  P k 7,21 8,13 12,9 16,13 17,21
icon 16 cemetery
  P e 6,21 6,9 8,5 16,5 18,9 18,21
  B k 11,7,13,18
  B k 8,10,16,12
  B d 2,21,22,23
icon 17 channel
  B b 1,5,23,19
  L w 1 1,12 5,12
  L w 1 9,12 15,12
  L w 1 19,12 23,12
  F r 3,3 6,3 6,7 3,7
  F g 18,17 21,17 21,21 18,21
icon 18 church
  R t 5,11,19,22
  P m 3,11 12,5 21,11
  B k 11,0,13,6
  B k 9,1,15,3
  B n 10,15,14,22
icon 19 civil
  P e 2,8 12,2 22,8
  R l 3,8,21,10
  B e 5,10,7,19
  B e 9,10,11,19
  B e 13,10,15,19
  B e 17,10,19,19
  R e 2,19,22,22
icon 20 cliff
  P n 1,22 1,5 10,5 10,11 14,11 14,22
  B s 14,16,23,22
  L k 1 4,8 7,8
icon 21 crater
  E n 1,5,23,21
  O k 6,9,18,17
  L y 1 8,11 10,10
icon 22 crossing
  P w 3,5 5,3 21,19 19,21
  P w 19,3 21,5 5,21 3,19
  B k 11,11,13,13
icon 23 dam
  B b 1,7,12,21
  P e 12,3 16,3 22,21 12,21
  L k 1 14,8 15,8
icon 24 desert
  B y 1,17,23,22
  P d 10,17 10,4 12,2 14,4 14,17
  P d 10,12 6,12 5,7 7,7 7,10 10,10
  P d 14,9 17,9 17,5 19,5 19,11 14,11
  F o 18,1 22,1 22,4 18,4
icon 25 dike
  B b 15,11,23,22
  P g 1,22 6,10 13,10 18,22
  L d 1 7,13 12,13
icon 26 falls
  B n 1,2,23,8
  B b 8,8,16,19
  L w 1 10,9 10,17
  L w 1 13,10 13,18
  B s 1,18,23,22
  L w 1 6,19 18,19
icon 27 flat
  B t 1,12,23,20
  L n 2 1,12 23,12
  L n 1 4,16 8,16
  L n 1 14,17 19,17
icon 28 forest
  P d 7,1 12,9 9,9 13,15 1,15 5,9 2,9
  B n 6,15,8,20
  P d 17,4 22,12 20,12 23,19 11,19 14,12 12,12
  B n 16,19,18,23
icon 29 gap
  P n 1,21 1,8 8,3 12,14 16,3 23,8 23,21
  L d 2 12,14 12,21
icon 30 geyser
  B n 3,18,21,22
  P s 10,18 9,9 5,6 8,3 12,1 16,3 19,6 15,9 14,18
  L w 1 12,6 12,14
icon 31 glacier
  P c 1,21 8,6 11,10 16,2 23,21
  F w 8,6 11,10 13,7 16,2 18,8 14,9 11,12 7,9
icon 32 gut
  B g 1,1,23,23
  F s 9,1 15,1 13,11 16,23 8,23 11,12
icon 33 harbor
  L v 2 12,5 12,20
  L v 2 7,9 17,9
  O v 10,1,15,6
  L v 2 4,14 6,18 12,21 18,18 20,14
icon 34 hill
  P g 1,21 5,12 12,5 19,12 23,21
  L d 1 8,15 11,12
icon 35 hospital
  R w 2,2,22,22
  B r 10,5,14,19
  B r 5,10,19,14
icon 36 island
  B s 1,1,23,23
  P y 4,16 6,10 12,8 18,10 20,16 12,18
  L n 2 12,15 12,6
  F d 12,6 7,4 10,3 12,5 14,2 17,4
icon 37 isthmus
  B s 1,1,23,23
  O g 1,1,11,11
  O g 13,13,23,23
  F g 8,9 10,7 16,13 14,15
icon 38 lake
  B g 1,4,23,21
  E b 3,7,21,18
  L w 1 7,11 11,11
  L w 1 12,14 16,14
icon 39 lava
  B e 1,14,23,22
  P r 1,22 4,12 9,15 13,8 17,13 23,22
  L o 2 5,18 9,16 13,12 17,17
  L y 1 11,20 14,17
icon 40 levee
  B b 15,13,23,22
  P g 1,22 5,11 13,11 17,22
  L e 1 5,11 13,11
icon 41 locale
  P r 12,22 6,12 5,7 8,3 12,1 16,3 19,7 18,12
  O w 9,5,15,11
icon 42 marsh
  L b 1 2,18 22,18
  L b 1 5,21 19,21
  L d 1 8,16 6,7
  L d 1 11,16 11,5
  L d 1 14,16 16,7
  L d 1 17,16 20,10
  L d 1 5,16 3,11
icon 43 meadow
  B g 1,13,23,21
  L d 1 3,13 4,9
  L d 1 19,13 20,10
  O y 6,8,10,12
  O y 14,6,18,10
  O o 7,9,9,11
  O o 15,7,17,9
icon 44 mine
  P n 2,22 2,10 12,3 22,10 22,22
  P k 7,22 7,14 17,14 17,22
  L t 2 4,4 14,12
  L t 2 20,4 10,12
icon 45 oilfield
  L k 1 12,2 6,20
  L k 1 12,2 18,20
  L k 1 8,14 16,14
  L k 1 10,8 14,8
  L k 1 8,14 14,8
  B k 3,20,21,23
  F k 16,10 22,10 22,12 16,12
icon 46 other
  P p 12,2 22,12 12,22 2,12
  O w 10,10,14,14
icon 47 park
  E g 4,2,20,15
  B n 11,15,13,22
  L d 1 8,8 10,10
  L d 1 14,6 15,9
icon 48 pass
  P e 1,21 1,9 7,3 12,11 17,3 23,9 23,21
  F w 7,3 9,6 7,7 5,5
  F w 17,3 19,5 17,7 15,6
  L k 2 12,11 12,22
icon 49 pillar
  R l 9,5,15,20
  R e 6,2,18,5
  R e 6,20,18,23
  L e 1 11,6 11,19
icon 50 plain
  B g 1,11,23,14
  B t 1,14,23,21
  L d 1 5,11 5,9
  L d 1 13,11 13,8
  L d 1 20,11 20,9
icon 51 ppl
  R t 3,12,12,21
  P m 2,12 7,7 13,12
  R y 12,10,21,21
  P m 11,10 16,5 22,10
  B n 6,15,9,21
  B s 14,13,17,16
icon 52 range
  P e 1,21 7,8 11,14 15,4 23,21
  F w 7,8 9,11 7,12 5,11
  F w 15,4 18,9 15,10 13,8
icon 53 rapids
  B b 1,5,23,19
  L w 1 2,8 5,10 8,8 11,10 14,8 17,10 20,8
  L w 1 4,14 7,16 10,14 13,16 16,14 19,16 22,14
icon 54 reserve
  P d 4,2 20,2 20,11 12,22 4,11
  F y 12,5 16,10 12,17 8,10
icon 55 reservoir
  B b 1,6,16,21
  P e 16,3 20,3 23,21 16,21
  L w 1 4,11 10,11
  L w 1 6,15 12,15
icon 56 ridge
  P n 1,19 5,12 9,9 14,10 18,7 23,13 23,19
  L t 1 5,12 9,9 14,10 18,7
icon 57 rock
  P e 3,20 2,14 6,7 12,4 18,6 22,12 21,20
  L l 1 7,10 11,8
  L k 1 13,13 16,17
icon 58 school
  R y 3,10,21,22
  P m 2,10 12,3 22,10
  B n 10,15,14,22
  B s 5,13,8,16
  B s 16,13,19,16
  O k 10,6,14,10
icon 59 sea
  B b 1,3,23,21
  L w 1 2,7 5,5 8,7 11,5 14,7 17,5 20,7
  L w 1 3,12 6,10 9,12 12,10 15,12 18,10 21,12
  L w 1 2,17 5,15 8,17 11,15 14,17 17,15 20,17
icon 60 slope
  P g 1,21 23,21 23,5
  L d 1 9,17 17,11
icon 61 spring
  F b 12,2 17,11 17,15 15,18 12,19 9,18 7,15 7,11
  L w 1 10,12 10,15
  L b 1 3,21 21,21
icon 62 stream
  L b 3 1,13 4,9 8,9 11,13 14,16 18,16 22,11
icon 63 summit
  P n 1,22 12,6 23,22
  F w 12,6 15,11 12,12 9,11
  L k 1 12,6 12,1
  F r 12,1 18,3 12,5
icon 64 swamp
  B s 1,16,23,22
  B n 11,6,13,17
  O d 5,1,19,10
  L n 1 11,16 8,20
  L n 1 13,16 16,20
  L d 1 3,15 2,11
  L d 1 20,15 21,11
icon 65 tower
  L k 2 12,3 7,22
  L k 2 12,3 17,22
  L k 1 9,14 15,14
  L k 1 10,9 14,9
  L k 1 8,19 16,19
  L k 1 9,14 15,19
  O r 10,0,15,5
icon 66 trail
  B n 3,19,7,22
  B n 9,15,13,18
  B n 14,10,18,13
  B n 17,5,21,8
  F d 2,9 5,3 8,9
icon 67 tunnel
  P g 1,22 1,10 6,4 18,4 23,10 23,22
  P k 6,22 6,15 8,11 16,11 18,15 18,22
  L e 1 9,22 9,17
  L e 1 15,22 15,17
icon 68 valley
  P g 1,5 12,17 23,5 23,22 1,22
  L b 2 6,21 12,19 18,21
icon 69 well
  R e 5,13,19,22
  L n 2 7,13 7,5
  L n 2 17,13 17,5
  P m 3,5 12,1 21,5
  L k 1 12,5 12,10
  R n 10,10,14,13
icon 70 woods
  E d 1,7,11,17
  E g 9,2,19,12
  E d 12,10,23,20
  B n 5,17,7,22
  B n 13,12,15,15
  B n 17,20,19,23
icon 71 point
  P y 12,1 15,8 22,9 17,14 19,21 12,17 5,21 7,14 2,9 9,8
icon 72 flag
  L k 2 6,2 6,22
  F r 7,3 20,6 7,11
  B e 3,21,10,23
)";

// The parser calls this only for `ok`, to check a letter; the drawing step calls it for the
// colour. A letter accepted here is thus accepted in the icon text as well. Case matters, as 'W'
// and 'w' differ.
platform::ColorRef colourOf(char c, bool& ok) {
  ok = true;
  switch (c) {
    case 'k': return platform::ColorRef::rgb(0, 0, 0);
    case 'W': return platform::ColorRef::rgb(255, 255, 255);
    // Exact white equals the strip's background, so IconStripMask cannot tell it from an empty
    // pixel. The 'w' below stays at 250 so that it counts as part of the icon; raising it to 255
    // would make white details drop out of the mask.
    case 'w': return platform::ColorRef::rgb(250, 250, 250);
    case 'r': return platform::ColorRef::rgb(220, 30, 30);
    case 'm': return platform::ColorRef::rgb(150, 30, 30);
    case 'o': return platform::ColorRef::rgb(250, 140, 20);
    case 'y': return platform::ColorRef::rgb(245, 215, 40);
    case 't': return platform::ColorRef::rgb(215, 185, 130);
    case 'n': return platform::ColorRef::rgb(140, 90, 40);
    case 'g': return platform::ColorRef::rgb(60, 170, 60);
    case 'd': return platform::ColorRef::rgb(20, 110, 40);
    case 'c': return platform::ColorRef::rgb(150, 220, 235);
    case 's': return platform::ColorRef::rgb(120, 180, 240);
    case 'b': return platform::ColorRef::rgb(30, 90, 210);
    case 'v': return platform::ColorRef::rgb(20, 40, 120);
    case 'e': return platform::ColorRef::rgb(128, 128, 128);
    case 'l': return platform::ColorRef::rgb(200, 200, 200);
    case 'p': return platform::ColorRef::rgb(130, 60, 170);
    default: ok = false; return {};
  }
}

// These commands take two corners, so exactly four numbers; the others take a list of points. Both
// the parser's count check and the direct use of two points in drawIcon depend on this split.
bool isBox(char command) { return command == 'R' || command == 'B' || command == 'E' || command == 'O'; }

// The numbers of "x,y" or "l,t,r,b" words.
bool readNumbers(std::string_view word, std::vector<int>& out) {
  // Takes one number per turn up to the next comma, so "5,11,19,22" appends 5, 11, 19 and 22.
  // Numbers read before a bad one stay in `out`, which does no harm as the caller gives up on the
  // whole text.
  while (!word.empty()) {
    const size_t comma = word.find(',');
    const std::string_view part = word.substr(0, comma);
    int v = 0;
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), v);
    // The end test refuses a number with other characters behind it, such as "3x". 24 is allowed
    // although the cell's last pixel is 23, because the right and bottom edges of a box lie
    // outside it.
    if (ec != std::errc() || end != part.data() + part.size() || v < 0 || v > 24) return false;
    out.push_back(v);
    if (comma == std::string_view::npos) break;
    word = word.substr(comma + 1);
  }
  return true;
}

// Splits at blanks only, and a run of blanks counts as one, so indented shape lines need no
// special care. The words are views into `line` and stay valid only as long as the text behind it.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

// Paints the shapes in the order of the text, so later ones cover earlier ones, with (ox, oy) as
// the cell's top-left corner in the strip. Expects an icon that passed ParseLandmarkIcons.
void drawIcon(platform::Dc& dc, const IconDescription& icon, int ox, int oy) {
  const int level = dc.save();
  // Cells lie edge to edge in the strip. Without the clip, a wide line or an outline at the cell's
  // border would leave pixels in the neighbouring icon.
  dc.intersectClipRect({ox, oy, ox + 24, oy + 24});
  for (const IconShape& s : icon.shapes) {
    bool ok = true;
    const platform::ColorRef colour = colourOf(s.colour, ok);
    std::vector<platform::Point> pts;
    // Pairs the flat number list into points and moves them to the cell: with ox 24 and oy 48,
    // "4,11" becomes (28, 59). For a box the first point is left and top, the second right and
    // bottom.
    for (size_t i = 0; i + 1 < s.numbers.size(); i += 2) pts.push_back({ox + s.numbers[i], oy + s.numbers[i + 1]});
    // Sets the black outline of P, R and E. F and O get a pen in their own colour, and so does L,
    // the one command with a width of its own.
    const bool outlined = s.command == 'P' || s.command == 'R' || s.command == 'E';
    dc.selectPen(platform::Pen(platform::PenStyle::Solid, s.command == 'L' ? s.width : 1,
                               outlined ? platform::colors::black : colour));
    dc.selectBrush(platform::Brush::solid(colour));
    switch (s.command) {
      case 'P':
      case 'F': dc.polygon(pts.data(), int(pts.size())); break;
      // Reading pts[0] and pts[1] without a test is possible because the parser accepts a box only
      // with exactly four numbers.
      case 'R': dc.rectangle(pts[0].x, pts[0].y, pts[1].x, pts[1].y); break;
      case 'B': dc.fillRect({pts[0].x, pts[0].y, pts[1].x, pts[1].y}, platform::Brush::solid(colour)); break;
      case 'E':
      case 'O': dc.ellipse(pts[0].x, pts[0].y, pts[1].x, pts[1].y); break;
      case 'L': dc.polyline(pts.data(), int(pts.size())); break;
      default: break;
    }
  }
  // Undoes the clip, pen and brush together. If the clip stayed, the next icon's clip would be
  // intersected with this one and nothing of it would show.
  dc.restore(level);
}

}  // namespace

std::string_view LandmarkIconSource() { return kIcons; }

platform::Result<std::vector<IconDescription>> ParseLandmarkIcons(std::string_view text) {
  std::vector<IconDescription> icons;
  int lineNumber = 0;
  auto fail = [&](const std::string& why) {
    return platform::Error{"landmark icons, line " + std::to_string(lineNumber) + ": " + why};
  };
  while (!text.empty()) {
    // On a last line without a line break `nl` is npos: substr then takes all that is left, and
    // `text` becomes empty, which ends the loop.
    const size_t nl = text.find('\n');
    const std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    ++lineNumber;
    const std::vector<std::string_view> w = words(line);
    if (w.empty()) continue;
    if (w[0] == "icon") {
      IconDescription icon;
      // With no second word the null range makes from_chars report an error instead of reading
      // past the words. The result is judged together with the word count just below.
      const auto [end, ec] = std::from_chars(w.size() > 1 ? w[1].data() : nullptr,
                                             w.size() > 1 ? w[1].data() + w[1].size() : nullptr, icon.number);
      // Numbers must run 1, 2, 3 without gaps or repeats, since the strip places each icon by its
      // number; a repeat would paint two icons into one cell. A name has to be a single word, or
      // the count of three fails.
      if (w.size() != 3 || ec != std::errc() || icon.number != int(icons.size()) + 1)
        return fail("an icon line needs the next number and a name");
      icon.name = std::string(w[2]);
      icons.push_back(std::move(icon));
      continue;
    }
    // A shape is added to the last icon begun, so one must exist before `icons.back()` is used.
    if (icons.empty()) return fail("a shape before the first icon");
    if (w[0].size() != 1 || std::string_view("PFRBEOL").find(w[0][0]) == std::string_view::npos)
      return fail("unknown shape \"" + std::string(w[0]) + "\"");
    IconShape s;
    s.command = w[0][0];
    bool ok = false;
    // The order of the tests matters: the word count protects w[1] here and w[2] further down. The
    // comma expression calls colourOf just to set `ok`, then tests it; the colour itself is worked
    // out again when drawing.
    if (w.size() < 3 || w[1].size() != 1 || (colourOf(w[1][0], ok), !ok)) return fail("a shape needs a colour letter");
    s.colour = w[1][0];
    size_t first = 2;
    if (s.command == 'L') {
      // Only lines carry a width before their points: "L v 2 12,5 12,20" gives width 2, and the
      // points start at the fourth word.
      const auto [end, ec] = std::from_chars(w[2].data(), w[2].data() + w[2].size(), s.width);
      if (ec != std::errc() || s.width < 1 || s.width > 6) return fail("a line needs a width of 1 to 6");
      first = 3;
    }
    // All remaining words feed one flat list, so "3,7,21,18" in one word and "3,7 21,18" in two
    // give the same numbers.
    for (size_t i = first; i < w.size(); ++i)
      if (!readNumbers(w[i], s.numbers)) return fail("a number outside the cell in \"" + std::string(w[i]) + "\"");
    const size_t n = s.numbers.size();
    // Boxes need exactly 4 numbers. Point lists need an even count with a minimum: 4 for a line,
    // which is two points, and 6 for a polygon, which is three.
    if (isBox(s.command) ? n != 4 : (n % 2 != 0 || n < (s.command == 'L' ? 4u : 6u)))
      return fail("wrong count of numbers");
    icons.back().shapes.push_back(std::move(s));
  }
  // Catches a text that ends early, which the line checks cannot notice. 72 icons fill nine
  // columns of eight, so adding an icon means changing this count and the strip's size as well.
  if (icons.size() != 72) return platform::Error{"landmark icons: " + std::to_string(icons.size()) + " icons, not 72"};
  return icons;
}

platform::Bitmap LandmarkIconStrip() {
  // The static is built on the first call and kept from then on. If the icon text does not parse,
  // the null bitmap is kept too, and later calls do not try again.
  static const platform::Bitmap strip = [] {
    const auto icons = ParseLandmarkIcons(kIcons);
    if (!icons) return platform::Bitmap();
    platform::Bitmap b = platform::Bitmap::create(kIconStripWidth, kIconStripHeight, platform::Bitmap::Format::Rgb32);
    // Every pixel that no shape touches must be exactly white, or the mask would count the
    // background as part of the icons.
    b.image().fill(0xFFFFFFFFu);
    platform::PainterDc dc(b.image());
    for (const IconDescription& icon : *icons) {
      const int n = icon.number - 1;
      // Cells run down each column first. Icon 10 has n = 9, so column 1 and row 1, at (24, 24);
      // icon 72 has n = 71, so column 8 and row 7, at (192, 168). Code that cuts icons out of the
      // strip must use the same order.
      drawIcon(dc, icon, (n / 8) * 24, (n % 8) * 24);
    }
    return b;
  }();
  return strip;
}

// Works on any strip, not just the built-in one, and gives a mask of the same size, so one cell
// position serves both bitmaps. A null strip gives a null mask.
platform::Bitmap IconStripMask(const platform::Bitmap& strip) {
  if (strip.isNull()) return {};
  platform::Bitmap mask = platform::Bitmap::create(strip.width(), strip.height(), platform::Bitmap::Format::Mono);
  for (int y = 0; y < strip.height(); ++y)
    for (int x = 0; x < strip.width(); ++x) mask.setIndex(x, y, strip.pixel(x, y) == platform::colors::white ? 1 : 0);
  return mask;
}

}  // namespace mapengine
