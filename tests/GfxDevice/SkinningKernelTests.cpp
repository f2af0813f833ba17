// The CPU skinning kernels against a double-precision reference, their edge rules,
// and a frame's worth of jobs on worker threads against the same jobs run inline.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>
#include "GfxDevice/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/SkinMeshInfo.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/Threads/JobScheduler.h"

namespace
{
// Position, normal, colour, uv, uv2, tangent: 60 bytes.
constexpr int kStride = 60;
// The offsets follow one another without gaps: position takes 12 bytes and normal 12, the copied
// block of colour and two uvs is 4 + 8 + 8 = 20 bytes from 24, and the tangent fills 44 to 60.
constexpr int kNormal = 12;
constexpr int kCopy = 24;
constexpr int kCopySize = 20;
constexpr int kTangent = 44;

struct SkinCase
{
  int bones;
  bool normals;
  bool tangents;
};

// One mesh with three parallel influence arrays, one entry per vertex in each, so the same
// vertices can run through the one, two and four bone kernels. Info() hands out raw pointers into
// these vectors: the fixture must outlive any skinning that uses them.
struct Fixture
{
  std::vector<uint8_t> source;
  std::vector<int32_t> skin1;
  std::vector<BoneInfluence2> skin2;
  std::vector<BoneInfluence> skin4;
  std::vector<Matrix4x4f> pose;

  Fixture(int vertices, int boneCount, uint32_t seed)
  {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    // The lower bound keeps a + b at 0.1 or more, so the division that normalises the two-bone
    // weights never meets zero.
    std::uniform_real_distribution<float> weight(0.05f, 1.0f);
    std::uniform_int_distribution<int> bone(0, boneCount - 1);
    source.resize(size_t(vertices) * kStride);
    for (int v = 0; v < vertices; ++v)
    {
      float f[15];
      for (float& x : f)
        x = unit(rng);
      f[14] = v % 2 ? 1.0f : -1.0f;   // tangent w
      uint8_t* s = source.data() + size_t(v) * kStride;
      std::memcpy(s, f, 24);
      // The colour differs from vertex to vertex, so a block copied from the wrong vertex is
      // noticed.
      const uint32_t colour = 0x80402010u + uint32_t(v);
      std::memcpy(s + 24, &colour, 4);
      std::memcpy(s + 28, f + 6, 16);
      std::memcpy(s + 44, f + 10, 16);
      skin1.push_back(bone(rng));
      float a = weight(rng), b = weight(rng);
      skin2.push_back({{a / (a + b), b / (a + b)}, {bone(rng), bone(rng)}});
      BoneInfluence four;
      for (int k = 0; k < 4; ++k)
      {
        four.weight[k] = weight(rng) * 0.5f;   // need not sum to 1
        four.boneIndex[k] = bone(rng);
      }
      skin4.push_back(four);
    }
    for (int b = 0; b < boneCount; ++b)
    {
      Quaternionf q(unit(rng), unit(rng), unit(rng), unit(rng));
      const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
      q = Quaternionf(q.x / len, q.y / len, q.z / len, q.w / len);
      Matrix4x4f m;
      // The uneven scale changes the length of directions, which gives the kernels' normalisation
      // something to correct.
      m.MakeTRS(Vector3f(unit(rng), unit(rng), unit(rng)), q, Vector3f(1.0f + 0.2f * unit(rng), 1.0f, 0.9f));
      pose.push_back(m);
    }
  }

