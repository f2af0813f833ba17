#pragma once
// Streamed reader of big-endian data: every multi-byte value is byte-swapped.

#include "Runtime/Serialize/TransferFunctions/DirectBinaryReadBase.h"

class DirectBinaryReadSwapped : public DirectBinaryReadBase<DirectBinaryReadSwapped, true>
{
public:
  explicit DirectBinaryReadSwapped(TransferFlags flags = 0) : DirectBinaryReadBase(flags) {}
};
