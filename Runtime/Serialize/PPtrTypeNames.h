#pragma once
// Type names of reference fields: "PPtr<" + class name + ">", built on first use
// (thread-safe: the loading thread may generate type trees too) and kept until exit.

#include "Runtime/Utilities/EngineString.h"

EngineString MakePPtrTypeName(const char* className);

const char* GetPPtrObjectTypeName();
const char* GetPPtrMonoScriptTypeName();
const char* GetPPtrTransformTypeName();
const char* GetPPtrMaterialTypeName();
const char* GetPPtrTextureTypeName();
const char* GetPPtrTexture2DTypeName();
const char* GetPPtrMeshTypeName();
const char* GetPPtrAudioClipTypeName();
const char* GetPPtrFlareTypeName();
const char* GetPPtrPhysicMaterialTypeName();
const char* GetPPtrGameObjectTypeName();
const char* GetPPtrComponentTypeName();

// The name for a class that declares GetClassStringStatic().
template<class T>
const char* GetPPtrTypeName()
{
  static const EngineString name = MakePPtrTypeName(T::GetClassStringStatic());
  return name.c_str();
}
