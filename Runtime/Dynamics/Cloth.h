#pragma once
// The base of every simulated cloth (class 183, abstract): a Mesh welded, cooked and
// handed to the physics layer as a cloth, the settings common to all cloth with their
// range checks, the accelerations pushed every fixed step, pausing by request count,
// and the buffers the layer fills after each step (positions, normals, triangles,
// parents of torn vertices) with the render-side copies a renderer draws.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/SerializationTypes.h"
#include "Runtime/Serialize/SerializeMacros.h"
#include "Runtime/Utilities/IntrusiveListNode.h"
#include "Runtime/Utilities/dynamic_array.h"

struct LogSite;
class Mesh;
class Rand;
class PhysicsCloth;
class PhysicsClothMesh;
class PhysicsScene;
struct PhysicsClothDesc;
struct PhysicsClothReceiveBuffers;

class Cloth : public Behaviour
{
  DECLARE_ENGINE_CLASS(Cloth, Behaviour, 183)
  DECLARE_OBJECT_SERIALIZE()
public:
  Cloth(MemoryLabel label, CreationKind kind);
  ~Cloth() override;

  void Reset() override;
  void Awake(AwakeReason reason) override;
  void Deactivate(DeactivationKind kind) override;
  void FixedUpdate() override;
  void SetEnabled(bool enabled) override;

  virtual void UpdateMeshData();
  virtual void PauseCloth();
  virtual void ResumeCloth();
  // Each kind of cloth makes its own (the base has none to make).
  virtual void CreateCloth() {}
  virtual void DestroyCloth();

  float GetBendingStiffness() const { return m_BendingStiffness; }
  void SetBendingStiffness(float value);
  float GetStretchingStiffness() const { return m_StretchingStiffness; }
  void SetStretchingStiffness(float value);
  float GetDamping() const { return m_Damping; }
  void SetDamping(float value);
  float GetThickness() const { return m_Thickness; }
  void SetThickness(float value);
  bool GetUseGravity() const { return m_UseGravity; }
  void SetUseGravity(bool value);
  bool GetSelfCollision() const { return m_SelfCollision; }
  void SetSelfCollision(bool value);
  const Vector3f& GetExternalAcceleration() const { return m_ExternalAcceleration; }
  void SetExternalAcceleration(const Vector3f& value);
  const Vector3f& GetRandomAcceleration() const { return m_RandomAcceleration; }
  void SetRandomAcceleration(const Vector3f& value);

  // One request more (true) or less (false); the kit cloth runs only at a count of 0.
  void PauseSimulation(bool pause);
  int GetPauseCount() const { return m_PauseCount; }
  bool GetSettingsChanged() const { return m_SettingsChanged; }

  PhysicsCloth* GetKitCloth() const { return m_KitCloth; }
  int GetMeshInstanceID() const { return m_Mesh.GetInstanceID(); }

  // The buffers (sizes are capacities; the counts say how much is live).
  const dynamic_array<Vector3f>& GetVertices() const { return m_Vertices; }
  const dynamic_array<Vector3f>& GetNormals() const { return m_Normals; }
  const dynamic_array<UInt16>& GetIndices() const { return m_Indices; }
  const dynamic_array<UInt16>& GetWeldMap() const { return m_WeldMap; }
  const dynamic_array<UInt16>& GetParentIndices() const { return m_ParentIndices; }
  const dynamic_array<Vector3f>& GetRenderVertexSource() const { return *m_RenderVertexSource; }
  const dynamic_array<Vector3f>& GetRenderNormalSource() const { return *m_RenderNormalSource; }
  const dynamic_array<UInt16>& GetRenderIndexSource() const { return *m_RenderIndexSource; }
  const dynamic_array<Vector2f>& GetUV(int set) const { return set == 0 ? m_UV0 : m_UV1; }
  const dynamic_array<Vector4f>& GetTangents() const { return m_Tangents; }
  dynamic_array<ColorRGBA32>& GetColors() { return m_Colors; }
  unsigned GetVertexCount() const { return m_VertexCount; }
  unsigned GetResultVertexCount() const { return m_ResultVertexCount; }
  void TakeResult() { m_ResultVertexCount = 0; }
  unsigned GetRenderVertexCount() const { return m_RenderVertexCount; }
  unsigned GetIndexCount() const { return m_IndexCount; }
  unsigned GetResultIndexCount() const { return m_ResultIndexCount; }
  unsigned GetRenderIndexCount() const { return m_RenderIndexCount; }

