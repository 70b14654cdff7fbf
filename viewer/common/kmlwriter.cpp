/*
 * Writes a recording as a KML document, reading point 0 up to the last point from the store and
 * pushing the text through one buffer to the stream. WriteKml refuses an empty store, then builds
 * a Document whose write() emits the styles, the start, stop, end and fastest placemarks, the
 * routes and, if the form has it, the overlay. Placemarks are built in two halves, a head that
 * opens the element and placeAt, which closes it. The last part of the text reaches the stream
 * only through flush(), so that call must follow write(). The file name helpers at the end work
 * from the store alone.
 */
#include "viewer/common/kmlwriter.h"

#include <string_view>

#include "platform/core/numbers.h"
#include "viewer/common/reporttext.h"

namespace viewer {

KmlForm KmlForm::frame() {
  // The values are positional, in the order of KmlForm's fields, so a change of that order must be
  // made here and in companion() too.
  return {"<name>&lt;i&gt; Tracking Data - ", "7fcf0064", "7fcf0064", 6, ". ", true, true};
}

KmlForm KmlForm::view() {
  // Starts from frame(), so a change there reaches this form as well; the line width, 5 instead of
  // 6, is the one difference.
  KmlForm f = frame();
  f.lineWidth = 5;
  return f;
}

KmlForm KmlForm::companion() {
  // With filterShortRoutes false, routes() opens a new route at every gap it finds, and minSegment
  // and disableFilter have no effect.
  return {"<name>&lt;i&gt;Tracking Data - ", "ff0000ff", "ff00ffff", 6, ", ", false, false};
}

namespace {

constexpr std::string_view kEol = "\r\n";

// Collects the document and hands it to the stream in large pieces.
class KmlText {
 public:
  // The extra 4096 bytes take the line that crosses the chunk limit, so the buffer seldom has to
  // grow before it is spilled.
  explicit KmlText(std::ostream& out) : out_(out) { buf_.reserve(kChunk + 4096); }

  void line(std::string_view text) {
    buf_ += text;
    buf_ += kEol;
    spill();
  }
  // Appends the parts straight to the buffer, with no joined temporary, and checks the size once
  // per line.
  template <typename... Parts>
  void join(const Parts&... parts) {
    (append(parts), ...);
    buf_ += kEol;
    spill();
  }
  // Text added through this reference bypasses the size check, so the caller has to follow it with
  // spill() or line().
  std::string& raw() { return buf_; }
  // Below 64 KiB nothing is written unless forced. There is no destructor that writes the rest,
  // hence Document::flush().
  void spill(bool force = false) {
    if (buf_.size() < kChunk && !force) return;
    out_.write(buf_.data(), static_cast<std::streamsize>(buf_.size()));
    buf_.clear();
  }

 private:
  static constexpr size_t kChunk = 1 << 16;
  void append(std::string_view s) { buf_ += s; }
  void append(const std::string& s) { buf_ += s; }
  void append(const char* s) { buf_ += s; }

  std::ostream& out_;
  std::string buf_;
};

class Document {
 public:
  // The store, settings and form are kept as references and must outlive the document.
  Document(std::ostream& out, const recorder::CTrackApi& store, const KmlSettings& s, const KmlForm& form)
      : k_(out), store_(store), s_(s), form_(form) {}

  void write(const std::string& logoUrl);
  void flush() { k_.spill(true); }

 private:
  // The store's text is escaped here, so callers can put the result between tags as it is.
  std::string longDate(int i) const {
    std::string t;
    store_.FormatLongDate(0, i, t, 0);
    return escaped(t);
  }
  std::string time(int i) const {
    std::string t;
    store_.FormatTime(0, i, t, s_.twelveHour ? 1 : 0, 0);
    return escaped(t);
  }
  // Fills both outputs even when it returns false; callers test the result before they use them.
  bool position(int i, double* lat, double* lon) const {
    *lat = store_.GetLatitude(0, i);
    *lon = store_.GetLongitude(0, i);
    return isPlottable(*lat, *lon);
  }
  // The LookAt block, the style line and the Point block of point i.
  void placeAt(int i, std::string_view styleUrl);
  void placemarkHead(std::string_view nameLine, const std::string& description);
  void stopDescription(const recorder::StopEntry& stop);
  void routes();
  void routeHead(int number);
  void routeEnd(std::string& coordinates);

