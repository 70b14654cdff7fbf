#pragma once
// A pseudo-terminal for the serial tests: the port under test opens the slave by its path; the
// test plays the device on the master.
#include <cstdint>
#include <string>
#include <vector>

namespace serialtest {

class Pty {
 public:
  Pty();
  ~Pty();
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  bool ok() const { return master_ >= 0 && slave_ >= 0; }
  const std::string& path() const { return path_; }
  int master() const { return master_; }
  int slave() const { return slave_; }  // held open so that the master never sees a hang-up
  void closeMaster();

  // Reads from the master until `count` bytes came or `realMs` passed.
  std::vector<uint8_t> readMaster(size_t count, int realMs);
  bool writeMaster(const std::vector<uint8_t>& bytes);
  bool writeMaster(const std::string& text) { return writeMaster(std::vector<uint8_t>(text.begin(), text.end())); }
  size_t slaveInputQueued() const;  // bytes waiting on the slave's input side

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
};

}  // namespace serialtest
