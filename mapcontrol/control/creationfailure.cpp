/*
 * Wraps a server class's creator so that the user sees a message box when no object comes of it.
 * The returned closure owns both the creator and the class name, and the caller still receives the
 * original exception or the empty pointer.
 */
#include "mapcontrol/control/creationfailure.h"

#include <QString>

#include <exception>

#include "platform/gui/promptservice.h"

namespace mapcontrol {

namespace {

void show(const std::string& text) {
  platform::PromptService::instance().messageBox(QString::fromStdString(text), QStringLiteral("Geodrel40"),
                                                 platform::MessageIcon::Error, platform::MessageButtons::Ok);
}

}  // namespace

comlite::ClassEntry::Creator showingCreationFailures(comlite::ClassEntry::Creator make, std::string className) {
  return [make = std::move(make), className = std::move(className)](comlite::LiveCount* live) {
    comlite::ComPtr<comlite::Unknown> made;
    try {
      made = make(live);
    } catch (const std::exception& e) {
      show("Creating " + className + " failed: " + e.what());
      // A bare throw passes on the same exception object, so its type survives.
      throw;
    } catch (...) {
      show("Creating " + className + " failed");
      throw;
    }
    // A creator may also fail without throwing.
    if (!made) show("Creating " + className + " failed");
    return made;
  };
}

}  // namespace mapcontrol
