/*
 * Draws the widgets' pictures in code. `drawn` makes a bitmap, fills it with the background and
 * hands a device context to a drawing lambda; `drawnCursor` adds a pass that makes the key colour
 * transparent. The fixed pictures live in function-local statics, so the first call pays for the
 * drawing and later calls return a reference to the same object, while `aboutPicture` draws anew
 * for the size asked. Strips hold their variants 16 pixels apart, or one below the other for the
 * globe, and the drawing code adds that offset to its coordinates.
 */
#include "mapcontrol/widgets/controlpictures.h"

#include <QImage>
#include <QPixmap>

#include <cmath>
#include <functional>
#include <vector>

#include "mapcontrol/widgets/widgetsupport.h"
#include "platform/draw/dcpainter.h"

namespace mapcontrol {
namespace {

using platform::Bitmap;
using platform::Brush;
using platform::ColorRef;
using platform::Dc;
using platform::Pen;
using platform::PenStyle;
using platform::Point;

constexpr ColorRef kSilver = syscolours::btnFace;
constexpr ColorRef kGrey = syscolours::btnShadow;

void stroke(Dc& dc, std::vector<Point> points, ColorRef colour, int width = 1) {
  const Pen old = dc.selectPen(Pen(PenStyle::Solid, width, colour));
  dc.polyline(points.data(), static_cast<int>(points.size()));
  dc.selectPen(old);
}

// A small arrow head pointing `dx`, `dy` (one of them 0) with its tip at (x, y).
void arrowHead(Dc& dc, int x, int y, int dx, int dy, ColorRef colour) {
  std::vector<Point> p;
  if (dy != 0) {
    // The base lies three pixels behind the tip: a tip at (16, 9) with `dy` -1 gives base corners
    // (13, 12) and (19, 12), an arrow pointing up.
    p = {{x, y}, {x - 3, y - 3 * dy}, {x + 3, y - 3 * dy}};
  } else {
    p = {{x, y}, {x - 3 * dx, y - 3}, {x - 3 * dx, y + 3}};
  }
  fillPolygon(dc, p, colour, colour);
}

// The stepper face: the upper-left half (x + y < 12 on the face) steps up, the lower-right half
// down; the pixels of x + y = 12, where a press does nothing, carry the separating line.
void stepperFace(Dc& dc, int ox, int state) {
  const int d = 12;
  // The pressed half is greyed first, so that the line, the arrows and the outline lie over it.
  // The fills stop one pixel short of the diagonal on either side, at x + y = 11 and x + y = 13.
  if (state == 1) fillPolygon(dc, {{ox, 0}, {ox + d - 1, 0}, {ox, d - 1}}, kGrey, kGrey);
  if (state == 2) fillPolygon(dc, {{ox + d + 1, 0}, {ox + 15, 0}, {ox + 15, 15}, {ox, 15}, {ox, d + 1}}, kGrey, kGrey);
  drawLine(dc, ox, d, ox + d + 1, -1, syscolours::black);
  const int up = state == 1 ? 1 : 0, down = state == 2 ? 1 : 0;
  // Three-row arrows, pixel by pixel, each well inside its half.
  for (int row = 0; row < 3; ++row) {
    // The rows are 1, 3 and 5 pixels wide, so this arrow widens downwards; the other is built from
    // its tip at y = 12 upwards. A press moves the arrow of its half one pixel right and down.
    dc.fillRect({ox + 4 - row + up, 2 + row + up, ox + 5 + row + up, 3 + row + up}, Brush::solid(syscolours::black));
    dc.fillRect({ox + 10 - row + down, 12 - row + down, ox + 11 + row + down, 13 - row + down},
                Brush::solid(syscolours::black));
  }
  // The face's own outline: light at the top and left, dark at the bottom and right.
  drawEdges(dc, ox, 0, ox + 15, 15, syscolours::white, kGrey);
}

}  // namespace

Bitmap drawn(int width, int height, ColorRef background, const std::function<void(Dc&)>& draw) {
  Bitmap bitmap = Bitmap::create(width, height, Bitmap::Format::Rgb32);
  // The context lasts only for this call, so `draw` may leave its pens, brushes and fonts
  // selected, as the globe and the about picture do, but must not keep the reference.
  platform::PainterDc dc;
  dc.selectBitmap(bitmap);
  dc.fillRect({0, 0, width, height}, Brush::solid(background));
  draw(dc);
  return bitmap;
}

QCursor drawnCursor(int hotX, int hotY, const std::function<void(Dc&)>& draw) {
  const Bitmap b = drawn(32, 32, kCursorKey, draw);
  QImage image = b.image().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    // 0xFF00FF is `kCursorKey` as a QRgb without its alpha byte, and the two must change together.
    // Only the exact colour becomes 0 (fully transparent); a blended shade would stay visible.
    for (int x = 0; x < image.width(); ++x)
      if ((row[x] & 0xFFFFFF) == 0xFF00FF) row[x] = 0;
  }
  return QCursor(QPixmap::fromImage(image), hotX, hotY);
}

