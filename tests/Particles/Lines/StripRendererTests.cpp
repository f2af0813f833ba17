// The camera-facing strip and the line and trail renderers that draw with it, on a
// device that keeps the bytes of each dynamic chunk.
#include <cstring>
#include "GfxDevice/GfxDeviceTestSupport.h"
#include "Particles/Legacy/LegacyParticleTestSupport.h"
#include "Runtime/GfxDevice/ChannelAssignments.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/Particles/Lines/LineRenderer.h"
#include "Runtime/Particles/Lines/TrailRenderer.h"
#include "Support/LogCapture.h"

namespace
{
// Strip geometry is checked at two levels: the builder called directly, and the line and trail
// renderers drawing on a device that records instead of drawing. A renderer asks for a chunk,
// fills its buffer, releases it and draws it; the release copies the used bytes into the chunk's
// record, which the tests then read as vertices. Trails are stepped with explicit times, so expiry
// does not depend on a clock.
struct ByteChunk
{
  uint32_t channelMask = 0, maxVertices = 0, drawArgument = 0;
  DynamicVBORenderMode mode = kDrawQuads;
  std::vector<uint8_t> bytes;
  // Neither the type nor the index is checked. V must be the vertex type the chunk was filled
  // with, and the bytes are empty until the chunk is released.
  template<class V> const V& Vertex(size_t i) const { return reinterpret_cast<const V*>(bytes.data())[i]; }
};

// Release and draw act on the latest chunk and there is one buffer, so chunks must be got,
// released and drawn one at a time.
class ByteRecordingVBO : public DynamicVBO
{
public:
  bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t, DynamicVBORenderMode mode, void** outVertices, void** outIndices) override
  {
    ByteChunk c;
    c.channelMask = channelMask;
    c.maxVertices = maxVertices;
    c.mode = mode;
    chunks.push_back(c);
    // A writer has 64 bytes for each vertex, and the extra 64 keep the buffer non-empty for a
    // request of 0 vertices. The 0xCD fill makes unwritten bytes stand out from real zeros.
    m_Buffer.assign(size_t(maxVertices) * 64 + 64, 0xCD);
    *outVertices = m_Buffer.data();
    *outIndices = nullptr;
    return true;
  }
  void ReleaseChunk(uint32_t actualVertices, uint32_t) override
  {
    // The stride follows from the channel mask: the strip's mask means StripVertex, and any other
    // is taken as LegacyParticleVertex. A third layout would need its own case.
    const size_t stride = chunks.back().channelMask == kStripVertexChannels ? sizeof(StripVertex) : sizeof(LegacyParticleVertex);
    // Only the vertices actually used are kept, so the size of bytes tells how much was drawn.
    chunks.back().bytes.assign(m_Buffer.begin(), m_Buffer.begin() + long(actualVertices * stride));
  }
  void DrawChunk(const ChannelAssignments&, uint32_t drawArgument) override { chunks.back().drawArgument = drawArgument; }
  std::vector<ByteChunk> chunks;

private:
  std::vector<uint8_t> m_Buffer;
};

class ByteRecordingDevice : public NullGfxDevice
{
public:
  DynamicVBO& GetDynamicVBO() override { return vbo; }
  // Counts the calls and keeps nothing of the properties.
  void SetGpuProgramParameters(const MaterialPropertyBlock&) override { ++propertyBlocks; }
  ByteRecordingVBO vbo;
  int propertyBlocks = 0;
};

// Runs the builder on a copy of the parameters, so the pointers to the local box and vertices
// never reach the caller's. Each point gives two vertices, hence the doubled size.
std::vector<StripVertex> Build(const LineParameters& base, const std::vector<Vector3f>& points)
{
  std::vector<StripVertex> out(points.size() * 2);
  MinMaxBox box;
  LineParameters p = base;
  p.outVertices = out.data();
  p.outAABB = &box;
  BuildLineStrip(p, points.data(), int(points.size()));
  return out;
}
}

