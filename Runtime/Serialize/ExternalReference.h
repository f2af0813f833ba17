#pragma once
// A file that a serialized file's references point into (file ID n = the n-th one).

#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Serialize/SerializationTypes.h"

struct ExternalReference
{
  EngineString pathName;
  SInt32 type = 0;
  UInt32 guid[4] = {0, 0, 0, 0};
  EngineString assetPath;
};
