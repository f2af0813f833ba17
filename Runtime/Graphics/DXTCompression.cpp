/*
 * Turns RGBA32 pixels into DXT blocks and back. CompressImageDXT cuts the image into 4x4 blocks,
 * fills up those at the edges and runs the colour encoder on each, after the alpha encoder when
 * alpha is wanted. The colour encoder picks two 5:6:5 endpoints, gives each pixel a 2-bit index,
 * refits the endpoints to those indices and matches again if they moved. Its helpers read
 * s_Tables, so InitDXTTables has to run before them; CompressImageDXT and CompressDXTColorBlock
 * both call it. Decoding works from the block bytes alone and needs no tables.
 */
#include "Runtime/Graphics/DXTCompression.h"
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
  struct DXTTables
  {
    bool built = false;
    uint8_t expand5[32];
    uint8_t expand6[64];
    uint8_t quantRB[272];   // index k + 8 for k in -8..263
    uint8_t quantG[272];
    // Per 8-bit value, the endpoint pair whose one-third mix comes nearest to it; SingleColor
    // reads both halves.
    uint8_t match5[256][2];
    uint8_t match6[256][2];
  };
  DXTTables s_Tables;

  // a x b / 255, rounded, without a division: Mul8(100, 31) is 3240 >> 8 = 12, for 12.16 exactly.
  // EvalColors and BuildMatch also pass a negative a, which relies on the right shift keeping the
  // sign.
  inline int Mul8(int a, int b)
  {
    int t = a * b + 128;
    return (t + (t >> 8)) >> 8;
  }

  // Tries each pair of levels and keeps the first with the smallest error. Mixing reaches values
  // that no single level has: for v = 4 the nearest 5-bit levels are 0 and 8, but first = 1 (8)
  // with second = 0 mixes to 5.
  void BuildMatch(uint8_t table[256][2], const uint8_t* expand, int levels)
  {
    for (int v = 0; v < 256; ++v)
    {
      int best = 256;
      for (int second = 0; second < levels; ++second)
        for (int first = 0; first < levels; ++first)
        {
          int error = std::abs(expand[first] + Mul8(expand[second] - expand[first], 85) - v);
          if (error < best)
          {
            table[v][0] = uint8_t(first);
            table[v][1] = uint8_t(second);
            best = error;
          }
        }
    }
  }

  // Diffused error can push a value below 0 or above 255. The tables have 8 spare entries at each
  // end for that, hence the offset, and anything further out is clamped.
  inline int Quant(const uint8_t* table, int k)
  {
    k = k < -8 ? -8 : (k > 263 ? 263 : k);
    return table[k + 8];
  }

  // Rounds to the nearest level instead of dropping low bits: a red of 5 becomes 1, where 5 >> 3
  // would give 0.
  inline uint16_t As565(int r, int g, int b)
  {
    return uint16_t((Mul8(r, 31) << 11) | (Mul8(g, 63) << 5) | Mul8(b, 31));
  }

  inline uint16_t SingleColor(int r, int g, int b, int which)
  {
    const DXTTables& t = s_Tables;
    return uint16_t((t.match5[r][which] << 11) | (t.match6[g][which] << 5) | t.match5[b][which]);
  }

  void ExpandEndpoint(uint16_t c, int out[3])
  {
    out[0] = s_Tables.expand5[(c >> 11) & 31];
    out[1] = s_Tables.expand6[(c >> 5) & 63];
    out[2] = s_Tables.expand5[c & 31];
  }

  // The matching palette: endpoints, then c0 + (c1 - c0) x 1/3 and x 2/3.
  void EvalColors(int palette[4][3], uint16_t c0, uint16_t c1)
  {
    ExpandEndpoint(c0, palette[0]);
    ExpandEndpoint(c1, palette[1]);
    for (int ch = 0; ch < 3; ++ch)
    {
      palette[2][ch] = palette[0][ch] + Mul8(palette[1][ch] - palette[0][ch], 85);
      palette[3][ch] = palette[0][ch] + Mul8(palette[1][ch] - palette[0][ch], 170);
    }
  }

  // Floyd-Steinberg dither to 5:6:5 precision, each channel on its own and each block on its own,
  // so no error crosses a block edge. Alpha bytes of out are not written; the caller copies the
  // block there first.
  void DitherBlock(uint8_t out[64], const uint8_t block[64])
  {
    for (int ch = 0; ch < 3; ++ch)
    {
      const uint8_t* q = ch == 1 ? s_Tables.quantG : s_Tables.quantRB;
      // e holds the errors of the row above and f those of the current row. A pixel takes 7/16
      // from its left neighbour and 3/16, 5/16 and 1/16 from above right, above and above left;
      // neighbours outside the block drop out.
      int e[4] = {0, 0, 0, 0}, f[4];
      for (int y = 0; y < 4; ++y)
      {
        const uint8_t* s = block + y * 16 + ch;
        uint8_t* o = out + y * 16 + ch;
        o[0] = uint8_t(Quant(q, s[0] + ((3 * e[1] + 5 * e[0]) >> 4)));
        f[0] = s[0] - o[0];
        o[4] = uint8_t(Quant(q, s[4] + ((7 * f[0] + 3 * e[2] + 5 * e[1] + e[0]) >> 4)));
        f[1] = s[4] - o[4];
        o[8] = uint8_t(Quant(q, s[8] + ((7 * f[1] + 3 * e[3] + 5 * e[2] + e[1]) >> 4)));
        f[2] = s[8] - o[8];
        o[12] = uint8_t(Quant(q, s[12] + ((7 * f[2] + 5 * e[3] + e[2]) >> 4)));
        f[3] = s[12] - o[12];
        std::memcpy(e, f, sizeof(e));
      }
    }
  }

  // Finds the direction in which the block's colours spread most and returns the two pixels lying
  // furthest apart along it, as 5:6:5 values.
  void OptimizeEndpoints(const uint8_t block[64], uint16_t& c0, uint16_t& c1)
  {
    int mean[3], minv[3], maxv[3];
    for (int ch = 0; ch < 3; ++ch)
    {
      int sum = block[ch], lo = block[ch], hi = block[ch];
      for (int i = 1; i < 16; ++i)
      {
        int v = block[i * 4 + ch];
        sum += v;
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
      }
      mean[ch] = (sum + 8) >> 4;
      minv[ch] = lo;
      maxv[ch] = hi;
    }
    // Upper triangle of the symmetric covariance matrix, in the order rr, rg, rb, gg, gb, bb.
    int cov[6] = {0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 16; ++i)
    {
      int r = block[i * 4] - mean[0], g = block[i * 4 + 1] - mean[1], b = block[i * 4 + 2] - mean[2];
      cov[0] += r * r;
      cov[1] += r * g;
      cov[2] += r * b;
      cov[3] += g * g;
      cov[4] += g * b;
      cov[5] += b * b;
    }
    float c[6];
    for (int i = 0; i < 6; ++i)
      c[i] = float(cov[i]) / 255.0f;
    // The power iteration starts from the diagonal of the colour bounding box. The vector is not
    // normalised between rounds, as only its direction counts and four rounds stay within float
    // range.
    float vr = float(maxv[0] - minv[0]), vg = float(maxv[1] - minv[1]), vb = float(maxv[2] - minv[2]);
    for (int iteration = 0; iteration < 4; ++iteration)
    {
      float r = vr * c[0] + vg * c[1] + vb * c[2];
      float g = vr * c[1] + vg * c[3] + vb * c[4];
      float b = vr * c[2] + vg * c[4] + vb * c[5];
      vr = r;
      vg = g;
      vb = b;
    }
    double magnitude = std::fabs(vr);
    if (std::fabs(vg) > magnitude)
      magnitude = std::fabs(vg);
    if (std::fabs(vb) > magnitude)
      magnitude = std::fabs(vb);
    int dr, dg, db;
    // A nearly flat block leaves a vector too short to give a direction, so a fixed one that
    // favours green is used.
    if (magnitude < 4.0)
    {
      dr = 148;
      dg = 300;
      db = 58;
    }
    else
    {
      // Brings the largest component to 512 in size, so the integer dot products below keep enough
      // precision and cannot overflow.
      double scale = 512.0 / magnitude;
      dr = int(vr * scale);
      dg = int(vg * scale);
      db = int(vb * scale);
    }
    int minDot = INT_MAX, maxDot = -2147483647;
    const uint8_t* minPixel = block;
    const uint8_t* maxPixel = block;
    for (int i = 0; i < 16; ++i)
    {
      const uint8_t* p = block + i * 4;
      int d = p[0] * dr + p[1] * dg + p[2] * db;
      if (d < minDot)
      {
        minDot = d;
        minPixel = p;
      }
      if (d > maxDot)
      {
        maxDot = d;
        maxPixel = p;
      }
    }
    // The endpoints are colours present in the block, not points on the axis. Both may round to
    // the same 5:6:5 value, which the caller has to check before it builds a palette.
    c0 = As565(maxPixel[0], maxPixel[1], maxPixel[2]);
    c1 = As565(minPixel[0], minPixel[1], minPixel[2]);
  }

  // Along the line from c1 to c0 the palette entries lie in the order 1, 3, 2, 0, and the three
  // points are the midpoints between neighbours. Two comparisons therefore find the nearest entry.
  inline int Classify(int value, int c0Point, int halfPoint, int c3Point)
  {
    if (value < halfPoint)
      return value < c0Point ? 1 : 3;
    return value < c3Point ? 2 : 0;
  }

  // Projects pixels and palette onto the line between the endpoints and picks the nearest stop.
  // With red endpoints 255 and 0 the stops are 65025, 0, 43350 and 21675 and the midpoints 10837,
  // 32512 and 54187; a red of 100 projects to 25500 and gets index 3, which stands for 85. The
  // endpoints must differ, or all stops coincide.
  uint32_t MatchColors(const uint8_t block[64], const int palette[4][3], bool dither)
  {
    int dirR = palette[0][0] - palette[1][0], dirG = palette[0][1] - palette[1][1], dirB = palette[0][2] - palette[1][2];
    int dots[16], stops[4];
    for (int i = 0; i < 16; ++i)
      dots[i] = block[i * 4] * dirR + block[i * 4 + 1] * dirG + block[i * 4 + 2] * dirB;
    for (int k = 0; k < 4; ++k)
      stops[k] = palette[k][0] * dirR + palette[k][1] * dirG + palette[k][2] * dirB;
    int c0Point = (stops[1] + stops[3]) >> 1;
    int halfPoint = (stops[3] + stops[2]) >> 1;
    int c3Point = (stops[2] + stops[0]) >> 1;
    uint32_t mask = 0;
    if (!dither)
    {
      // Runs backwards so that pixel 0 ends up in the lowest two bits.
      for (int i = 15; i >= 0; --i)
        mask = (mask << 2) | uint32_t(Classify(dots[i], c0Point, halfPoint, c3Point));
      return mask;
    }
    // The error weights are sixteenths; scaling the thresholds and dots by 16 keeps the sums
    // whole.
    c0Point *= 16;
    halfPoint *= 16;
    c3Point *= 16;
    int e[4] = {0, 0, 0, 0}, f[4];
    for (int y = 0; y < 4; ++y)
    {
      const int* d = dots + y * 4;
      int step;
      step = Classify(16 * d[0] + 3 * e[1] + 5 * e[0], c0Point, halfPoint, c3Point);
      f[0] = d[0] - stops[step];
      uint32_t row = uint32_t(step);
      step = Classify(16 * d[1] + 7 * f[0] + 3 * e[2] + 5 * e[1] + e[0], c0Point, halfPoint, c3Point);
      f[1] = d[1] - stops[step];
      row |= uint32_t(step) << 2;
      step = Classify(16 * d[2] + 7 * f[1] + 3 * e[3] + 5 * e[2] + e[1], c0Point, halfPoint, c3Point);
      f[2] = d[2] - stops[step];
      row |= uint32_t(step) << 4;
      step = Classify(16 * d[3] + 7 * f[2] + 5 * e[3] + e[2], c0Point, halfPoint, c3Point);
      f[3] = d[3] - stops[step];
      row |= uint32_t(step) << 6;
      mask |= row << (y * 8);
      std::memcpy(e, f, sizeof(e));
    }
    return mask;
  }

  // The least-squares result can overshoot the field's range, and an unclamped value would spill
  // into the neighbouring 5:6:5 field.
  inline int ClampToInt(float value, int high)
  {
    int x = int(value);
    return x < 0 ? 0 : (x > high ? high : x);
  }

  // Keeps the indices and solves for the endpoints that fit the pixels best with them. Returns
  // whether either endpoint changed, which tells the caller that its mask is out of date.
  bool RefineEndpoints(const uint8_t block[64], uint16_t& c0, uint16_t& c1, uint32_t mask)
  {
    // Share of c0 in each palette entry, in thirds; c1 has the rest.
    static const int kW1[4] = {3, 0, 2, 1};
    // Per index, the squared c0 weight, the squared c1 weight and their product, packed in
    // separate bytes so one addition sums all three. Sixteen pixels reach at most 16 x 9 = 144, so
    // no byte carries into the next.
    static const int kProducts[4] = {0x090000, 0x000900, 0x040102, 0x010402};
    uint16_t old0 = c0, old1 = c1, new0, new1;
    // True when all sixteen indices are equal: 0xAAAAAAAA ^ 0xAAAAAAA8 is 2. The equations below
    // would then have a zero determinant, so the block's average colour is looked up as a single
    // colour instead.
    if ((mask ^ (mask << 2)) < 4)
    {
      int r = 8, g = 8, b = 8;
      for (int i = 0; i < 16; ++i)
      {
        r += block[i * 4];
        g += block[i * 4 + 1];
        b += block[i * 4 + 2];
      }
      r >>= 4;
      g >>= 4;
      b >>= 4;
      new0 = SingleColor(r, g, b, 0);
      new1 = SingleColor(r, g, b, 1);
    }
    else
    {
      int akku = 0, at1[3] = {0, 0, 0}, sum[3] = {0, 0, 0};
      uint32_t cm = mask;
      for (int i = 0; i < 16; ++i, cm >>= 2)
      {
        int step = int(cm & 3);
        akku += kProducts[step];
        for (int ch = 0; ch < 3; ++ch)
        {
          at1[ch] += kW1[step] * block[i * 4 + ch];
          sum[ch] += block[i * 4 + ch];
        }
      }
      int at2[3];
      for (int ch = 0; ch < 3; ++ch)
        at2[ch] = 3 * sum[ch] - at1[ch];
      int xx = akku >> 16, yy = (akku >> 8) & 0xFF, xy = akku & 0xFF;
      // Inverse determinant combined with the scaling from 0-255 to 0-31 and the factor 3 of the
      // weights. Eight pixels of red 255 at index 0 and eight of red 0 at index 1 give xx = yy =
      // 72, xy = 0, at1 = 6120 and at2 = 0, hence reds of 31 and 0.
      float frb = 3.0f * 31.0f / 255.0f / float(xx * yy - xy * xy);
      float fg = frb * 63.0f / 31.0f;
      new0 = uint16_t((ClampToInt(float(at1[0] * yy - at2[0] * xy) * frb + 0.5f, 31) << 11) |
                      (ClampToInt(float(at1[1] * yy - at2[1] * xy) * fg + 0.5f, 63) << 5) |
                      ClampToInt(float(at1[2] * yy - at2[2] * xy) * frb + 0.5f, 31));
      new1 = uint16_t((ClampToInt(float(at2[0] * xx - at1[0] * xy) * frb + 0.5f, 31) << 11) |
                      (ClampToInt(float(at2[1] * xx - at1[1] * xy) * fg + 0.5f, 63) << 5) |
                      ClampToInt(float(at2[2] * xx - at1[2] * xy) * frb + 0.5f, 31));
    }
    c0 = new0;
    c1 = new1;
    return old0 != new0 || old1 != new1;
  }

  inline void Write16(uint8_t* p, uint16_t v)
  {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
  }

  inline uint16_t Read16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

  inline uint32_t Pack(int r, int g, int b, int a)
  {
    return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | (uint32_t(a) << 24);
  }

  // The order of the two endpoints selects the mode. With c0 > c1 the palette has two mixes at
  // thirds, so 255 and 0 give 170 and 85; otherwise it has one midpoint, and index 3 is
  // transparent black.
  void DecodeColorPalette(const uint8_t* block, uint32_t palette[4])
  {
    uint16_t c0 = Read16(block), c1 = Read16(block + 2);
    int a[3], b[3];
    a[0] = ((c0 >> 11) << 3) | ((c0 >> 11) >> 2);
    a[1] = (((c0 >> 5) & 63) << 2) | (((c0 >> 5) & 63) >> 4);
    a[2] = ((c0 & 31) << 3) | ((c0 & 31) >> 2);
    b[0] = ((c1 >> 11) << 3) | ((c1 >> 11) >> 2);
    b[1] = (((c1 >> 5) & 63) << 2) | (((c1 >> 5) & 63) >> 4);
    b[2] = ((c1 & 31) << 3) | ((c1 & 31) >> 2);
    palette[0] = Pack(a[0], a[1], a[2], 255);
    palette[1] = Pack(b[0], b[1], b[2], 255);
    if (c0 > c1)
    {
      palette[2] = Pack((2 * a[0] + b[0]) / 3, (2 * a[1] + b[1]) / 3, (2 * a[2] + b[2]) / 3, 255);
      palette[3] = Pack((a[0] + 2 * b[0]) / 3, (a[1] + 2 * b[1]) / 3, (a[2] + 2 * b[2]) / 3, 255);
    }
    else
    {
      palette[2] = Pack((a[0] + b[0]) >> 1, (a[1] + b[1]) >> 1, (a[2] + b[2]) >> 1, 255);
      palette[3] = 0;
    }
  }

  void DecodeColorBlock(const uint8_t* block, uint32_t pixels[16])
  {
    uint32_t palette[4];
    DecodeColorPalette(block, palette);
    uint32_t indices = uint32_t(block[4]) | (uint32_t(block[5]) << 8) | (uint32_t(block[6]) << 16) | (uint32_t(block[7]) << 24);
    for (int i = 0; i < 16; ++i)
      pixels[i] = palette[(indices >> (2 * i)) & 3];
  }

  // Replaces only the top byte, so the colour block must be decoded into pixels first. Multiplying
  // by 17 spreads 4 bits over the full range: 8 becomes 136 and 15 becomes 255.
  void DecodeDXT3Alpha(const uint8_t* block, uint32_t pixels[16])
  {
    for (int y = 0; y < 4; ++y)
    {
      uint16_t row = Read16(block + 2 * y);
      for (int x = 0; x < 4; ++x)
      {
        uint32_t a = ((row >> (4 * x)) & 15) * 17;
        uint32_t& p = pixels[y * 4 + x];
        p = (p & 0x00FFFFFFu) | (a << 24);
      }
    }
  }

  // Also needs the colours in place first. With a0 > a1 six values are interpolated, so 255 and 0
  // give 219 at index 2; otherwise there are four, and indices 6 and 7 mean exactly 0 and 255.
  void DecodeDXT5Alpha(const uint8_t* block, uint32_t pixels[16])
  {
    int a0 = block[0], a1 = block[1];
    int alpha[8] = {a0, a1, 0, 0, 0, 0, 0, 0};
    if (a1 < a0)
    {
      for (int k = 1; k <= 6; ++k)
        alpha[k + 1] = ((7 - k) * a0 + k * a1 + 3) / 7;
    }
    else
    {
      for (int k = 1; k <= 4; ++k)
        alpha[k + 1] = ((5 - k) * a0 + k * a1 + 2) / 5;
      alpha[6] = 0;
      alpha[7] = 255;
    }
    // The sixteen 3-bit indices cross byte borders, so the six bytes are joined into one integer,
    // lowest byte first.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
      bits |= uint64_t(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i)
    {
      uint32_t a = uint32_t(alpha[(bits >> (3 * i)) & 7]);
      pixels[i] = (pixels[i] & 0x00FFFFFFu) | (a << 24);
    }
  }

  template<int kFormat>
  void DecompressBlocks(int blocksPerRow, int blockRows, int destinationWidth, const uint8_t* source, uint32_t* destination)
  {
    const int blockBytes = kFormat == kTexFormatDXT1 ? 8 : 16;
    for (int by = 0; by < blockRows; ++by)
      for (int bx = 0; bx < blocksPerRow; ++bx, source += blockBytes)
      {
        uint32_t pixels[16];
        DecompressDXTBlock(kFormat, source, pixels);
        for (int j = 0; j < 4; ++j)
          std::memcpy(destination + (size_t(by) * 4 + j) * size_t(destinationWidth) + size_t(bx) * 4, pixels + j * 4, 16);
      }
  }
}

