#include "recorder/portsearch.h"

#include <cctype>

#include "platform/core/serialport.h"

namespace recorder {

namespace {
bool startsWithGp(std::string_view line) {
  return line.size() >= 3 && line[0] == '$' && std::toupper(static_cast<unsigned char>(line[1])) == 'G' &&
         std::toupper(static_cast<unsigned char>(line[2])) == 'P';
}
}  // namespace

PortSearch::PortSearch(CTrackApi& api, PortSearchShell& shell, int serialKind, int nmeaBaud)
    : api_(api), shell_(shell) {
  setKind(serialKind, nmeaBaud);
  shared_.mode.store(3);
}

void PortSearch::setKind(int serialKind, int nmeaBaud) {
  serialKind_ = serialKind;
  probingBaud_ = serialKind == 0 ? nmeaBaud : 4800;
}

void PortSearch::onAutoFind() {
  shell_.beginWait();
  shell_.showPopup(" Locating device... ");
  shell_.pause(0, true);
  shell_.status(" Locating device... ");
  searching_ = true;
  probeFrom(1);
  shell_.endWait();
}

bool portTakesProbe(const std::string& name) {
  if (!platform::ComPortMap::resolve(name).ok()) return false;
  platform::SerialPort probe;
  return probe.open(name, platform::SerialConfig{}).ok();
}

void PortSearch::probeFrom(int number) {
  for (int n = number; n <= platform::ComPortMap::kLastPort; ++n) {
    const std::string name = platform::ComPortMap::portName(n);
    if (!portTakesProbe(name)) continue;
    probe_ = n;
    // A port that opens for the probe but not for listening is passed over.
    if (openPortAndListen(name)) return;
  }
  notFound();
}

void PortSearch::notFound() {
  searching_ = false;
  shell_.closePopup();
  portName = "UNASSIGNED";
  shell_.portChanged(portName);
  shell_.status("Track recording device not found.");
  shell_.notice("Could not find module.  Please check unit power status and port assignment.", "NOT FOUND", 0);
}

bool PortSearch::openPortAndListen(const std::string& path) {
  shell_.beginWait();
  struct End {
    PortSearchShell& s;
    ~End() { s.endWait(); }
  } end{shell_};
  const bool flow = serialKind_ > 1;
  if (portOpen()) {
    api_.SetBaudRate(flow ? 4800 : (probingBaud_ == 9600 ? 9600 : 4800), -1, flow ? 1 : 0);
    shared_.clearCutter.store(true);
    return true;
  }
  if (path.empty()) return false;
  if (api_.OpenPort(path, flow ? 4800 : probingBaud_, 1, flow ? 1 : 0) < 0) return false;
  shell_.startReader();
  shell_.pause(1000);
  if (portOpen()) {
    shell_.startTimer(kTimerPortListen, kPortListenMs);
    shell_.status("Searching track recording unit...");
  }
  return true;
}

void PortSearch::stopSearch() {
  shell_.beginWait();
  shell_.stopTimer(kTimerPortListen);
  shell_.stopReader();
  if (portOpen()) api_.ClosePort(-1, 1);
  shell_.endWait();
}

void PortSearch::onTimer(int id) {
  if (id != kTimerPortListen) return;
  shell_.stopTimer(id);
  stopSearch();
  if (searching_) probeFrom(probe_ + 1);
}

void PortSearch::onNmeaLine(std::string_view line) {
  if (!searching_ || !startsWithGp(line)) return;
  shell_.stopTimer(kTimerPortListen);
  stopSearch();
  searching_ = false;
  shell_.closePopup();
  portName = platform::ComPortMap::portName(probe_);
  shell_.portChanged(portName);
  shell_.notice("Device Found", "FOUND", 1);
}

}  // namespace recorder
