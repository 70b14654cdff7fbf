#pragma once
// The search behind the "Find Street" form, apart from its window: the house number taken off the
// street text, the walk over the county members of the chosen states around a centre (hits
// accumulate over all members, at most 1000), and the two orders of the hit list.
//
// The walk reports after every member and asks whether to stop before the next one; the form
// lets its window's events through there, so "&Cancel" is heard while it runs.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mapcontrol/engine/real6.h"
#include "mapcontrol/engine/shortstr.h"
#include "mapcontrol/search/streetsearch.h"

namespace mapsearch {

// "123 MAIN ST": a first word of digits only is the house number and leaves the text; otherwise
// the house number is 0 and the text stays whole.
void SplitHouseNumber(const ShortStr& text, int32_t& house, ShortStr& rest);

struct StreetQuery {
  ShortStr street;     // normalised, without the house number
  ShortStr cross;      // normalised; empty: none
  int32_t house = 0;
  int stateIndex = 0;  // 1..56; 0: every state
  double radius = 8;   // miles around the centre
  MapUnit centreX = 0, centreY = 0;
};

struct StreetWalk {
  // After each member: hits so far, the member's number (1-based) and the archive's members.
  std::function<void(int hits, int member, int members)> progress;
  // Asked before each member; true ends the walk.
  std::function<bool()> stop;
  // An archive that exists but cannot be read.
  std::function<void()> unreadable;
};

// Searches the state archives as the form does; returns false when the walk was stopped.
bool SearchStateStreets(const StreetQuery& q, std::vector<TStreetHit>& hits, int16_t& count, const StreetWalk& walk);

// Orders the hits by their text (byte-wise). A first hit that begins with "*" is the crossing of
// the two streets: its "*" goes and the list is cut to that hit.
void SortHitsByText(std::vector<TStreetHit>& hits, int16_t& count);
// The "Name" (1), "City" (2) and "Dist" (5) orders. Names and cities compare as text (at most 30
// characters of the key); distances compare as numbers, nearer first; equal keys keep their order.
void SortHitsByMode(std::vector<TStreetHit>& hits, int count, int mode);
// The text key of the "Name" and "City" orders.
std::string HitSortKey(const TStreetHit& hit, int mode);

}  // namespace mapsearch