  KmlText k_;
  const recorder::CTrackApi& store_;
  const KmlSettings& s_;
  const KmlForm& form_;
};

// Leaves the Placemark open for placeAt to close. Both arguments are complete elements and go out
// unescaped, so any text inside them must be escaped already.
void Document::placemarkHead(std::string_view nameLine, const std::string& description) {
  k_.line("<Placemark>");
  k_.line(nameLine);
  k_.line("<open>1</open>");
  k_.line(description);
}

void Document::placeAt(int i, std::string_view styleUrl) {
  double lat, lon;
  // One test governs both the LookAt and the Point; without a position the placemark still gets
  // its style and its closing tag, so the XML stays balanced.
  const bool plottable = position(i, &lat, &lon);
  if (plottable) {
    k_.line("<LookAt>");
    k_.join("<longitude>", fixed6(lon), "</longitude>");
    k_.join("<latitude>", fixed6(lat), "</latitude>");
    k_.line("<range>300</range>");
    k_.line("<tilt>0</tilt>");
    k_.line("<heading>360</heading>");
    k_.line("</LookAt>");
  }
  k_.line(styleUrl);
  if (plottable) {
    k_.join("<Point><coordinates>", fixed6(lon), ",", fixed6(lat), ",0</coordinates>");
    k_.line("</Point>");
  }
  k_.line("</Placemark>");
}

void Document::stopDescription(const recorder::StopEntry& stop) {
  // The length from the two points' times in the store's one time base (zone-shifted calendar
  // fields, no daylight-saving jumps), as every other length of a stop is measured.
  int64_t d = 0;
  store_.GetElapsedSeconds(&d, stop.firstIndex, stop.lastIndex);
  if (d < 0) d = 0;
  // Each unit is what remains after the larger ones: 90061 seconds give 1 day, 25 - 24 = 1 hour,
  // 1501 - 1500 = 1 minute and 90061 - 90060 = 1 second.
  const int64_t days = d / 86400, hours = d / 3600 - days * 24, minutes = d / 60 - (d / 3600) * 60,
                seconds = d - (d / 60) * 60;
  std::string form;
  if (days >= 1) {
    form = platform::cformat("%lld Days %lld Hours %lld Min %lld Sec", static_cast<long long>(days),
                             static_cast<long long>(hours), static_cast<long long>(minutes),
                             static_cast<long long>(seconds));
  } else if (hours >= 1) {
    form = platform::cformat("%lld Hours %lld Min %lld Sec", static_cast<long long>(hours),
                             static_cast<long long>(minutes), static_cast<long long>(seconds));
  } else {
    form = platform::cformat("%lld Min %lld Sec", static_cast<long long>(minutes), static_cast<long long>(seconds));
  }
  k_.join("<description>Arrived on ", longDate(stop.firstIndex), " at ", time(stop.firstIndex), ". Stopped for ",
          form, "</description>");
}

// Opens five nested elements up to the coordinates, which routeEnd closes in reverse order; each
// call needs its routeEnd before the next head.
void Document::routeHead(int number) {
  k_.line("<Placemark>");
  k_.join("<name>Route", std::to_string(number), "</name>");
  k_.line("<open>1</open>");
  k_.line("<description>  </description>");
  k_.line("<styleUrl>#roadStyle</styleUrl>");
  k_.line("<MultiGeometry>");
  k_.line("<LineString>");
  k_.line("<coordinates>");
}

// Writes the text still held and empties it, so the next route starts with none of the old points.
void Document::routeEnd(std::string& coordinates) {
  k_.raw() += coordinates;
  coordinates.clear();
  k_.line("</coordinates>");
  k_.line("</LineString>");
  k_.line("</MultiGeometry>");
  k_.line("</Placemark>");
}

// Route 1 is opened before the first point. Each taken point is then compared with the point
// stored just before it, and a gap either closes the route or discards the run held so far.
void Document::routes() {
  const int count = store_.GetPointCount(0);
  // A step of 0 or less would keep the loop below from ever reaching the end.
  const int step = s_.google < 1 ? 1 : s_.google;
  routeHead(1);
  // The time of the last point read: with GOOGLE 1 the point before k is the one taken last.
  int cachedIndex = -1;
  int64_t cachedTime = 0;
  bool cachedOk = false;
  auto timeOf = [&](int i, int64_t* t) {
    if (i != cachedIndex) {
      cachedIndex = i;
      cachedOk = store_.GetPointTime(0, i, &cachedTime, 0) != 0;
    }
    *t = cachedTime;
    return cachedOk;
  };
  std::string coordinates;
  coordinates.reserve(1 << 16);
  // Numbering goes on from 2 because Route1 is already open; a dropped run uses up no number.
  int n = 0, route = 2;
  for (int k = 0; k < count; k += step) {
    if (k > 0) {
      int64_t before = 0, now = 0;
      const bool beforeOk = timeOf(k - 1, &before);
      const bool nowOk = timeOf(k, &now);
      // The gap must exceed the interval: with 60, a gap of 60 seconds continues the route and 61
      // breaks it. If either time cannot be read, there is no break.
      if (beforeOk && nowOk && now - before > s_.breakInterval) {
        // With minSegment 10, a gap after 12 taken points closes the route and opens the next,
        // while one after 4 points drops those 4.
        if (!form_.filterShortRoutes || s_.disableFilter || n >= s_.minSegment) {
          routeEnd(coordinates);
          routeHead(route++);
        } else {
          coordinates.clear();  // a run too short: dropped, and the points after it carry on this route
        }
        n = 0;
      }
    }
    // Once the route can no longer be dropped its text goes straight out; until then it is held.
    const bool kept = !form_.filterShortRoutes || s_.disableFilter || n >= s_.minSegment;
    // The held points go out before point k is added directly, which keeps the track in order.
    if (kept && !coordinates.empty()) {
      k_.raw() += coordinates;
      coordinates.clear();
    }
    // A run that may still be dropped must stay out of the output buffer, since text there may
    // already have been spilled to the stream.
    std::string& text = kept ? k_.raw() : coordinates;
    double lat, lon;
    if (position(k, &lat, &lon)) {
      appendFixed6(text, lon);
      text += ',';
      appendFixed6(text, lat);
      text += ' ';
    }
    // Counts points taken, including those without a plottable position.
    ++n;
    if (kept) k_.spill();
  }
  // Writes whatever is still held, so a recording with fewer than minSegment points still gets its
  // Route1.
  routeEnd(coordinates);
}

void Document::write(const std::string& logoUrl) {
  const int count = store_.GetPointCount(0);
  const int last = count - 1;
  k_.line("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  k_.line("<kml xmlns=\"http://earth.google.com/kml/2.0\">");
  k_.line("<Document>");
  k_.join(form_.nameLine, longDate(0), "</name>");
  k_.line("<open>1</open>");

  k_.line("<Style id=\"roadStyle\">");
  k_.line("<IconStyle>");
  k_.join("<color>", form_.iconColor, "</color>");
  k_.line("<scale>6</scale>");
  k_.line("</IconStyle>");
  k_.line("<LineStyle>");
  // KML colours run alpha, blue, green, red, so the 0xBBGGRR setting needs only the opaque "ff" in
  // front: 13566052 is cf0064 and gives ffcf0064. The mask keeps it at six digits.
  k_.join("<color>ff", platform::cformat("%06x", s_.lineColor & 0xFFFFFFu), "</color>");
  k_.join("<width>", std::to_string(form_.lineWidth), "</width>");
  k_.line("</LineStyle>");
  k_.line("<PolyStyle>");
  k_.join("<color>", form_.polyColor, "</color>");
  k_.line("</PolyStyle>");
  k_.line("</Style>");
  for (const auto& [id, href, x] : {std::tuple{"track", "root://icons/palette-3.png", "160"},
                                    std::tuple{"violation", "root://icons/palette-4.png", "224"}}) {
    k_.join("<Style id=\"", id, "\">");
    k_.line("<IconStyle>");
    k_.line("<Icon>");
    k_.join("<href>", href, "</href>");
    k_.join("<x>", x, "</x>");
    k_.line("<w>32</w>");
    k_.line("<h>32</h>");
    k_.line("</Icon>");
    k_.line("</IconStyle>");
    k_.line("</Style>");
  }

  // The form's separator stands between time and date here alone; the End description uses a fixed
  // comma.
  placemarkHead("<name>Start</name>",
                "<description>" + time(0) + form_.startSeparator + longDate(0) + "</description>");
  placeAt(0, "<styleUrl>root://styleMaps#default+nicon=0x406+hicon=0x416</styleUrl>");

  int number = 1;
  for (const recorder::StopEntry& stop : store_.GetStopList()) {
    k_.line("<Placemark>");
    k_.join("<name>Stop #", std::to_string(number++), "</name>");
    k_.line("<open>1</open>");
    stopDescription(stop);
    placeAt(stop.firstIndex, "<styleUrl>root://styleMaps#default+nicon=0x467+hicon=0x477</styleUrl>");
  }

  placemarkHead("<name>End</name>", "<description>" + time(last) + ", " + longDate(last) + "</description>");
  placeAt(last, "<styleUrl>root://styleMaps#default+nicon=0x447+hicon=0x457</styleUrl>");

  static const char* const kSpeedNames[] = {"<name>Max Speed %.1fkmh</name>", "<name>Max Speed %.1fmph</name>",
                                            "<name>Max Speed %.1fknots</name>"};
  // An unknown unit falls back to 0 (km/h), which keeps the array index in range and makes the
  // printed unit match the speed asked for.
  const int unit = s_.displayUnit >= 0 && s_.displayUnit <= 2 ? s_.displayUnit : 0;
  const int fastest = store_.GetMaxSpeedIndex();
  placemarkHead(platform::cformat(kSpeedNames[unit], store_.GetMaxSpeed(unit)),
                "<description>Max speed for this recording is reached at " + time(fastest) + " on " +
                    longDate(fastest) + "</description>");
  placeAt(fastest, "<styleUrl>#violation</styleUrl>");

  routes();

  if (form_.logoOverlay && !logoUrl.empty()) {
    k_.line("<ScreenOverlay id=\"khScreenOverlay756\">");
    k_.line("<name>Tervalume Systems, Inc.</name>");
    k_.line("<description>Every trip, every stop, on the map.</description>");
    k_.line("<Icon>");
    // The address is escaped because an & in it would otherwise break the XML.
    k_.join("<href>", escaped(logoUrl), "</href>");
    k_.line("</Icon>");
    k_.line("<overlayXY x=\"0\" y=\"1\" xunits=\"fraction\" yunits=\"fraction\"/>");
    k_.line("<screenXY x=\"0.02\" y=\"0.98\" xunits=\"fraction\" yunits=\"fraction\"/>");
    k_.line("<rotationXY x=\"0.5\" y=\"0.5\" xunits=\"fraction\" yunits=\"fraction\"/>");
    k_.line("<size x=\"0\" y=\"0\" xunits=\"pixels\" yunits=\"pixels\"/>");
    k_.line("</ScreenOverlay>");
  }
  k_.line("</Document>");
  k_.line("</kml>");
}

}  // namespace

platform::Status WriteKml(std::ostream& out, const recorder::CTrackApi& store, const KmlSettings& settings,
                          const KmlForm& form, const std::string& logoUrl) {
  // write() reads point 0 and point count - 1 unconditionally, so an empty store has to be turned
  // away first.
  if (store.GetPointCount(0) <= 0) return platform::Status::failure("The recording holds no track points.");
  Document doc(out, store, settings, form);
  doc.write(logoUrl);
  doc.flush();
  // Pushes out what the stream itself buffers, so that a late write error shows in the test below.
  out.flush();
  if (!out) return platform::Status::failure("The KML document could not be written.");
  return {};
}

int KmlDateNumber(const recorder::CTrackApi& store) {
  const int last = store.GetPointCount(0) - 1;
  if (last < 0) return 0;
  const int year = store.GetYear(0, last, 0);
  // Year 0 counts as no date.
  if (year == 0) return 0;
  // Two digits on either side of the century: 2007 gives 7 and 1999 gives 99.
  const int yy = year >= 2000 ? year - 2000 : year - 1900;
  const std::string text =
      platform::cformat("%02d%02d%02d", store.GetMonth(0, last, 0), store.GetDay(0, last, 0), yy);
  // A leading zero is lost in the number: 7 March 2008 is printed as 030708 and becomes 30708.
  return static_cast<int>(platform::leadingInt(text));
}

std::string KmlFileName(int dateNumber) {
  // The mask drops the high bits: 123107 is 0x1E0E3, which leaves E0E3. Different dates can
  // therefore share a name.
  return platform::cformat("QRV%X.kml", static_cast<unsigned>(dateNumber) & 0xFFFFu);
}

}  // namespace viewer