TEST(StripBuilder, TwoPointsGiveAQuadAcrossTheLine)
{
  LineParameters p;
  p.startWidth = 2.0f;
  p.endWidth = 4.0f;
  p.color1 = ColorRGBA32(255, 0, 0, 255);
  p.color2 = ColorRGBA32(0, 0, 255, 255);
  const std::vector<StripVertex> v = Build(p, {Vector3f(0, 0, -5), Vector3f(0, 3, -5)});
  ASSERT_EQ(v.size(), 4u);
  // A vertical line in front of the camera: the side is along x.
  EXPECT_NEAR(std::fabs(v[0].position.x - v[1].position.x), 2.0f, 1e-5f);
  EXPECT_NEAR(std::fabs(v[2].position.x - v[3].position.x), 4.0f, 1e-5f);
  EXPECT_EQ(v[0].position.y, 0.0f);
  // u runs from 0 to 1 along the line, while v is 1 on the first vertex of a pair and 0 on the
  // second.
  EXPECT_EQ(v[0].u, 0.0f);
  EXPECT_EQ(v[3].u, 1.0f);
  EXPECT_EQ(v[0].v, 1.0f);
  EXPECT_EQ(v[1].v, 0.0f);
  EXPECT_EQ(v[0].color, ColorRGBA32(255, 0, 0, 255));
  EXPECT_EQ(v[2].color, ColorRGBA32(0, 0, 255, 255));
  // Blue now comes first in memory, so opaque red is stored as 0, 0, 255, 255.
  p.bgraColors = true;
  const std::vector<StripVertex> bgra = Build(p, {Vector3f(0, 0, -5), Vector3f(0, 3, -5)});
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&bgra[0].color);
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(bytes[2], 255);
  EXPECT_EQ(bytes[3], 255);
}

TEST(StripBuilder, DegenerateSegmentsGiveNoWidthAndNoNaN)
{
  LineParameters p;
  // The first two points coincide, so their segment has no direction. Both vertices must fall on
  // the point instead of becoming NaN from a zero length.
  const std::vector<StripVertex> same = Build(p, {Vector3f(1, 1, -5), Vector3f(1, 1, -5), Vector3f(2, 1, -5)});
  EXPECT_EQ(same[0].position, same[1].position);
  EXPECT_TRUE(std::isfinite(same[0].position.x));
  const std::vector<StripVertex> atCamera = Build(p, {Vector3f(0, 0, -1), Vector3f(0, 0, -2)});
  EXPECT_EQ(atCamera[0].position, atCamera[1].position) << "a segment along the view ray has no side";
}

TEST(StripBuilder, TheFiveKeyGradientStopsOneShortRising)
{
  ColorRGBA32 keys[5] = {ColorRGBA32(0, 0, 0, 255), ColorRGBA32(0, 0, 0, 255), ColorRGBA32(0, 0, 0, 255), ColorRGBA32(0, 0, 0, 255),
                         ColorRGBA32(255, 255, 255, 0)};
  LineParameters p;
  p.gradient = keys;
  const std::vector<StripVertex> v = Build(p, {Vector3f(0, 0, -5), Vector3f(1, 0, -5), Vector3f(2, 0, -5)});
  // Three points give six vertices, so index 5 is the second one at the last point, where the last
  // key applies.
  EXPECT_EQ(v[5].color, ColorRGBA32(254, 254, 254, 0)) << "rising channels reach 254, falling ones 0";
  EXPECT_EQ(v[0].color, keys[0]);
  // With equal keys there is nothing to interpolate, so the colour must come through exactly at
  // every vertex.
  for (ColorRGBA32& k : keys)
    k = ColorRGBA32(10, 20, 30, 40);
  const std::vector<StripVertex> flat = Build(p, {Vector3f(0, 0, -5), Vector3f(1, 0, -5), Vector3f(2, 0, -5)});
  for (const StripVertex& s : flat)
    EXPECT_EQ(s.color, keys[0]);
}

class StripRendererTest : public LegacyParticleFixture
{
protected:
  // The order matters: the object is placed and activated before Awake is called by hand, so the
  // renderer wakes on an active object at its final position.
  template<class T> T* MakeRenderer(const char* name, Vector3f position = Vector3f(0, 0, 0))
  {
    GameObject* go = MakeTransformObject(name);
    objects.push_back(go);
    TransformOf(go)->SetPosition(position);
    T* r = AddTestComponent<T>(*go);
    go->Activate();
    r->Awake(kAwakeNoReason);
    return r;
  }
};

