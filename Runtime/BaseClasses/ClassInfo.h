#pragma once
// One registered engine class, owned by the class registry until shutdown.

#include "Runtime/BaseClasses/BaseObject.h"

struct ClassInfo
{
  ClassInfo* base = nullptr;         // null for Object (and a base registered too late)
  ObjectFactory factory = nullptr;   // abstract classes produce nothing; Object has none
  SInt32 classID = -1;
  EngineString name;                 // exactly as registered; case matters
  SInt32 objectSize = 0;             // bytes the factory allocates
  bool isAbstract = false;
};