void InitDXTTables()
{
  DXTTables& t = s_Tables;
  if (t.built)
    return;
  for (int i = 0; i < 32; ++i)
    t.expand5[i] = uint8_t((i << 3) | (i >> 2));
  for (int i = 0; i < 64; ++i)
    t.expand6[i] = uint8_t((i << 2) | (i >> 4));
  // The expand tables must be filled before this loop and BuildMatch, which read them. Each entry
  // is the 8-bit value that survives 5- or 6-bit storage: 100 becomes level 12 and reads back as
  // 99.
  for (int k = -8; k < 264; ++k)
  {
    int v = k < 0 ? 0 : (k > 255 ? 255 : k);
    t.quantRB[k + 8] = t.expand5[Mul8(v, 31)];
    t.quantG[k + 8] = t.expand6[Mul8(v, 63)];
  }
  BuildMatch(t.match5, t.expand5, 32);
  BuildMatch(t.match6, t.expand6, 64);
  t.built = true;
}

void CompressDXTColorBlock(uint8_t out[8], const uint8_t block[64], bool dither)
{
  InitDXTTables();
  uint32_t first;
  std::memcpy(&first, block, 4);
  // Whole pixels are compared, alpha included, so a block of one colour with varying alpha takes
  // the general path.
  bool single = true;
  for (int i = 1; i < 16 && single; ++i)
  {
    uint32_t p;
    std::memcpy(&p, block + i * 4, 4);
    single = p == first;
  }
  uint16_t c0, c1;
  uint32_t mask;
  if (single)
  {
    c0 = SingleColor(block[0], block[1], block[2], 0);
    c1 = SingleColor(block[0], block[1], block[2], 1);
    // Index 2 for each pixel, the one-third mix that the match tables were built for.
    mask = 0xAAAAAAAAu;
  }
  else
  {
    uint8_t dithered[64];
    const uint8_t* search = block;
    if (dither)
    {
      // Only the endpoint search sees the dithered colours. MatchColors gets the original pixels,
      // since it spreads its own error while choosing indices.
      std::memcpy(dithered, block, 64);
      DitherBlock(dithered, block);
      search = dithered;
    }
    OptimizeEndpoints(search, c0, c1);
    int palette[4][3];
    if (c0 != c1)
    {
      EvalColors(palette, c0, c1);
      mask = MatchColors(block, palette, dither);
    }
    else
      mask = 0;
    if (RefineEndpoints(search, c0, c1, mask))
    {
      if (c0 != c1)
      {
        EvalColors(palette, c0, c1);
        mask = MatchColors(block, palette, dither);
      }
      else
        mask = 0;
    }
  }
  // Decoders take c0 > c1 as four-colour mode, so endpoints in the other order are swapped.
  // Flipping the low bit of each index exchanges 0 with 1 and 2 with 3, which keeps the colours.
  // Equal endpoints stay as they are; the mask then holds only index 0 or 2, never the transparent
  // 3.
  if (c0 < c1)
  {
    uint16_t t = c0;
    c0 = c1;
    c1 = t;
    mask ^= 0x55555555u;
  }
  Write16(out, c0);
  Write16(out + 2, c1);
  for (int i = 0; i < 4; ++i)
    out[4 + i] = uint8_t(mask >> (8 * i));
}

