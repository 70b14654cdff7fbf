// pccgen: writes 8-bit underlay images.
//   pccgen relief WIDTH HEIGHT [--bmp OUT.bmp] [--pcc OUT.pcc] [--pcx OUT.pcx]
//       a deterministic relief (heights 0..255 in slow waves, with flat runs and a few zero
//       pixels) under a colour table of distinct colours
//   pccgen convert IN.bmp [--pcc OUT.pcc] [--pcx OUT.pcx]
//       the pixels of an uncompressed 8-bit BMP
//
// A PCC file is a BMP whose pixel data is a table of HEIGHT + 2 absolute row offsets (bottom row
// first) followed by the rows, each packed with the PCX run-length code. The PCX twin holds the
// same packed rows, top row first, under a version 5 header with the palette at the end, so that
// pcxtoppm and ImageMagick decode what the engine should decode from the PCC file.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;     // top row first, width bytes a row
  std::vector<uint8_t> colours;    // 256 x (blue, green, red, 0)
  uint8_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

int stride(int width) { return (width + 3) & ~3; }

void put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
uint32_t get32(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | b[at + size_t(i)];
  return v;
}

// The 54 header bytes and the colour table of an 8-bit BMP; the pixel data starts at dataOffset.
std::vector<uint8_t> bmpHeaders(const Image& img, uint32_t dataOffset, uint32_t fileSize) {
  std::vector<uint8_t> b(54 + 1024, 0);
  b[0] = 'B';
  b[1] = 'M';
  put32(b, 2, fileSize);
  put32(b, 10, dataOffset);
  put32(b, 14, 40);
  put32(b, 18, uint32_t(img.width));
  put32(b, 22, uint32_t(img.height));
  put16(b, 26, 1);
  put16(b, 28, 8);
  put32(b, 34, fileSize - dataOffset);
  put32(b, 38, 2835);
  put32(b, 42, 2835);
  put32(b, 46, 256);
  std::memcpy(b.data() + 54, img.colours.data(), 1024);
  return b;
}

// One row packed: runs of up to 63 equal bytes as (0xC0 + n, byte); a single byte below 0xC0 as
// itself. Runs never cross the row.
std::vector<uint8_t> packRow(const uint8_t* row, int n) {
  std::vector<uint8_t> out;
  for (int i = 0; i < n;) {
    int run = 1;
    while (i + run < n && run < 63 && row[i + run] == row[i]) ++run;
    if (run == 1 && row[i] < 0xC0) {
      out.push_back(row[i]);
    } else {
      out.push_back(uint8_t(0xC0 + run));
      out.push_back(row[i]);
    }
    i += run;
  }
  return out;
}

std::vector<uint8_t> paddedRow(const Image& img, int y) {
  std::vector<uint8_t> row(size_t(stride(img.width)), 0);
  std::memcpy(row.data(), &img.pixels[size_t(y) * size_t(img.width)], size_t(img.width));
  return row;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  out.close();
  if (!out) std::fprintf(stderr, "pccgen: cannot write %s\n", path.c_str());
  return bool(out);
}

bool writeBmp(const Image& img, const std::string& path) {
  const uint32_t offset = 54 + 1024;
  const size_t s = size_t(stride(img.width));
  std::vector<uint8_t> b = bmpHeaders(img, offset, uint32_t(offset + s * size_t(img.height)));
  for (int y = img.height - 1; y >= 0; --y) {
    const std::vector<uint8_t> row = paddedRow(img, y);
    b.insert(b.end(), row.begin(), row.end());
  }
  return writeFile(path, b);
}

// Packed rows, index 0 the top row.
std::vector<std::vector<uint8_t>> packedRows(const Image& img) {
  std::vector<std::vector<uint8_t>> rows;
  for (int y = 0; y < img.height; ++y) {
    const std::vector<uint8_t> row = paddedRow(img, y);
    rows.push_back(packRow(row.data(), int(row.size())));
  }
  return rows;
}

bool writePcc(const Image& img, const std::vector<std::vector<uint8_t>>& rows, const std::string& path) {
  const uint32_t tableAt = 54 + 1024;
  const size_t entries = size_t(img.height) + 2;
  std::vector<uint8_t> table(entries * 4);
  std::vector<uint8_t> data;
  uint32_t at = uint32_t(tableAt + table.size());
  // Row r of the table is the r-th row from the bottom.
  for (int r = 0; r < img.height; ++r) {
    put32(table, size_t(r) * 4, at);
    const std::vector<uint8_t>& packed = rows[size_t(img.height - 1 - r)];
    data.insert(data.end(), packed.begin(), packed.end());
    at += uint32_t(packed.size());
  }
  put32(table, size_t(img.height) * 4, at);
  put32(table, (size_t(img.height) + 1) * 4, at);
  std::vector<uint8_t> b = bmpHeaders(img, tableAt, at);
  b.insert(b.end(), table.begin(), table.end());
  b.insert(b.end(), data.begin(), data.end());
  return writeFile(path, b);
}

