// The model picture: a simple drawing of a wide-format UV printer on its stand, with the supply
// roll, the ink station, the carriage with its UV lamps behind the cover window, the control panel
// and a printed sheet, saved as a 24-bit bottom-up Windows bitmap.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Documents.h"

namespace payloadgen {

namespace {

constexpr int kWidth = 398;  // rows of 1194 bytes: two bytes of padding each
constexpr int kHeight = 240;

using Rgb = std::array<int, 3>;

class Canvas {
 public:
  Canvas() : pixels_(static_cast<size_t>(kWidth * kHeight), Rgb{255, 255, 255}) {}

  void Blend(int x, int y, const Rgb& colour, double alpha) {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
    Rgb& p = pixels_[static_cast<size_t>(y * kWidth + x)];
    for (int i = 0; i < 3; ++i) {
      p[i] = static_cast<int>(std::lround(p[i] * (1.0 - alpha) + colour[i] * alpha));
    }
  }

  void Fill(int x0, int y0, int x1, int y1, const Rgb& colour) {
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) Blend(x, y, colour, 1.0);
    }
  }

  // Top-to-bottom gradient from `top` to `bottom`.
  void Gradient(int x0, int y0, int x1, int y1, const Rgb& top, const Rgb& bottom) {
    for (int y = y0; y < y1; ++y) {
      const double t = y1 - 1 > y0 ? static_cast<double>(y - y0) / (y1 - 1 - y0) : 0.0;
      Rgb colour{};
      for (int i = 0; i < 3; ++i) colour[i] = static_cast<int>(std::lround(top[i] + (bottom[i] - top[i]) * t));
      for (int x = x0; x < x1; ++x) Blend(x, y, colour, 1.0);
    }
  }

  void Ellipse(double cx, double cy, double rx, double ry, const Rgb& colour, double alpha) {
    for (int y = static_cast<int>(cy - ry) - 1; y <= static_cast<int>(cy + ry) + 1; ++y) {
      for (int x = static_cast<int>(cx - rx) - 1; x <= static_cast<int>(cx + rx) + 1; ++x) {
        const double dx = (x + 0.5 - cx) / rx;
        const double dy = (y + 0.5 - cy) / ry;
        if (dx * dx + dy * dy <= 1.0) Blend(x, y, colour, alpha);
      }
    }
  }

  // Text in a 5 x 7 pixel font (the letters of the brand only), scaled by `scale`.
  void Text(int x, int y, const char* text, const Rgb& colour, int scale) {
    for (; *text; ++text, x += 6 * scale) {
      const std::array<const char*, 7>* glyph = Glyph(*text);
      if (!glyph) continue;
      for (int row = 0; row < 7; ++row) {
        for (int column = 0; column < 5; ++column) {
          if ((*glyph)[static_cast<size_t>(row)][column] == '#') {
            Fill(x + column * scale, y + row * scale, x + (column + 1) * scale, y + (row + 1) * scale, colour);
          }
        }
      }
    }
  }

  // The bitmap file: BITMAPFILEHEADER, BITMAPINFOHEADER, then the rows bottom-up in B, G, R order,
  // each padded to a multiple of four bytes.
  std::string Bitmap() const {
    const uint32_t stride = (kWidth * 3 + 3) & ~3u;
    const uint32_t imageSize = stride * kHeight;
    const uint32_t offset = 14 + 40;
    std::string out;
    const auto put16 = [&out](uint32_t v) {
      out += static_cast<char>(v & 0xFF);
      out += static_cast<char>((v >> 8) & 0xFF);
    };
    const auto put32 = [&put16](uint32_t v) {
      put16(v & 0xFFFF);
      put16(v >> 16);
    };
    out += "BM";
    put32(offset + imageSize);
    put32(0);  // two reserved words
    put32(offset);
    put32(40);
    put32(kWidth);
    put32(kHeight);  // positive: bottom-up
    put16(1);        // planes
    put16(24);       // bits per pixel
    put32(0);        // BI_RGB
    put32(imageSize);
    put32(2835);  // 72 dpi
    put32(2835);
    put32(0);
    put32(0);
    for (int y = kHeight - 1; y >= 0; --y) {
      for (int x = 0; x < kWidth; ++x) {
        const Rgb& p = pixels_[static_cast<size_t>(y * kWidth + x)];
        out += static_cast<char>(p[2]);
        out += static_cast<char>(p[1]);
        out += static_cast<char>(p[0]);
      }
      out.append(stride - kWidth * 3, '\0');
    }
    return out;
  }

