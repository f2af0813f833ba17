#pragma once
// Streamed reader of the current layout in the machine's byte order.

#include "Runtime/Serialize/TransferFunctions/DirectBinaryReadBase.h"

class DirectBinaryRead : public DirectBinaryReadBase<DirectBinaryRead, false>
{
public:
  explicit DirectBinaryRead(TransferFlags flags = 0) : DirectBinaryReadBase(flags) {}
};
