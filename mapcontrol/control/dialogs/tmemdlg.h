#pragma once
// The memory warning `TMemdlg` ("Warning!", no border, 256 by 152 pixels, centred on the screen)
// and `CheckMemory`, behind the map object's ExecMem: when the machine has less physical memory
// than the host asks for, the warning shows how much there is; its check box switches further
// warnings off for the module (the IgnoreMem flag of the settings, IGNM in the configuration).
//
// Sizes are bytes in 64 bits: a machine of 2 GiB or more is compared and reported whole; only the
// host's 32-bit answer is limited (`MemoryForHost`).
#include <cstdint>
#include <functional>

#include "mapcontrol/control/dialogs/formdialog.h"

namespace mapcontrol {

class TBmpAVI;

// The machine's physical memory in bytes (MemTotal of /proc/meminfo); 0 when it cannot be read.
int64_t PhysicalMemorySize();
// Where the size comes from; tests put a machine of any size here (empty: the real one).
std::function<int64_t()>& PhysicalMemorySource();
// MemTotal of a meminfo text, in bytes; 0 when the text has none.
int64_t MemTotalOf(std::string_view meminfo);

class TMemdlg : public FormDialog {
 public:
  static constexpr int kWidth = 256;
  static constexpr int kHeight = 152;
  enum Id : int { IdValue = 100, IdIgnore };
  static constexpr int IdAcknowledge = platform::kIdOk;

  explicit TMemdlg(int64_t memory);
  ~TMemdlg() override;
  TBmpAVI* animation() const { return animation_; }

 protected:
  void buildForm() override;
  void fillForm() override;
  void onPaint(platform::Dc& dc, const QRegion& region) override;

 private:
  int64_t memory_;
  TBmpAVI* animation_ = nullptr;
};

// 0 while IgnoreMem is set; else the memory size, after showing the warning when it is below
// `minimum` (bytes, as the host passes them).
int64_t CheckMemory(int64_t minimum);
// The host's answer: CheckMemory limited to 2147483647.
int32_t MemoryForHost(int32_t minimum);

}  // namespace mapcontrol
