/*
 * Builds a fresh type tree by running an object's own transfer routine through a
 * TypeTreeGenerator, which gets size 0 when the class info is null or has no positive size.
 */
#include "Runtime/Serialize/GenerateTypeTree.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeGenerator.h"

void GenerateTypeTree(Object& object, TypeTree& tree, TransferFlags flags)
{
  tree = TypeTree();
  const ClassInfo* info = GetClassInfo(object.GetClassID());
  size_t size = info != nullptr && info->objectSize > 0 ? size_t(info->objectSize) : 0;
  TypeTreeGenerator generator(tree, flags, &object, size);
  object.TransferTypeTree(generator);
}
