/*
 * Turns one system's particles into vertices in the dynamic buffer and draws them chunk by chunk.
 * DrawParticleQuads gets a chunk, has FillParticleQuads write it, directly or through jobs on
 * separate ranges, then releases and draws it; the render mode picks the instance of FillQuads
 * that places the corners. DrawParticleMeshes keeps the same order of get, write, release and
 * draw, but writes world-space mesh copies on the calling thread. When a chunk cannot be had, both
 * return and the remaining particles are not drawn. The particles and arrays are only read, and
 * must not change while jobs run.
 */
#include "Runtime/Particles/ParticleVertexGeneration.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/ChannelAssignments.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Threads/JobScheduler.h"

namespace
{
  struct SheetCorners
  {
    Vector2f uv[4];
    Vector4f tangent[4];
  };

  // Frame k counts row by row from the top-left tile; the next frame may lie one row
  // below the sheet (it is only blended in by frac).
  inline SheetCorners SheetFrame(const ParticleRenderData& data, const ParticleRenderArrays& arrays, size_t i)
  {
    // The product is taken in 64 bits, so large tile counts do not overflow an int.
    const int64_t tilesX = std::max(data.tilesX, 1), tiles = tilesX * std::max<int64_t>(data.tilesY, 1);
    // A frame that is not finite is frame 0; one past the sheet is its last.
    const float frame = arrays.hasFrames && std::isfinite(arrays.frames[i]) ? std::clamp(arrays.frames[i], 0.0f, 1.0f) : 0.0f;
    // On a 4 by 2 sheet a frame of 0.3 gives f = 2.4: tile 2, with its lower left at u 0.5 and v
    // 0.5, blended 0.4 of the way to tile 3 at u 0.75.
    const float f = float(tiles) * frame;
    const float frac = f - std::floor(f);
    const int64_t k = int64_t(f);
    const float tw = 1.0f / float(tilesX), th = 1.0f / float(std::max(data.tilesY, 1));
    const float uA = float(k % tilesX) * tw, vA = 1.0f - th - float(k / tilesX) * th;
    const float uB = float((k + 1) % tilesX) * tw, vB = 1.0f - th - float((k + 1) / tilesX) * th;
    SheetCorners s;
    s.uv[0] = Vector2f(uA, vA + th);
    s.uv[1] = Vector2f(uA + tw, vA + th);
    s.uv[2] = Vector2f(uA + tw, vA);
    s.uv[3] = Vector2f(uA, vA);
    s.tangent[0] = Vector4f(uB, vB + th, frac, 0);
    s.tangent[1] = Vector4f(uB + tw, vB + th, frac, 0);
    s.tangent[2] = Vector4f(uB + tw, vB, frac, 0);
    s.tangent[3] = Vector4f(uB, vB, frac, 0);
    return s;
  }

  inline ColorRGBA32 SwapForDevice(const ParticleRenderData& data, ColorRGBA32 c)
  {
    return data.bgraColors ? ColorRGBA32(c.b, c.g, c.r, c.a) : c;
  }

  // The size limit as a line in depth: limit = base + slope * z (slope 0 when orthographic).
  struct SizeLimit
  {
    float base, slope;
    explicit SizeLimit(const ParticleRenderData& data)
      : base(data.orthographic ? data.farPlaneWidth * data.maxParticleSize : 0.0f),
        slope(data.orthographic ? 0.0f : -(data.farPlaneWidth * data.maxParticleSize / data.farClip))
    {
    }
    // z is negative in front of the camera, so the negative slope gives a limit that grows with
    // distance. With farPlaneWidth 1000, farClip 1000 and maxParticleSize 0.5 the slope is -0.5,
    // and at z = -10 a size is held to 5.
    float Apply(float s, float z) const { return std::min(s, base + slope * z); }
  };

