#include "Runtime/Shaders/ZentuPropertySheet.h"

#include <type_traits>
#include "Runtime/GfxDevice/PropertySheet.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryReadSwapped.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryWrite.h"
#include "Runtime/Serialize/TransferFunctions/PPtrVisitor.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeGenerator.h"

template<class TransferFunction>
void ZentuTexEnv::Transfer(TransferFunction& transfer)
{
  if constexpr (TransferFunction::kIsPPtrVisitor)
  {
    // The texture is reported, never replaced.
    PPtr<Texture> copy = m_Texture;
    transfer.Transfer(copy, "m_Texture");
  }
  else
    transfer.Transfer(m_Texture, "m_Texture");
  transfer.Transfer(m_Scale, "m_Scale");
  transfer.Transfer(m_Offset, "m_Offset");
}

template<class TransferFunction>
void ZentuPropertySheet::Transfer(TransferFunction& transfer)
{
  transfer.DeclareVersion(2);
  // Another stored version leaves the set as it was.
  if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    if (!transfer.IsStoredVersionCurrent())
      return;
  if constexpr (TransferFunction::kIsPPtrVisitor)
  {
    for (auto& entry : m_TexEnvs)
      entry.second.Transfer(transfer);
    return;
  }
  transfer.Transfer(m_TexEnvs, "m_TexEnvs");
  transfer.Transfer(m_Floats, "m_Floats");
  transfer.Transfer(m_Colors, "m_Colors");
}

#define INSTANTIATE_SAVED_PROPERTIES(T) \
  template void ZentuTexEnv::Transfer<T>(T&); \
  template void ZentuPropertySheet::Transfer<T>(T&);
INSTANTIATE_SAVED_PROPERTIES(TypeTreeGenerator)
INSTANTIATE_SAVED_PROPERTIES(DirectBinaryRead)
INSTANTIATE_SAVED_PROPERTIES(DirectBinaryReadSwapped)
INSTANTIATE_SAVED_PROPERTIES(DirectBinaryWrite)
INSTANTIATE_SAVED_PROPERTIES(PPtrVisitor)
INSTANTIATE_SAVED_PROPERTIES(SafeBinaryRead)
#undef INSTANTIATE_SAVED_PROPERTIES

void ZentuPropertySheet::CopyFrom(const ZentuPropertySheet& other)
{
  if (&other == this)
    return;
  for (const auto& entry : other.m_TexEnvs)
    m_TexEnvs[entry.first] = entry.second;
  for (const auto& entry : other.m_Floats)
    m_Floats[entry.first] = entry.second;
  for (const auto& entry : other.m_Colors)
    m_Colors[entry.first] = entry.second;
}

void ZentuPropertySheet::Clear()
{
  m_TexEnvs.clear();
  m_Floats.clear();
  m_Colors.clear();
}