void fillPolygon(Dc& dc, const std::vector<Point>& points, ColorRef fill, ColorRef outline) {
  const Pen oldPen = dc.selectPen(Pen(PenStyle::Solid, 1, outline));
  const Brush oldBrush = dc.selectBrush(Brush::solid(fill));
  dc.polygon(points.data(), static_cast<int>(points.size()));
  dc.selectBrush(oldBrush);
  dc.selectPen(oldPen);
}

const Bitmap& stepperStrip() {
  static const Bitmap strip = drawn(48, 16, kSilver, [](Dc& dc) {
    for (int state = 0; state < 3; ++state) stepperFace(dc, state * 16, state);
  });
  return strip;
}

const Bitmap& plainButtonFace() {
  // Larger than any button shows: the edit cuts what its button's height needs.
  static const Bitmap face = drawn(20, 40, kSilver, [](Dc& dc) {
    for (int x : {3, 7, 11}) dc.fillRect({x, 9, x + 2, 11}, Brush::solid(syscolours::black));
  });
  return face;
}

const QCursor& editCursor() {
  static const QCursor cursor = drawnCursor(0, 0, [](Dc& dc) {
    // The arrow's tip is at (0, 0), the hot spot passed above; moving the shape means moving the
    // hot spot too.
    fillPolygon(dc, {{0, 0}, {0, 16}, {4, 12}, {7, 19}, {9, 18}, {6, 11}, {11, 11}}, syscolours::white,
                syscolours::black);
    arrowHead(dc, 16, 9, 0, -1, syscolours::black);
    arrowHead(dc, 16, 19, 0, 1, syscolours::black);
    drawLine(dc, 16, 11, 16, 18, syscolours::black);
  });
  return cursor;
}

const Bitmap& closeCrossGlyph() {
  static const Bitmap glyph = drawn(10, 10, kSilver, [](Dc& dc) {
    // Each diagonal is drawn twice, one pixel apart sideways, to make it two pixels wide. The
    // bottom-left pixel (0, 9) must stay silver: `SpeedButton` takes its colour as the transparent
    // one, so black there would make the cross vanish.
    drawLine(dc, 1, 1, 8, 8, syscolours::black);
    drawLine(dc, 2, 1, 9, 8, syscolours::black);
    drawLine(dc, 7, 1, 0, 8, syscolours::black);
    drawLine(dc, 8, 1, 1, 8, syscolours::black);
  });
  return glyph;
}

const Bitmap& anchorGlyph() {
  static const Bitmap glyph = drawn(10, 10, kSilver, [](Dc& dc) {
    // A pin seen from the side: head, body, needle.
    dc.fillRect({2, 1, 8, 3}, Brush::solid(syscolours::black));
    dc.fillRect({3, 3, 7, 6}, Brush::solid(syscolours::black));
    dc.fillRect({1, 6, 9, 7}, Brush::solid(syscolours::black));
    dc.fillRect({4, 7, 6, 10}, Brush::solid(syscolours::black));
    dc.fillRect({4, 3, 5, 6}, Brush::solid(syscolours::white));
  });
  return glyph;
}

const Bitmap& checkMarkGlyph() {
  static const Bitmap glyph = drawn(10, 10, kSilver, [](Dc& dc) {
    for (int dy = 0; dy < 2; ++dy) stroke(dc, {{1, 4 + dy}, {3, 6 + dy}, {9, 0 + dy}}, syscolours::black);
  });
  return glyph;
}

