#include "Runtime/GfxDevice/BuiltinShaderParams.h"

namespace
{
const char* const kStateMatrixNames[kBuiltinStateMatrixCount] = {
  "glstate_matrix_mvp", "glstate_matrix_modelview0", "_Object2World", "glstate_matrix_projection",
  "_World2Object", "glstate_matrix_transpose_modelview0", "glstate_matrix_invtrans_modelview0",
  "glstate_matrix_texture0", "glstate_matrix_texture1", "glstate_matrix_texture2", "glstate_matrix_texture3",
  "glstate_matrix_texture4", "glstate_matrix_texture5", "glstate_matrix_texture6", "glstate_matrix_texture7",
  "_glesNormalMatrix"};

struct VectorParamTable
{
  const char* names[kBuiltinVectorParamCount];
  constexpr VectorParamTable() : names()
  {
    for (int i = 0; i < kBuiltinVectorParamCount; ++i)
      names[i] = "";
    const char* const lights[16] = {
      "zentu_LightColor0", "zentu_LightColor1", "zentu_LightColor2", "zentu_LightColor3",
      "zentu_LightPosition0", "zentu_LightPosition1", "zentu_LightPosition2", "zentu_LightPosition3",
      "glstate_light0_spotDirection", "glstate_light1_spotDirection", "glstate_light2_spotDirection", "glstate_light3_spotDirection",
      "zentu_LightAtten0", "zentu_LightAtten1", "zentu_LightAtten2", "zentu_LightAtten3"};
    for (int i = 0; i < 16; ++i)
      names[i] = lights[i];
    names[16] = "glstate_lightmodel_ambient";
    const char* const fixedFunction[17] = {
      "_glesFFColor",
      "_glesTextureEnvColor0", "_glesTextureEnvColor1", "_glesTextureEnvColor2", "_glesTextureEnvColor3",
      "_glesTextureEnvColor4", "_glesTextureEnvColor5", "_glesTextureEnvColor6", "_glesTextureEnvColor7",
      "_glesFrontMaterial.emission", "_glesFrontMaterial.ambient", "_glesFrontMaterial.diffuse", "_glesFrontMaterial.specular",
      "_glesFrontMaterial.shininess", "_glesAlphaTestReference", "_glesFogColor", "_glesFogParams"};
    for (int i = 0; i < 17; ++i)
      names[79 + i] = fixedFunction[i];
  }
};
constexpr VectorParamTable kVectorParams;
}

const char* GetBuiltinStateMatrixName(int index)
{
  return kStateMatrixNames[index];
}

const char* GetBuiltinVectorParamName(int index)
{
  return kVectorParams.names[index];
}
