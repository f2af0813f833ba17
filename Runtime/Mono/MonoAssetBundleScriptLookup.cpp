/*
 * Answers the asset bundle reader's questions about a script from the MonoManager: a stateless
 * lookup finds it by class, namespace and assembly name and returns its properties hash and full
 * class name, or false when there is no manager or no such script.
 */
#include "Runtime/Mono/MonoAssetBundleScriptLookup.h"
#include "Runtime/Resources/AssetBundleUtility.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"

namespace
{
  class MonoAssetBundleScriptLookup : public AssetBundleScriptLookup
  {
  public:
    bool FindScript(const AssetBundleScriptInfo& info, UInt32& propertiesHash, EngineString& fullClassName) const override
    {
      MonoManager* manager = GetMonoManager();
      MonoScript* script = manager != nullptr ? manager->FindScript(info.className, info.nameSpace, info.assemblyName) : nullptr;
      if (script == nullptr)
        return false;
      propertiesHash = script->GetPropertiesHash();
      fullClassName = script->GetFullClassName();
      return true;
    }
  };

  const MonoAssetBundleScriptLookup g_Lookup;
}

void InstallAssetBundleScriptLookup()
{
  SetAssetBundleScriptLookup(&g_Lookup);
}

void UninstallAssetBundleScriptLookup()
{
  SetAssetBundleScriptLookup(nullptr);
}
