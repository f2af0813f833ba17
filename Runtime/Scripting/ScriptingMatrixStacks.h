#pragma once
// The matrix stacks the scripts' immediate-mode drawing pushes and pops.

#include "Runtime/GfxDevice/MatrixStack.h"

enum ScriptingMatrixStackKind
{
  kScriptingModelViewStack,
  kScriptingProjectionStack,
  kScriptingTextureStack,
  kScriptingMatrixStackCount
};

MatrixStack& GetScriptingMatrixStack(ScriptingMatrixStackKind kind);
