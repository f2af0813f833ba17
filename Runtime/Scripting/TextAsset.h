#pragma once
// A named asset holding a text, readable by scripts; base of the assets whose
// source is text (scripts, shaders).

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Serialize/SerializeMacros.h"

class TextAsset : public NamedObject
{
  DECLARE_ENGINE_CLASS(TextAsset, NamedObject, 49)
  DECLARE_OBJECT_SERIALIZE()
public:
  TextAsset(MemoryLabel label, CreationKind kind) : NamedObject(label, kind) {}
  ~TextAsset() override;

  virtual void SetScriptText(const EngineString& text) { SetScriptTextChecked(text, false); }
  // Text that is not valid UTF-8 keeps only its bytes below 127 unless keepInvalid.
  virtual bool SetScriptTextChecked(const EngineString& text, bool keepInvalid);
  virtual const EngineString& GetScriptClassName() const;
  void AssignScriptText(const EngineString& text) { m_Script = text; }

  const EngineString& GetScriptText() const { return m_Script; }
  const EngineString& GetPathName() const { return m_PathName; }
  void SetPathName(const EngineString& path) { m_PathName = path; }

protected:
  EngineString m_PathName;
  EngineString m_Script;
};

bool IsValidUTF8(const char* text, std::size_t length);
