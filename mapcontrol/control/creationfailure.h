#pragma once
// A class of the control's server that cannot make an instance: the factory answers the host
// E_UNEXPECTED with the reason as error information (comlite), and the user sees the reason in a
// message box, as the control's class library shows it. The box goes through the prompt service.
#include <string>

#include "platform/comlite/server.h"

namespace mapcontrol {

// `make` with the message box on a failure (an exception, or no object); the failure itself is
// passed on to the factory unchanged.
comlite::ClassEntry::Creator showingCreationFailures(comlite::ClassEntry::Creator make, std::string className);

}  // namespace mapcontrol
