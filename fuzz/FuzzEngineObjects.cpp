#include "FuzzEngineObjects.h"

const std::vector<int>& FuzzedClassIDs()
{
  // GameObject, Transform, TimeManager, InputManager, QualitySettings, TagManager,
  // PlayerSettings, BuildSettings, PreloadData, Mesh.
  static const std::vector<int> ids = {1, 4, 5, 13, 47, 78, 129, 141, 150, 43};
  return ids;
}

Object* MakeFuzzObject(int classID)
{
  return CreateObjectOfClass(classID, 0, kMemBaseObject, kCreateObjectDefault);
}

void DeleteFuzzObject(Object* object)
{
  if (object != nullptr)
    DeleteObjectInternal(object);
}
