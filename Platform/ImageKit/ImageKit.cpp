/*
 * Copies, scales, flips and fills pixel surfaces whose formats may differ. The public functions
 * test their surfaces with IsBlittableSurface and then clip or choose a path, so the helpers rely
 * on valid sizes and pitches. Where both formats agree, copying and bilinear scaling of whole-byte
 * channels work on the raw bytes; other cases go row by row through RGBA bytes, with Codec reading
 * and writing the format. Nothing is kept between calls.
 */
#include "Platform/ImageKit/ImageKit.h"
// The row loops are meant to be vectorised (clang does so at -O2 already).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("O3")
#endif
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace
{
  // One colour channel inside a packed pixel. A zero mask means that the format lacks the channel.
  struct Channel
  {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;   // mask >> shift
  };

  // The zero test is needed because __builtin_ctz is undefined for 0. The mask's bits must be
  // contiguous: 0x07E0 gives shift 5 and max 63.
  Channel MakeChannel(uint32_t mask)
  {
    Channel c;
    c.mask = mask;
    if (mask != 0)
    {
      c.shift = __builtin_ctz(mask);
      c.max = mask >> c.shift;
    }
    return c;
  }

  // Translates rows between one pixel format and RGBA bytes. Channels are held in the order red,
  // green, blue, alpha, matching the byte order of the rows.
  struct Codec
  {
    PixelFormatDesc desc;
    int bytes = 0;
    Channel ch[4];

    explicit Codec(const PixelFormatDesc& d) : desc(d), bytes(d.bits / 8)
    {
      // An alpha-only format has its colour masks ignored, so its colours decode as 0 and are
      // skipped when packing.
      ch[0] = MakeChannel(d.kind == kPixelKindAlpha ? 0 : d.redMask);
      ch[1] = MakeChannel(d.kind == kPixelKindAlpha ? 0 : d.greenMask);
      ch[2] = MakeChannel(d.kind == kPixelKindAlpha ? 0 : d.blueMask);
      ch[3] = MakeChannel(d.alphaMask);
    }

    // Puts the pixel together byte by byte, lowest first, so neither alignment nor the machine's
    // byte order matters and 3-byte pixels work too.
    static uint32_t Load(const uint8_t* p, int bytes)
    {
      uint32_t v = 0;
      for (int i = 0; i < bytes; ++i)
        v |= uint32_t(p[i]) << (8 * i);
      return v;
    }
    static void Store(uint8_t* p, int bytes, uint32_t v)
    {
      for (int i = 0; i < bytes; ++i)
        p[i] = uint8_t(v >> (8 * i));
    }
    // NaN becomes 0 like anything below 0 (its conversion to an integer is undefined).
    static uint8_t ToByte(float f)
    {
      if (!(f > 0.0f))
        return 0;
      if (f >= 1.0f)
        return 255;
      // Rounds to nearest: 0.5 gives 127.5, then 128.
      return uint8_t(int(f * 255.0f + 0.5f));
    }

    // A row of width pixels into RGBA bytes.
    void DecodeRow(const uint8_t* src, int width, uint8_t* rgba) const
    {
      if (desc.kind == kPixelKindFloat4)
      {
        for (int x = 0; x < width; ++x)
        {
          float f[4];
          std::memcpy(f, src + x * 16, 16);
          for (int c = 0; c < 4; ++c)
            rgba[x * 4 + c] = ToByte(f[c]);
        }
        return;
      }
      for (int x = 0; x < width; ++x)
      {
        // Packed pixels have at most 4 bytes here; the 16-byte float format has returned above.
        uint32_t v = Load(src + x * bytes, bytes);
        for (int c = 0; c < 4; ++c)
        {
          const Channel& k = ch[c];
          uint8_t out;
          // An absent alpha reads as opaque, an absent colour as 0. Narrow channels are stretched
          // to 0..255 with rounding: a 5-bit 16 gives (16 * 255 + 15) / 31 = 132.
          if (k.mask == 0)
            out = c == 3 ? 255 : 0;
          else if (k.max == 255)
            out = uint8_t((v & k.mask) >> k.shift);
          else
            out = uint8_t((((v & k.mask) >> k.shift) * 255u + k.max / 2) / k.max);
          rgba[x * 4 + c] = out;
        }
      }
    }

    // Builds a pixel from RGBA bytes, taking the bits in keep from old. A channel touched by keep
    // is left out, so old and new bits never mix. Bits in neither keep nor a channel become 0.
    uint32_t Pack(const uint8_t* rgba, uint32_t keep, uint32_t old) const
    {
      uint32_t v = old & keep;
      for (int c = 0; c < 4; ++c)
      {
        const Channel& k = ch[c];
        if (k.mask == 0 || (keep & k.mask) != 0)
          continue;
        // The reverse of the stretching in DecodeRow: 132 in a 5-bit channel gives (132 * 31 +
        // 127) / 255 = 16 again.
        uint32_t value = k.max == 255 ? rgba[c] : (uint32_t(rgba[c]) * k.max + 127u) / 255u;
        v |= (value << k.shift) & k.mask;
      }
      return v;
    }

    void EncodeRow(const uint8_t* rgba, int width, uint8_t* dst) const
    {
      if (desc.kind == kPixelKindFloat4)
      {
        for (int x = 0; x < width; ++x)
        {
          float f[4];
          for (int c = 0; c < 4; ++c)
            f[c] = rgba[x * 4 + c] / 255.0f;
          std::memcpy(dst + x * 16, f, 16);
        }
        return;
      }
      // With nothing kept, the destination need not hold valid pixels beforehand.
      for (int x = 0; x < width; ++x)
        Store(dst + x * bytes, bytes, Pack(rgba + x * 4, 0, 0));
    }
  };

  bool SameFormat(const PixelFormatDesc& a, const PixelFormatDesc& b)
  {
    return a.bits == b.bits && a.kind == b.kind && a.redMask == b.redMask && a.greenMask == b.greenMask && a.blueMask == b.blueMask &&
           a.alphaMask == b.alphaMask;
  }

  size_t RowBytes(const PixelSurface& s, int width) { return size_t(width) * size_t(s.format.bits / 8); }

  // Widened before multiplying, so the offset of a row in a large surface does not overflow an
  // int.
  uint8_t* Row(const PixelSurface& s, int y) { return s.data + ptrdiff_t(y) * s.pitch; }

  // Copies the top-left w x h of source into destination at (dx, dy).
  void CopyRect(PixelSurface& destination, int dx, int dy, const PixelSurface& source, int sx, int sy, int w, int h)
  {
    // The region starts at (sx, sy) in the source, and callers have already clipped it to both
    // surfaces; only an empty one is caught here.
    if (w <= 0 || h <= 0)
      return;
    int srcBytes = source.format.bits / 8, dstBytes = destination.format.bits / 8;
    if (SameFormat(destination.format, source.format))
    {
      // Equal formats keep every bit, including those outside the channels. memmove allows the two
      // rows to overlap.
      for (int y = 0; y < h; ++y)
        std::memmove(Row(destination, dy + y) + size_t(dx) * dstBytes, Row(source, sy + y) + size_t(sx) * srcBytes, RowBytes(source, w));
      return;
    }
    // The way through RGBA bytes limits each channel to 8 bits, so float values are clamped to
    // 0..1 and rounded.
    Codec in(source.format), out(destination.format);
    std::vector<uint8_t> rgba(size_t(w) * 4);
    for (int y = 0; y < h; ++y)
    {
      in.DecodeRow(Row(source, sy + y) + size_t(sx) * srcBytes, w, rgba.data());
      out.EncodeRow(rgba.data(), w, Row(destination, dy + y) + size_t(dx) * dstBytes);
    }
  }

  void ScaleNearest(PixelSurface& destination, const PixelSurface& source)
  {
    Codec in(source.format), out(destination.format);
    std::vector<uint8_t> srcRow(size_t(source.width) * 4), dstRow(size_t(destination.width) * 4);
    std::vector<int> columns(destination.width);
    // Takes the source pixel under the centre of each destination pixel. Going from 4 to 2 columns
    // picks 1 and 3. The result stays below the source width because 2x + 1 is less than twice the
    // destination width.
    for (int x = 0; x < destination.width; ++x)
      columns[x] = int(((2 * int64_t(x) + 1) * source.width) / (2 * int64_t(destination.width)));
    int decoded = -1;
    for (int y = 0; y < destination.height; ++y)
    {
      int sy = int(((2 * int64_t(y) + 1) * source.height) / (2 * int64_t(destination.height)));
      // When enlarging, several destination rows use the same source row, which is then decoded
      // once.
      if (sy != decoded)
      {
        in.DecodeRow(Row(source, sy), source.width, srcRow.data());
        decoded = sy;
      }
      for (int x = 0; x < destination.width; ++x)
        std::memcpy(&dstRow[size_t(x) * 4], &srcRow[size_t(columns[x]) * 4], 4);
      out.EncodeRow(dstRow.data(), destination.width, Row(destination, y));
    }
  }

  // Pixel centres mapped onto each other; weights in 1/256 steps, edges clamped.
  struct Tap
  {
    // The two source pixels blended for one destination pixel. w1, 0 to 255, is the weight of i1;
    // i0 gets 256 - w1.
    int i0, i1, w1;
  };

  // Works out the taps along one axis. From 2 to 4 pixels the positions are -64, 64, 192 and 320:
  // the first is clamped to 0, the next two blend pixel 1 in with weights 64 and 192, and the last
  // is clamped to pixel 1 alone.
  std::vector<Tap> MakeTaps(int from, int to)
  {
    std::vector<Tap> taps(to);
    for (int d = 0; d < to; ++d)
    {
      int64_t pos = ((2 * int64_t(d) + 1) * from * 256) / (2 * int64_t(to)) - 128;   // in 1/256 pixels
      if (pos < 0)
        pos = 0;
      int i0 = int(pos >> 8);
      int w1 = int(pos & 255);
      // At or past the last pixel there is no right neighbour, so it is taken alone; i1 is limited
      // below so that it stays a valid index even with weight 0.
      if (i0 >= from - 1)
      {
        i0 = from - 1;
        w1 = 0;
      }
      taps[d] = {i0, std::min(i0 + 1, from - 1), w1};
    }
    return taps;
  }

  // Formats whose channels are all whole bytes (8, 24 or 32 bits).
  bool HasByteChannels(const PixelFormatDesc& f)
  {
    // Absent channels are allowed. A wrong yes would blend across channel borders, so 16-bit and
    // float formats are refused.
    if (f.kind == kPixelKindAlpha)
      return f.bits == 8 && f.alphaMask == 0xFF;
    if (f.kind != kPixelKindDirect || (f.bits != 24 && f.bits != 32))
      return false;
    for (uint32_t m : {f.redMask, f.greenMask, f.blueMask, f.alphaMask})
      if (m != 0 && m != 0xFFu && m != 0xFF00u && m != 0xFF0000u && m != 0xFF000000u)
        return false;
    return true;
  }

  // Same format on both sides, byte channels: the bytes are interpolated as they
  // are, whatever they mean. Each needed source row is filtered across once.
  void ScaleBilinearBytes(PixelSurface& destination, const PixelSurface& source)
  {
    const int bpp = source.format.bits / 8;
    std::vector<Tap> columns = MakeTaps(source.width, destination.width), rows = MakeTaps(source.height, destination.height);
    const size_t rowValues = size_t(destination.width) * bpp;
    std::vector<uint16_t> across0(rowValues), across1(rowValues);
    // The source rows now held in across0 and across1; -1 means none yet.
    int have0 = -1, have1 = -1;
    auto filterAcross = [&](int sy, std::vector<uint16_t>& out) {
      const uint8_t* src = Row(source, sy);
      // Sums are kept at 256 times the byte value. The largest, 255 * 256 = 65280, just fits 16
      // bits.
      uint16_t* o = out.data();
      if (bpp == 4)
      {
        // Both pixels widened to eight 16-bit lanes, weighted, and their halves added:
        // a byte times a weight of at most 256 never leaves its lane.
        typedef uint8_t Bytes8 __attribute__((vector_size(8)));
        typedef uint16_t Lanes8 __attribute__((vector_size(16)));
        for (int x = 0; x < destination.width; ++x, o += 4)
        {
          const Tap& c = columns[x];
          Bytes8 pair;
          std::memcpy(reinterpret_cast<uint8_t*>(&pair), src + size_t(c.i0) * 4, 4);
          std::memcpy(reinterpret_cast<uint8_t*>(&pair) + 4, src + size_t(c.i1) * 4, 4);
          uint16_t w1 = uint16_t(c.w1), w0 = uint16_t(256 - c.w1);
          Lanes8 weighted = __builtin_convertvector(pair, Lanes8) * Lanes8{w0, w0, w0, w0, w1, w1, w1, w1};
          // Adds each half to the other, so the low four lanes hold the blended pixel; only those
          // 8 bytes are stored.
          Lanes8 sum = weighted + __builtin_shufflevector(weighted, weighted, 4, 5, 6, 7, 0, 1, 2, 3);
          std::memcpy(o, &sum, 8);
        }
        return;
      }
      for (int x = 0; x < destination.width; ++x, o += bpp)
      {
        const Tap& c = columns[x];
        const uint8_t* a = src + size_t(c.i0) * bpp;
        const uint8_t* b = src + size_t(c.i1) * bpp;
        int w1 = c.w1, w0 = 256 - w1;
        for (int k = 0; k < bpp; ++k)
          o[k] = uint16_t(a[k] * w0 + b[k] * w1);
      }
    };
    for (int y = 0; y < destination.height; ++y)
    {
      const Tap& r = rows[y];
      if (have0 != r.i0)
      {
        // Going down by one source row, the old lower row becomes the upper one, so the buffers
        // are swapped instead of filtering it again. The row numbers are swapped along with them.
        if (have1 == r.i0)
        {
          across0.swap(across1);
          std::swap(have0, have1);
        }
        else
        {
          filterAcross(r.i0, across0);
          have0 = r.i0;
        }
      }
      if (have1 != r.i1)
      {
        filterAcross(r.i1, across1);
        have1 = r.i1;
      }
      const uint16_t* top = across0.data();
      const uint16_t* bottom = across1.data();
      uint8_t* out = Row(destination, y);
      // Needed as well as quick: a full weight of 256 shifted left by 8 is 65536, which would
      // become 0 in the 16-bit w0 below.
      if (r.w1 == 0)
      {
        for (size_t k = 0; k < rowValues; ++k)
          out[k] = uint8_t((top[k] + 128u) >> 8);
        continue;
      }
      // Weights scaled to 16 bits and the high halves of the products kept: the
      // sum stays within 16 bits, so eight values go through each vector step.
      const uint16_t w1 = uint16_t(r.w1 << 8), w0 = uint16_t((256 - r.w1) << 8);
      for (size_t k = 0; k < rowValues; ++k)
      {
        // With top 25600 (100), bottom 51200 (200) and r.w1 64, the halves are 19200 and 12800;
        // their sum 32000 rounds to 125.
        uint16_t sum = uint16_t(((uint32_t(top[k]) * w0) >> 16) + ((uint32_t(bottom[k]) * w1) >> 16));
        out[k] = uint8_t((sum + 128u) >> 8);
      }
    }
  }

  void ScaleBilinear(PixelSurface& destination, const PixelSurface& source)
  {
    // Unequal formats, or channels that are not whole bytes, must be decoded before blending,
    // which the rest of this function does.
    if (SameFormat(destination.format, source.format) && HasByteChannels(source.format))
    {
      ScaleBilinearBytes(destination, source);
      return;
    }
    Codec in(source.format), out(destination.format);
    std::vector<Tap> columns = MakeTaps(source.width, destination.width), rows = MakeTaps(source.height, destination.height);
    std::vector<uint8_t> row0(size_t(source.width) * 4), row1(size_t(source.width) * 4), dstRow(size_t(destination.width) * 4);
    int have0 = -1, have1 = -1;
    for (int y = 0; y < destination.height; ++y)
    {
      const Tap& r = rows[y];
      // Keeps the two decoded source rows in the same way as the byte path, reusing the lower one
      // as the upper one when moving down.
      if (have0 != r.i0)
      {
        if (have1 == r.i0)
          row0.swap(row1), std::swap(have0, have1);
        else
        {
          in.DecodeRow(Row(source, r.i0), source.width, row0.data());
          have0 = r.i0;
        }
      }
      if (have1 != r.i1)
      {
        in.DecodeRow(Row(source, r.i1), source.width, row1.data());
        have1 = r.i1;
      }
      int wy1 = r.w1, wy0 = 256 - wy1;
      for (int x = 0; x < destination.width; ++x)
      {
        const Tap& c = columns[x];
        int wx1 = c.w1, wx0 = 256 - wx1;
        const uint8_t* a = &row0[size_t(c.i0) * 4];
        const uint8_t* b = &row0[size_t(c.i1) * 4];
        const uint8_t* p = &row1[size_t(c.i0) * 4];
        const uint8_t* q = &row1[size_t(c.i1) * 4];
        for (int k = 0; k < 4; ++k)
        {
          // The weights of each axis add up to 256, so the blend is scaled by 65536; adding 32768
          // rounds it, and four pixels of 255 give 255 again.
          int top = a[k] * wx0 + b[k] * wx1;
          int bottom = p[k] * wx0 + q[k] * wx1;
          dstRow[size_t(x) * 4 + k] = uint8_t((top * wy0 + bottom * wy1 + 32768) >> 16);
        }
      }
      out.EncodeRow(dstRow.data(), destination.width, Row(destination, y));
    }
  }
}

