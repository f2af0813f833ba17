/*
 * Draws the particles of the emitter on the same GameObject as one batch of quads. The emitter's
 * frame step requests an update, UpdateSceneRegistration then shows or hides the renderer and
 * marks its bounds, and Render later builds four vertices per particle in view space and draws
 * them with an identity view matrix. The stretch mode picks how corners are placed, and in sorted
 * mode the emitter's own array is reordered. Texture frames come from a table derived from the
 * tile counts or set directly; an empty table means the whole texture.
 */
#include "Runtime/Particles/Legacy/ParticleRenderer.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include "Runtime/Allocator/MemoryBudget.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Flares/StripVertex.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Particles/AppearanceModules.h"
#include "Runtime/Particles/Legacy/ParticleEmitter.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_ENGINE_CLASS(ParticleRenderer, nullptr, nullptr)

namespace
{
// A square of side s has its corners s * 0.7071 from its centre, however it is turned.
constexpr float kHalfSqrt2 = 0.70710677f;
}

ParticleRenderer::ParticleRenderer(MemoryLabel label, CreationKind kind)
  : Renderer(kRendererParticle, label, kind), m_StretchParticles(0), m_LengthScale(2.0f), m_VelocityScale(0.0f), m_MaxParticleSize(0.25f),
    m_CameraVelocityScale(0.0f)
{
  // Stays hidden until UpdateSceneRegistration finds an emitter with particles.
  SetVisible(false);
}

ParticleRenderer::~ParticleRenderer() = default;

void ParticleRenderer::Reset()
{
  Super::Reset();
  m_StretchParticles = 0;
  m_LengthScale = 2.0f;
  m_VelocityScale = 0.0f;
  m_MaxParticleSize = 0.25f;
  m_CameraVelocityScale = 0.0f;
  m_UV = UVAnimation();
}

template<class TransferFunction>
void ParticleRenderer::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  transfer.DeclareVersion(2);
  if constexpr (!TransferFunction::kIsPPtrVisitor)
  {
    transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_StretchParticles, "m_StretchParticles", TransferMetaFlags(0x800));
    transfer.Transfer(m_LengthScale, "m_LengthScale", TransferMetaFlags(0x800));
    transfer.Transfer(m_VelocityScale, "m_VelocityScale");
    transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
    bool oldTiles = false;
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
      // Before version 2 the frame count stood alone.
      if (transfer.IsStoredVersionAtMost(1))
      {
        transfer.Transfer(m_UV.xTile, "m_AnimatedTextureCount");
        oldTiles = true;
      }
    }
    // Old data holds only the x count, so yTile and cycles keep their present values.
    if (!oldTiles)
      transfer.Transfer(m_UV, "UV Animation");
  }
}

IMPLEMENT_OBJECT_SERIALIZE(ParticleRenderer)

void ParticleRenderer::Awake(AwakeReason reason)
{
  Super::Awake(reason);
  // The frame table isn't stored, so it is rebuilt from the tiles here; frames given through
  // SetUVFrames are replaced.
  GenerateUVFrames();
}

void ParticleRenderer::CheckConsistency()
{
  Super::CheckConsistency();
  m_MaxParticleSize = std::max(m_MaxParticleSize, 0.0f);
  m_UV.cycles = std::max(m_UV.cycles, 0.0f);
  m_UV.xTile = ClampUVTiles(m_UV.xTile);
  m_UV.yTile = ClampUVTiles(m_UV.yTile);
}

int ParticleRenderer::ClampUVTiles(int tiles)
{
  // The particle system's texture sheet bounds its tiles the same way.
  return std::clamp(tiles, 1, UVModule::kMaxSheetTiles);
}

bool ParticleRenderer::UVFrameTableFits(int xTile, int yTile)
{
  // Multiplied in 64 bits, since the product of two ints may not fit in one. Callers rely on this
  // check before they multiply as int.
  const int64_t count = int64_t(xTile) * int64_t(yTile);
  return count <= std::numeric_limits<int>::max() && TableFitsInMemory(uint64_t(count), sizeof(Rectf));
}