const Bitmap& spinGlyphStrip(SpinGlyph kind) {
  // The kind is a parameter of the lambda because the first call draws all three strips, whichever
  // `kind` it asks for; the switch below only picks one.
  auto make = [](SpinGlyph k) {
    return drawn(48, 16, kSilver, [k](Dc& dc) {
      for (int picture = 0; picture < 3; ++picture) {
        const int ox = picture * 16;
        const int first = picture == 1 ? 1 : 0;   // the pressed part's arrow moves in by a pixel
        const int second = picture == 2 ? 1 : 0;
        const ColorRef c1 = picture == 1 ? syscolours::blue : syscolours::black;
        const ColorRef c2 = picture == 2 ? syscolours::blue : syscolours::black;
        switch (k) {
          case SpinGlyph::Horizontal:
            arrowHead(dc, ox + 2 + first, 8 + first, -1, 0, c1);
            arrowHead(dc, ox + 13 + second, 8 + second, 1, 0, c2);
            drawLine(dc, ox + 8, 3, ox + 8, 13, kGrey);
            break;
          case SpinGlyph::Vertical:
            arrowHead(dc, ox + 8 + first, 2 + first, 0, -1, c1);
            arrowHead(dc, ox + 8 + second, 13 + second, 0, 1, c2);
            drawLine(dc, ox + 3, 8, ox + 13, 8, kGrey);
            break;
          case SpinGlyph::Diagonal:
            arrowHead(dc, ox + 5 + first, 3 + first, 0, -1, c1);
            arrowHead(dc, ox + 11 + second, 12 + second, 0, 1, c2);
            // Drawn after the arrows because the pressed upper arrow reaches it: its corner moves
            // to (5 + 1 + 3, 3 + 1 + 3) = (9, 7), on the line x + y = 16, which thus stays
            // unbroken.
            drawLine(dc, ox + 1, 15, ox + 16, 0, kGrey);
            break;
        }
      }
    });
  };
  static const Bitmap horizontal = make(SpinGlyph::Horizontal);
  static const Bitmap vertical = make(SpinGlyph::Vertical);
  static const Bitmap diagonal = make(SpinGlyph::Diagonal);
  switch (kind) {
    case SpinGlyph::Horizontal: return horizontal;
    case SpinGlyph::Vertical: return vertical;
    case SpinGlyph::Diagonal: break;
  }
  return diagonal;
}

const Bitmap& globeAnimationStrip() {
  static const Bitmap strip = drawn(67, 86 * kGlobeFrames, kSilver, [](Dc& dc) {
    const ColorRef sea = ColorRef::rgb(40, 100, 200);
    const ColorRef land = ColorRef::rgb(60, 160, 70);
    const ColorRef grid = ColorRef::rgb(200, 220, 255);
    const double pi = std::acos(-1.0);
    for (int frame = 0; frame < kGlobeFrames; ++frame) {
      const int top = frame * 86;
      const int cx = 33, cy = top + 40, r = 28;
      dc.selectPen(Pen(PenStyle::Solid, 1, syscolours::black));
      dc.selectBrush(Brush::solid(sea));
      dc.ellipse(cx - r, cy - r, cx + r + 1, cy + r + 1);
      // One full turn over the strip, 360 / 50 = 7.2 degrees a frame. A frame 50 would equal frame
      // 0, so ending at 49 lets the strip loop without a jump.
      const double turn = 2 * pi * frame / kGlobeFrames;
      // Two land masses at fixed longitudes, seen while they face the viewer.
      for (double lon0 : {0.0, 2.3}) {
        const double lon = lon0 + turn;
        // Leaves out a mass beyond about 87 degrees from the centre. In frame 0 the mass at 0.0
        // stands in the middle, while the one at 2.3 has a cosine of -0.67 and is skipped; it
        // comes in at the left in frame 20.
        if (std::cos(lon) <= 0.05) continue;
        const int x = cx + static_cast<int>(std::lround(r * 0.8 * std::sin(lon)));
        const int half = std::max(2, static_cast<int>(std::lround(9 * std::cos(lon))));
        dc.selectPen(Pen(PenStyle::Solid, 1, land));
        dc.selectBrush(Brush::solid(land));
        dc.ellipse(x - half, cy - 14, x + half, cy + 6);
      }
      // Meridians every 45 degrees on the facing side, and three parallels.
      dc.selectBrush(Brush::null());
      dc.selectPen(Pen(PenStyle::Solid, 1, grid));
      for (int m = 0; m < 4; ++m) {
        const double lon = turn + m * pi / 4;
        // Half the width of the meridian's ellipse, made positive so that its left side stays
        // left. Frame 0 gives 0, 20, 28 and 20: an upright line, the rim, and two that coincide.
        const int a = static_cast<int>(std::lround(std::fabs(r * std::sin(lon))));
        dc.ellipse(cx - a, cy - r, cx + a + 1, cy + r + 1);
      }
      for (int p : {-14, 0, 14}) {
        // Half the chord at height `p`: sqrt(28 * 28 - 14 * 14) is 24.2, so 24 pixels to either
        // side, and 28 for the middle one.
        const int half = static_cast<int>(std::lround(std::sqrt(double(r * r - p * p))));
        dc.moveTo(cx - half, cy + p);
        dc.lineTo(cx + half, cy + p);
      }
      // A stand below the globe.
      dc.fillRect({cx - 12, top + 74, cx + 13, top + 78}, Brush::solid(kGrey));
      dc.fillRect({cx - 1, top + 69, cx + 2, top + 74}, Brush::solid(kGrey));
    }
  });
  return strip;
}

