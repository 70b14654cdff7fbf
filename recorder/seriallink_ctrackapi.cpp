// The track store's serial operations: thin members over its SerialLink.
#include "recorder/ctrackapi.h"

namespace recorder {

SerialLink& CTrackApi::Link() {
  if (!link_) {
    link_ = std::make_unique<SerialLink>();
    if (variant_ == TrackApiVariant::Companion) link_->setSettleMs(0);
  }
  return *link_;
}

int CTrackApi::OpenPort(const std::string& device, int baud, int startReader, int flowControl) {
  if (variant_ == TrackApiVariant::Companion) flowControl = 0;
  services().beginWaitCursor();
  const int handle = Link().openPort(device, baud, startReader != 0, flowControl != 0);
  services().endWaitCursor();
  return handle;
}

void CTrackApi::SetBaudRate(int baud, int handle, int flowControl) {
  if (variant_ == TrackApiVariant::Companion) flowControl = 0;
  Link().setBaudRate(baud, handle, flowControl != 0);
}

int CTrackApi::WriteBytes(const uint8_t* bytes, int length, int handle) {
  if (!bytes || length < 0) return 0;
  return Link().writeBytes(bytes, static_cast<size_t>(length), handle);
}

void CTrackApi::ClosePort(int handle, int stopReader) {
  services().beginWaitCursor();
  Link().closePort(handle, stopReader != 0);
  services().endWaitCursor();
}

}  // namespace recorder
