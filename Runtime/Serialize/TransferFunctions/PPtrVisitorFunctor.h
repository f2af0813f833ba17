#pragma once
// What a PPtrVisitor hands each reference to: the instance ID and the flags of
// the fields around it; the answer replaces the ID when the visitor writes back.

#include "Runtime/Serialize/TransferFlags.h"

class PPtrVisitorFunctor
{
public:
  virtual SInt32 GenerateInstanceID(SInt32 instanceID, TransferMetaFlags fieldFlags) = 0;
protected:
  ~PPtrVisitorFunctor() {}
};
