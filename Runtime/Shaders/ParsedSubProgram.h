#pragma once
// One GPU program variant as a shader text writes it: its text for one graphics API,
// channel bindings, keywords and the parameters it reads.

#include <cstdint>
#include <vector>
#include "Runtime/Shaders/ShaderChannelBindings.h"
#include "Runtime/Utilities/EngineString.h"

struct ParsedSubProgram
{
  struct VectorParam { EngineString name; int index; int dimension; };   // 1 Float, 4 Vector
  struct MatrixParam { EngineString name; int index; int rows; };
  struct TextureParam { EngineString name; int unit; int dimension; };
  struct ConstantBuffer
  {
    EngineString name;
    int size;
    std::vector<VectorParam> vectorParams;
    std::vector<MatrixParam> matrixParams;
  };
  struct BufferBinding { EngineString name; int index; };

  EngineString text;
  ShaderChannelBindings channels;
  uint64_t keywordMask = 0;
  // A keyword beyond the 64 the registry can hold: the variant can never be chosen.
  bool needsUnavailableKeyword = false;
  std::vector<VectorParam> vectorParams;
  std::vector<MatrixParam> matrixParams;
  std::vector<TextureParam> textureParams;
  std::vector<ConstantBuffer> constantBuffers;
  std::vector<BufferBinding> bufferBindings;
};