// Stores the highest alpha first, which selects the mode with six interpolated values unless all
// alphas are equal. In that case dist is 0 and each pixel gets index 1, the same value.
void CompressDXTAlphaBlock(uint8_t out[8], const uint8_t block[64])
{
  int lo = block[3], hi = block[3];
  for (int i = 1; i < 16; ++i)
  {
    int a = block[i * 4 + 3];
    lo = a < lo ? a : lo;
    hi = a > hi ? a : hi;
  }
  out[0] = uint8_t(hi);
  out[1] = uint8_t(lo);
  int dist = hi - lo;
  // Makes a equal to 7 x (alpha - lo) plus half of dist, so that dividing by dist rounds to one of
  // eight steps. The three comparisons below do that division bit by bit; each t is all ones when
  // the step is taken and 0 otherwise.
  int bias = 7 * lo - (dist >> 1);
  int dist4 = 4 * dist, dist2 = 2 * dist;
  uint32_t bits = 0;
  int count = 0, at = 2;
  for (int i = 0; i < 16; ++i)
  {
    int a = 7 * block[i * 4 + 3] - bias;
    int t = (dist4 - a) >> 31;
    int index = t & 4;
    a -= dist4 & t;
    t = (dist2 - a) >> 31;
    index += t & 2;
    a -= dist2 & t;
    t = (dist - a) >> 31;
    index += t & 1;
    // Turns steps counted up from lo into the stored order, where 0 is hi, 1 is lo and 2 to 7 run
    // down from hi. With lo 0 and hi 255, alpha 200 gives a = 1527, step 5 and index 3, which
    // decodes to 182.
    index = (-index) & 7;
    if (index < 2)
      index ^= 1;
    bits |= uint32_t(index) << count;
    count += 3;
    // Writes out each full byte; 16 x 3 bits fill exactly the six bytes after the endpoints.
    if (count >= 8)
    {
      out[at++] = uint8_t(bits);
      bits >>= 8;
      count -= 8;
    }
  }
}

