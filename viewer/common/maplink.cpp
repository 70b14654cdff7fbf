/*
 * Turns a track point into an HTML link whose text is a street address or, failing that, the
 * coordinates. MakeMapLink asks the look-up and formats the coordinates, then MapLinkFromAnswer
 * splits, reorders and cleans the answer and wraps it around the address from MapLinkAddress.
 * Escaping comes last, when the anchor is put together.
 */
#include "viewer/common/maplink.h"

#include <cmath>

#include "platform/core/numbers.h"
#include "viewer/common/reporttext.h"

namespace viewer {

AddressPieces SplitAddress(std::string_view answer) {
  AddressPieces pieces;
  std::string_view rest = answer;
  for (std::string& piece : pieces) {
    const size_t tab = rest.find('\t');
    if (tab == std::string_view::npos) break;  // this piece and the later ones stay empty
    piece = std::string(rest.substr(0, tab));
    rest.remove_prefix(tab + 1);
  }
  // Indexed in the answer's order: street, place, range, state, ZIP. A dropped piece takes its
  // separator with it.
  static constexpr const char* kSeparators[] = {", ", ", ", " ", " ", ""};
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (pieces[i].empty() || pieces[i].find("N/A") != std::string::npos) {
      pieces[i].clear();
    } else {
      pieces[i] += kSeparators[i];
    }
  }
  return pieces;
}

// Needs no separators of its own, as SplitAddress has already attached them; the range moves ahead
// of the street.
std::string JoinAddress(const AddressPieces& p) { return p[2] + p[0] + p[1] + p[3] + p[4]; }

std::string MapLinkAddress(double latitude, double longitude, int reportLink) {
  const std::string lat = platform::cformat("%f", latitude), lon = platform::cformat("%f", longitude);
  if (reportLink == 1) {
    return std::string(kStreetMapSecondBase) + "?v=2&cp=" + lat + "~" + lon + "&style=r&lvl=16&rtp=null~null&sp=" +
           kStreetMapPushpinToken + "_Selected%2520Location%2520from%2520Activity%2520Report";
  }
  // Only values above 0 count as north or east.
  const char ns = latitude > 0 ? 'n' : 's', ew = longitude > 0 ? 'e' : 'w';
  // The query carries the sign as a letter, so -33.5 becomes 33.500000s, while the map centre
  // after ll= keeps the signed numbers.
  return std::string(kStreetMapFirstBase) + "?f=q&hl=en&q=+" + platform::cformat("%f", std::fabs(latitude)) + ns +
         "," + platform::cformat("%f", std::fabs(longitude)) + ew + "&t=h&om=1&ll=" + lat + "," + lon +
         "&spn=0.004966,0.013218";
}

std::string MapLinkFromAnswer(const std::optional<std::string>& answer, double latitude, double longitude,
                              const std::string& coordinatesText, int reportLink) {
  std::string text;
  // Cleaning before the test below turns control characters into blanks, so an answer made only of
  // them also falls back to the coordinates.
  if (answer && answer->size() >= 2) text = cleanUtf8(JoinAddress(SplitAddress(*answer)));
  // An answer with no usable piece would make an empty, invisible link: the coordinates instead.
  if (text.find_first_not_of(" ,\t") == std::string::npos) text = coordinatesText;
  std::string out = "<a href=\"";
  appendEscaped(out, MapLinkAddress(latitude, longitude, reportLink));
  out += "\">";
  appendEscaped(out, text);
  out += "</a>";
  return out;
}

std::string MakeMapLink(AddressLookup* lookup, const recorder::CTrackApi& store, int index, int reportLink) {
  // Mind the argument order: closestStreet takes the longitude first, MapLinkFromAnswer the
  // latitude.
  const double lon = store.GetLongitude(0, index), lat = store.GetLatitude(0, index);
  std::optional<std::string> answer;
  if (lookup) answer = lookup->closestStreet(lon, lat, kLookupRadiusMiles);
  std::string latText, lonText;
  store.FormatLatitude(0, index, latText, 2);
  store.FormatLongitude(0, index, lonText, 2);
  return MapLinkFromAnswer(answer, lat, lon, latText + "        " + lonText, reportLink);
}

}  // namespace viewer