  // Each component uniform in [-extent, +extent], drawn z, y, x.
  static Vector3f RandomPointInsideCube(Rand& r, const Vector3f& extents);
  // The process's cloth generator (reset with the level's generators).
  static Rand AcquireRandom();
  static void ReleaseRandom(const Rand& r);

protected:
  // A setting's range: below 0 (or at 0, when zero is refused) logs its text and gives 0,
  // above 1 (when bounded) gives 1. The value is stored when it differs (or is NaN).
  float ClampSetting(float value, bool zeroAllowed, bool upperBound, const LogSite& site) const;
  void StoreSetting(float& field, float value);
  bool BuildMeshData(bool toWorld, bool simulationOnly, unsigned capacityFactor);
  PhysicsClothMesh* CookClothMesh(bool tearable);
  void FillMeshData(PhysicsClothReceiveBuffers& out);
  // False when cooking failed (no cloth mesh in the description).
  bool FillClothDesc(PhysicsClothDesc& desc, bool tearable);
  void SetKitFlag(uint32_t flag, bool on);
  bool HasKitFlag(uint32_t flag) const;
  Mesh* ResolveMesh() const;

  PPtr<Mesh> m_Mesh;
  float m_BendingStiffness;
  float m_StretchingStiffness;
  float m_Damping;
  float m_Thickness;
  bool m_UseGravity;
  bool m_SelfCollision;
  Vector3f m_ExternalAcceleration;
  Vector3f m_RandomAcceleration;

  PhysicsCloth* m_KitCloth;
  PhysicsScene* m_ClothScene;
  PhysicsClothMesh* m_KitClothMesh;
  int m_PauseCount;
  bool m_SleepingByEngine;
  bool m_SettingsChanged;
  unsigned m_VertexCount;
  unsigned m_ResultVertexCount;
  unsigned m_RenderVertexCount;
  unsigned m_IndexCount;
  unsigned m_ResultIndexCount;
  unsigned m_RenderIndexCount;
  unsigned m_ResultParentIndexCount;
  dynamic_array<Vector3f> m_Vertices;
  dynamic_array<Vector3f> m_RenderVertices;
  dynamic_array<Vector3f>* m_RenderVertexSource;
  dynamic_array<Vector3f> m_Normals;
  dynamic_array<Vector3f> m_RenderNormals;
  dynamic_array<Vector3f>* m_RenderNormalSource;
  dynamic_array<UInt16> m_Indices;
  dynamic_array<UInt16> m_RenderIndices;
  dynamic_array<UInt16>* m_RenderIndexSource;
  dynamic_array<Vector4f> m_Tangents;
  dynamic_array<Vector2f> m_UV0;
  dynamic_array<Vector2f> m_UV1;
  dynamic_array<ColorRGBA32> m_Colors;
  dynamic_array<UInt16> m_ParentIndices;
  dynamic_array<UInt16> m_WeldMap;
  IntrusiveListNode m_UpdateNode;
};

template<class TransferFunction>
void Cloth::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  TRANSFER(m_BendingStiffness);
  TRANSFER(m_StretchingStiffness);
  TRANSFER(m_Damping);
  TRANSFER(m_Thickness);
  TRANSFER(m_UseGravity);
  TRANSFER(m_SelfCollision);
  transfer.AlignTo4();
  TRANSFER(m_ExternalAcceleration);
  TRANSFER(m_RandomAcceleration);
}