// Writes blocks row by row, 16 bytes each with alpha and 8 without; a 5x5 image takes four blocks.
// Empty sizes and null pointers write nothing.
void CompressImageDXT(int width, int height, const uint8_t* source, uint8_t* destination, bool alpha, bool highQuality)
{
  InitDXTTables();
  if (width <= 0 || height <= 0 || source == nullptr || destination == nullptr)
    return;
  size_t rowBytes = size_t(width) * 4;
  for (int y = 0; y < height; y += 4)
    for (int x = 0; x < width; x += 4)
    {
      uint8_t block[64];
      int columns = width - x < 4 ? width - x : 4;
      int rows = height - y < 4 ? height - y : 4;
      for (int r = 0; r < rows; ++r)
      {
        const uint8_t* src = source + size_t(y + r) * rowBytes + size_t(x) * 4;
        uint8_t* dst = block + r * 16;
        std::memcpy(dst, src, size_t(columns) * 4);
        // Missing columns repeat the ones present.
        static const int kRepeat[4][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 0, 1}, {0, 1, 2, 1}};
        for (int c = columns; c < 4; ++c)
          std::memcpy(dst + c * 4, dst + kRepeat[columns][c] * 4, 4);
      }
      // Missing rows copy earlier ones, so the filling adds no new colours to the search. Going
      // upwards matters: with one row present, row 2 copies row 1, which has just been filled.
      for (int r = rows; r < 4; ++r)
        std::memcpy(block + r * 16, block + (r - rows) * 16, 16);
      if (alpha)
      {
        CompressDXTAlphaBlock(destination, block);
        destination += 8;
      }
      CompressDXTColorBlock(destination, block, highQuality);
      destination += 8;
    }
}