// The check the row loops depend on: pixels present, a whole-byte size up to 32 bits or the
// 128-bit float format, and a pitch that covers a full row. A negative pitch is therefore refused.
bool IsBlittableSurface(const PixelSurface& s)
{
  if (s.data == nullptr || s.width <= 0 || s.height <= 0 || s.format.kind == kPixelKindNone)
    return false;
  if (s.format.kind == kPixelKindFloat4)
    return s.format.bits == 128 && int64_t(s.pitch) >= int64_t(s.width) * 16;
  int bits = s.format.bits;
  return (bits == 8 || bits == 16 || bits == 24 || bits == 32) && int64_t(s.pitch) >= int64_t(s.width) * (bits / 8);
}

bool BlitSurface(PixelSurface& destination, const PixelSurface& source, SurfaceFilter filter)
{
  if (!IsBlittableSurface(destination) || !IsBlittableSurface(source))
    return false;
  bool sameSize = destination.width == source.width && destination.height == source.height;
  // Surfaces of equal size are copied whatever the filter. Without scaling only the common
  // top-left area is written and the rest of the destination stays as it was.
  if (sameSize || filter == kSurfaceNoScale)
    CopyRect(destination, 0, 0, source, 0, 0, std::min(destination.width, source.width), std::min(destination.height, source.height));
  else if (filter == kSurfaceNearest)
    ScaleNearest(destination, source);
  else
    ScaleBilinear(destination, source);
  return true;
}

