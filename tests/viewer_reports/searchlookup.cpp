#include "searchlookup.h"

#include "mapcontrol/search/closeststreet.h"
#include "tests/mapsearch/searchengine.h"

namespace reporttest {

SearchLookup::SearchLookup(const std::string& data, const std::string& index) {
  // The engine as a control starts it on a data folder.
  searchtest::startSearchEngine(&host_);
  ready_ = searchtest::openSearchData(data, index);
}

SearchLookup::~SearchLookup() { searchtest::stopSearchEngine(&host_); }

std::optional<std::string> SearchLookup::closestStreet(double longitude, double latitude, double radiusMiles) {
  if (!ready_) return std::nullopt;
  mapsearch::FindClosestStreet(longitude, latitude, radiusMiles);
  return host_.resultText.str();
}

}  // namespace reporttest