  // Allocates bone matrices for the result. Tests that deform inline call Release() on it
  // afterwards; the queued jobs are handed over without that call.
  SkinMeshInfo Info(const SkinCase& c, void* destination) const
  {
    SkinMeshInfo info;
    info.bonesPerVertex = c.bones;
    // Any count other than 1 or 2 gets the four-bone array, including the unsupported 3 that
    // EdgeRules passes.
    info.compactSkin = c.bones == 1 ? static_cast<const void*>(skin1.data())
                     : c.bones == 2 ? static_cast<const void*>(skin2.data()) : static_cast<const void*>(skin4.data());
    info.boneCount = int(pose.size());
    info.inVertices = source.data();
    info.outVertices = destination;
    info.inStride = info.outStride = kStride;
    // Without skinned normals the copied block starts at the normal and is 32 bytes long, so the
    // source normal is carried over unchanged. With them it starts at the colour and is 20 bytes
    // long.
    info.copyOffset = c.normals ? kCopy : kNormal;
    info.copySize = kTangent - info.copyOffset;
    info.normalOffset = kNormal;
    info.tangentOffset = kTangent;
    info.skinNormals = c.normals;
    info.skinTangents = c.tangents;
    info.vertexCount = int(source.size() / kStride);
    info.AllocateBoneMatrices(info.boneCount);
    for (size_t i = 0; i < pose.size(); ++i)
      info.cachedPose[i] = pose[i];
    return info;
  }

  // The blended affine matrix of vertex v in doubles (column-major, 16 entries).
  void Blend(const SkinCase& c, int v, double m[16]) const
  {
    for (int i = 0; i < 16; ++i)
      m[i] = 0;
    // Weights are used as stored, without dividing by their sum, because the four-bone influences
    // may add up to less or more than 1.
    auto add = [&](int bone, double w) {
      for (int i = 0; i < 16; ++i)
        m[i] += double(pose[size_t(bone)].m_Data[i]) * w;
    };
    if (c.bones == 1)
      add(skin1[size_t(v)], 1.0);
    else if (c.bones == 2)
      for (int k = 0; k < 2; ++k)
        add(skin2[size_t(v)].boneIndex[k], skin2[size_t(v)].weight[k]);
    else
      for (int k = 0; k < 4; ++k)
        add(skin4[size_t(v)].boneIndex[k], skin4[size_t(v)].weight[k]);
  }
};

// The kernels' normalisation, carried out in doubles after the same integer estimate.
double ReferenceInverseSqrt(double q)
{
  // An exact 1/sqrt would miss the 1e-5 tolerance. For q = 1 the integer estimate is about 0.96622
  // and the single refinement step gives about 0.99831, so the reference must repeat the same
  // approximation.
  const float qf = float(q);
  uint32_t bits;
  std::memcpy(&bits, &qf, 4);
  bits = 0x5F3759DFu - (bits >> 1);
  float seed;
  std::memcpy(&seed, &bits, 4);
  const double r = seed;
  return r * (1.5 - 0.5 * q * r * r);
}

// ASSERT_NEAR in a helper leaves just the helper, so the calling test goes on to the next check
// and may report many vertices.
void ExpectNear3(const float* actual, const double* expected, const char* what, int v, const SkinCase& c)
{
  for (int i = 0; i < 3; ++i)
    ASSERT_NEAR(actual[i], expected[i], 1e-5) << what << " of vertex " << v << ", " << c.bones << " bones, normals " << c.normals
                                              << ", tangents " << c.tangents;
}
}

