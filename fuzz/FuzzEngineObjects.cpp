#include "FuzzEngineObjects.h"

const std::vector<int>& FuzzedClassIDs()
{
  // GameObject, Transform, TimeManager, AudioManager, InputManager, QualitySettings,
  // TagManager, AudioClip, PlayerSettings, BuildSettings, PreloadData.
  static const std::vector<int> ids = {1, 4, 5, 11, 13, 47, 78, 83, 129, 141, 150};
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
