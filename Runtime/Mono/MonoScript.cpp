#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"

#include "Runtime/BaseClasses/ClassRegistrationRecord.h"

IMPLEMENT_ENGINE_CLASS(MonoScript, nullptr, nullptr)

MonoScript::~MonoScript() {}

EngineString MonoScript::GetFullClassName() const
{
  if (m_Namespace.empty())
    return m_ClassName;
  EngineString full = m_Namespace;
  full += '.';
  full += m_ClassName;
  return full;
}

template<class TransferFunction>
void MonoScript::Transfer(TransferFunction& transfer)
{
  // The text fields of TextAsset are not stored for a script.
  NamedObject::Transfer(transfer);
  if constexpr (TransferFunction::kIsPPtrVisitor)
    return;
  transfer.DeclareVersion(4);
  transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder", kNotEditableMask);
  transfer.Transfer(m_PropertiesHash, "m_PropertiesHash", kNotEditableMask);
  transfer.Transfer(m_ClassName, "m_ClassName", kNotEditableMask);
  transfer.Transfer(m_Namespace, "m_Namespace", kNotEditableMask);
  transfer.Transfer(m_AssemblyName, "m_AssemblyName", kNotEditableMask);
  transfer.Transfer(m_IsEditorScript, "m_IsEditorScript", kHideInEditorMask);
  if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
  {
    if (transfer.IsStoredVersionAtMost(1))
    {
      EngineString identifier;
      transfer.Transfer(identifier, "m_AssemblyIdentifier");
      if (identifier == "Zentu Engine Special")
      {
        m_AssemblyName = "ZentuEngine.dll";
        m_Namespace = "ZentuEngine";
      }
      else if (identifier == "Zentu Editor Special")
      {
        m_AssemblyName = "ZentuEditor.dll";
        m_Namespace = "ZentuEditor";
      }
      else
        m_AssemblyName = "Assembly - " + identifier + ".dll";
    }
  }
}

IMPLEMENT_OBJECT_SERIALIZE(MonoScript)
