// The track store's extents: the bounds and altitude extremes of the stored points, their plot
// coordinates within the bounds, and the fixed area of live tracking.
#include <cmath>
#include <new>

#include "recorder/ctrackapi.h"

namespace recorder {

int CTrackApi::GetMaxAltitude(int* index) const {
  if (index) *index = maxAltitudeIndex_;
  return maxAltitude_;
}
int CTrackApi::GetMinAltitude(int* index) const {
  if (index) *index = minAltitudeIndex_;
  return minAltitude_;
}
double CTrackApi::GetEastBound(int* index) const {
  if (index) *index = east_.index;
  return east_.value;
}
double CTrackApi::GetSouthBound(int* index) const {
  if (index) *index = south_.index;
  return south_.value;
}
double CTrackApi::GetWestBound(int* index) const {
  if (index) *index = west_.index;
  return west_.value;
}
double CTrackApi::GetNorthBound(int* index) const {
  if (index) *index = north_.index;
  return north_.value;
}

void CTrackApi::resetExtents() {
  north_ = {-90, 0, 0};
  east_ = {-180, 0, 0};
  south_ = {90, 0, 0};
  west_ = {180, 0, 0};
}

void CTrackApi::noteExtents(const TrackPointRecord& r, int index) {
  if (r.latitude > north_.value) north_.value = r.latitude, north_.index = index;
  if (r.latitude < south_.value) south_.value = r.latitude, south_.index = index;
  if (r.longitude > east_.value) east_.value = r.longitude, east_.index = index;
  if (r.longitude < west_.value) west_.value = r.longitude, west_.index = index;
}

void CTrackApi::noteAltitude(int index) {
  const int a = CTrackApi::GetAltitude(0, index, 0);
  if (a == kNoAltitude) return;
  if (a > maxAltitude_) maxAltitude_ = a, maxAltitudeIndex_ = index;
  if (a < minAltitude_) minAltitude_ = a, minAltitudeIndex_ = index;
}

void CTrackApi::noteStoredAltitude(const TrackPointRecord& r, int index) {
  const int a = altitudeOf(r, 0);
  if (a == kNoAltitude) return;
  if (a > maxAltitude_) maxAltitude_ = a, maxAltitudeIndex_ = index;
  if (a < minAltitude_) minAltitude_ = a, minAltitudeIndex_ = index;
}

void CTrackApi::finishExtents() {
  if (std::fabs(north_.value - south_.value) < 0.001 || std::fabs(east_.value - west_.value) < 0.001) {
    west_.value -= 0.01;
    east_.value += 0.01;
    south_.value -= 0.01;
    north_.value += 0.01;
  }
  const double margin = static_cast<double>(0.05f);
  const double m = (east_.value - west_.value) * margin;
  east_.edge = east_.value + m;
  west_.edge = west_.value - m;
  const double n = (north_.value - south_.value) * margin;
  north_.edge = north_.value + n;
  south_.edge = south_.value - n;
}

double CTrackApi::plotX(double longitude) const { return (longitude - west_.value) / (east_.value - west_.value); }
double CTrackApi::plotY(double latitude) const { return (latitude - south_.value) / (north_.value - south_.value); }

bool CTrackApi::computeStoredPlot() {
  try {
    storedPlot_.resize(static_cast<size_t>(storedCount_));
  } catch (const std::bad_alloc&) {
    storedPlot_ = {};
    return false;
  }
  for (int i = 0; i < storedCount_; ++i) {
    storedPlot_[i].x = plotX(stored_[i].longitude);
    storedPlot_[i].y = plotY(stored_[i].latitude);
  }
  return true;
}

int CTrackApi::ComputeExtents(int first, int last) {
  if (first < 0 || first >= storedCount_ || last <= 0 || last >= storedCount_) return 0;
  resetExtents();
  for (int i = first; i <= last; ++i) noteExtents(stored_[i], i);
  finishExtents();
  return computeStoredPlot() ? 1 : 0;
}

void CTrackApi::SetArea(int fixed, double east, double south, double west, double north) {
  areaFixed_ = fixed;
  if (fixed == 0) return;
  if (east != 0 && south != 0 && west != 0 && north != 0) {
    east_ = {east, east, 0};
    north_ = {north, north, 1};
    west_ = {west, west, 2};
    south_ = {south, south, 3};
  }
  ResetLivePoints();
}

void CTrackApi::SetAreaAndReplot(double east, double south, double west, double north) {
  if (!areaFixed_ || east == 0 || south == 0 || west == 0 || north == 0) return;
  east_ = {east, east, 0};
  north_ = {north, north, 1};
  west_ = {west, west, 2};
  south_ = {south, south, 3};
  for (int i = 0; i < liveCount_; ++i) {
    livePlot_[i].x = plotX(live_[i].longitude);
    livePlot_[i].y = plotY(live_[i].latitude);
  }
}

}  // namespace recorder