 private:
  static const std::array<const char*, 7>* Glyph(char c) {
    static const std::array<const char*, 7> d = {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."};
    static const std::array<const char*, 7> u = {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."};
    static const std::array<const char*, 7> r = {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"};
    static const std::array<const char*, 7> a = {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"};
    static const std::array<const char*, 7> v = {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."};
    static const std::array<const char*, 7> i = {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."};
    static const std::array<const char*, 7> x = {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"};
    static const std::array<const char*, 7> three = {"####.", "....#", "....#", ".###.", "....#", "....#", "####."};
    switch (c) {
      case 'D': return &d;
      case 'U': return &u;
      case 'R': return &r;
      case 'A': return &a;
      case 'V': return &v;
      case 'I': return &i;
      case 'X': return &x;
      case '3': return &three;
      default: return nullptr;
    }
  }

  std::vector<Rgb> pixels_;
};

// A rainbow-like test image for the printed sheet.
Rgb PrintedColour(double u, double v) {
  const double hue = u * 6.0;
  const double f = hue - std::floor(hue);
  const int sector = static_cast<int>(std::floor(hue)) % 6;
  double rgb[3];
  switch (sector) {
    case 0: rgb[0] = 1; rgb[1] = f; rgb[2] = 0; break;
    case 1: rgb[0] = 1 - f; rgb[1] = 1; rgb[2] = 0; break;
    case 2: rgb[0] = 0; rgb[1] = 1; rgb[2] = f; break;
    case 3: rgb[0] = 0; rgb[1] = 1 - f; rgb[2] = 1; break;
    case 4: rgb[0] = f; rgb[1] = 0; rgb[2] = 1; break;
    default: rgb[0] = 1; rgb[1] = 0; rgb[2] = 1 - f; break;
  }
  Rgb colour{};
  for (int c = 0; c < 3; ++c) {
    // Lighter towards the top of the sheet, darker towards the bottom.
    const double value = v < 0.5 ? rgb[c] + (1 - rgb[c]) * (0.5 - v) : rgb[c] * (1.5 - v);
    colour[static_cast<size_t>(c)] = static_cast<int>(std::lround(std::min(1.0, std::max(0.0, value)) * 255.0));
  }
  return colour;
}

}  // namespace

std::string WriteModelPicture() {
  Canvas c;
  // Room and floor.
  c.Gradient(0, 0, kWidth, 200, {238, 242, 247}, {206, 213, 223});
  c.Gradient(0, 200, kWidth, kHeight, {188, 194, 204}, {170, 176, 186});
  c.Ellipse(200, 212, 178, 11, {120, 126, 136}, 0.55);

  // Stand: two legs with feet and casters.
  for (int leg : {70, 318}) {
    c.Gradient(leg, 150, leg + 12, 206, {92, 98, 108}, {60, 64, 72});
    c.Fill(leg - 22, 204, leg + 34, 210, {58, 62, 70});
    c.Ellipse(leg - 16, 212, 4, 4, {30, 32, 36}, 1.0);
    c.Ellipse(leg + 28, 212, 4, 4, {30, 32, 36}, 1.0);
  }
  // Supply roll between the legs.
  c.Gradient(84, 168, 316, 186, {250, 250, 246}, {196, 196, 190});
  c.Ellipse(84, 177, 4, 9, {170, 170, 165}, 1.0);
  c.Ellipse(316, 177, 4, 9, {230, 230, 225}, 1.0);

  // Body: base, cover with its window, blue accent line.
  c.Gradient(30, 108, 370, 152, {70, 75, 84}, {44, 48, 55});
  c.Gradient(40, 62, 360, 108, {226, 230, 236}, {184, 190, 198});
  c.Fill(40, 62, 360, 64, {240, 243, 247});
  c.Gradient(90, 72, 310, 102, {62, 72, 88}, {88, 98, 114});
  c.Fill(100, 84, 300, 87, {150, 156, 166});  // carriage rail
  c.Fill(182, 76, 228, 99, {36, 40, 46});     // carriage
  c.Fill(186, 80, 224, 84, {90, 96, 104});
  for (int lamp : {170, 228}) {
    c.Fill(lamp, 78, lamp + 12, 97, {120, 80, 210});
    c.Ellipse(lamp + 6, 98, 14, 6, {160, 110, 255}, 0.35);
  }
  c.Fill(30, 106, 370, 110, {0, 120, 200});

  // End caps: ink station on the left, control panel on the right.
  c.Gradient(18, 56, 58, 154, {78, 84, 94}, {46, 50, 58});
  c.Gradient(342, 56, 382, 154, {78, 84, 94}, {46, 50, 58});
  const Rgb inks[] = {{0, 160, 225}, {220, 0, 125}, {250, 225, 0}, {25, 25, 25}, {248, 248, 248}};
  for (int i = 0; i < 5; ++i) {
    c.Fill(23 + i * 6, 118, 27 + i * 6, 144, inks[i]);
    c.Fill(23 + i * 6, 116, 27 + i * 6, 118, {150, 150, 150});
  }
  c.Gradient(348, 68, 376, 88, {150, 215, 245}, {90, 170, 220});
  c.Ellipse(354, 98, 3, 3, {40, 200, 90}, 1.0);
  c.Ellipse(364, 98, 3, 3, {240, 170, 30}, 1.0);
  c.Ellipse(374, 98, 3, 3, {220, 50, 50}, 1.0);

  // The printed sheet leaving the platen.
  c.Fill(150, 110, 330, 172, {250, 250, 250});
  for (int y = 118; y < 164; ++y) {
    for (int x = 160; x < 320; ++x) c.Blend(x, y, PrintedColour((x - 160) / 160.0, (y - 118) / 46.0), 1.0);
  }
  c.Fill(150, 170, 330, 172, {205, 205, 205});

  // Brand on the base.
  c.Text(66, 126, "DURAVIX V3", {235, 240, 245}, 1);
  return c.Bitmap();
}

}  // namespace payloadgen
