// make_artwork <output dir>
// Draws the program's two pictures, deterministically: setup.ico (icon group 501: one
// 32 x 32 image in 16 colours, a playing card) and watermark.bmp (bitmap 502: 480 x 64,
// 8 bits a pixel, run-length encoded, a card table with a fan of cards).
#include <cstdio>
#include <string>
#include <vector>

#include "tools/file_io.h"

namespace {

using Bytes = std::vector<unsigned char>;

void Put(Bytes& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

void PutInfoHeader(Bytes& out, int width, int height, int bits, uint32_t compression,
                   uint32_t imageSize, int colours) {
  Put(out, 40, 4);
  Put(out, uint32_t(width), 4);
  Put(out, uint32_t(height), 4);
  Put(out, 1, 2);
  Put(out, uint32_t(bits), 2);
  Put(out, compression, 4);
  Put(out, imageSize, 4);
  Put(out, 2835, 4);  // 72 dpi
  Put(out, 2835, 4);
  Put(out, uint32_t(colours), 4);
  Put(out, 0, 4);
}

// A heart: inside when (x, y) lies in the classic implicit curve, scaled to radius r.
bool InHeart(double x, double y, double r) {
  x /= r;
  y /= r;
  double a = x * x + y * y - 1;
  return a * a * a - x * x * y * y * y <= 0;
}

// The standard 16-colour palette (0xRRGGBB); the card uses 8 grey, 9 red and 15 white.
const uint32_t kVgaPalette[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                  0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                  0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

Bytes MakeIcon() {
  const int size = 32;
  std::vector<int> pixel(size * size, -1);  // -1: transparent
  for (int y = 2; y < 30; ++y)
    for (int x = 7; x < 25; ++x) {
      bool edge = y == 2 || y == 29 || x == 7 || x == 24;
      pixel[y * size + x] = edge ? 8 : 15;
      if (!edge && InHeart(x - 15.5, 15.0 - y, 6.5)) pixel[y * size + x] = 9;
    }
  Bytes image;
  PutInfoHeader(image, size, size * 2, 4, 0, 0, 16);
  for (uint32_t rgb : kVgaPalette) Put(image, ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | (rgb >> 16), 4);
  for (int y = size - 1; y >= 0; --y)  // colour bits, bottom row first
    for (int x = 0; x < size; x += 2) {
      int a = pixel[y * size + x], b = pixel[y * size + x + 1];
      image.push_back(uint8_t(((a < 0 ? 0 : a) << 4) | (b < 0 ? 0 : b)));
    }
  for (int y = size - 1; y >= 0; --y)  // transparency mask
    for (int x = 0; x < size; x += 8) {
      uint8_t bits = 0;
      for (int i = 0; i < 8; ++i) bits |= uint8_t((pixel[y * size + x + i] < 0) << (7 - i));
      image.push_back(bits);
    }
  Bytes icon;
  Put(icon, 0, 2);
  Put(icon, 1, 2);  // icon
  Put(icon, 1, 2);  // one image
  icon.push_back(size);
  icon.push_back(size);
  icon.push_back(16);
  icon.push_back(0);
  Put(icon, 1, 2);
  Put(icon, 4, 2);
  Put(icon, uint32_t(image.size()), 4);
  Put(icon, 22, 4);
  icon.insert(icon.end(), image.begin(), image.end());
  return icon;
}

// Palette of the watermark (0xRRGGBB): 0-63 felt greens, dark to light, 64 white, 65 red,
// 66 black, 67 grey. The bitmap's colour table holds these 68 alone (biClrUsed): the
// other 188 entries of an 8-bit table would be 752 bytes of black that no pixel uses.
const int WatermarkColours = 68;

uint8_t WatermarkPixel(int x, int y) {
  for (int card = 0; card < 5; ++card) {
    int left = 330 + card * 26, top = 10 + (card % 2) * 4;
    if (x < left || x >= left + 36 || y < top || y >= top + 46) continue;
    if (x == left || x == left + 35 || y == top || y == top + 45) return 67;
    bool red = card % 2 == 0;
    return InHeart(x - left - 18.0, top + 22.0 - y, 9) ? (red ? 65 : 66) : 64;
  }
  return uint8_t(y);  // felt, lighter towards the bottom
}

Bytes EncodeRle8Row(const std::vector<uint8_t>& row) {
  Bytes out;
  for (size_t x = 0; x < row.size();) {
    size_t run = 1;
    while (x + run < row.size() && run < 255 && row[x + run] == row[x]) ++run;
    out.push_back(uint8_t(run));
    out.push_back(row[x]);
    x += run;
  }
  out.push_back(0);  // end of line
  out.push_back(0);
  return out;
}

Bytes MakeWatermark() {
  const int width = 480, height = 64;
  Bytes pixels;
  for (int y = height - 1; y >= 0; --y) {  // bottom row first
    std::vector<uint8_t> row(width);
    for (int x = 0; x < width; ++x) row[size_t(x)] = WatermarkPixel(x, y);
    Bytes encoded = EncodeRle8Row(row);
    pixels.insert(pixels.end(), encoded.begin(), encoded.end());
  }
  pixels.back() = 1;  // the last end of line becomes the end of the bitmap
  Bytes info;
  PutInfoHeader(info, width, height, 8, 1 /* BI_RLE8 */, uint32_t(pixels.size()),
                WatermarkColours);
  for (int i = 0; i < WatermarkColours; ++i) {
    uint32_t rgb = 0;
    if (i < 64) rgb = (uint32_t(40 + i) << 8) | uint32_t(10 + i / 2);  // felt green
    if (i == 64) rgb = 0xFFFFFF;
    if (i == 65) rgb = 0xCC0000;
    if (i == 67) rgb = 0x808080;
    Put(info, ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | (rgb >> 16), 4);
  }
  Bytes file;
  file.push_back('B');
  file.push_back('M');
  Put(file, uint32_t(14 + info.size() + pixels.size()), 4);
  Put(file, 0, 4);
  Put(file, uint32_t(14 + info.size()), 4);
  file.insert(file.end(), info.begin(), info.end());
  file.insert(file.end(), pixels.begin(), pixels.end());
  return file;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: make_artwork <output dir>\n");
    return 2;
  }
  std::string dir = argv[1];
  if (!MakeDirectories(dir) || !WriteWholeFile(dir + "/setup.ico", MakeIcon()) ||
      !WriteWholeFile(dir + "/watermark.bmp", MakeWatermark())) {
    fprintf(stderr, "make_artwork: cannot write into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
