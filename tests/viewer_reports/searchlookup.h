#pragma once
// A look-up that runs the map control's own closest-street search (FindClosestStreet and its
// Result) over a map data folder, without the control around it: real addresses of the
// synthetic city for the report tests and the benchmark.
#include <optional>
#include <string>

#include "tests/mapengine_core/fakemaphost.h"
#include "viewer/common/addresslookup.h"

namespace reporttest {

class SearchLookup : public viewer::AddressLookup {
 public:
  // `data`: a map data folder (ending in "/"), `index` its search-data folder.
  SearchLookup(const std::string& data, const std::string& index);
  ~SearchLookup() override;
  bool ready() const { return ready_; }
  std::optional<std::string> closestStreet(double longitude, double latitude, double radiusMiles) override;

  static std::string syntheticData() { return std::string(PROJECT_BINARY_DIR) + "/mapdata/synthetic/"; }
  static std::string syntheticIndex() { return std::string(PROJECT_BINARY_DIR) + "/mapdata/synthetic-index/"; }

 private:
  mapengine::test::FakeMapHost host_;
  bool ready_ = false;
};

}  // namespace reporttest
