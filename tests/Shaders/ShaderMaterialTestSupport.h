#pragma once
// Shaders and materials on an installed device: the shader system and default
// shader made for the test and cleaned up while the device is still current (the
// default runtime shader holds device objects).

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "BaseClasses/ObjectTestSupport.h"
#include "GfxDevice/GfxDeviceTestSupport.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"

template<class Device = NullGfxDevice>
class ShaderSystemTest : public testing::Test
{
protected:
  void SetUp() override
  {
    EnsureEngineClassesRegistered();
    m_ColorSpace = GetActiveColorSpace();
    m_Keywords = GetGlobalShaderKeywords();
    InitializeShaderSystem();
    CreateDefaultShader();
  }
  void TearDown() override
  {
    for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
      if (Object* object = FindObjectByInstanceID(*it))
        DeleteObject(object);
    CleanupShaderSystem();
    SetActiveColorSpace(m_ColorSpace);
    SetGlobalShaderKeywords(m_Keywords);
  }

  template<class T> T* Keep(T* object) { m_Made.push_back(object->GetInstanceID()); return object; }

  // A shader made by code from text, awoken as a loaded one would be.
  Shader* MakeShader(const std::string& text, bool persistent = false)
  {
    Shader* shader = Keep(static_cast<Shader*>(CreateObjectOfClass(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault)));
    shader->SetIsPersistent(persistent);
    shader->AssignScriptText(EngineString(text.c_str()));
    shader->Awake(kAwakeInstantiateOrCreate);
    return shader;
  }
  Material* MakeMaterial(Shader* shader)
  {
    Material* material = Keep(NewMaterial(kAwakeInstantiateOrCreate, kMemBaseObject));
    material->SetShader(shader);
    return material;
  }

  ScopedCurrentDevice<Device> m_Device;
  std::vector<int> m_Made;
  int m_ColorSpace = -1;
  ShaderKeywordSet m_Keywords = 0;
};

inline const char* kTwoPassText =
  "Shader \"Test/TwoPass\" {\n"
  "Properties { _Color (\"Main Color\", Color) = (1,1,1,1) _Shininess (\"Shininess\", Range (0.01, 1)) = 0.5 _MainTex (\"Base\", 2D) = \"white\" {} }\n"
  "SubShader { Pass { Color [_Color] } Pass { Tags { \"LightMode\" = \"ShadowCaster\" } Color (0,0,0,1) } }\n"
  "}\n";