TEST(SkinningKernels, EveryKernelMatchesADoublePrecisionReference)
{
  const std::vector<SkinCase> cases = {
    {1, false, false}, {2, false, false}, {4, false, false}, {1, true, false}, {2, true, false},
    {4, true, false},  {1, true, true},   {2, true, true},   {4, true, true},
  };
  const Fixture f(500, 12, 7);
  for (const SkinCase& c : cases)
  {
    // The filler byte makes output that a kernel failed to write differ from the expected values.
    std::vector<uint8_t> out(f.source.size(), 0xCD);
    SkinMeshInfo info = f.Info(c, out.data());
    DeformSkinnedMesh(info);
    info.Release();
    for (int v = 0; v < 500; ++v)
    {
      double m[16];
      f.Blend(c, v, m);
      const uint8_t* s = f.source.data() + size_t(v) * kStride;
      const uint8_t* d = out.data() + size_t(v) * kStride;
      float in[3], got[3];
      std::memcpy(in, s, 12);
      std::memcpy(got, d, 12);
      double p[3];
      // Elements 12 to 14 hold the translation, as the matrix is column-major. The direction check
      // below leaves them out.
      for (int r = 0; r < 3; ++r)
        p[r] = m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2] + m[12 + r];
      ExpectNear3(got, p, "position", v, c);
      auto direction = [&](int offset, const char* what) {
        float dir[3], result[3];
        std::memcpy(dir, s + offset, 12);
        std::memcpy(result, d + offset, 12);
        double n[3];
        // Normals and tangents go through the blended matrix itself, not its inverse transpose,
        // even though the bones scale unevenly.
        for (int r = 0; r < 3; ++r)
          n[r] = m[r] * dir[0] + m[4 + r] * dir[1] + m[8 + r] * dir[2];
        const double k = ReferenceInverseSqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (double& x : n)
          x *= k;
        ExpectNear3(result, n, what, v, c);
      };
      if (c.normals)
        direction(kNormal, "normal");
      if (c.tangents)
      {
        direction(kTangent, "tangent");
        ASSERT_EQ(std::memcmp(s + kTangent + 12, d + kTangent + 12, 4), 0) << "tangent w is copied";
      }
      if (c.normals)
      {
        ASSERT_EQ(std::memcmp(s + kCopy, d + kCopy, kCopySize), 0) << "colour and uvs copied unchanged";
      }
    }
  }
}

TEST(SkinningKernels, FastInverseSqrtStaysCloseAndKeepsZeroVectorsZero)
{
  // Multiplying by the square root turns the check into a relative one, so a single tolerance
  // serves q from 1e-6 to 1e6.
  for (float q : {1e-6f, 0.01f, 0.5f, 1.0f, 2.0f, 3.0f, 100.0f, 1e6f})
    EXPECT_NEAR(FastInverseSqrt(q) * std::sqrt(q), 1.0f, 2e-3f) << q;
  // An infinite result would give NaN here, so the estimate has to stay finite at zero. That is
  // what lets a zero normal come out as zero.
  EXPECT_EQ(FastInverseSqrt(0.0f) * 0.0f, 0.0f);
}

