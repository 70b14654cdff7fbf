#pragma once
// The recording unit's port search, without windows: the COM ports are opened one after another
// and each listens for NMEA; the first port on which a "$GP" sentence arrives is the unit's.
#include <string>
#include <string_view>

#include "recorder/ctrackapi.h"
#include "recorder/downloadsequence_receiver.h"

namespace recorder {

// The probe of a port search: the COM port resolves and opens at all (it exists and nobody holds
// it). The probe's opening is closed again at once.
bool portTakesProbe(const std::string& name);

inline constexpr int kTimerPortListen = 2001;
inline constexpr int kPortListenMs = 2000;

class PortSearchShell {
 public:
  virtual ~PortSearchShell() = default;
  virtual void status(std::string_view text) = 0;
  virtual void showPopup(std::string_view text) = 0;  // centred over the parent window
  virtual void closePopup() = 0;
  virtual void notice(std::string_view text, std::string_view caption, int kind) = 0;
  virtual void startTimer(int id, int ms) = 0;
  virtual void stopTimer(int id) = 0;
  virtual void pause(int ms, bool dispatch = false) = 0;
  virtual void startReader() = 0;
  virtual void stopReader() = 0;
  virtual void beginWait() = 0;
  virtual void endWait() = 0;
  // The port name changed ("COMn" when found, "UNASSIGNED" when not).
  virtual void portChanged(const std::string& name) = 0;
};

class PortSearch {
 public:
  // `serialKind` is "SERIAL"; the probing baud is "NMEA BAUD" for a USB unit, else 4800.
  PortSearch(CTrackApi& api, PortSearchShell& shell, int serialKind, int nmeaBaud);

  std::string portName = "COM1";
  ReceiveShared& shared() { return shared_; }
  bool searching() const { return searching_; }
  int probeNumber() const { return probe_; }
  bool portOpen() { return api_.Link().isOpen(); }
  void setKind(int serialKind, int nmeaBaud);

  void onAutoFind();
  bool openPortAndListen(const std::string& path);
  void stopSearch();
  void onTimer(int id);
  void onNmeaLine(std::string_view line);

 private:
  void probeFrom(int number);
  void notFound();

  CTrackApi& api_;
  PortSearchShell& shell_;
  int serialKind_;
  int probingBaud_;
  ReceiveShared shared_;
  int probe_ = 0;
  bool searching_ = false;
};

}  // namespace recorder
