#include "recorder/recorderservices.h"

#include <cstdio>

namespace recorder {

void ConsoleRecorderServices::showMessage(const std::string& text, const std::string& caption, MessageKind) {
  messages_.push_back(text);
  if (!quiet_) std::fprintf(stderr, "%s%s%s\n", caption.c_str(), caption.empty() ? "" : ": ", text.c_str());
}

void ConsoleRecorderServices::showWaitPopup(const std::string& text) {
  popupShown_ = true;
  if (!quiet_) std::fprintf(stderr, "%s\n", text.c_str());
}

void ConsoleRecorderServices::closeWaitPopup() { popupShown_ = false; }

void ConsoleRecorderServices::beep() {
  if (!quiet_) std::fputc('\a', stderr);
}

RecorderServices& defaultRecorderServices() {
  static ConsoleRecorderServices services(true);
  return services;
}

}  // namespace recorder
