#pragma once
// Fixed-function texture stages on Direct3D 9: preferably a generated ps_1_1 pixel
// shader (cached per stage words for the device's life), else texture stage states.

#include <cstdint>
#include <memory>
#include <string>
#include "Platform/Direct3D9/D3D9Interfaces.h"

struct TexEnvBinding;
class PropertySheet;

struct D3D9TextureCombiners
{
  // Per entry: colour op, arg1, arg2, arg0, alpha op, arg1, arg2, arg0 (stage states).
  int stages[9][8] = {};
  int stageCount = 0;
  int usedStages = 0;
  IDirect3DPixelShader9* pixelShader = nullptr;   // the cache's
  const TexEnvBinding* stageDescs = nullptr;
  int constantColorStage = -1;
  int uniqueId = 0;
  bool vertexColor = false;
  bool addSpecular = false;
  // The same stages with the vertex colour as their primary colour, for immediate
  // vertices (they always carry one); made on first need, owned.
  std::unique_ptr<D3D9TextureCombiners> withVertexColor;
};
// The combiners' vertex-colour form: themselves when they read it, else their own
// copy (null when it cannot be made).
const D3D9TextureCombiners* GetVertexColorCombinersD3D9(D3D9TextureCombiners& combiners);

D3D9TextureCombiners* CreateTextureCombinersD3D9(int count, const TexEnvBinding* stages, const PropertySheet* props, bool vertexColor, bool addSpecular);
IDirect3DPixelShader9* BuildCombinerPixelShader(int count, const TexEnvBinding* stages, bool vertexColor, bool addSpecular);
// The ps_1_1 text for the stages; false when they have no ps_1_1 form.
bool GenerateCombinerShaderText(int count, const TexEnvBinding* stages, bool vertexColor, bool addSpecular, std::string& text);
// One combiner word as a stage operation and its arguments 1, 2 and 0.
bool TranslateCombinerToStageStates(uint32_t word, int& operation, int arguments[3], bool isAlpha);
void ReleaseCombinerShaderCache();
// Cached entries of every stage count (tests).
size_t GetCombinerShaderCacheSize();
// The operation table is filtered against the device's caps once; tests start over.
void ResetCombinerOperationTable();
