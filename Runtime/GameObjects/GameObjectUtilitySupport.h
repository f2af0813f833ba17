#pragma once
// Helpers shared by the component rule, destruction and query files; not for
// use outside Runtime/GameObjects.

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/LogAssert.h"

namespace GameObjectUtilityDetail
{
  // Every rule and destruction message reports this source, whichever file logs it.
  inline constexpr const char* kUtilitySource = "Runtime/Misc/GameObjectUtility";

  inline void LogUtilityError(const EngineString& text, const LogSite& site, int instanceID = 0)
  {
    ENGINE_LOG_AT(site, text, kLogModeError, instanceID);
  }

  inline void SetError(EngineString* error, const EngineString& text)
  {
    if (error != nullptr)
      *error = text;
  }

  inline bool IsClassAbstract(int classID)
  {
    const ClassInfo* info = GetClassInfo(classID);
    return info != nullptr && info->isAbstract;
  }

  inline bool IsScriptBehaviourClass(int classID)
  {
    return ClassDerivesFrom(classID, ClassID::MonoBehaviour);
  }

  inline const char* ClassNameOf(int classID)
  {
    return GetClassNameByID(classID).c_str();
  }
}