TEST_F(StripRendererTest, AFreshLineDrawsAWhiteUnitSegment)
{
  LineRenderer* line = MakeRenderer<LineRenderer>("line");
  ScopedCurrentDevice<ByteRecordingDevice> scope;
  scope.device().SetViewMatrix(Matrix4x4f::Identity());
  line->Render(0, ChannelAssignments());
  // A reference, so the later size checks also see chunks from later draws.
  auto& chunks = scope.device().vbo.chunks;
  ASSERT_EQ(chunks.size(), 1u);
  EXPECT_EQ(chunks[0].mode, kDrawTriangleStrip);
  EXPECT_EQ(chunks[0].channelMask, 13u);
  EXPECT_EQ(chunks[0].drawArgument, 2u);
  EXPECT_EQ(chunks[0].Vertex<StripVertex>(0).color, ColorRGBA32(255, 255, 255, 255));
  // Vertex 3 belongs to the second point, which a fresh line keeps at z = 1.
  EXPECT_EQ(chunks[0].Vertex<StripVertex>(3).position.z, 1.0f);
  EXPECT_EQ(scope.device().propertyBlocks, 0);
  // Asking for the properties is enough to create them, so the next Render hands them to the
  // device once.
  line->GetCustomProperties();
  line->Render(0, ChannelAssignments());
  EXPECT_EQ(scope.device().propertyBlocks, 1) << "the renderer's own properties reach the device";
  line->ClearCustomProperties();
  line->SetVertexCount(1);
  EXPECT_FALSE(line->GetVisibleFlag());
  line->Render(0, ChannelAssignments());
  EXPECT_EQ(chunks.size(), 2u) << "one point draws nothing";
  line->SetVertexCount(-3);
  EXPECT_EQ(line->GetVertexCount(), 0) << "a negative count is 0";
  line->SetVertexCount(2);
  EXPECT_TRUE(line->GetVisibleFlag());
  LogCapture log;
  line->SetPosition(-1, Vector3f(9, 9, 9));
  line->SetPosition(2, Vector3f(9, 9, 9));
  EXPECT_EQ(log.Count("LineRenderer.SetPosition index out of bounds!"), 2u);
  // Shrinking to 0 dropped the original end at z = 1, growing back to 2 filled in zeros, and the
  // two rejected writes changed nothing.
  EXPECT_EQ(line->GetPosition(1), Vector3f(0, 0, 0));
  line->SetColors(ColorRGBAf(2, -1, 0.5f, 1), ColorRGBAf(0, 0, 0, 0));
  // Channels are clamped to 0..1 before conversion: 2 gives 255, -1 gives 0, and 0.5 gives 127.5,
  // rounded to 128.
  EXPECT_EQ(line->GetParameters().color1, ColorRGBA32(255, 0, 128, 255));
}

// The pending update refreshes a stale box only: one already current stays current.
TEST_F(StripRendererTest, ALinesPendingUpdateMarksItsBoundsOnlyWhenTheyAreStale)
{
  LineRenderer* line = MakeRenderer<LineRenderer>("line");
  line->SetPosition(1, Vector3f(0, 3, 0));
  EXPECT_TRUE(line->IsTransformOrBoundsDirty());
  line->UpdateSceneRegistration();
  // The pending update leaves the box stale; asking for the world box below is what recomputes it
  // and clears the mark.
  EXPECT_TRUE(line->IsTransformOrBoundsDirty());
  AABB box;
  line->GetWorldAABB(box);
  // The extent is half the size: y runs from 0 to 3, so it is 1.5.
  EXPECT_EQ(box.extent.y, 1.5f);
  EXPECT_FALSE(line->IsTransformOrBoundsDirty());
  line->UpdateSceneRegistration();
  EXPECT_FALSE(line->IsTransformOrBoundsDirty()) << "nothing changed since the refresh";
}

TEST_F(StripRendererTest, LongLinesTakeTheirScratchFromTheHeapAndDrawTheSame)
{
  // 166 points are the most that fit on the stack. The loop below draws at this limit and one past
  // it.
  EXPECT_FALSE(StripScratch(166).OnHeap());
  EXPECT_TRUE(StripScratch(167).OnHeap());
  LineRenderer* line = MakeRenderer<LineRenderer>("line", Vector3f(1, 0, 0));
  line->SetUseWorldSpace(false);
  ScopedCurrentDevice<ByteRecordingDevice> scope;
  scope.device().SetViewMatrix(Matrix4x4f::Identity());
  for (int n : {166, 167})
  {
    line->SetVertexCount(n);
    std::vector<Vector3f> world(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
      line->SetPosition(i, Vector3f(std::sin(float(i)), float(i) * 0.1f, -10));
      // The object stands at x = 1 and the line is in local space, so the world points are the
      // local ones moved by 1.
      world[size_t(i)] = Vector3f(std::sin(float(i)) + 1.0f, float(i) * 0.1f, -10);
    }
    line->Render(0, ChannelAssignments());
    // From the stack or the heap, the strip is the builder's over the world points.
    LineParameters p = line->GetParameters();
    // Matches the identity view set on the device; with another camera the sides of the strip
    // would differ.
    p.cameraTransform = Matrix4x4f::Identity();
    const std::vector<StripVertex> expected = Build(p, world);
    const ByteChunk& chunk = scope.device().vbo.chunks.back();
    ASSERT_EQ(chunk.bytes.size(), expected.size() * sizeof(StripVertex));
    // The comparison is byte for byte, so even a rounding difference between the renderer's world
    // points and these would fail.
    EXPECT_EQ(std::memcmp(chunk.bytes.data(), expected.data(), chunk.bytes.size()), 0) << n;
  }
}

