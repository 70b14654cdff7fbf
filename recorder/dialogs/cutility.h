#pragma once
// The viewer's small services: the data-file dialog that opens a point file as a document (and,
// in save mode, moves a file to the name chosen for it), a self-closing popup notice, a window's
// picture saved as a Windows bitmap, and the table of track colours.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/result.h"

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

  // The filter preselected for a data folder setting: .qrv 1, .flt 2, .dat 3, .are 4, else 5.
  static int filterIndexFor(const std::string& dataFilePath);
  // The name a save-mode file gets.
  static std::filesystem::path savedDataName(const std::filesystem::path& chosen);

 private:
  ViewerHost& host_;
};

// A Windows bitmap file of the picture: 24 bits, bottom-up rows padded to four bytes with 0x20,
// the pixels at offset 58 (four zero bytes follow the 40-byte information header).
std::vector<uint8_t> bitmapFileBytes(const QImage& picture);

}  // namespace recorder
