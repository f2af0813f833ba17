#pragma once
// Copies of one vertex channel between an interleaved stream and a packed array. The
// element size is a template constant: a memcpy of a run-time size is a library call per
// element, which costs more than the element's two moves.

#include <cstddef>
#include <cstdint>
#include <cstring>

// count elements of Size bytes: out advances by outStride, in by inStride.
template<size_t Size>
inline void CopyStridedElements(uint8_t* __restrict out, size_t outStride, const uint8_t* __restrict in, size_t inStride,
                                size_t count)
{
  for (const uint8_t* end = in + count * inStride; in != end; in += inStride, out += outStride)
    std::memcpy(out, in, Size);
}

// The same for an element size known only at run time; the common channel sizes take
// the constant-size loop.
inline void CopyStridedElements(uint8_t* __restrict out, size_t outStride, const uint8_t* __restrict in, size_t inStride,
                                size_t count, size_t elementSize)
{
  if (elementSize == outStride && elementSize == inStride)
  {
    std::memcpy(out, in, count * elementSize);
    return;
  }
  switch (elementSize)
  {
  case 4: CopyStridedElements<4>(out, outStride, in, inStride, count); return;
  case 8: CopyStridedElements<8>(out, outStride, in, inStride, count); return;
  case 12: CopyStridedElements<12>(out, outStride, in, inStride, count); return;
  case 16: CopyStridedElements<16>(out, outStride, in, inStride, count); return;
  default:
    for (size_t i = 0; i < count; ++i, out += outStride, in += inStride)
      std::memcpy(out, in, elementSize);
  }
}
