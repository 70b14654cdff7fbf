// The Play page's Google Earth export until the viewer's KML writer and launcher are linked in:
// the button says so and writes nothing.
#include "companion/ccontrolpage1.h"
#include "companion/companiontext.h"
#include "platform/gui/promptservice.h"

namespace companion {

namespace {

class PendingKml : public PlayPageKml {
 public:
  bool WriteKml(QWidget* owner, const recorder::CTrackApi&, const CompanionSettings&) override {
    platform::PromptService::instance().messageBox("Google Earth export is not available in this build.",
                                                   text::kCaption183, platform::MessageIcon::Warning,
                                                   platform::MessageButtons::Ok, owner);
    return false;
  }
  void DeleteTempKmlFiles() override {}
};

}  // namespace

std::unique_ptr<PlayPageKml> makePlayPageKml() { return std::make_unique<PendingKml>(); }

}  // namespace companion
