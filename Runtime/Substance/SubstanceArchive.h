#pragma once
// The asset holding the bytes of one procedural package. It only owns and stores
// them; its class start-up and clean-up make and destroy the processing system.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Serialize/SerializeMacros.h"
#include "Runtime/Utilities/dynamic_array.h"

class SubstanceArchive : public NamedObject
{
  DECLARE_ENGINE_CLASS(SubstanceArchive, NamedObject, 184)
  DECLARE_OBJECT_SERIALIZE()
public:
  SubstanceArchive(MemoryLabel label, CreationKind kind);
  ~SubstanceArchive() override;
  static void InitializeClass();
  static void CleanupClass();

  const UInt8* GetBufferData() const { return m_PackageData.data(); }
  UInt32 GetBufferSize() const { return UInt32(m_PackageData.size()); }
  void SetPackageData(const UInt8* data, size_t size) { m_PackageData.assign(data, data + size); }
  const dynamic_array<UInt8>& GetPackageData() const { return m_PackageData; }

private:
  dynamic_array<UInt8> m_PackageData;
};
