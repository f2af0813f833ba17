#pragma once
// The current type tree of an object's class, as its transfer routine describes it.

#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TransferFlags.h"

class Object;

// Resets tree, then runs Object::TransferTypeTree into it: the root is "Base"
// typed with the class name; byte offsets are taken within the class's size.
void GenerateTypeTree(Object& object, TypeTree& tree, TransferFlags flags = 0);
