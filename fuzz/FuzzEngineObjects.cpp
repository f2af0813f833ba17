#include "FuzzEngineObjects.h"
#include <algorithm>
#include "Runtime/BaseClasses/ClassInfo.h"

const std::vector<int>& FuzzedClassIDs()
{
  // GameObject, Transform, TimeManager, AudioManager, InputManager, QualitySettings,
  // TagManager, AudioClip, PlayerSettings, BuildSettings, PreloadData, Texture2D,
  // Cubemap, Texture3D, Mesh, ScriptMapper, CGProgram.
  static const std::vector<int> ids = {1, 4, 5, 11, 13, 47, 78, 83, 129, 141, 150, 28, 89, 117, 43, 94, 109};
  return ids;
}

const std::vector<int>& AllConcreteClassIDs()
{
  static const std::vector<int> ids = [] {
    std::vector<int> out;
    GetClassRegistry().ForEachClass([&](const ClassInfo& info) {
      if (!info.isAbstract && info.factory != nullptr)
        out.push_back(info.classID);
    });
    std::sort(out.begin(), out.end());
    return out;
  }();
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
