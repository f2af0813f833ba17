#pragma once
// Draws the legacy emitter's particles (class 26): one quad per particle built in camera
// space into the device's dynamic buffer at each draw (billboards, stretched along the
// velocity, sorted, horizontal or vertical), texture frames stepped over each life, and
// the culling bounds of the particles.

#include <vector>
#include "Runtime/Camera/Culling/Renderer.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Particles/Legacy/LegacyParticle.h"
#include "Runtime/Serialize/TransferFlags.h"

class ParticleEmitter;

enum LegacyParticleRenderMode
{
  kLegacyBillboard = 0,
  kLegacyStretchForward = 1,
  kLegacySortedBillboard = 2,
  kLegacyStretch = 3,
  kLegacyHorizontalBillboard = 4,
  kLegacyVerticalBillboard = 5
};

// 36 bytes: position, normal, colour, uv (channel mask 15).
struct LegacyParticleVertex
{
  Vector3f position;
  Vector3f normal;
  ColorRGBA32 color;
  float u, v;
};
static_assert(sizeof(LegacyParticleVertex) == 36, "position, normal, colour, uv");

// The frame grid: "x Tile" by "y Tile" frames, run through "cycles" times in a life.
struct UVAnimation
{
  int xTile = 1;
  int yTile = 1;
  float cycles = 1.0f;
  static const char* GetTypeString() { return "UVAnimation"; }
  template<class TransferFunction>
  void Transfer(TransferFunction& transfer)
  {
    transfer.Transfer(xTile, "x Tile", TransferMetaFlags(0x800));
    transfer.Transfer(yTile, "y Tile", TransferMetaFlags(0x800));
    transfer.Transfer(cycles, "cycles", TransferMetaFlags(0x800));
  }
};

class ParticleRenderer : public Renderer
{
  DECLARE_ENGINE_CLASS(ParticleRenderer, Renderer, 26)
  DECLARE_OBJECT_SERIALIZE()
public:
  ParticleRenderer(MemoryLabel label, CreationKind kind);
  ~ParticleRenderer() override;

  void Reset() override;
  void Awake(AwakeReason reason) override;
  void CheckConsistency() override;
  void UpdateSceneRegistration() override;
  void UpdateTransformInfo() override;
  void Render(int subsetIndex, const ChannelAssignments& channels) override;

  void RequestUpdate() { SetPendingUpdate(true); }
  void GenerateUVFrames();
  void SetUVFrames(const Rectf* rects, int count);
  const std::vector<Rectf>& GetUVFrames() const { return m_UVFrames; }
  int GetUVAnimationXTile() const { return m_UV.xTile; }
  int GetUVAnimationYTile() const { return m_UV.yTile; }
  float GetUVAnimationCycles() const { return m_UV.cycles; }
  void SetUVAnimationXTile(int v);
  void SetUVAnimationYTile(int v);
  void SetUVAnimationCycles(float v) { m_UV.cycles = v < 0.0f ? 0.0f : v; }
  // The world box of the particles as the renderer reports it to culling.
  AABB ComputeWorldBounds() const;

  int m_StretchParticles;
  float m_LengthScale;
  float m_VelocityScale;
  float m_MaxParticleSize;
  float m_CameraVelocityScale;

private:
  ParticleEmitter* GetEmitter() const;
  static int ClampUVTiles(int tiles);
  // Whether the frame table of that grid can be made: its count fits an int and memory.
  static bool UVFrameTableFits(int xTile, int yTile);
  // Both tiles at once; a grid whose frame table cannot be made is an error and changes nothing.
  void SetUVAnimationTiles(int xTile, int yTile);

  UVAnimation m_UV;
  std::vector<Rectf> m_UVFrames;
};

// Back to front by key (ascending), stable: the particles take the keys' order.
void SortLegacyParticlesByKey(ParticleArray& particles, std::vector<float>& keys);
