#pragma once
// A fading ribbon behind a moving GameObject (class 96): its Transform's world position
// recorded whenever it has moved far enough, points dropped once older than the
// lifetime, drawn newest first as a camera-facing strip with a five-key gradient and
// the head pinned to the Transform. Point times are kept in double precision: game time
// as a float loses milliseconds after a few hours of play.

#include <deque>
#include "Runtime/Camera/Culling/Renderer.h"
#include "Runtime/Particles/Lines/LineBuilder.h"

class TrailRenderer : public Renderer
{
  DECLARE_ENGINE_CLASS(TrailRenderer, Renderer, 96)
  DECLARE_OBJECT_SERIALIZE()
public:
  TrailRenderer(MemoryLabel label, CreationKind kind);
  ~TrailRenderer() override;

  static void InitializeClass();

  void Reset() override;
  void UpdateSceneRegistration() override;
  void UpdateTransformInfo() override;
  void Render(int subsetIndex, const ChannelAssignments& channels) override;

  float GetTime() const { return m_Time; }
  void SetTime(float v) { m_Time = v; }
  float GetStartWidth() const { return m_Parameters.startWidth; }
  void SetStartWidth(float v) { m_Parameters.startWidth = v; }
  float GetEndWidth() const { return m_Parameters.endWidth; }
  void SetEndWidth(float v) { m_Parameters.endWidth = v; }
  bool GetAutodestruct() const { return m_Autodestruct != 0; }
  void SetAutodestruct(bool v) { m_Autodestruct = v ? 1 : 0; }
  int GetAutodestructState() const { return m_Autodestruct; }
  float m_MinVertexDistance;
  ColorRGBA32 m_Colors[5];

  struct TrailPoint
  {
    Vector3f position;
    double time;
  };
  // Newest first.
  const std::deque<TrailPoint>& GetPoints() const { return m_Points; }
  const AABB& GetTrailBounds() const { return m_TrailBounds; }
  // The step with the game time given (the frame's step reads the time manager).
  void Step(double now);

private:
  static void OnTransformChangedHandler(Object* receiver, int, MessageArgument&);

  bool m_WasMoved;
  LineParameters m_Parameters;
  std::deque<TrailPoint> m_Points;
  float m_Time;
  AABB m_TrailBounds;
  int m_Autodestruct;
};
