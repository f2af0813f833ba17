#pragma once
// Base of the asset classes with a user-visible name, stored as "m_Name".

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/Serialize/SerializeMacros.h"
#include "Runtime/Serialize/TransferFlags.h"

class NamedObject : public EditorExtension
{
  DECLARE_ENGINE_CLASS(NamedObject, EditorExtension, 130)
  DECLARE_OBJECT_SERIALIZE()
public:
  NamedObject(MemoryLabel label, CreationKind kind);
  ~NamedObject() override;

  const char* GetName() const override { return m_Name.c_str(); }
  // Assigns only a text that differs from the current one.
  void SetName(const char* name) override;

protected:
  EngineString m_Name;
};

// In the header: subclasses' routines start with it for any archive kind.
template<class TransferFunction>
void NamedObject::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  transfer.Transfer(m_Name, "m_Name", kHideInEditorMask);
  transfer.AlignTo4();
}