void ParticleRenderer::GenerateUVFrames()
{
  m_UV.xTile = ClampUVTiles(m_UV.xTile);
  m_UV.yTile = ClampUVTiles(m_UV.yTile);
  m_UVFrames.clear();
  if (!UVFrameTableFits(m_UV.xTile, m_UV.yTile))
  {
    // Tiles read from a file that no table can hold: the whole texture, as without tiles.
    ErrorStringObject(FormatToString("Particle UV animation of %d x %d tiles is too large.", m_UV.xTile, m_UV.yTile).c_str(), this);
    return;
  }
  const int count = m_UV.xTile * m_UV.yTile;
  // A single tile is the whole texture, which Render already uses when the table is empty.
  if (count == 1)
    return;
  const float w = 1.0f / float(m_UV.xTile), h = 1.0f / float(m_UV.yTile);
  m_UVFrames.resize(size_t(count));
  // Frames run left to right from the top row, while texture y grows upwards. With 4 x 2 tiles,
  // frame 0 starts at (0, 0.5) and frame 5, in column 1 of row 1, at (0.25, 0).
  for (int i = 0; i < count; ++i)
    m_UVFrames[size_t(i)] = Rectf(float(i % m_UV.xTile) * w, 1.0f - h - float(i / m_UV.xTile) * h, w, h);
}

// Replaces the table but leaves the tile counts alone. The old table is cleared first, so rects
// must not point into it; a count of 0 or less leaves the whole texture.
void ParticleRenderer::SetUVFrames(const Rectf* rects, int count)
{
  m_UVFrames.clear();
  if (count > 0)
    m_UVFrames.assign(rects, rects + count);
}

void ParticleRenderer::SetUVAnimationTiles(int xTile, int yTile)
{
  xTile = ClampUVTiles(xTile);
  yTile = ClampUVTiles(yTile);
  // Unchanged tiles return early, which also keeps frames set through SetUVFrames.
  if (xTile == m_UV.xTile && yTile == m_UV.yTile)
    return;
  // Tested before anything is stored, so a refusal leaves both the tiles and the table as they
  // were.
  if (!UVFrameTableFits(xTile, yTile))
  {
    ErrorStringObject(FormatToString("Particle UV animation of %d x %d tiles is too large; the tiles stay %d x %d.", xTile, yTile, m_UV.xTile,
                                     m_UV.yTile).c_str(), this);
    return;
  }
  m_UV.xTile = xTile;
  m_UV.yTile = yTile;
  GenerateUVFrames();
}

void ParticleRenderer::SetUVAnimationXTile(int v) { SetUVAnimationTiles(v, m_UV.yTile); }
void ParticleRenderer::SetUVAnimationYTile(int v) { SetUVAnimationTiles(m_UV.xTile, v); }

ParticleEmitter* ParticleRenderer::GetEmitter() const
{
  GameObject* go = GetGameObjectPtr();
  return go != nullptr ? go->QueryComponent<ParticleEmitter>() : nullptr;
}

void ParticleRenderer::UpdateSceneRegistration()
{
  if (ParticleEmitter* emitter = GetEmitter())
  {
    // The particles move without the Transform changing, so the bounds are marked here whenever
    // there are any.
    SetVisible(emitter->GetParticleCount() > 0);
    if (emitter->GetParticleCount() > 0)
      MarkBoundsDirty();
  }
  else
    SetPendingUpdate(false);
  Renderer::UpdateSceneRegistration();
}

AABB ParticleRenderer::ComputeWorldBounds() const
{
  ParticleEmitter* emitter = GetEmitter();
  if (emitter == nullptr)
    return gEmptyAABB;
  const PrivateParticleInfo& info = emitter->GetInfo();
  // The info box covers particle centres only, in the simulation space; the tails and the quad
  // size are added below.
  MinMaxBox box = info.aabb;
  if (m_StretchParticles == kLegacyStretch)
    for (const Particle& p : emitter->GetParticles())
    {
      const float speed2 = SqrMagnitude(p.velocity);
      // The tail lies behind the centre. Size 1, length scale 2 and speed 4 give a factor of 0.5,
      // so it is 2 units away. Very slow particles have no tail, which also avoids dividing by
      // zero.
      if (speed2 > 1e-5f)
        box.ExtendToPoint(p.position - p.velocity * (p.size * m_LengthScale / std::sqrt(speed2) + m_VelocityScale));
    }
  const float grow = info.maxParticleSize * kHalfSqrt2;
  // An invalid box, as when no particle has been added, is returned as the empty one instead of
  // being grown into something that looks real.
  if (!box.IsValid())
    return gEmptyAABB;
  box.min -= Vector3f(grow, grow, grow);
  box.max += Vector3f(grow, grow, grow);
  AABB world(box);
  if (!info.useWorldSpace)
  {
    GameObject* go = GetGameObjectPtr();
    if (Transform* t = go != nullptr ? go->QueryComponent<Transform>() : nullptr)
    {
      AABB local = world;
      // Position and rotation only, matching the scale-free matrix that Render uses.
      local.TransformByTR(t->GetPosition(), t->GetRotation(), world);
    }
  }
  return world;
}

