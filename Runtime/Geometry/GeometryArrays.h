#pragma once
// The labelled arrays that the mesh-side geometry helpers read and write.

#include <cstdint>
#include <vector>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Math/Vector3.h"

typedef std::vector<Vector3f, STLAllocator<Vector3f>> Vector3fArray;
typedef std::vector<uint16_t, STLAllocator<uint16_t>> UInt16Array;
typedef std::vector<uint32_t, STLAllocator<uint32_t>> UInt32Array;
