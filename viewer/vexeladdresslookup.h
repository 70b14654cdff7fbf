#pragma once
// The activity report's street look-ups: a map control asked FindClosest and read back through
// Result. The frame's report of a period asks a control made for the report in a hidden window, on
// the viewer's map data; the track view's report asks the control the view shows.
#include <QWidget>

#include <memory>
#include <optional>
#include <string>

#include "viewer/common/addresslookup.h"
#include "viewer/cvexel.h"

namespace viewer {

class VexelAddressLookup : public AddressLookup {
 public:
  // `mapDataPath` is "Map Data File Path"; the control is made only when its data folder holds the
  // state archive. Without a control every answer is "cannot tell" (the report shows coordinates).
  explicit VexelAddressLookup(const std::string& mapDataPath);
  ~VexelAddressLookup() override;
  bool ready() const { return vexel_.IsCreated(); }
  std::optional<std::string> closestStreet(double longitude, double latitude, double radiusMiles) override;

 private:
  std::unique_ptr<QWidget> host_;
  CVexel vexel_;
};

class ShownVexelLookup : public AddressLookup {
 public:
  explicit ShownVexelLookup(CVexel& vexel) : vexel_(vexel) {}
  std::optional<std::string> closestStreet(double longitude, double latitude, double radiusMiles) override;

 private:
  CVexel& vexel_;
};

}  // namespace viewer
