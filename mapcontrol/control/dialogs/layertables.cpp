/*
 * Supplies two fixed name tables in which a name's position is its code. Both are built on first
 * use and returned by reference, and their views point at string literals, so a view stays valid
 * after the call.
 */
#include "mapcontrol/control/dialogs/layertables.h"

namespace mapcontrol {

// Spellings are the map data's own ("LOUISIANNA", "PEURTO RICO") and stay as they are.
const std::array<std::string_view, 73>& StateNames() {
  // Position 6 is California and 71 the Northwest Territories. The empty strings at 0, 3, 7, 14,
  // 58, 59 and 72 hold unused places: removing one would shift every later name to a wrong code,
  // and the compiler would not object, since a short list is filled up with empty views. Text
  // before the colon is the two-letter abbreviation.
  static const std::array<std::string_view, 73> names = {
      "", "AL:ALABAMA", "AK:ALASKA", "", "AZ:ARIZONA", "AR:ARKANSAS", "CA:CALIFORNIA", "", "CO:COLORADO",
      "CT:CONNECTICUT", "DE:DELAWARE", "DC:DISTRICT OF COLUMBIA", "FL:FLORIDA", "GA:GEORGIA", "", "HI:HAWAII",
      "ID:IDAHO", "IL:ILLINOIS", "IN:INDIANA", "IA:IOWA", "KS:KANSAS", "KY:KENTUCKY", "LA:LOUISIANNA",
      "ME:MAINE", "MD:MARYLAND", "MA:MASSACHUSETTS", "MI:MICHIGAN", "MN:MINNESSOTA", "MS:MISSISSIPPI",
      "MO:MISSOURI", "MT:MONTANA", "NE:NEBRASKA", "NV:NEVADA", "NH:NEW HAMPSHIRE", "NJ:NEW JERSEY",
      "NM:NEW MEXICO", "NY:NEW YORK", "NC:NORTH CAROLINA", "ND:NORTH DAKOTA", "OH:OHIO", "OK:OKLAHOMA",
      "OR:OREGON", "PA:PENNSYLVANIA", "PR:PEURTO RICO", "RI:RHODE ISLAND", "SC:SOUTH CAROLINA",
      "SD:SOUTH DAKOTA", "TN:TENNESSEE", "TX:TEXAS", "UT:UTAH", "VT:VERMONT", "VA:VIRGINIA",
      "VI:VIRGIN ISLANDS", "WA:WASHINGTON", "WV:WEST VIRGINIA", "WI:WISCONSIN", "WY:WYOMING", "MX:MEXICO", "",
      "", "AB:ALBERTA", "BC:BRITISH COLUMBIA", "MB:MANITOBA", "NB:NEW BRUNSWICK", "NF:NEWFOUNDLAND",
      "NS:NOVA SCOTIA", "ON:ONTARIO", "PE:PRINCE EDWARD ISLAND", "QC:QUEBEC", "SK:SASKATCHEWAN", "YK:YUKON",
      "NT:NORTHWEST TERRITORIES", "",
  };
  return names;
}

const std::array<std::string_view, 73>& LandmarkNames() {
  // Position 0 is empty, so the names run from 1 (*airport) to 72 (woods). Four carry a leading
  // asterisk, at 1, 19, 41 and 53; it is part of the string, so a comparison or display has to
  // allow for it.
  static const std::array<std::string_view, 73> names = {
      "", "*airport", "arch", "area", "arroyo", "bar", "basin", "bay", "beach", "bench", "bend", "bridge",
      "building", "canal", "cape", "cave", "cemetery", "channel", "church", "*civil", "cliff", "crater",
      "crossing", "dam", "desert", "dike", "falls", "flat", "forest", "gap", "geyser", "glacier", "gut",
      "harbor", "hill", "hospital", "island", "isthmus", "lake", "lava", "levee", "*locale", "marsh",
      "meadow", "military", "mine", "oilfield", "other", "park", "pass", "pillar", "plain", "p o", "*ppl",
      "range", "rapids", "reserve", "reservoir", "ridge", "rock", "school", "sea", "slope", "spring",
      "stream", "summit", "swamp", "tower", "trail", "tunnel", "valley", "well", "woods",
  };
  return names;
}

}  // namespace mapcontrol
