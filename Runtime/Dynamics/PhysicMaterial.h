#pragma once
// How colliders rub and bounce: frictions, bounciness, combine modes and a second
// friction pair along a direction of anisotropy. Each material owns one material of
// the simulated scene and mirrors every change into it; shapes refer to it by index.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeMacros.h"

struct PhysicsMaterialDesc;

class PhysicMaterial : public NamedObject
{
  DECLARE_ENGINE_CLASS(PhysicMaterial, NamedObject, 134)
  DECLARE_OBJECT_SERIALIZE()
public:
  PhysicMaterial(MemoryLabel label, CreationKind kind);
  ~PhysicMaterial() override;

  void Reset() override;
  void Awake(AwakeReason reason) override;

  // The scene's index of this material; 0 (the default material) while it has none.
  int GetMaterialIndex() const { return m_KitMaterialIndex >= 0 ? m_KitMaterialIndex : 0; }
  bool HasKitMaterial() const { return m_KitMaterialIndex >= 0; }
  void ApplyToDefaultMaterial();
  // The scene's material moved to a new scene.
  void SetKitMaterialIndex(int index) { m_KitMaterialIndex = index; }
  void FillDesc(PhysicsMaterialDesc& desc) const;
  static PhysicMaterial* GetInstantiatedMaterial(PhysicMaterial* material, Object* owner);

  float GetDynamicFriction() const { return m_DynamicFriction; }
  void SetDynamicFriction(float value);
  float GetStaticFriction() const { return m_StaticFriction; }
  void SetStaticFriction(float value);
  float GetBounciness() const { return m_Bounciness; }
  void SetBounciness(float value);
  Vector3f GetFrictionDirection2() const { return m_FrictionDirection2; }
  void SetFrictionDirection2(const Vector3f& value);
  float GetDynamicFriction2() const { return m_DynamicFriction2; }
  void SetDynamicFriction2(float value);
  float GetStaticFriction2() const { return m_StaticFriction2; }
  void SetStaticFriction2(float value);
  int GetFrictionCombine() const { return m_FrictionCombine; }
  void SetFrictionCombine(int value);
  int GetBounceCombine() const { return m_BounceCombine; }
  void SetBounceCombine(int value);

  Vector3f m_FrictionDirection2;
  int m_FrictionCombine;
  int m_BounceCombine;
  float m_DynamicFriction;
  float m_StaticFriction;
  float m_Bounciness;
  float m_DynamicFriction2;
  float m_StaticFriction2;

private:
  void ApplyToKit(bool refreshDefault);
  int m_KitMaterialIndex;
  int m_InstanceOwnerID;
};

template<class TransferFunction>
void PhysicMaterial::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  transfer.Transfer(m_DynamicFriction, "dynamicFriction", TransferMetaFlags(0x800));
  transfer.Transfer(m_StaticFriction, "staticFriction", TransferMetaFlags(0x800));
  transfer.Transfer(m_Bounciness, "bounciness", TransferMetaFlags(0x800));
  transfer.Transfer(m_FrictionCombine, "frictionCombine");
  transfer.Transfer(m_BounceCombine, "bounceCombine");
  transfer.Transfer(m_FrictionDirection2, "frictionDirection2");
  transfer.Transfer(m_DynamicFriction2, "dynamicFriction2");
  transfer.Transfer(m_StaticFriction2, "staticFriction2");
}
