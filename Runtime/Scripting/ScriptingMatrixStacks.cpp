/*
 * Holds one matrix stack per kind in raw static storage, so construction and destruction happen at
 * the registered start-up and clean-up steps; GetScriptingMatrixStack may be used only between
 * them.
 */
#include "Runtime/Scripting/ScriptingMatrixStacks.h"
#include <new>
#include "Runtime/Utilities/RuntimeInitializeRegistry.h"

namespace
{
// Constructed by their start-up initialiser and destroyed by its release.
alignas(MatrixStack) unsigned char s_StackStorage[kScriptingMatrixStackCount][sizeof(MatrixStack)];

MatrixStack* Stack(int kind)
{
  // The storage is declared as bytes, so launder is needed to reach the object placed there.
  return std::launder(reinterpret_cast<MatrixStack*>(s_StackStorage[kind]));
}

bool ConstructStacks()
{
  for (int i = 0; i < kScriptingMatrixStackCount; ++i)
    new (s_StackStorage[i]) MatrixStack();
  return true;
}

void DestroyStacks()
{
  for (int i = kScriptingMatrixStackCount - 1; i >= 0; --i)
    Stack(i)->~MatrixStack();
}
REGISTER_RUNTIME_INITIALIZE_AND_CLEANUP(ScriptingMatrixStacks, kRuntimeInitializeScriptMatrixStacks, ConstructStacks, DestroyStacks);
}

MatrixStack& GetScriptingMatrixStack(ScriptingMatrixStackKind kind)
{
  return *Stack(kind);
}