bool BlitSurfaceAt(PixelSurface& destination, int x, int y, const PixelSurface& source)
{
  if (!IsBlittableSurface(destination) || !IsBlittableSurface(source))
    return false;
  // Clips in 64 bits, so that x + width cannot overflow. With x = -3, a source 10 wide and a
  // destination 5 wide, columns 0 to 4 are filled from source column 3 on.
  int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
  int64_t x1 = std::min<int64_t>(int64_t(x) + source.width, destination.width);
  int64_t y1 = std::min<int64_t>(int64_t(y) + source.height, destination.height);
  // Lying wholly outside is not a failure; there is just nothing to copy.
  if (x1 <= x0 || y1 <= y0)
    return true;
  CopyRect(destination, int(x0), int(y0), source, int(x0 - x), int(y0 - y), int(x1 - x0), int(y1 - y0));
  return true;
}

void FlipSurfaceVertically(PixelSurface& s)
{
  if (!IsBlittableSurface(s))
    return;
  size_t bytes = RowBytes(s, s.width);
  std::vector<uint8_t> temp(bytes);
  // Swaps rows from both ends towards the middle; with an odd height the middle row stays. Bytes
  // beyond the width of a row are not touched.
  for (int top = 0, bottom = s.height - 1; top < bottom; ++top, --bottom)
  {
    std::memcpy(temp.data(), Row(s, top), bytes);
    std::memcpy(Row(s, top), Row(s, bottom), bytes);
    std::memcpy(Row(s, bottom), temp.data(), bytes);
  }
}