  inline void WriteQuad(ParticleVertex* out, const Vector3f corners[4], ColorRGBA32 color, const SheetCorners& sheet)
  {
    for (int c = 0; c < 4; ++c)
    {
      out[c].position = corners[c];
      out[c].normal = Vector3f(0, 0, 1);
      out[c].color = color;
      out[c].uv = sheet.uv[c];
      out[c].tangent = sheet.tangent[c];
    }
  }

  // The mode is a template argument, so its branches are settled at compile time instead of once
  // per particle. A call writes only the 4 * count vertices from out on, which lets several jobs
  // share one chunk.
  template<int kMode>
  void FillQuads(const ParticleRenderData& data, const ParticleSystemParticles& ps, const ParticleRenderArrays& arrays, size_t first, size_t count,
                 ParticleVertex* out)
  {
    const Matrix4x4f& view = data.view;
    const SizeLimit limit(data);
    // Without sheet frames every particle shows the whole texture: the quad's fixed
    // attributes once, copied whole, then each particle's corners and colour over them.
    const bool frames = arrays.hasFrames;
    ParticleVertex fixedQuad[4];
    if (!frames)
    {
      const Vector3f origin[4] = {Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
      WriteQuad(fixedQuad, origin, ColorRGBA32(0, 0, 0, 0), SheetFrame(data, arrays, 0));
    }
    const Vector3f viewForward = view.MultiplyVector3(Vector3f(0, 0, 1));
    // Horizontal axis of the vertical mode, perpendicular to viewForward in the XZ plane. When
    // that projection is nearly zero there is no direction to normalise, and the axis stays zero.
    Vector3f right(viewForward.z, 0.0f, -viewForward.x);
    right = Magnitude(right) > 1e-5f ? Normalize(right) : Vector3f(0, 0, 0);
    for (size_t i = first; i < first + count; ++i, out += 4)
    {
      const Vector3f p = data.particleToWorld.MultiplyPoint3(ps.position[i]);
      float s = arrays.sizes[i];
      const float r = ps.rotation[i];
      const float cr = std::cos(r), sr = std::sin(r);
      Vector3f corners[4];
      if constexpr (kMode == kParticleRenderStretched)
      {
        // The streak follows the motion relative to the camera, as far as cameraVelocityScale asks
        // for it. The particle's rotation plays no part in this mode.
        const Vector3f v = data.particleToWorld.MultiplyVector3(ps.velocity[i] + ps.animatedVelocity[i]) - data.cameraVelocity * data.cameraVelocityScale;
        const float sq = SqrMagnitude(v);
        // The division by the speed makes the streak s * lengthScale + speed * velocityScale long.
        // Size 0.5, lengthScale 2, speed 4 and velocityScale 0.1 give k = 0.25 + 0.1 = 0.35, a
        // tail 1.4 behind the head. An almost still particle gets k = 0, which avoids dividing by
        // zero and collapses the quad to a point.
        const float k = sq > 1e-5f ? s * data.lengthScale / std::sqrt(sq) + data.velocityScale : 0.0f;
        const Vector3f head = view.MultiplyPoint3(p), tail = view.MultiplyPoint3(p - v * k);
        const float h = limit.Apply(s, tail.z) * 0.5f;
        const Vector3f d = head - tail;
        // x and y of the cross product of head and d: the direction across both the streak and the
        // ray from the camera to the head. Leaving z out keeps both corners of an end at the same
        // depth. When the streak points along that ray the length can be 0, and the side then
        // stays zero instead of becoming NaN.
        float a = d.z * head.y - d.y * head.z, b = d.x * head.z - d.z * head.x;
        const float len = std::sqrt(a * a + b * b);
        if (len != 0.0f)
        {
          a /= len;
          b /= len;
        }
        const Vector3f side(a * h, b * h, 0.0f);
        corners[0] = head + side;
        corners[1] = tail + side;
        corners[2] = tail - side;
        corners[3] = head - side;
      }
      else
      {
        const Vector3f c = view.MultiplyPoint3(p);
        const float h = limit.Apply(s, c.z) * 0.5f;
        const float hc = h * cr, hs = h * sr;
        if constexpr (kMode == kParticleRenderBillboard)
        {
          // At rotation 0 the corners run clockwise from the top left, in the order of
          // SheetCorners. A positive rotation turns the quad clockwise on screen: at 90 degrees hc
          // is 0 and hs is h, so corner 0 moves to the top right.
          corners[0] = Vector3f(c.x - hc + hs, c.y + hc + hs, c.z);
          corners[1] = Vector3f(c.x + hc + hs, c.y + hc - hs, c.z);
          corners[2] = Vector3f(c.x + hc - hs, c.y - hc - hs, c.z);
          corners[3] = Vector3f(c.x - hc - hs, c.y - hc + hs, c.z);
        }
        else if constexpr (kMode == kParticleRenderHorizontal)
        {
          // The corners lie in the world's XZ plane around p and go through the view afterwards.
          // Here h is the distance from centre to corner, not half an edge: size 2 puts the
          // corners 1 away, with edges of about 1.41.
          corners[0] = view.MultiplyPoint3(p + Vector3f(-hc, 0, hs));
          corners[1] = view.MultiplyPoint3(p + Vector3f(hs, 0, hc));
          corners[2] = view.MultiplyPoint3(p + Vector3f(hc, 0, -hs));
          corners[3] = view.MultiplyPoint3(p + Vector3f(-hs, 0, -hc));
        }
        else
        {
          const Vector3f up(0, 1, 0);
          // As in the horizontal mode h reaches from centre to corner, but in the plane of right
          // and the world's Y axis. a and b are perpendicular, and the rotation turns them
          // together.
          const Vector3f a = (right * cr + up * sr) * h, b = (up * cr - right * sr) * h;
          corners[0] = view.MultiplyPoint3(p + a);
          corners[1] = view.MultiplyPoint3(p + b);
          corners[2] = view.MultiplyPoint3(p - a);
          corners[3] = view.MultiplyPoint3(p - b);
        }
      }
      const ColorRGBA32 color = SwapForDevice(data, arrays.colors[i]);
      if (frames)
        WriteQuad(out, corners, color, SheetFrame(data, arrays, i));
      else
      {
        std::memcpy(static_cast<void*>(out), fixedQuad, sizeof(fixedQuad));
        for (int c = 0; c < 4; ++c)
        {
          out[c].position = corners[c];
          out[c].color = color;
        }
      }
    }
  }

  // One job's range of a chunk. The pointers are borrowed, so what they refer to must outlive the
  // job group.
  struct FillJob
  {
    const ParticleRenderData* data;
    const ParticleSystemParticles* ps;
    const ParticleRenderArrays* arrays;
    size_t first, count;
    ParticleVertex* out;
  };

  void* FillParticleQuadsJob(void* userData)
  {
    const FillJob& job = *static_cast<const FillJob*>(userData);
    // The result can be ignored: DrawParticleQuads has already turned away modes without a kernel.
    FillParticleQuads(*job.data, *job.ps, *job.arrays, job.first, job.count, job.out);
    return nullptr;
  }
}

bool FillParticleQuads(const ParticleRenderData& data, const ParticleSystemParticles& ps, const ParticleRenderArrays& arrays, size_t first,
                       size_t count, ParticleVertex* out)
{
  switch (data.renderMode)
  {
    case kParticleRenderBillboard: FillQuads<kParticleRenderBillboard>(data, ps, arrays, first, count, out); return true;
    case kParticleRenderStretched: FillQuads<kParticleRenderStretched>(data, ps, arrays, first, count, out); return true;
    case kParticleRenderHorizontal: FillQuads<kParticleRenderHorizontal>(data, ps, arrays, first, count, out); return true;
    case kParticleRenderVertical: FillQuads<kParticleRenderVertical>(data, ps, arrays, first, count, out); return true;
    default: return false;
  }
}

void DrawParticleQuads(const ParticleRenderData& data, const ParticleSystemParticles& ps, const ParticleRenderArrays& arrays,
                       const ChannelAssignments& channels)
{
  // A mode without a kernel would leave a reserved chunk unfilled: nothing is drawn.
  if (data.renderMode < kParticleRenderBillboard || data.renderMode > kParticleRenderVertical)
    return;
  GfxDevice& device = GetGfxDevice();
  DynamicVBO& vbo = device.GetDynamicVBO();
  const size_t n = ps.array_size();
  for (size_t start = 0; start < n;)
  {
    // 12000 particles make chunks of 5333, 5333 and 1334. The first two reach the job threshold
    // and are split into six jobs each, the last with 213 particles; the third is filled on this
    // thread.
    const size_t chunk = std::min(n - start, size_t(kMaxParticlesPerQuadChunk));
    void* vertices = nullptr;
    void* indices = nullptr;
    if (!vbo.GetChunk(kParticleVertexChannels, uint32_t(4 * chunk), 0, kDrawQuads, &vertices, &indices))
      return;
    ParticleVertex* out = static_cast<ParticleVertex*>(vertices);
    JobScheduler* scheduler = GetJobSchedulerInstance();
    const int group = chunk >= size_t(kParticleFillJobThreshold) && scheduler != nullptr ? scheduler->OpenJobGroup(1) : -1;
    if (group >= 0)
    {
      // The vector is filled completely before the first job is queued, since growing it would
      // move records that running jobs point to.
      std::vector<FillJob> jobs;
      for (size_t first = 0; first < chunk; first += kParticleFillJobSize)
        jobs.push_back({&data, &ps, &arrays, start + first, std::min(size_t(kParticleFillJobSize), chunk - first), out + 4 * first});
      for (FillJob& job : jobs)
        if (!scheduler->EnqueueJob(group, &FillParticleQuadsJob, &job))
          FillParticleQuadsJob(&job);
      // The jobs write into the chunk and read records local to this block, so they must finish
      // before the block ends and the chunk is released.
      scheduler->CompleteJobGroup(group);
    }
    else
      FillParticleQuads(data, ps, arrays, start, chunk, out);
    vbo.ReleaseChunk(uint32_t(4 * chunk), 0);
    // The corners are already in camera space, so the chunk is drawn with an identity view. Both
    // matrices are saved first and put back after the draw for whatever is drawn next.
    const Matrix4x4f view = device.GetViewMatrix(), world = device.GetWorldMatrix();
    device.SetViewMatrix(Matrix4x4f::Identity());
    vbo.DrawChunk(channels, uint32_t(2 * chunk));
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    start += chunk;
  }
}

int ParticleMeshChunkSize(int indexCount, int vertexCount)
{
  if (indexCount <= 0 || vertexCount <= 0)
    return 0;
  // Keeps a chunk within 32000 indices and its vertex numbers within 16 bits, less one copy. A
  // mesh of 36 indices and 24 vertices gives min(888 - 1, 2730 - 1) = 887. A mesh of 20000 indices
  // gives 1 - 1 = 0 and is not drawn.
  return std::max(std::min(32000 / indexCount - 1, 65536 / vertexCount - 1), 0);
}

void DrawParticleMeshes(const ParticleRenderData& data, const ParticleSystemParticles& ps, const ParticleRenderArrays& arrays,
                        const ChannelAssignments& channels)
{
  Mesh* mesh = data.mesh;
  if (mesh == nullptr || !ps.hasAxisOfRotation)
    return;
  const int vc = int(mesh->GetVertexCount()), ic = data.meshIndexCount;
  const int perChunk = ParticleMeshChunkSize(ic, vc);
  // The vertex loop reads all five channels without further checks, so a mesh lacking one is not
  // drawn.
  const uint32_t needed = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelColor) |
                          (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTangent);
  if (perChunk <= 0 || (mesh->GetChannelMask() & needed) != needed)
    return;
  StrideIterator<Vector3f> positions = mesh->GetVertexBegin(), normals = mesh->GetNormalChannel();
  StrideIterator<ColorRGBA32> colors = mesh->GetColorChannel();
  StrideIterator<Vector2f> uvs = mesh->GetUVChannel(0);
  StrideIterator<Vector4f> tangents = mesh->GetTangentChannel();
  GfxDevice& device = GetGfxDevice();
  DynamicVBO& vbo = device.GetDynamicVBO();
  const size_t n = ps.array_size();
  for (size_t start = 0; start < n;)
  {
    const size_t pc = std::min(n - start, size_t(perChunk));
    void* vertexMemory = nullptr;
    void* indexMemory = nullptr;
    if (!vbo.GetChunk(kParticleVertexChannels, uint32_t(vc * pc), uint32_t(ic * pc), kDrawIndexedTriangles, &vertexMemory, &indexMemory))
      return;
    ParticleVertex* out = static_cast<ParticleVertex*>(vertexMemory);
    uint16_t* indexOut = static_cast<uint16_t*>(indexMemory);
    for (size_t j = 0; j < pc; ++j)
    {
      const size_t i = start + j;
      // Half the angle goes into the quaternion, which has unit length only if the stored axis
      // has; ShapeModule::ApplyPlacement stores a normalised one.
      const float half = ps.rotation[i] * 0.5f;
      const Vector3f axis = ps.axisOfRotation[i] * std::sin(half);
      const Quaternionf q(axis.x, axis.y, axis.z, std::cos(half));
      const float s = arrays.sizes[i];
      // Two matrices per particle: full carries the size for positions, rot leaves it out so that
      // normals and tangents are not stretched by it. SizeLimit is not applied to meshes.
      Matrix4x4f full, rot, wFull, wRot;
      full.MakeTRS(ps.position[i], q, Vector3f(s, s, s));
      rot.MakeTRS(ps.position[i], q, Vector3f(1, 1, 1));
      MultiplyMatrices3x4(data.particleToWorld, full, wFull);
      MultiplyMatrices3x4(data.particleToWorld, rot, wRot);
      const ColorRGBA32 particle = arrays.colors[i];
      for (int v = 0; v < vc; ++v, ++out)
      {
        out->position = wFull.MultiplyPoint3(positions[size_t(v)]);
        out->normal = wRot.MultiplyVector3(normals[size_t(v)]);
        const ColorRGBA32 m = colors[size_t(v)];
        // 255 leaves the other factor unchanged and fractions are cut off: 200 and 128 give 25600
        // / 255 = 100. Red and blue are exchanged only after the product, while both colours still
        // have the same order.
        const ColorRGBA32 c(uint8_t(m.r * particle.r / 255), uint8_t(m.g * particle.g / 255), uint8_t(m.b * particle.b / 255), uint8_t(m.a * particle.a / 255));
        out->color = SwapForDevice(data, c);
        out->uv = uvs[size_t(v)];
        const Vector4f t = tangents[size_t(v)];
        const Vector3f tr = wRot.MultiplyVector3(Vector3f(t.x, t.y, t.z));
        // w is a sign rather than part of the direction, so it is not rotated.
        out->tangent = Vector4f(tr.x, tr.y, tr.z, t.w);
      }
      // Each copy's indices are moved past the vertices of the copies before it: with 24 vertices,
      // index 5 of copy 2 becomes 53.
      for (int k = 0; k < ic; ++k)
        *indexOut++ = uint16_t(data.meshIndices[k] + vc * int(j));
    }
    vbo.ReleaseChunk(uint32_t(vc * pc), uint32_t(ic * pc));
    const Matrix4x4f view = device.GetViewMatrix(), world = device.GetWorldMatrix();
    device.SetViewMatrix(view);
    vbo.DrawChunk(channels, uint32_t(ic / 3 * int(pc)));
    device.SetWorldMatrix(world);
    start += pc;
  }
}
