/*
 * Wraps the LZMA SDK's incremental decoder in one block of memory taken from the caller's allocate
 * function. Creation keeps a copy of the allocator in that block and sends the SDK's own
 * allocations through it. Create comes first, then decode calls that each carry on from the state
 * the last one left, then destroy.
 */
#include "External/LZMA/LzmaDecoder.h"
#include <cstddef>
#include <new>
#include <lzma/LzmaDec.h>

struct LzmaDecoderState
{
  CLzmaDec decoder;
  ISzAlloc alloc;
  LzmaDecoderAllocator allocator;
};

LzmaDecoderState* CreateLzmaDecoder(const unsigned char* properties, const LzmaDecoderAllocator& allocator, int& error)
{
  void* memory = allocator.allocate(sizeof(LzmaDecoderState));
  if (memory == nullptr)
  {
    error = SZ_ERROR_MEM;
    return nullptr;
  }
  LzmaDecoderState* state = new (memory) LzmaDecoderState();
  state->allocator = allocator;
  // The SDK passes the ISzAlloc itself as the first argument; it sits first in a
  // struct whose copy of the allocator functions follows.
  state->alloc.Alloc = [](void* p, size_t size) -> void* {
    // Stepping back by the member's offset from the address the SDK hands over reaches the
    // enclosing state and its copied allocator.
    LzmaDecoderState* owner = reinterpret_cast<LzmaDecoderState*>(static_cast<char*>(p) - offsetof(LzmaDecoderState, alloc));
    return size != 0 ? owner->allocator.allocate(size) : nullptr;
  };
  state->alloc.Free = [](void* p, void* address) {
    LzmaDecoderState* owner = reinterpret_cast<LzmaDecoderState*>(static_cast<char*>(p) - offsetof(LzmaDecoderState, alloc));
    if (address != nullptr)
      owner->allocator.release(address);
  };
  LzmaDec_Construct(&state->decoder);
  SRes result = LzmaDec_Allocate(&state->decoder, properties, LZMA_PROPS_SIZE, &state->alloc);
  if (result != SZ_OK)
  {
    error = int(result);
    // Placement new built the object, so its destructor is run by hand before the block goes back.
    state->~LzmaDecoderState();
    allocator.release(memory);
    return nullptr;
  }
  LzmaDec_Init(&state->decoder);
  error = 0;
  return state;
}

void DestroyLzmaDecoder(LzmaDecoderState* state)
{
  if (state == nullptr)
    return;
  LzmaDec_Free(&state->decoder, &state->alloc);
  // Copied out first, because the release function is stored in the very block it is about to
  // free.
  LzmaDecoderAllocator allocator = state->allocator;
  state->~LzmaDecoderState();
  allocator.release(state);
}

bool LzmaDecodeSome(LzmaDecoderState* state, unsigned char* output, std::size_t& outputCount, const unsigned char* input, std::size_t& inputCount, bool finishAtEnd)
{
  SizeT produced = outputCount;
  SizeT consumed = inputCount;
  ELzmaStatus status;
  SRes result = LzmaDec_DecodeToBuf(&state->decoder, output, &produced, input, &consumed, finishAtEnd ? LZMA_FINISH_END : LZMA_FINISH_ANY, &status);
  outputCount = produced;
  inputCount = consumed;
  return result == SZ_OK;
}