// Writes one colour to every pixel, with colour and alpha switched separately. With both off
// nothing happens.
void FillSurface(PixelSurface& s, const uint8_t rgba[4], bool writeColor, bool writeAlpha)
{
  if (!IsBlittableSurface(s) || (!writeColor && !writeAlpha))
    return;
  if (s.format.kind == kPixelKindFloat4)
  {
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x)
      {
        float f[4];
        uint8_t* p = Row(s, y) + size_t(x) * 16;
        // Reads the pixel first so that the channels not being written go back unchanged.
        std::memcpy(f, p, 16);
        for (int c = 0; c < 4; ++c)
          if (c == 3 ? writeAlpha : writeColor)
            f[c] = rgba[c] / 255.0f;
        std::memcpy(p, f, 16);
      }
    return;
  }
  Codec codec(s.format);
  uint32_t keep = 0;
  // Protects the channels that are switched off: their bits are taken from the existing pixel,
  // which is why each pixel is loaded before it is packed.
  if (!writeColor)
    keep |= codec.ch[0].mask | codec.ch[1].mask | codec.ch[2].mask;
  if (!writeAlpha)
    keep |= codec.ch[3].mask;
  for (int y = 0; y < s.height; ++y)
  {
    uint8_t* row = Row(s, y);
    for (int x = 0; x < s.width; ++x)
    {
      uint8_t* p = row + size_t(x) * codec.bytes;
      Codec::Store(p, codec.bytes, codec.Pack(rgba, keep, Codec::Load(p, codec.bytes)));
    }
  }
}
