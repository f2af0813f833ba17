#pragma once
// The two components that describe a level to its precomputed visibility data:
// a portal (a door the occlusion query sees open or closed; the culling scene
// binds it to its slot in the data) and an area (a box marked as view and/or
// target volume, kept for scripts). Main thread only.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeMacros.h"

class OcclusionPortal : public Component
{
  DECLARE_ENGINE_CLASS(OcclusionPortal, Component, 41)
  DECLARE_OBJECT_SERIALIZE()
public:
  OcclusionPortal(MemoryLabel label, CreationKind kind);

  void Awake(AwakeReason reason) override;
  void Deactivate(DeactivationKind kind) override;

  bool GetOpen() const { return m_Open; }
  // Stores the state; a bound portal's bit in the scene follows (open while inactive).
  void SetOpen(bool open);
  // m_Open while the GameObject is active, else open.
  bool GetEffectiveOpen() const;
  int GetPortalIndex() const { return m_PortalIndex; }
  void SetPortalIndex(int index) { m_PortalIndex = index; }
  const Vector3f& GetCenter() const { return m_Center; }
  const Vector3f& GetSize() const { return m_Size; }

private:
  bool m_Open;
  Vector3f m_Center;
  Vector3f m_Size;
  int m_PortalIndex;
};

class OcclusionArea : public Component
{
  DECLARE_ENGINE_CLASS(OcclusionArea, Component, 192)
  DECLARE_OBJECT_SERIALIZE()
public:
  OcclusionArea(MemoryLabel label, CreationKind kind);
  static void InitializeClass();
  static void CleanupClass() {}

  void Reset() override;

  const Vector3f& GetCenter() const { return m_Center; }
  void SetCenter(const Vector3f& v) { m_Center = v; }
  const Vector3f& GetSize() const { return m_Size; }
  void SetSize(const Vector3f& v) { m_Size = v; }
  bool GetIsViewVolume() const { return m_IsViewVolume; }
  bool GetIsTargetVolume() const { return m_IsTargetVolume; }
  int GetTargetResolution() const { return m_TargetResolution; }

private:
  Vector3f m_Size;
  Vector3f m_Center;
  bool m_IsViewVolume;
  bool m_IsTargetVolume;
  int m_TargetResolution;
};
