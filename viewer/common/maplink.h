#pragma once
// The activity report's links: a street address found by the map control near a track point,
// linked to a web street map centred there.
//
// The link text is the answer's house-number range, street, place, state and ZIP code as one
// postal line; when the control finds no street, cannot answer, or answers with nothing usable,
// it is the point's coordinates instead. The address is one of two web street maps chosen by
// REPORT LINK (1 the second kind, any other value the first); numbers are "%f" in the C locale.
// Everything from the control is escaped, so any answer gives exactly one anchor.
#include <array>
#include <string>
#include <string_view>

#include "recorder/ctrackapi.h"
#include "viewer/common/addresslookup.h"

namespace viewer {

// The web street maps, in one place: the first kind takes a query point and a map centre, the
// second a centre, a zoom level and a pushpin.
inline constexpr const char* kStreetMapFirstBase = "https://maps.google.com/maps";
inline constexpr const char* kStreetMapSecondBase = "https://www.bing.com/maps/default.aspx";
inline constexpr const char* kStreetMapPushpinToken = "pin";

// The search radius in miles of each look-up.
inline constexpr double kLookupRadiusMiles = 2.0;

// The five address pieces of an answer, each with its separator ("street, ", "place, ",
// "range ", "state ", "zip"), or empty.
using AddressPieces = std::array<std::string, 5>;

// Cuts the control's answer at its TABs into pieces 1..5 (the fifth only when a TAB follows it);
// a piece that is empty or contains "N/A" stays empty.
AddressPieces SplitAddress(std::string_view answer);
// Piece 3, 1, 2, 4 and 5 joined: "12 - 98 MAIN ST, SPRINGFIELD, IL 62701".
std::string JoinAddress(const AddressPieces& pieces);

// The web address for a point (unescaped).
std::string MapLinkAddress(double latitude, double longitude, int reportLink);

// The anchor for stored point `index` of the store, its text from `lookup` (which may be null:
// then the coordinates).
std::string MakeMapLink(AddressLookup* lookup, const recorder::CTrackApi& store, int index, int reportLink);
// The same for an answer already in hand (nothing: the control could not answer).
std::string MapLinkFromAnswer(const std::optional<std::string>& answer, double latitude, double longitude,
                              const std::string& coordinatesText, int reportLink);

}  // namespace viewer
