#pragma once
// The particles of one system as vertices in the device's dynamic buffer: four
// camera-space corners per particle (billboard, stretched, horizontal, vertical) or one
// copy of a mesh per particle, in chunks that fit 16-bit indices. Large quad chunks are
// filled in jobs of 1024 particles.

#include <cstdint>
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Particles/ParticleRenderArrays.h"
#include "Runtime/Particles/ParticleSystemParticles.h"

class Mesh;
struct ChannelAssignments;

enum ParticleRenderMode
{
  kParticleRenderBillboard = 0,
  kParticleRenderStretched = 1,
  kParticleRenderHorizontal = 2,
  kParticleRenderVertical = 3,
  kParticleRenderMesh = 4
};

struct ParticleVertex
{
  Vector3f position;
  Vector3f normal;
  ColorRGBA32 color;
  Vector2f uv;
  Vector4f tangent;   // the next sheet frame's uv, the blend fraction, 0
};
static_assert(sizeof(ParticleVertex) == 52, "the particle vertex is 52 bytes");

// Position, normal, colour, first texture coordinate and tangent.
constexpr uint32_t kParticleVertexChannels = 47;
constexpr int kMaxParticlesPerQuadChunk = 5333;   // 5333 * 6 = 31998 indices
constexpr int kParticleFillJobSize = 1024;
constexpr int kParticleFillJobThreshold = 1536;

struct ParticleRenderData
{
  Matrix4x4f view;
  Matrix4x4f particleToWorld;
  Vector3f cameraVelocity;
  Mesh* mesh = nullptr;
  const uint16_t* meshIndices = nullptr;
  int meshIndexCount = 0;
  int renderMode = 0;
  int tilesX = 1, tilesY = 1;
  float maxParticleSize = 0.5f;
  float cameraVelocityScale = 0.0f;
  float lengthScale = 2.0f;
  float velocityScale = 0.0f;
  float farPlaneWidth = 1.0f;
  float farClip = 1000.0f;
  bool orthographic = false;
  bool bgraColors = false;
};

// Fills count particles from first at out (4 vertices each) with the mode's kernel;
// false for a mode without one.
bool FillParticleQuads(const ParticleRenderData& data, const ParticleSystemParticles& ps, const ParticleRenderArrays& arrays, size_t first,
                       size_t count, ParticleVertex* out);
void DrawParticleQuads(const ParticleRenderData& data, const ParticleSystemParticles& ps, const ParticleRenderArrays& arrays,
                       const ChannelAssignments& channels);
void DrawParticleMeshes(const ParticleRenderData& data, const ParticleSystemParticles& ps, const ParticleRenderArrays& arrays,
                        const ChannelAssignments& channels);
// Particles per mesh chunk; 0 when the mesh is too large for any (or empty).
int ParticleMeshChunkSize(int indexCount, int vertexCount);