// Does not check the format: whatever is neither DXT1 nor DXT3 is read as DXT5. The colour half
// follows the 8 alpha bytes and is decoded first, because it overwrites whole pixels.
void DecompressDXTBlock(int format, const uint8_t* block, uint32_t pixels[16])
{
  if (format == kTexFormatDXT1)
  {
    DecodeColorBlock(block, pixels);
    return;
  }
  DecodeColorBlock(block + 8, pixels);
  if (format == kTexFormatDXT3)
    DecodeDXT3Alpha(block, pixels);
  else
    DecodeDXT5Alpha(block, pixels);
}

void DecompressDXT1Image(int blocksPerRow, int blockRows, int destinationWidth, const uint8_t* source, uint32_t* destination)
{
  DecompressBlocks<kTexFormatDXT1>(blocksPerRow, blockRows, destinationWidth, source, destination);
}

void DecompressDXT3Image(int blocksPerRow, int blockRows, int destinationWidth, const uint8_t* source, uint32_t* destination)
{
  DecompressBlocks<kTexFormatDXT3>(blocksPerRow, blockRows, destinationWidth, source, destination);
}

void DecompressDXT5Image(int blocksPerRow, int blockRows, int destinationWidth, const uint8_t* source, uint32_t* destination)
{
  DecompressBlocks<kTexFormatDXT5>(blocksPerRow, blockRows, destinationWidth, source, destination);
}

bool DecompressDXTImage(int format, int width, int height, const uint8_t* source, int destinationWidth, int, uint32_t* destination)
{
  if (!IsDXTTextureFormat(format))
    return false;
  // An empty size or null pointer still returns true, so true does not prove that pixels were
  // written.
  if (width <= 0 || height <= 0 || source == nullptr || destination == nullptr)
    return true;
  int blocksPerRow = (width + 3) / 4, blockRows = (height + 3) / 4;
  if (format == kTexFormatDXT1)
    DecompressDXT1Image(blocksPerRow, blockRows, destinationWidth, source, destination);
  else if (format == kTexFormatDXT3)
    DecompressDXT3Image(blocksPerRow, blockRows, destinationWidth, source, destination);
  else
    DecompressDXT5Image(blocksPerRow, blockRows, destinationWidth, source, destination);
  return true;
}
