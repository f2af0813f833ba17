/*
 * Encodes into a vector that keeps 13 bytes free in front, and fills in that header once the
 * encoder has reported its properties.
 */
#include "LzmaTestEncoder.h"
#include <cstring>
#include <new>
#include <lzma/LzmaEnc.h>

namespace
{
  void* Allocate(void*, size_t size) { return ::operator new(size); }
  void Release(void*, void* address) { ::operator delete(address); }
}

std::vector<std::uint8_t> CompressLzmaAlone(const std::vector<std::uint8_t>& data)
{
  ISzAlloc alloc = {&Allocate, &Release};
  CLzmaEncProps props;
  LzmaEncProps_Init(&props);
  props.level = 1;
  props.dictSize = 1 << 16;
  // Leaves room for data that grows when encoded: 1000 bytes get 1000 + 500 + 4096 + 13 = 5609.
  std::vector<std::uint8_t> out(data.size() + data.size() / 2 + 4096 + 13);
  SizeT destLength = out.size() - 13;
  Byte encodedProps[5];
  SizeT propsSize = 5;
  // The 0 asks for no end mark, so a decoder has to rely on the size in the header.
  SRes result = LzmaEncode(out.data() + 13, &destLength, data.data(), data.size(), &props, encodedProps, &propsSize, 0, nullptr, &alloc, &alloc);
  if (result != SZ_OK)
    return std::vector<std::uint8_t>();
  std::memcpy(out.data(), encodedProps, 5);
  std::uint64_t size = data.size();
  for (int i = 0; i < 8; ++i)
    out[5 + size_t(i)] = std::uint8_t(size >> (8 * i));
  out.resize(13 + destLength);
  return out;
}
