#pragma once
// Text assets that hold shader program sources. The player only reads them.

#include "Runtime/Scripting/TextAsset.h"

// Stored exactly as a TextAsset: its type tree's root is "TextAsset".
class CGProgram : public TextAsset
{
  DECLARE_ENGINE_CLASS(CGProgram, TextAsset, 109)
public:
  CGProgram(MemoryLabel label, CreationKind kind) : TextAsset(label, kind) {}
  ~CGProgram() override;

  const EngineString& GetScriptClassName() const override { return m_DeclaredName; }

private:
  EngineString m_DeclaredName;
};
