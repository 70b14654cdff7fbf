#pragma once
// The viewer's small services: the data-file dialog that opens a point file as a document (and,
// in save mode, moves a file to the name chosen for it), a self-closing popup notice, a window's
// picture saved as a Windows bitmap, and the table of track colours. Besides them a serial port of
// its own (a modem's, say) with a reader thread filling a receive ring: the track store's serial
// link does that work, on a port found through the COM-port map.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/result.h"
#include "recorder/seriallink.h"

class QImage;
class QWidget;

namespace recorder {

class ViewerHost;

class CUtility {
 public:
  explicit CUtility(ViewerHost& host);

  static constexpr const char* kDataFileFilter =
      "QRV Files (*.qrv)|*.qrv|FLT Files (*.flt)|*.flt|DAT Files (*.dat)|*.dat|Area Files (*.are)|*.are|All File (*.*)|*.*||";
  static constexpr const char* kBitmapFilter = "Windows Bitmap Files (*.bmp)|*.bmp|All Files (*.*)|*.*||";

  // Open mode (`open` 1): the "Open Data File" dialog; the chosen file is opened through the
  // application with the open-action choice. Save mode (0): `sourcePath` is moved to the name
  // chosen in "Enter File Name for the New Data" (".qrv" unless it ends in .qrv, .flt or .dat),
  // then opened the same way. 1 when a file was opened, else 0.
  int OpenDataFileDialog(QWidget* parent, int open, const std::string& sourcePath);
  // A one-line notice centred on `parent`, with the warning beep, shown for two seconds; the caller
  // waits that long.
  void ShowPopupMessage(QWidget* parent, const std::string& text);
  // Asks for a file name and writes the window's picture (its client area) as a 24-bit bitmap.
  // 1 when written, else 0.
  int SaveWindowAsBmp(QWidget* window);
  // Track colour index 0..6 as a colour value 0x00BBGGRR: black, blue, green, red, yellow, cyan,
  // magenta; any other index white.
  static uint32_t ColorFromIndex(int index);

  // ---- The serial half. Waits are program time (tests may speed them up). ----
  static constexpr const char* kPortFailed =
      "Failed to open the COM port you selected.  Please try with a different one.";

  // Opens "COM<port>" for port 1..8 (any other number: "COM1") at `baud`, taken as it is: 8 data
  // bits, no parity, one stop bit, CTS output flow control, DTR on; empties the ring and starts
  // the reader. A port already open is closed first. 1; 0 after kPortFailed with the port's name
  // and the reason in a message box.
  int OpenPort(int port, int baud);
  // Ends the reader, waiting for it, restores the line settings and closes the port; 1 when a port
  // was closed, 0 when none was open.
  int ClosePort();
  bool IsPortOpen() const { return link_ && link_->isOpen(); }
  // Writes every byte within the write window: `count`, or -1 (no port, or the output did not
  // leave in time).
  int Write(const uint8_t* bytes, int count);
  // Takes what arrives until `count` bytes came or the line paused for a second: the bytes taken
  // (0 when none came), -1 without a port.
  int Read(uint8_t* buffer, int count);
  // Write as 1 when every byte was written, else 0.
  int Send(const uint8_t* bytes, int count);
  int Send(std::string_view text) { return Send(reinterpret_cast<const uint8_t*>(text.data()), int(text.size())); }
  // Waits up to `seconds` + 1 seconds until `count` bytes have arrived and takes them: `count`,
  // or -1 when they did not come in time (nothing is taken, the bytes that came stay for later),
  // without a port, or when the port closes meanwhile.
  int ReadBytes(uint8_t* buffer, int count, int seconds);
  // Clears `buffer` (`size` bytes) and takes received bytes into it one by one until the bytes
  // at its end equal `text` (letters compared without case): the number of bytes taken (the
  // position of the last, counted from 1). 0 when the buffer filled first. -1 when the whole call
  // took longer than `seconds`, without a port, or when the port closes meanwhile; nothing is
  // taken then (the ring's read position stays where the call began).
  int WaitForText(char* buffer, int size, std::string_view text, int seconds);
  // Hangs up a modem: "+" three times 400 ms apart, then "ATH\r", then ClosePort(). Its result,
  // 0 when no port is open.
  int HangUpModem();

  // The filter preselected for a data folder setting: .qrv 1, .flt 2, .dat 3, .are 4, else 5.
  static int filterIndexFor(const std::string& dataFilePath);
  // The name a save-mode file gets.
  static std::filesystem::path savedDataName(const std::filesystem::path& chosen);

 private:
  SerialLink& link();

  ViewerHost& host_;
  std::unique_ptr<SerialLink> link_;  // made at the first OpenPort; closes its port when it goes
};

// A Windows bitmap file of the picture: 24 bits, bottom-up rows padded to four bytes with 0x20,
// the pixels at offset 58 (four zero bytes follow the 40-byte information header).
std::vector<uint8_t> bitmapFileBytes(const QImage& picture);

}  // namespace recorder
