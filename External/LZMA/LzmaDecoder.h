#pragma once
// The LZMA SDK's decoder behind a face free of its types (its Types.h clashes
// with the engine's integer names). Memory comes from the caller's functions.

#include <cstddef>

struct LzmaDecoderState;

struct LzmaDecoderAllocator
{
  void* (*allocate)(std::size_t size);
  void (*release)(void* address);
};

// From the 5 property bytes; null on failure with the SDK's error code in error.
LzmaDecoderState* CreateLzmaDecoder(const unsigned char* properties, const LzmaDecoderAllocator& allocator, int& error);
void DestroyLzmaDecoder(LzmaDecoderState* decoder);
// Decodes from input into output: on return the counts hold what was consumed and
// produced. finishAtEnd: the output space given is exactly what remains. False
// on a data error.
bool LzmaDecodeSome(LzmaDecoderState* decoder, unsigned char* output, std::size_t& outputCount, const unsigned char* input, std::size_t& inputCount, bool finishAtEnd);
