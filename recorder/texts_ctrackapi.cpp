// The track store's texts: a point's date and time, the file name of a download and the four styles
// of coordinate text (with the degree sign in Latin-1), all in the C locale but the long date.
#include <QDate>
#include <QLocale>

#include <cmath>

#include "platform/core/calendar.h"
#include "platform/core/numbers.h"
#include "recorder/ctrackapi.h"

namespace recorder {

int CTrackApi::FormatDate(int live, int index, std::string& text, int utc) const {
  const int year = GetYear(live, index, utc);
  const int month = GetMonth(live, index, utc);
  const int day = GetDay(live, index, utc);
  if (year < 1001 || month < 1 || day < 1) {
    text.clear();
    return 0;
  }
  text = platform::cformat("%02d-%02d-%04d", month, day, year);
  return 1;
}

int CTrackApi::FormatLongDate(int live, int index, std::string& text, int utc) const {
  int64_t t;
  if (!GetPointTime(live, index, &t, utc)) {
    text.clear();
    return 0;
  }
  const platform::CivilDate d = platform::civilFromSeconds(t).date;
  text = QLocale::system().toString(QDate(d.year, d.month, d.day), QLocale::LongFormat).toStdString();
  return 1;
}

int CTrackApi::MakeFileName(std::string& text, int utc) const {
  if (storedCount_ <= 0) return 0;
  const int last = storedCount_ - 1;
  const int year = GetYear(0, last, utc);
  if (year == 0) return 0;
  const char* ext = variant_ == TrackApiVariant::Viewer ? "qrv" : "dat";
  text = platform::cformat("%02d%02d%02d.%s", GetDay(0, last, utc), GetMonth(0, last, utc), year % 100, ext);
  return 1;
}

int CTrackApi::FormatTime(int live, int index, std::string& text, int twelveHour, int utc) const {
  int64_t t;
  if (!GetPointTime(live, index, &t, utc)) return 0;
  const platform::CivilTime c = platform::civilFromSeconds(t);
  if (!twelveHour) {
    text = platform::cformat("%02d:%02d:%02d", c.hour, c.minute, c.second);
  } else {
    const int h = c.hour == 0 ? 12 : c.hour > 12 ? c.hour - 12 : c.hour;
    text = platform::cformat("%02d:%02d:%02d%s", h, c.minute, c.second, c.hour < 12 ? "am" : "pm");
  }
  return 1;
}

namespace {

std::string formatCoordinate(double v, int style, bool latitude) {
  const char positive = latitude ? 'N' : 'E';
  const char negative = latitude ? 'S' : 'W';
  const char hemisphere = v > 0 ? positive : negative;
  const double a = std::fabs(v);
  int d = static_cast<int>(std::trunc(a));
  const double minutes = (a - d) * 60.0;
  const char degree = static_cast<char>(kDegreeSign);
  switch (style) {
    case 0: {
      int m = static_cast<int>(std::trunc(minutes));
      std::string seconds = platform::cformat("%07.4f", (minutes - m) * 60.0);
      // Seconds that round up to 60 carry into the minutes (and on into the degrees).
      if (seconds.compare(0, 2, "60") == 0) {
        seconds = "00.0000";
        if (++m == 60) m = 0, ++d;
      }
      return platform::cformat("%c %d%c%02d'%s\"", hemisphere, d, degree, m, seconds.c_str());
    }
    case 1: {
      const char* format = latitude ? "%8.5f" : "%9.5f";
      std::string text = platform::cformat(format, minutes);
      if (platform::leadingDouble(text) >= 60.0) {
        text = platform::cformat(format, 0.0);
        ++d;
      }
      return platform::cformat("%d%c%s' %c", d, degree, text.c_str(), hemisphere);
    }
    case 2:
      return latitude ? platform::cformat("%9.6f %c", a, hemisphere) : platform::cformat("%10.6f %c", a, hemisphere);
    case 3:
      return latitude ? platform::cformat("%10.6f", v) : platform::cformat("%11.6f", v);
    default:
      return {};
  }
}

}  // namespace

int CTrackApi::FormatLatitude(int live, int index, std::string& text, int style) const {
  const double v = GetLatitude(live, index);
  text = v >= -90 && v <= 90 ? formatCoordinate(v, style, true) : std::string();
  return text.empty() ? 0 : 1;
}

std::string coordinateTextUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out += c;
    } else {  // the texts are Latin-1: each high byte is one character of two UTF-8 bytes
      out += static_cast<char>(0xC0 | (b >> 6));
      out += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return out;
}

int CTrackApi::FormatLongitude(int live, int index, std::string& text, int style) const {
  const double v = GetLongitude(live, index);
  text = v >= -180 && v <= 180 ? formatCoordinate(v, style, false) : std::string();
  return text.empty() ? 0 : 1;
}

}  // namespace recorder
