#pragma once
// What the recorder library needs of the program that hosts it: a message box, the one-line wait
// popup, the wait cursor, a beep, and the viewer settings the track store reads and writes. The
// GUI programs implement it through the platform prompt service; the default implementation
// writes messages to standard error and keeps the settings in memory, for tools and tests.
#include <string>
#include <vector>

#include "recorder/storesettings.h"

namespace recorder {

class RecorderServices {
 public:
  enum class MessageKind { Warning = 0, Information = 1 };

  virtual ~RecorderServices() = default;

  // A modal message with one OK button; the caller does not look at the answer.
  virtual void showMessage(const std::string& text, const std::string& caption, MessageKind kind) = 0;
  virtual void showWaitPopup(const std::string& text) = 0;
  virtual void closeWaitPopup() = 0;
  virtual void beginWaitCursor() = 0;
  virtual void endWaitCursor() = 0;
  virtual void beep() = 0;

  virtual ViewerStoreSettings readStoreSettings() = 0;
  virtual void writeStoreSettings(const ViewerStoreSettings& settings) = 0;
};

// Messages to standard error (unless quiet), settings in memory; remembers every message shown.
class ConsoleRecorderServices : public RecorderServices {
 public:
  explicit ConsoleRecorderServices(bool quiet = false) : quiet_(quiet) {}

  void showMessage(const std::string& text, const std::string& caption, MessageKind kind) override;
  void showWaitPopup(const std::string& text) override;
  void closeWaitPopup() override;
  void beginWaitCursor() override { ++waitCursorDepth_; }
  void endWaitCursor() override {
    if (waitCursorDepth_ > 0) --waitCursorDepth_;
  }
  void beep() override;
  ViewerStoreSettings readStoreSettings() override { return settings_; }
  void writeStoreSettings(const ViewerStoreSettings& settings) override { settings_ = settings; }

  const std::vector<std::string>& messages() const { return messages_; }
  int waitCursorDepth() const { return waitCursorDepth_; }
  bool waitPopupShown() const { return popupShown_; }

 private:
  bool quiet_;
  std::vector<std::string> messages_;
  int waitCursorDepth_ = 0;
  bool popupShown_ = false;
  ViewerStoreSettings settings_;
};

// The services used by a track store that was given none: a quiet console implementation.
RecorderServices& defaultRecorderServices();

}  // namespace recorder
