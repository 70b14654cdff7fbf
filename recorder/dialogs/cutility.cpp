/*
 * Carries out the viewer's file and picture services, each returning 1 or 0 where it can fail or
 * be cancelled. The data-file path runs from the dialog, through an optional move to the new name,
 * to the host, which opens the document. The picture path grabs the window, encodes it in memory
 * as a bitmap and then writes the file. The settings shared with the host supply the starting
 * folder and receive the chosen one.
 */
#include "recorder/dialogs/cutility.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <system_error>

#include "platform/core/clock.h"
#include "platform/core/files.h"
#include "platform/gui/beep.h"
#include "platform/gui/promptservice.h"
#include "platform/gui/waitpopup.h"
#include "recorder/dialogs/viewerhost.h"

namespace recorder {

namespace {

// The result keeps its dot (".qrv" for "A.QRV") and is empty without an extension. The lambda
// takes unsigned char because tolower is undefined for negative values.
std::string lowerExtension(const std::filesystem::path& p) {
  std::string ext = p.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

// Low byte first, as bitmap files require; put32 builds on it, so 0x12345678 goes out as 78 56 34
// 12.
void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

}  // namespace

CUtility::CUtility(ViewerHost& host) : host_(host) {}

uint32_t CUtility::ColorFromIndex(int index) {
  switch (index) {
    case 0: return 0x000000;
    case 1: return 0xFF0000;
    case 2: return 0x00FF00;
    case 3: return 0x0000FF;
    case 4: return 0x00FFFF;
    case 5: return 0xFFFF00;
    case 6: return 0xFF00FF;
    default: return 0xFFFFFF;
  }
}

// Returns the position in kDataFileFilter, counted from 1. A path without an extension, such as a
// plain folder, gets 5, the "All File" entry.
int CUtility::filterIndexFor(const std::string& dataFilePath) {
  const std::string ext = lowerExtension(dataFilePath);
  if (ext == ".qrv") return 1;
  if (ext == ".flt") return 2;
  if (ext == ".dat") return 3;
  if (ext == ".are") return 4;
  return 5;
}

// Case is ignored and the user's spelling kept: "trip.FLT" stays, "trip" becomes "trip.qrv", and
// "trip.txt" or "trip.are" also become "trip.qrv".
std::filesystem::path CUtility::savedDataName(const std::filesystem::path& chosen) {
  std::filesystem::path p = chosen;
  const std::string ext = lowerExtension(p);
  if (ext.empty()) {
    p += ".qrv";
  } else if (ext != ".qrv" && ext != ".flt" && ext != ".dat") {
    p.replace_extension(".qrv");
  }
  return p;
}

int CUtility::OpenDataFileDialog(QWidget* parent, int open, const std::string& sourcePath) {
  ViewerAppSettings& settings = host_.appSettings();
  auto& prompts = platform::PromptService::instance();
  platform::FileDialogRequest r;
  r.title = open ? "Open Data File" : "Enter File Name for the New Data";
  r.proposedName = open ? "*.qrv;*.dat;*.flt" : "";
  r.filter = kDataFileFilter;
  r.folder = QString::fromStdString(settings.dataFilePath);
  r.filterIndex = filterIndexFor(settings.dataFilePath);
  r.overwritePrompt = true;
  const std::optional<QString> chosen = open ? prompts.openFile(r, parent) : prompts.saveFile(r, parent);
  if (!chosen) return 0;
  std::filesystem::path path = chosen->toStdString();
  // The chosen file's folder becomes the data folder.
  settings.dataFilePath = path.parent_path().string();
  if (!open) {
    path = savedDataName(path);
    std::error_code ec;
    // Moving a file onto itself would destroy it: a source chosen as its own new name stays.
    if (!std::filesystem::equivalent(sourcePath, path, ec)) {
      if (platform::Status moved = platform::moveFile(sourcePath, path); !moved) {
        prompts.messageBox(QStringLiteral("The data could not be saved as %1: %2")
                               .arg(QString::fromStdString(path.string()), QString::fromStdString(moved.message())),
                           "Error", platform::MessageIcon::Warning, platform::MessageButtons::Ok, parent);
        return 0;
      }
    }
  }
  // Set before the host is called, so the choice is already in the settings while the document
  // opens.
  settings.openActionFlag = 1;
  host_.OpenDocumentFile(path.string());
  return 1;
}

void CUtility::ShowPopupMessage(QWidget* parent, const std::string& text) {
  platform::beep(platform::BeepKind::Warning);
  platform::WaitPopup popup(parent);
  // Centred on the parent where it is on the screen, not on the screen's corner.
  popup.show(QString::fromStdString(text), parent);
  // Lets the popup's pending events run before the sleep blocks this thread.
  QCoreApplication::processEvents();
  platform::Clock::sleepMs(2000);
  popup.close();
}

// Builds the whole file in memory. Converting to RGB32 first makes each scan line readable as QRgb
// values, whatever format the picture had.
std::vector<uint8_t> bitmapFileBytes(const QImage& picture) {
  const QImage img = picture.convertToFormat(QImage::Format_RGB32);
  const uint32_t width = static_cast<uint32_t>(img.width()), height = static_cast<uint32_t>(img.height());
  // Rounds the row up to a multiple of four: 5 pixels need 15 bytes, (15 + 3) & ~3 gives 16, so
  // one padding byte follows.
  const uint32_t row = (width * 3 + 3) & ~3u;
  constexpr uint32_t kOffset = 58;
  std::vector<uint8_t> out;
  out.reserve(kOffset + row * height);
  out.push_back('B');
  out.push_back('M');
  // The file's total size: a picture of 5 by 2 pixels gives 58 + 16 * 2 = 90.
  put32(out, kOffset + row * height);
  put32(out, 0);
  put32(out, kOffset);
  put32(out, 40);
  put32(out, width);
  // A positive height tells readers that the bottom row comes first, which the loop below must
  // match.
  put32(out, height);
  // One plane, then the bits per pixel.
  put16(out, 1);
  put16(out, 24);
  put32(out, 0);  // no compression
  put32(out, 0);  // image size: may be 0 without compression
  // Horizontal and vertical resolution, then the colours used and the important colours, all left
  // at 0.
  put32(out, 0);
  put32(out, 0);
  put32(out, 0);
  put32(out, 0);
  put32(out, 0);  // the four bytes before the pixels
  // The test comes before the decrement, so the unsigned y runs from height - 1 to 0 without
  // wrapping, and a height of 0 writes no rows.
  for (uint32_t y = height; y-- > 0;) {
    const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(static_cast<int>(y)));
    for (uint32_t x = 0; x < width; ++x) {
      // The format stores each pixel as blue, green, red.
      out.push_back(static_cast<uint8_t>(qBlue(line[x])));
      out.push_back(static_cast<uint8_t>(qGreen(line[x])));
      out.push_back(static_cast<uint8_t>(qRed(line[x])));
    }
    for (uint32_t pad = width * 3; pad < row; ++pad) out.push_back(0x20);
  }
  return out;
}

int CUtility::SaveWindowAsBmp(QWidget* window) {
  if (!window) return 0;
  // The picture is taken first, as the window shows it before the dialog covers it.
  const QImage picture = window->grab().toImage();
  auto& prompts = platform::PromptService::instance();
  platform::FileDialogRequest r;
  r.title = "Save As";
  r.filter = kBitmapFilter;
  r.filterIndex = 1;
  r.overwritePrompt = true;
  const std::optional<QString> chosen = prompts.saveFile(r, window);
  if (!chosen) return 0;
  platform::Status written;
  {
    platform::WaitCursor wait;
    written = platform::writeFileAtomic(chosen->toStdString(), bitmapFileBytes(picture));
  }
  if (!written) {
    prompts.messageBox(QStringLiteral("The bitmap file could not be written: %1").arg(QString::fromStdString(written.message())),
                       "Error", platform::MessageIcon::Warning, platform::MessageButtons::Ok, window);
    return 0;
  }
  return 1;
}

}  // namespace recorder