bool writePcx(const Image& img, const std::vector<std::vector<uint8_t>>& rows, const std::string& path) {
  std::vector<uint8_t> b(128, 0);
  b[0] = 0x0A;  // manufacturer
  b[1] = 5;     // version
  b[2] = 1;     // run-length encoded
  b[3] = 8;     // bits per pixel and plane
  put16(b, 8, uint32_t(img.width - 1));
  put16(b, 10, uint32_t(img.height - 1));
  put16(b, 12, 72);
  put16(b, 14, 72);
  b[65] = 1;  // planes
  put16(b, 66, uint32_t(stride(img.width)));  // bytes a row (even)
  put16(b, 68, 1);  // colour palette
  for (const auto& row : rows) b.insert(b.end(), row.begin(), row.end());
  b.push_back(0x0C);
  for (int i = 0; i < 256; ++i) {
    b.push_back(img.colours[size_t(i) * 4 + 2]);
    b.push_back(img.colours[size_t(i) * 4 + 1]);
    b.push_back(img.colours[size_t(i) * 4 + 0]);
  }
  return writeFile(path, b);
}

Image relief(int width, int height) {
  Image img;
  img.width = width;
  img.height = height;
  img.pixels.resize(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double h = 128 + 70 * std::sin(x / 97.0) * std::cos(y / 131.0) + 45 * std::sin((x + 2 * y) / 211.0);
      int v = int(h) / 3 * 3;  // flat terraces make runs
      if ((x * 7 + y * 13) % 1009 == 0) v = 0;  // scattered holes
      img.pixels[size_t(y) * size_t(width) + size_t(x)] = uint8_t(std::clamp(v, 0, 255));
    }
  img.colours.resize(1024);
  for (int i = 0; i < 256; ++i) {
    img.colours[size_t(i) * 4 + 0] = uint8_t(255 - i);      // blue
    img.colours[size_t(i) * 4 + 1] = uint8_t((i * 7) & 255);  // green
    img.colours[size_t(i) * 4 + 2] = uint8_t(i);            // red
  }
  return img;
}

bool readBmp(const std::string& path, Image& img) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || get32(b, 14) != 40 || b[28] != 8 || get32(b, 30) != 0) {
    std::fprintf(stderr, "pccgen: %s is not an uncompressed 8-bit BMP\n", path.c_str());
    return false;
  }
  img.width = int(get32(b, 18));
  img.height = int(get32(b, 22));
  const uint32_t offset = get32(b, 10);
  uint32_t used = get32(b, 46);
  if (used == 0 || used > 256) used = 256;
  const size_t s = size_t(stride(img.width));
  if (img.width <= 0 || img.height <= 0 || 54 + size_t(used) * 4 > b.size() ||
      size_t(offset) + s * size_t(img.height) > b.size()) {
    std::fprintf(stderr, "pccgen: %s is damaged\n", path.c_str());
    return false;
  }
  img.colours.assign(1024, 0);
  std::memcpy(img.colours.data(), b.data() + 54, size_t(used) * 4);
  img.pixels.resize(size_t(img.width) * size_t(img.height));
  for (int y = 0; y < img.height; ++y)
    std::memcpy(&img.pixels[size_t(y) * size_t(img.width)], &b[offset + size_t(img.height - 1 - y) * s],
                size_t(img.width));
  return true;
}

int usage() {
  std::fprintf(stderr,
               "usage: pccgen relief WIDTH HEIGHT [--bmp OUT.bmp] [--pcc OUT.pcc] [--pcx OUT.pcx]\n"
               "       pccgen convert IN.bmp [--pcc OUT.pcc] [--pcx OUT.pcx]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string command = argv[1];
  Image img;
  int next = 0;
  if (command == "relief" && argc >= 4) {
    const int w = std::atoi(argv[2]), h = std::atoi(argv[3]);
    if (w < 1 || h < 1 || w > 65535 || h > 65535) return usage();
    img = relief(w, h);
    next = 4;
  } else if (command == "convert") {
    if (!readBmp(argv[2], img)) return 1;
    next = 3;
  } else {
    return usage();
  }
  std::vector<std::vector<uint8_t>> rows;
  for (int i = next; i + 1 < argc; i += 2) {
    const std::string opt = argv[i], path = argv[i + 1];
    if (rows.empty() && opt != "--bmp") rows = packedRows(img);
    bool ok = false;
    if (opt == "--bmp") ok = writeBmp(img, path);
    else if (opt == "--pcc") ok = writePcc(img, rows, path);
    else if (opt == "--pcx") ok = writePcx(img, rows, path);
    else return usage();
    if (!ok) return 1;
  }
  return 0;
}
