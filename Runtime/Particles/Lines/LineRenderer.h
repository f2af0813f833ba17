#pragma once
// A polyline drawn as a camera-facing strip (class 120): world or local points, widths
// and colours from start to end, rebuilt into the device's dynamic buffer at every draw.

#include "Runtime/Camera/Culling/Renderer.h"
#include "Runtime/Particles/Lines/LineBuilder.h"
#include "Runtime/Utilities/dynamic_array.h"

class LineRenderer : public Renderer
{
  DECLARE_ENGINE_CLASS(LineRenderer, Renderer, 120)
  DECLARE_OBJECT_SERIALIZE()
public:
  LineRenderer(MemoryLabel label, CreationKind kind);
  ~LineRenderer() override;

  static void InitializeClass();

  void Reset() override;
  void Awake(AwakeReason reason) override;
  void UpdateSceneRegistration() override;
  void UpdateLocalAABB() override;
  void Render(int subsetIndex, const ChannelAssignments& channels) override;

  void SetPosition(int index, const Vector3f& position);
  // A negative count is taken as 0.
  void SetVertexCount(int count);
  int GetVertexCount() const { return int(m_Positions.size()); }
  const Vector3f& GetPosition(int i) const { return m_Positions[size_t(i)]; }
  void SetWidth(float start, float end);
  void SetColors(const ColorRGBAf& start, const ColorRGBAf& end);
  bool GetUseWorldSpace() const { return m_UseWorldSpace; }
  void SetUseWorldSpace(bool v);
  const LineParameters& GetParameters() const { return m_Parameters; }
  // The points as drawn: world points, or the local ones through the Transform.
  void GetWorldPoints(Vector3f* out) const;

private:
  bool m_UseWorldSpace;
  LineParameters m_Parameters;
  dynamic_array<Vector3f> m_Positions;
};

// Scratch points for a draw: on the stack up to 166, else from "RendererTemp".
class StripScratch
{
public:
  explicit StripScratch(int count);
  ~StripScratch();
  StripScratch(const StripScratch&) = delete;
  StripScratch& operator=(const StripScratch&) = delete;
  Vector3f* Get() { return m_Points; }
  bool OnHeap() const { return m_Heap != nullptr; }

private:
  alignas(8) unsigned char m_Stack[2000];
  void* m_Heap;
  Vector3f* m_Points;
};

// Builds and draws the strip of count points through the current camera (used by the
// line and trail renderers), with the renderer's custom properties when it has some;
// grows box by every point. False when no chunk was had.
bool DrawCameraFacingStrip(LineParameters& params, const Vector3f* points, int count, MinMaxBox& box, const ChannelAssignments& channels,
                           const MaterialPropertyBlock* properties);
