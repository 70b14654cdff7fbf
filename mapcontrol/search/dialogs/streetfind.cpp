/*
 * Narrows a street search in two steps, first to states and then to archive members near the
 * centre, and gives each member that is left to StreetSearch with one hit list and count for the
 * whole walk. The sorts work on that list afterwards: SortHitsByText may shorten it and sets count
 * to its length, while SortHitsByMode only reorders the first count entries. The walk leaves its
 * radius in searchState() and holds CitySuffix there only while it runs.
 */
#include "mapcontrol/search/dialogs/streetfind.h"

#include <algorithm>
#include <filesystem>

#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/textutil.h"
#include "mapcontrol/search/searchstate.h"
#include "mapcontrol/search/statearchives.h"

namespace mapsearch {

using namespace mapengine;

void SplitHouseNumber(const ShortStr& text, int32_t& house, ShortStr& rest) {
  house = 0;
  std::string_view v = text.view();
  while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
  const size_t end = v.find(' ');
  const std::string_view word = v.substr(0, end);
  // At most nine digits, so the largest number, 999999999, fits int32_t and std::stol cannot
  // overflow. "12A" or a ten-digit word stays part of the street text.
  const bool digits = !word.empty() && word.size() <= 9 &&
                      std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!digits) {
    rest = text;
    return;
  }
  house = int32_t(std::stol(std::string(word)));
  std::string_view after = end == std::string_view::npos ? std::string_view() : v.substr(end);
  while (!after.empty() && after.front() == ' ') after.remove_prefix(1);
  rest = ShortStr(after);
}

bool SearchStateStreets(const StreetQuery& q, std::vector<TStreetHit>& hits, int16_t& count, const StreetWalk& walk) {
  SearchState& st = searchState();
  st.SearchRadius = q.radius;
  double sx = 0, sy = 0;
  // With no spans there is nothing to walk; true still means "not stopped", and hits and count
  // stay as they came.
  if (!RadiusToSpans(q.centreX, q.centreY, q.radius, sx, sy)) return true;
  const std::string folder = mapSettings().Path_states;
  bool stopped = false;
  for (int state = 1; state <= 56 && !stopped; ++state) {
    if (q.stateIndex != 0 && state != q.stateIndex) continue;
    const ShortStr& code = StateCodeTable()[size_t(state)];
    if (code.empty() || !StateNear(state, q.centreX, q.centreY, sx, sy)) continue;
    st.CitySuffix = ShortStr(",") + code;
    const std::string path = StateArchivePath(state);
    std::vector<ShortStr> members;
    if (!ReadArchiveMembers(path, members)) {
      // A state whose archive is absent is passed over silently; only a file that is there but
      // gave no member list is reported. The error_code keeps exists from throwing.
      std::error_code ec;
      if (std::filesystem::exists(path, ec) && walk.unreadable) walk.unreadable();
      continue;
    }
    const std::string archive = path.substr(path.find_last_of(kPathSep) + 1);
    for (size_t m = 0; m < members.size(); ++m) {
      if (walk.stop && walk.stop()) {
        stopped = true;
        break;
      }
      // Called before this member is searched, so count covers only the members before it.
      if (walk.progress) walk.progress(count, int(m) + 1, int(members.size()));
      if (!MemberNear(members[m], q.centreX, q.centreY, sx, sy)) continue;
      HeldMember held(folder, archive, members[m], false);
      if (!held.slot()) continue;
      StreetSearch(q.street, q.cross, false, q.centreY, q.centreX, count, hits, q.house, int16_t(held.slot()));
    }
  }
  // A stopped walk comes through here too, so neither the suffix nor the status text outlives it.
  st.CitySuffix.clear();
  SearchStatus("");
  return !stopped;
}

void SortHitsByText(std::vector<TStreetHit>& hits, int16_t& count) {
  // The list may be longer than count; the surplus goes before sorting, and a negative count
  // empties the list.
  if (int(hits.size()) > count) hits.resize(size_t(std::max<int16_t>(count, 0)));
  std::stable_sort(hits.begin(), hits.end(),
                   [](const TStreetHit& a, const TStreetHit& b) { return a.text.view() < b.text.view(); });
  // "*" sorts before digits and letters in byte order, which brings a crossing to the front.
  if (!hits.empty() && hits.front().text.size() > 0 && hits.front().text[0] == '*') {
    TStreetHit crossing = hits.front();
    crossing.text = ShortStr(crossing.text.view().substr(1));
    hits.assign(1, crossing);
  }
  count = int16_t(hits.size());
}

namespace {

std::string streetName(const TStreetHit& h) {
  const std::string_view v = h.text.view();
  return std::string(v.substr(0, v.find('\t')));
}

}  // namespace

// In mode 2, "MAIN ST\tDENVER" gives "DENVERMAIN ST", so hits in one city follow by street.
// Without a tab the key is the name alone.
std::string HitSortKey(const TStreetHit& hit, int mode) {
  const std::string_view v = hit.text.view();
  std::string key;
  if (mode == 2) {
    const size_t tab = v.find('\t');
    key = std::string(tab == std::string_view::npos ? std::string_view() : v.substr(tab + 1)) + streetName(hit);
  } else {
    key = std::string(v);
  }
  return key.substr(0, 30);
}

void SortHitsByMode(std::vector<TStreetHit>& hits, int count, int mode) {
  // Hits beyond count keep their places, and a count larger than the list is cut to it.
  count = std::clamp(count, 0, int(hits.size()));
  if (mode == 5) {
    // By the distance itself: as text "10.5" would come before "9.5".
    std::stable_sort(hits.begin(), hits.begin() + count, [](const TStreetHit& a, const TStreetHit& b) {
      if (a.distance != b.distance) return a.distance < b.distance;
      return streetName(a) < streetName(b);
    });
    return;
  }
  std::stable_sort(hits.begin(), hits.begin() + count, [mode](const TStreetHit& a, const TStreetHit& b) {
    return HitSortKey(a, mode) < HitSortKey(b, mode);
  });
}

}  // namespace mapsearch