TEST_F(StripRendererTest, TrailPointsExpireStrictlyAfterTheirTime)
{
  TrailRenderer* trail = MakeRenderer<TrailRenderer>("trail");
  trail->SetTime(1.0f);
  trail->Step(10.0);
  ASSERT_EQ(trail->GetPoints().size(), 1u);
  trail->Step(11.0);
  EXPECT_EQ(trail->GetPoints().size(), 1u) << "10 + 1 is not past";
  // The step that drops the last point records no new one in its place.
  trail->Step(11.0001);
  EXPECT_EQ(trail->GetPoints().size(), 0u);
  // Hours into the game a millisecond still tells.
  trail->Step(16200.0);
  // Near 16200, single precision floats lie about 0.001 apart, so a millisecond is at the edge of
  // what they can tell. Step takes its time as a double.
  trail->Step(16201.001);
  EXPECT_EQ(trail->GetPoints().size(), 0u);
}

TEST_F(StripRendererTest, TrailsRecordPastTheMinimumDistanceAndPinTheHead)
{
  TrailRenderer* trail = MakeRenderer<TrailRenderer>("trail");
  Transform* t = TransformOf(trail->GetGameObjectPtr());
  trail->m_MinVertexDistance = 0.5f;
  trail->Step(0.0);
  t->SetPosition(Vector3f(0.5f, 0, 0));
  trail->Step(0.1);
  EXPECT_EQ(trail->GetPoints().size(), 1u) << "exactly the minimum distance adds nothing";
  t->SetPosition(Vector3f(1.0f, 0, 0));
  trail->Step(0.2);
  t->SetPosition(Vector3f(2.0f, 0, 0));
  trail->Step(0.3);
  // Points were recorded at x = 0, 1 and 2. Distance is measured from the last recorded point, not
  // the last position: from 0.5 to 1.0 would again be exactly the minimum and add nothing.
  ASSERT_EQ(trail->GetPoints().size(), 3u);
  EXPECT_TRUE(trail->GetVisibleFlag());
  // The object moves with no Step after it, so Render itself has to place the head.
  t->SetPosition(Vector3f(2.3f, 0, -10));
  ScopedCurrentDevice<ByteRecordingDevice> scope;
  scope.device().SetViewMatrix(Matrix4x4f::Identity());
  trail->Render(0, ChannelAssignments());
  auto& chunks = scope.device().vbo.chunks;
  ASSERT_EQ(chunks.size(), 1u);
  // The strip runs from the newest point to the oldest, so vertex 0 is at the head and vertex 5 at
  // the tail.
  const StripVertex& head = chunks[0].Vertex<StripVertex>(0);
  EXPECT_EQ(head.position.z, -10.0f) << "the head sits on the Transform";
  EXPECT_EQ(head.color.a, 255);
  EXPECT_EQ(chunks[0].Vertex<StripVertex>(5).color.a, 0) << "the tail takes the last key";
  const AABB& b = trail->GetTrailBounds();
  // The recorded points start at x = 0 and lie at z = 0. A width of 1 on each side gives -1 and 1.
  EXPECT_NEAR(b.GetMin().x, 0.0f - 1.0f, 1e-5f) << "grown by the larger width";
  EXPECT_NEAR(b.GetMax().z, 0.0f + 1.0f, 1e-5f);
}

TEST_F(StripRendererTest, AnArmedTrailDestroysItsObjectOnceItFallsBelowThreePoints)
{
  TrailRenderer* trail = MakeRenderer<TrailRenderer>("trail");
  Transform* t = TransformOf(trail->GetGameObjectPtr());
  trail->SetTime(1.0f);
  trail->SetAutodestruct(true);
  EXPECT_EQ(trail->GetAutodestructState(), 1);
  for (int i = 0; i < 3; ++i)
  {
    t->SetPosition(Vector3f(float(i), 0, 0));
    trail->Step(double(i) * 0.1);
  }
  // State 1 means requested and 2 means armed, which the third point brings about.
  EXPECT_EQ(trail->GetAutodestructState(), 2);
  // With a lifetime of 1, the points from 0 and 0.1 have expired by 1.15 and the one from 0.2
  // lasts until 1.2. One point is left, too few to draw.
  trail->Step(1.15);
  EXPECT_FALSE(trail->GetVisibleFlag());
  TrailRenderer* idle = MakeRenderer<TrailRenderer>("idle");
  idle->SetAutodestruct(true);
  idle->Step(0.0);
  idle->Step(5.0);
  EXPECT_EQ(idle->GetAutodestructState(), 1) << "never three points: never armed";
}
