#pragma once
// Projects a material onto the renderers inside its frustum (blob shadows, decals):
// while enabled it is a custom render object at its material's queue (2501 for the
// geometry queue or none); at that queue it culls the scene with its own frustum and
// draws its material's passes over each receiver with the "_Projector",
// "_ProjectorDistance" and "_ProjectorClip" matrices. Main thread only.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialize/SerializeMacros.h"
#include "Runtime/Utilities/BitField.h"

class Material;

class Projector : public Behaviour, public CustomRenderObject
{
  DECLARE_ENGINE_CLASS(Projector, Behaviour, 119)
  DECLARE_OBJECT_SERIALIZE()
public:
  Projector(MemoryLabel label, CreationKind kind);
  ~Projector() override;
  static void InitializeClass();
  static void CleanupClass();

  void Reset() override;
  void AddToUpdateLists() override { AddToManager(); }
  void RemoveFromUpdateLists() override { RemoveFromManager(); }
  void AddToManager();
  void RemoveFromManager();
  void Render() override;

  // The three matrices, for a world point (before the receiver's world matrix).
  void GetProjectorMatrices(Matrix4x4f& projector, Matrix4x4f& distance, Matrix4x4f& clip, Matrix4x4f& frustum) const;
  // The queue the projector registers at.
  int CalculateRenderQueue() const;
  int GetRegisteredQueue() const { return m_RegisteredQueue; }

  float GetNearClipPlane() const { return m_NearClipPlane; }
  void SetNearClipPlane(float v) { m_NearClipPlane = v; }
  float GetFarClipPlane() const { return m_FarClipPlane; }
  void SetFarClipPlane(float v) { m_FarClipPlane = v; }
  float GetFieldOfView() const { return m_FieldOfView; }
  void SetFieldOfView(float v) { m_FieldOfView = v; }
  float GetAspectRatio() const { return m_AspectRatio; }
  void SetAspectRatio(float v) { m_AspectRatio = v; }
  bool GetOrthographic() const { return m_Orthographic; }
  void SetOrthographic(bool v) { m_Orthographic = v; }
  float GetOrthographicSize() const { return m_OrthographicSize; }
  void SetOrthographicSize(float v) { m_OrthographicSize = v; }
  UInt32 GetIgnoreLayers() const { return m_IgnoreLayers.m_Bits; }
  void SetIgnoreLayers(UInt32 mask) { m_IgnoreLayers.m_Bits = mask; }
  int GetMaterialInstanceID() const { return m_Material.GetInstanceID(); }
  void SetMaterialInstanceID(int id) { m_Material.SetInstanceID(id); }

private:
  template<class TransferFunction> void TransferVersion1(TransferFunction& transfer);

  float m_NearClipPlane;
  float m_FarClipPlane;
  float m_FieldOfView;
  float m_AspectRatio;
  bool m_Orthographic;
  float m_OrthographicSize;
  PPtr<Material> m_Material;
  BitField m_IgnoreLayers;
  int m_RegisteredQueue;   // -1 while not registered
};