Bitmap aboutPicture(int width, int height) {
  return drawn(width, height, ColorRef::rgb(246, 240, 220), [width, height](Dc& dc) {
    const ColorRef street = syscolours::white;
    const ColorRef kerb = ColorRef::rgb(170, 170, 170);
    // A park and a river under the streets.
    dc.fillRect({width * 5 / 8, height / 8, width * 7 / 8, height * 3 / 8}, Brush::solid(ColorRef::rgb(170, 215, 150)));
    stroke(dc, {{0, height * 3 / 4}, {width / 4, height * 2 / 3}, {width / 2, height * 4 / 5}, {width, height * 7 / 10}},
           ColorRef::rgb(110, 160, 230), 6);
    // A street grid, every block kerbed in grey.
    for (int x = width / 8; x < width; x += width / 4) {
      // Seven pixels of grey under five of white leave a one-pixel kerb on both sides.
      dc.fillRect({x - 3, 0, x + 4, height}, Brush::solid(kerb));
      dc.fillRect({x - 2, 0, x + 3, height}, Brush::solid(street));
    }
    for (int y = height / 6; y < height; y += height / 3) {
      dc.fillRect({0, y - 3, width, y + 4}, Brush::solid(kerb));
      dc.fillRect({0, y - 2, width, y + 3}, Brush::solid(street));
    }
    // A route along the streets with its start and finish.
    const int x0 = width / 8, x1 = width * 5 / 8, y0 = height / 6, y1 = height / 6 + 2 * (height / 3);
    // The corners must lie on the street grid, so `y1` repeats the rounding of the loop above:
    // with a height of 200 the streets are at 33, 99 and 165, and 33 + 2 * 66 = 165, where 200 * 5
    // / 6 would give 166.
    stroke(dc, {{x0, y1}, {x0, y0 + height / 3}, {x1, y0 + height / 3}, {x1, y0}}, ColorRef::rgb(220, 30, 30), 3);
    dc.selectPen(Pen(PenStyle::Solid, 1, syscolours::black));
    dc.selectBrush(Brush::solid(ColorRef::rgb(0, 170, 0)));
    dc.ellipse(x0 - 5, y1 - 5, x0 + 6, y1 + 6);
    dc.selectBrush(Brush::solid(ColorRef::rgb(220, 0, 0)));
    dc.ellipse(x1 - 5, y0 - 5, x1 + 6, y0 + 6);
    // A north arrow in the lower right corner.
    const int nx = width - 16, ny = height - 34;
    fillPolygon(dc, {{nx, ny}, {nx - 6, ny + 18}, {nx, ny + 13}, {nx + 6, ny + 18}}, syscolours::black, syscolours::black);
    dc.selectFont([] {
      platform::Font f = controlFont();
      f.weight = 700;
      return f;
    }());
    // Keeps the letter from standing in a filled box on the map.
    dc.setBackgroundMode(platform::BackgroundMode::Transparent);
    dc.setTextAlign(platform::textalign::Centre | platform::textalign::Top);
    dc.textOut(nx, ny + 19, "N");
  });
}

}  // namespace mapcontrol