TEST(SkinningKernels, EdgeRules)
{
  Fixture f(4, 2, 3);
  // Pure translations along z make the expected results simple sums: bone 0 adds 10 times its
  // weight and bone 1 adds 20 times its weight.
  f.pose[0].MakeTranslation(Vector3f(0, 0, 10));
  f.pose[1].MakeTranslation(Vector3f(0, 0, 20));
  // Vertex 0 has a zero normal.
  std::memset(f.source.data() + kNormal, 0, 12);

  struct Case
  {
    const char* what;
    SkinCase kernel;
    std::function<void(const std::vector<uint8_t>&)> check;
  };
  auto floatAt = [](const std::vector<uint8_t>& out, int v, int offset) {
    float x;
    std::memcpy(&x, out.data() + size_t(v) * kStride + offset, 4);
    return x;
  };
  const float z1 = [&] { float z; std::memcpy(&z, f.source.data() + kStride + 8, 4); return z; }();
  // Vertex 1 gets known weights. Four bones give 0.75 * z1 + 0.5 * 10 + 0.25 * 20; two bones give
  // z1 + 0.625 * 10 + 0.375 * 20. This has to happen before Info() is called for the cases.
  f.skin4[1] = {{0.5f, 0.25f, 0, 0}, {0, 1, 0, 0}};
  f.skin2[1] = {{0.625f, 0.375f}, {0, 1}};
  const std::vector<Case> cases = {
    {"a zero normal stays zero", {1, true, false},
     [&](const std::vector<uint8_t>& out) {
       for (int i = 0; i < 3; ++i)
         EXPECT_EQ(floatAt(out, 0, kNormal + 4 * i), 0.0f);
     }},
    {"tangents without normals: position kernel, tangent left as the destination held it", {2, false, true},
     [&](const std::vector<uint8_t>& out) {
       // All 16 tangent bytes must still hold the filler, which shows that they were neither
       // skinned nor copied.
       for (int v = 0; v < 4; ++v)
         for (int b = kTangent; b < kStride; ++b)
           EXPECT_EQ(out[size_t(v) * kStride + size_t(b)], 0xCD);
       EXPECT_EQ(std::memcmp(out.data() + kNormal, f.source.data() + kNormal, size_t(kTangent - kNormal)), 0)
         << "the copy block starts after the position";
     }},
    {"four bones use the weights as stored (0.75 in all)", {4, false, false},
     [&](const std::vector<uint8_t>& out) { EXPECT_NEAR(floatAt(out, 1, 8), 0.75f * z1 + 5.0f + 5.0f, 1e-5f); }},
    {"two bones blend .625/.375", {2, false, false},
     [&](const std::vector<uint8_t>& out) { EXPECT_NEAR(floatAt(out, 1, 8), z1 + 6.25f + 7.5f, 1e-5f); }},
    {"three bones per vertex write nothing", {3, true, true},
     [&](const std::vector<uint8_t>& out) {
       for (uint8_t b : out)
         ASSERT_EQ(b, 0xCD);
     }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> out(f.source.size(), 0xCD);
    SkinMeshInfo info = f.Info(c.kernel, out.data());
    if (!c.kernel.normals && c.kernel.tangents)
    {
      info.copyOffset = kNormal;   // the renderer's layout rule for a vertex without normals
      info.copySize = kTangent - kNormal;
    }
    DeformSkinnedMesh(info);
    info.Release();
    c.check(out);
  }
}

TEST(SkinningKernels, JobsOnEightWorkersWriteWhatTheInlineRunWrites)
{
  constexpr int kRenderers = 100;
  constexpr int kVertices = 5000;
  std::vector<Fixture> meshes;
  // A hundred renderers share four meshes, so several jobs may read the same source at once while
  // each writes to its own buffer.
  for (int r = 0; r < 4; ++r)
    meshes.emplace_back(kVertices, 30, uint32_t(100 + r));
  const SkinCase pnt4 = {4, true, true};

  std::vector<std::vector<uint8_t> > inline_(kRenderers), jobs(kRenderers);
  for (int r = 0; r < kRenderers; ++r)
  {
    const Fixture& f = meshes[size_t(r % 4)];
    inline_[size_t(r)].assign(f.source.size(), 0);
    // The two runs start from different fill bytes, so a byte that neither of them writes still
    // makes the buffers unequal.
    jobs[size_t(r)].assign(f.source.size(), 0xFF);
    SkinMeshInfo info = f.Info(pnt4, inline_[size_t(r)].data());
    info.cachedPose[0].m_Data[12] += float(r);   // each renderer its own pose
    DeformSkinnedMesh(info);
    info.Release();
  }

  // A scheduler that already exists is used and left running; the test destroys just the one it
  // created.
  const bool ownScheduler = GetJobSchedulerInstance() == nullptr;
  if (ownScheduler)
    CreateJobScheduler(8);
  ASSERT_NE(GetJobSchedulerInstance(), nullptr);
  {
    // The inner block ends the device's life before the scheduler may be destroyed below.
    ScopedCurrentDevice<> scope;
    NullGfxDevice& device = scope.device();
    device.BeginSkinning(kRenderers);
    for (int r = 0; r < kRenderers; ++r)
    {
      const Fixture& f = meshes[size_t(r % 4)];
      SkinMeshInfo info = f.Info(pnt4, jobs[size_t(r)].data());
      info.cachedPose[0].m_Data[12] += float(r);
      ASSERT_TRUE(device.QueueSkinningJob(info, nullptr));
    }
    // The buffers are compared after this call, and the meshes and outputs must stay in place
    // until the queued jobs have finished with them.
    device.EndSkinning();
  }
  if (ownScheduler)
    DestroyJobScheduler();
  // Equality is exact, with no tolerance, so a job must give the same bits as the inline run.
  for (int r = 0; r < kRenderers; ++r)
    ASSERT_EQ(jobs[size_t(r)], inline_[size_t(r)]) << "renderer " << r;
}
