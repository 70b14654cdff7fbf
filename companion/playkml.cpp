// The Play page's Google Earth export: the viewer's KML writer and launcher in their companion
// form, with the KML settings taken from the sheet's.
#include "companion/ccontrolpage1.h"
#include "companion/companionsettings.h"
#include "viewer/common/googleearth.h"

namespace companion {

namespace {

class CompanionKml : public PlayPageKml {
 public:
  CompanionKml() : export_(viewer::GoogleEarthSetup::companion()) {}

  bool WriteKml(QWidget* owner, const recorder::CTrackApi& store, const CompanionSettings& s) override {
    viewer::KmlSettings k;
    k.google = s.googleSampling;
    k.lineColor = static_cast<uint32_t>(s.googleLineColour);
    k.breakInterval = s.googleBreakInterval;
    k.displayUnit = s.unit;
    k.twelveHour = s.twelveHour != 0;
    return export_.WriteKml(owner, store, k) == viewer::KmlOutcome::Opened;
  }
  void DeleteTempKmlFiles() override { export_.DeleteTempKmlFiles(); }

 private:
  viewer::GoogleEarthExport export_;
};

}  // namespace

std::unique_ptr<PlayPageKml> makePlayPageKml() { return std::make_unique<CompanionKml>(); }

}  // namespace companion