// The particles' box in world space; the Transform's scale plays no part.
void ParticleRenderer::UpdateTransformInfo() { UpdateTransformInfoFromWorldBounds(ComputeWorldBounds()); }

void SortLegacyParticlesByKey(ParticleArray& particles, std::vector<float>& keys)
{
  const size_t n = particles.size();
  // Indices are sorted rather than particles, so each record moves just twice: into the sorted
  // copy and back. There must be one key per particle.
  std::vector<uint32_t> order(n);
  std::iota(order.begin(), order.end(), 0u);
  // The order a gnome sort gives (it is stable), in n log n.
  std::stable_sort(order.begin(), order.end(), [&keys](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
  std::vector<Particle> sorted(n);
  std::vector<float> sortedKeys(n);
  for (size_t i = 0; i < n; ++i)
  {
    sorted[i] = particles[order[i]];
    sortedKeys[i] = keys[order[i]];
  }
  // Writes back into the emitter's array, so particle indices change for later readers too. The
  // keys are put in the same order.
  std::copy(sorted.begin(), sorted.end(), particles.begin());
  keys.swap(sortedKeys);
}

void ParticleRenderer::Render(int, const ChannelAssignments& channels)
{
  ParticleEmitter* emitter = GetEmitter();
  if (emitter == nullptr || emitter->GetParticleCount() == 0)
    return;
  ParticleArray& particles = emitter->GetParticles();
  const int n = int(particles.size());
  RenderManager* manager = GetRenderManagerPtr();
  Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
  GameObject* go = GetGameObjectPtr();
  Transform* t = go != nullptr ? go->QueryComponent<Transform>() : nullptr;
  const bool world = emitter->GetInfo().useWorldSpace;

  // The axes for flat quads: horizontal ones lie in the xz plane, while vertical ones stand along
  // y and turn to the camera below.
  Vector3f right(1, 0, 0), up(0, 0, 1);
  if (m_StretchParticles == kLegacyVerticalBillboard)
  {
    up = Vector3f(0, 1, 0);
    Vector3f f(0, 0, 1);
    if (camera != nullptr)
      if (Transform* ct = camera->GetGameObjectPtr() != nullptr ? camera->GetGameObjectPtr()->QueryComponent<Transform>() : nullptr)
        f = RotateVectorByQuat(ct->GetRotation(), Vector3f(0, 0, 1));
    // The camera's forward direction turned a quarter about y, with its height ignored: looking
    // along +z gives right = +x.
    right = NormalizeSafe(Vector3f(f.z, 0, -f.x));
  }
  GfxDevice& device = GetGfxDevice();
  const Matrix4x4f view = device.GetViewMatrix();
  Matrix4x4f m = view;
  Vector3f cameraVelocity = camera != nullptr ? camera->GetVelocity() : Vector3f(0, 0, 0);
  // Locally simulated particles go through their object's matrix before the view. The camera
  // velocity is converted the other way, since it is subtracted from local velocities.
  if (!world && t != nullptr)
  {
    Matrix4x4f toWorld;
    t->GetLocalToWorldMatrixNoScale(toWorld);
    MultiplyMatrices3x4(view, toWorld, m);
    cameraVelocity = t->InverseTransformDirection(cameraVelocity);
  }
  // The size limit is depth * b + a. An orthographic view has a constant limit and a perspective
  // one grows with distance; b is negative because depths in front of the camera are. With a far
  // width of 2000 at distance 1000 and a maximum of 0.25, b is -0.5, so at depth -10 the limit is
  // 5, a quarter of the 20 units visible there. Without a camera the limit is in effect switched
  // off.
  float a = 0.0f, b = 0.0f;
  if (camera != nullptr)
  {
    if (camera->GetOrthographic())
      a = camera->GetFarPlaneWorldWidth() * m_MaxParticleSize;
    else
      b = -(camera->GetFarPlaneWorldWidth() * m_MaxParticleSize / camera->GetFar());
  }
  else
    a = 1e30f;

  if (m_StretchParticles == kLegacySortedBillboard && n > 1)
  {
    std::vector<float> keys(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
      const Vector3f& p = particles[size_t(i)].position;
      // View depth without the translation, which is the same for all particles and can't change
      // the order. Ascending keys put the farthest, most negative depth first, so nearer particles
      // are drawn over it.
      keys[size_t(i)] = m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z;
    }
    SortLegacyParticlesByKey(particles, keys);
  }
  const int frameCount = int(m_UVFrames.size());
  // The number of frames shown over a life, counting repeats: 8 frames at 2 cycles make 16.
  const int frames = int(float(frameCount) * m_UV.cycles);

  DynamicVBO& vbo = device.GetDynamicVBO();
  void* vertices = nullptr;
  void* indices = nullptr;
  // On failure nothing is drawn, and no device matrix has been changed yet.
  if (!vbo.GetChunk(15, uint32_t(4 * n), 0, kDrawQuads, &vertices, &indices))
    return;
  LegacyParticleVertex* out = static_cast<LegacyParticleVertex*>(vertices);
  const Vector3f normal(0, 0, 1);
  for (int i = 0; i < n; ++i)
  {
    const Particle& p = particles[size_t(i)];
    const Vector3f c = m.MultiplyPoint3(p.position);
    const float s = p.size;
    auto half = [&](float depth) { return std::min(s, depth * b + a) * 0.5f; };
    Vector3f v0, v1, v2, v3;
    const int mode = m_StretchParticles;
    if (mode == kLegacyStretchForward || mode == kLegacyStretch)
    {
      // Subtracting a share of the camera's velocity makes streaks follow motion relative to the
      // viewer.
      const Vector3f vel = p.velocity - cameraVelocity * m_CameraVelocityScale;
      const float len2 = SqrMagnitude(vel);
      // A multiplier for the velocity, not a distance: dividing by speed makes the first term a
      // fixed length per size, while m_VelocityScale adds length with speed.
      const float length = len2 > 1e-5f ? s * m_LengthScale / std::sqrt(len2) + m_VelocityScale : 0.0f;
      const Vector3f head = c;
      const Vector3f tail = m.MultiplyPoint3(mode == kLegacyStretchForward ? p.position + vel * length : p.position - vel * length);
      const float h = half(tail.z);
      float ox, oy;
      if (mode == kLegacyStretchForward)
      {
        float dx = tail.x - head.x, dy = tail.y - head.y;
        float d = std::sqrt(dx * dx + dy * dy);
        // A streak seen end-on has no direction on screen, so a sideways one is assumed and the
        // division below stays defined.
        if (dx * dx + dy * dy < 1e-5f)
        {
          dx = 1.0f;
          dy = 0.0f;
          d = 1.0f;
        }
        // The screen direction turned by a quarter and scaled to h, giving half the width to each
        // side.
        ox = -dy * h / d;
        oy = dx * h / d;
      }
      else
      {
        // The x and y of the cross product between the eye's line to the head and the streak, so
        // the width lies across both and faces the eye under perspective. It is zero when the
        // streak has no length or points straight at the eye; the quad then collapses and the
        // division is skipped.
        float g = (head.z - tail.z) * head.y - (head.y - tail.y) * head.z;
        float k = (head.x - tail.x) * head.z - (head.z - tail.z) * head.x;
        const float l = std::sqrt(g * g + k * k);
        if (l != 0.0f)
        {
          g /= l;
          k /= l;
        }
        ox = g * h;
        oy = k * h;
      }
      v0 = Vector3f(head.x + ox, head.y + oy, head.z);
      v1 = Vector3f(tail.x + ox, tail.y + oy, tail.z);
      v2 = Vector3f(tail.x - ox, tail.y - oy, tail.z);
      v3 = Vector3f(head.x - ox, head.y - oy, head.z);
    }
    else if (mode == kLegacyHorizontalBillboard || mode == kLegacyVerticalBillboard)
    {
      // Unrotated quads skip the sine and cosine. Both branches produce corners in the same order,
      // from top left through top right and bottom right to bottom left, which the texture
      // coordinates below depend on.
      if (p.rotation == 0.0f)
      {
        const float h = half(c.z - s * kHalfSqrt2);
        const Vector3f r = right * h, u = up * h;
        v0 = m.MultiplyPoint3(p.position - r + u);
        v1 = m.MultiplyPoint3(p.position + r + u);
        v2 = m.MultiplyPoint3(p.position + r - u);
        v3 = m.MultiplyPoint3(p.position - r - u);
      }
      else
      {
        const float h = half(c.z);
        const float co = std::cos(p.rotation), si = std::sin(p.rotation);
        v0 = m.MultiplyPoint3(p.position + right * (h * (si - co)) + up * (h * (si + co)));
        v1 = m.MultiplyPoint3(p.position + right * (h * (co + si)) + up * (h * (co - si)));
        v2 = m.MultiplyPoint3(p.position + right * (h * (co - si)) - up * (h * (si + co)));
        v3 = m.MultiplyPoint3(p.position - right * (h * (co + si)) + up * (h * (si - co)));
      }
    }
    else
    {
      // Billboards; a mode outside the table draws as one too.
      const float h = half(c.z);
      if (p.rotation == 0.0f)
      {
        v0 = Vector3f(c.x - h, c.y + h, c.z);
        v1 = Vector3f(c.x + h, c.y + h, c.z);
        v2 = Vector3f(c.x + h, c.y - h, c.z);
        v3 = Vector3f(c.x - h, c.y - h, c.z);
      }
      else
      {
        // Positive angles turn clockwise on screen: at a quarter turn hc is 0 and hs is h, so the
        // top left corner moves to the top right.
        const float hc = h * std::cos(p.rotation), hs = h * std::sin(p.rotation);
        v0 = Vector3f(c.x - hc + hs, c.y + hs + hc, c.z);
        v1 = Vector3f(c.x + hc + hs, c.y - hs + hc, c.z);
        v2 = Vector3f(c.x + hc - hs, c.y - hs - hc, c.z);
        v3 = Vector3f(c.x - hc - hs, c.y + hs - hc, c.z);
      }
    }
    Rectf uv(0, 0, 1, 1);
    if (frameCount >= 1)
    {
      // Energy can exceed the start value, hence the clamp, and a zero start counts as the end of
      // life. With 8 frames, 2 cycles and a quarter of life left, 0.75 * 16 = 12 and 12 % 8 gives
      // frame 4. The remainder also keeps the end of life, 16, inside the table by wrapping to
      // frame 0.
      const float life = p.startEnergy != 0.0f ? std::clamp(p.energy / p.startEnergy, 0.0f, 1.0f) : 0.0f;
      const uint32_t frame = uint32_t(int((1.0f - life) * float(frames))) % uint32_t(frameCount);
      uv = m_UVFrames[frame];
    }
    const ColorRGBA32 color = ToDeviceVertexColor(p.color);
    LegacyParticleVertex* q = out + 4 * i;
    // The top corners take the upper edge of the frame, as texture y runs upwards.
    q[0] = {v0, normal, color, uv.x, uv.y + uv.height};
    q[1] = {v1, normal, color, uv.x + uv.width, uv.y + uv.height};
    q[2] = {v2, normal, color, uv.x + uv.width, uv.y};
    q[3] = {v3, normal, color, uv.x, uv.y};
  }
  vbo.ReleaseChunk(uint32_t(4 * n), 0);
  const Matrix4x4f world4 = device.GetWorldMatrix();
  // The vertices are already in view space, so the device must not apply the view again. Both
  // matrices are set back after the draw for whatever is rendered next.
  device.SetViewMatrix(Matrix4x4f::Identity());
  if (MaterialPropertyBlock* properties = GetCustomPropertiesPtr())
    device.SetGpuProgramParameters(*properties);
  // Two triangles for each particle's quad.
  vbo.DrawChunk(channels, uint32_t(2 * n));
  device.SetViewMatrix(view);
  device.SetWorldMatrix(world4);
}
