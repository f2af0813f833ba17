#pragma once
// The list types the object and class queries fill (engine memory, label STL).

#include <vector>
#include "Runtime/Allocator/STLAllocator.h"

class Object;

typedef std::vector<int, STLAllocator<int> > InstanceIDList;
typedef std::vector<int, STLAllocator<int> > ClassIDList;
typedef std::vector<Object*, STLAllocator<Object*> > ObjectList;
