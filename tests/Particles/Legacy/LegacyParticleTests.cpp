// The legacy emitters, their animator and renderer's frame tables, stepped as the frame's
// pass steps them.
#include "Particles/Legacy/LegacyParticleTestSupport.h"
#include <algorithm>
#include "Runtime/Application/PlayerLoopHooks.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/MeshRenderers/MeshFilter.h"
#include "Runtime/Math/Random/Rand.h"
#include "Support/LogCapture.h"

TEST_F(LegacyParticleFixture, ContinuousEmissionCarriesTheFractionFromFrameToFrame)
{
  EllipsoidParticleEmitter* e = MakeEmitter();
  // The second frame brings the carried 0.8 to 1.6, so one particle is born and 0.6 stays for the
  // next frame.
  e->UpdateEmitter(0.016f);
  EXPECT_EQ(e->GetParticleCount(), 0) << "50/s for 0.016 s is 0.8";
  e->UpdateEmitter(0.016f);
  EXPECT_EQ(e->GetParticleCount(), 1);
  e->UpdateEmitter(0.0f);
  EXPECT_EQ(e->GetParticleCount(), 1) << "a paused frame emits nothing";
  // A newborn outlives its first frame: energy = start energy + the time manager's
  // frame time (none here) + 0.001.
  const Particle& p = e->GetParticles()[0];
  EXPECT_NEAR(p.energy, p.startEnergy + 0.001f, 1e-6f);
  EXPECT_FLOAT_EQ(p.startEnergy, 3.0f);
  EXPECT_EQ(p.color, ColorRGBA32(255, 255, 255, 255));
}

TEST_F(LegacyParticleFixture, TheReserveFromEnergyTimesRateCapsTheRate)
{
  EllipsoidParticleEmitter* e = MakeEmitter();
  e->maxEnergy = e->minEnergy = 0.5f;
  e->minEmission = e->maxEmission = 100.0f;
  // One second at 100 a second would give 100 particles, but the reserve of 51 holds the count
  // down.
  e->UpdateEmitter(1.0f);
  EXPECT_EQ(e->GetParticleCount(), 51) << "0.5 x 100 = 50 reserves 51";
  EXPECT_GE(e->GetParticles().capacity(), 51u);
}

TEST_F(LegacyParticleFixture, OneShotBurstsAreCappedAndWaitForAnEmptyArray)
{
  EllipsoidParticleEmitter* e = MakeEmitter();
  e->m_OneShot = true;
  // More than the cap of 16250, so the burst has to be cut short.
  e->minEmission = e->maxEmission = 20000.0f;
  e->UpdateEmitter(0.02f);
  EXPECT_EQ(e->GetParticleCount(), kMaxLegacyParticles);
  e->UpdateEmitter(0.02f);
  EXPECT_EQ(e->GetParticleCount(), kMaxLegacyParticles) << "no second burst while particles live";
  // A one-shot emitter fires again only once its array is empty, so clearing it is what allows the
  // burst of three.
  e->ClearParticles();
  e->minEmission = e->maxEmission = 3.0f;
  e->UpdateEmitter(0.02f);
  EXPECT_EQ(e->GetParticleCount(), 3);
}

TEST_F(LegacyParticleFixture, ScriptEmitCountsAreCappedAndNegativeOnesIgnored)
{
  EllipsoidParticleEmitter* e = MakeEmitter("e", Vector3f(5, 0, 0));
  e->m_Ellipsoid = Vector3f(0, 0, 0);
  e->EmitFromScript(0);
  EXPECT_EQ(e->GetParticleCount(), 0);
  e->EmitFromScript(-1);
  EXPECT_EQ(e->GetParticleCount(), 0) << "a negative count must not wrap to four billion";
  e->EmitFromScript(100);
  ASSERT_EQ(e->GetParticleCount(), 100);
  EXPECT_EQ(e->GetParticles()[0].position, Vector3f(5, 0, 0)) << "script particles start at the emitter";
  // 100 particles are already there, so the cap applies to the total and not to each call.
  e->EmitFromScript(20000);
  EXPECT_EQ(e->GetParticleCount(), kMaxLegacyParticles);
  // With the array full, a single particle is dropped as well.
  e->EmitParticle(Vector3f(0, 0, 0), Vector3f(0, 0, 0), 1, 1, ColorRGBA32(1, 2, 3, 4), 90, 180);
  EXPECT_EQ(e->GetParticleCount(), kMaxLegacyParticles);
  e->ClearParticles();
  // Rotation and angular velocity are given in degrees and stored in radians: 90 becomes pi / 2
  // and 180 becomes pi. Of the two energies, 2 is what is left and 4 is the start.
  e->EmitParticle(Vector3f(1, 2, 3), Vector3f(0, 1, 0), 2, 4, ColorRGBA32(1, 2, 3, 4), 90, 180);
  ASSERT_EQ(e->GetParticleCount(), 1);
  const Particle& p = e->GetParticles()[0];
  EXPECT_NEAR(p.rotation, 1.5707964f, 1e-6f);
  EXPECT_NEAR(p.angularVelocity, 3.1415927f, 1e-6f);
  EXPECT_EQ(p.startEnergy, 4.0f);
}

TEST_F(LegacyParticleFixture, SetParticlesDropsTheDeadButBoundsEveryPosition)
{
  EllipsoidParticleEmitter* e = MakeEmitter();
  // The two in the middle have energy 0 and -1 and count as dead, but their positions, x = -7 and
  // y = 9, still stretch the bounds.
  const ScriptParticle in[4] = {Scripted(Vector3f(1, 0, 0), 1), Scripted(Vector3f(-7, 0, 0), 0), Scripted(Vector3f(0, 9, 0), -1),
                                Scripted(Vector3f(0, 0, 2), 2)};
  e->SetParticles(in, 4);
  ASSERT_EQ(e->GetParticleCount(), 2);
  EXPECT_EQ(e->GetParticles()[0].position, Vector3f(1, 0, 0));
  EXPECT_EQ(e->GetParticles()[1].position, Vector3f(0, 0, 2));
  EXPECT_EQ(e->GetInfo().aabb.min, Vector3f(-7, 0, 0));
  EXPECT_EQ(e->GetInfo().aabb.max, Vector3f(1, 9, 2));
  ScriptParticle out[2];
  e->ReadParticles(out, 0, 2);
  EXPECT_EQ(out[1].energy, 2.0f);
  EXPECT_FLOAT_EQ(out[1].color.a, 1.0f);
  LogCapture log;
  // Two particles exist. Reading two from index 1 would end at 3, and index -1 is before the
  // start; each call is refused with one message.
  e->ReadParticles(out, 1, 2);
  e->ReadParticles(out, -1, 1);
  EXPECT_EQ(log.Count("Reading out of bounds particles"), 2u);
  // Five more than the cap: the surplus is dropped with a warning and the rest is kept.
  std::vector<ScriptParticle> many(kMaxLegacyParticles + 5, Scripted(Vector3f(0, 0, 0), 1));
  e->SetParticles(many.data(), int(many.size()));
  EXPECT_EQ(log.Count("You are assigning more than 16250 particles"), 1u);
  EXPECT_EQ(e->GetParticleCount(), kMaxLegacyParticles);
}

TEST_F(LegacyParticleFixture, TheFramesPassStepsListedEmittersOnly)
{
  EllipsoidParticleEmitter* e = MakeEmitter();
  // A one-shot burst does not depend on the frame time, so the count after one pass is known
  // exactly.
  e->m_OneShot = true;
  e->minEmission = e->maxEmission = 4.0f;
  ASSERT_NE(GetPlayerLoopHooks().steps[kStepUpdateParticleEmitters], nullptr) << "installed at the class's start-up";
  EXPECT_TRUE(e->IsListed());
  RunPlayerLoopStep(kStepUpdateParticleEmitters);
  EXPECT_EQ(e->GetParticleCount(), 4);
  e->ClearParticles();
  e->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
  EXPECT_FALSE(e->IsListed());
  // The array is empty, so a step would fire a new burst of four; a count of 0 shows that the
  // inactive emitter was skipped.
  RunPlayerLoopStep(kStepUpdateParticleEmitters);
  EXPECT_EQ(e->GetParticleCount(), 0);
}

TEST_F(LegacyParticleFixture, LocalSpaceIgnoresTheEmittersMotion)
{
  EllipsoidParticleEmitter* e = MakeEmitter("e", Vector3f(3, 0, 0));
  e->useWorldSpace = false;
  e->m_Ellipsoid = Vector3f(0, 0, 0);
  // With the full emitter velocity inherited, the jump from x = 3 to 50 would show up in world
  // space. In local space both position and velocity stay zero.
  e->emitterVelocityScale = 1.0f;
  // 100 a second for 0.1 s gives about ten particles, enough for the loop to have something to
  // check.
  e->minEmission = e->maxEmission = 100.0f;
  TransformOf(e->GetGameObjectPtr())->SetPosition(Vector3f(50, 0, 0));
  e->UpdateEmitter(0.1f);
  ASSERT_GT(e->GetParticleCount(), 0);
  for (const Particle& p : e->GetParticles())
  {
    EXPECT_EQ(p.position, Vector3f(0, 0, 0));
    EXPECT_EQ(p.velocity, Vector3f(0, 0, 0));
  }
}

TEST_F(LegacyParticleFixture, EllipsoidParticlesStartInsideTheShell)
{
  EllipsoidParticleEmitter* e = MakeEmitter();
  e->m_Ellipsoid = Vector3f(2, 1, 1);
  e->m_MinEmitterRange = 0.5f;
  // The random velocity is symmetric, up to 2 either way on x and nothing on y.
  e->rndVelocity = Vector3f(2, 0, 0);
  e->EmitFromScript(500);
  float spread = 0;
  for (const Particle& p : e->GetParticles())
  {
    spread = std::max(spread, std::fabs(p.velocity.x));
    EXPECT_LE(std::fabs(p.velocity.x), 2.0001f);
    EXPECT_EQ(p.velocity.y, 0.0f);
    // Dividing x by its radius of 2 turns the ellipsoid into a unit sphere, so one length can be
    // checked for all directions.
    const Vector3f q(p.position.x / 2, p.position.y, p.position.z);
    const float r = Magnitude(q);
    EXPECT_LE(r, 1.0001f);
    // The inner range is a share of the volume and not of the radius: half the volume lies within
    // the cube root of 0.5, about 0.7937.
    EXPECT_GE(r, 0.7936f) << "the cube root of 0.5";
    EXPECT_GE(p.size, 0.1f - 1e-6f);
  }
  EXPECT_GT(spread, 1.5f) << "the random start velocity reaches its extent";
}

namespace
{
// Builds a unit square of four vertices with the given indices as a list or a strip. The caller
// owns the mesh and deletes it with DeleteObject.
Mesh* QuadMesh(bool strip, std::vector<uint16_t> indices)
{
  Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
  mesh->Reset();
  const Vector3f vertices[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0)};
  mesh->SetVertices(vertices, 4);
  mesh->SetSubMeshIndices(indices.data(), uint32_t(indices.size()), 0, strip ? kSubMeshIndices16 | kSubMeshIndicesStrip : kSubMeshIndices16);
  return mesh;
}
}

TEST_F(LegacyParticleFixture, ASystematicMeshEmitterWalksTheVerticesAcrossFrames)
{
  MeshParticleEmitter* e = MakeEmitter<MeshParticleEmitter>();
  // Without a mesh the particles are added with energy 0, so they count until something removes
  // the dead.
  e->EmitFromScript(2);
  EXPECT_EQ(e->GetParticleCount(), 2) << "without a mesh the records still count";
  EXPECT_EQ(e->GetParticles()[0].energy, 0.0f);
  e->ClearParticles();
  Mesh* mesh = QuadMesh(false, {0, 1, 2, 0, 2, 3});
  e->SetMesh(PPtr<Mesh>(mesh));
  e->m_Systematic = true;
  e->EmitFromScript(6);
  ASSERT_EQ(e->GetParticleCount(), 6);
  // The quad has four vertices, so the fifth particle starts again at vertex 0. After six the
  // cursor stands at 2, where the next emission goes on.
  const Vector3f expected[6] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 0), Vector3f(1, 0, 0)};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(e->GetParticles()[size_t(i)].position, expected[i]) << i;
  EXPECT_EQ(e->GetVertexCursor(), 2);
  // Now the points are picked at random on the triangles, which together fill the unit square, so
  // only the range can be checked.
  e->m_Systematic = false;
  e->m_InterpolateTriangles = true;
  e->ClearParticles();
  e->EmitFromScript(50);
  for (const Particle& p : e->GetParticles())
    EXPECT_TRUE(p.position.x >= -1e-5f && p.position.x <= 1.00001f && p.position.y >= -1e-5f && p.position.y <= 1.00001f && p.energy > 0);
  DeleteObject(mesh);
}

TEST_F(LegacyParticleFixture, TheMeshFilterBesideAMeshEmitterHandsItsMeshOn)
{
  MeshParticleEmitter* e = MakeEmitter<MeshParticleEmitter>();
  MeshFilter* filter = Beside<MeshFilter>(e);
  Mesh* mesh = QuadMesh(false, {0, 1, 2});
  filter->SetSharedMesh(PPtr<Mesh>(mesh));
  EXPECT_EQ(e->GetMesh().GetInstanceID(), mesh->GetInstanceID());
  // The emitter's mesh is cleared first, so the second check can only pass if the filter's Awake
  // hands it over again.
  e->SetMesh(PPtr<Mesh>());
  filter->Awake(kAwakeNoReason);
  EXPECT_EQ(e->GetMesh().GetInstanceID(), mesh->GetInstanceID()) << "and again when the filter awakes";
  DeleteObject(mesh);
}

TEST(LegacyMeshStrip, AStripWithoutAUsableTriangleGivesNoneAndStops)
{
  Rand r(7);
  const uint16_t two[2] = {0, 1};
  EXPECT_EQ(PickStripTriangle(r, two, 2), -1);
  // Each run of three neighbours repeats an index: 0 0 1, 0 1 1, 1 1 2 and 1 2 2.
  const uint16_t flat[6] = {0, 0, 1, 1, 2, 2};
  EXPECT_EQ(PickStripTriangle(r, flat, 6), -1) << "only degenerate triangles: no endless search";
  const uint16_t mixed[6] = {0, 0, 1, 1, 2, 3};
  for (int i = 0; i < 20; ++i)
  {
    const int j = PickStripTriangle(r, mixed, 6);
    // Only the last three, 1 2 3, form a real triangle, and the result is the place of its last
    // index, 5. The search may also give up with -1.
    EXPECT_TRUE(j == -1 || j == 5) << j;
  }
  const uint16_t good[4] = {0, 1, 2, 3};
  for (int i = 0; i < 20; ++i)
  {
    const int j = PickStripTriangle(r, good, 4);
    // The triangles 0 1 2 and 1 2 3 end at places 2 and 3. Nothing is degenerate here, so -1 is
    // not accepted.
    EXPECT_TRUE(j == 2 || j == 3);
  }
}

TEST_F(LegacyParticleFixture, TheAnimatorFadesThroughTheKeysAndGrowsTheBounds)
{
  EllipsoidParticleEmitter* e = MakeEmitter();
  e->SetEmit(false);
  ParticleAnimator* a = Beside<ParticleAnimator>(e);
  // Five keys with red at 0, 50, 100, 150 and 200, so a wrong key or a blend shows in one channel.
  for (int i = 0; i < 5; ++i)
    a->m_ColorAnimation[i] = ColorRGBA32(uint8_t(i * 50), 10, 20, 255);
  ScriptParticle s = Scripted(Vector3f(0, 0, 0), 1.5f);
  // The particle is a quarter through its life. The step of 0.5 takes it to energy 1 of 2, half
  // way, which is key 2 of 0 to 4.
  s.startEnergy = 2.0f;
  s.velocity = Vector3f(1, 0, 0);
  e->SetParticles(&s, 1);
  e->UpdateEmitter(0.5f);
  ASSERT_EQ(e->GetParticleCount(), 1);
  EXPECT_EQ(e->GetParticles()[0].color, a->m_ColorAnimation[2]) << "energy 1 of 2: exactly the middle key";
  EXPECT_NEAR(e->GetParticles()[0].position.x, 0.5f, 1e-6f);
  a->m_SizeGrow = 1.0f;
  e->maxEnergy = 3.0f;
  e->maxSize = 0.1f;
  e->UpdateEmitter(0.5f);
  // The bound uses the longest life: 0.1 * (1 + 1)^3 = 0.8. The particle itself has grown for half
  // a second, 1 * 2^0.5.
  EXPECT_NEAR(e->GetInfo().maxParticleSize, 0.8f, 1e-6f);
  EXPECT_NEAR(e->GetParticles()[0].size, std::sqrt(2.0f), 1e-5f);
  // A shrinking particle is largest at birth, so the bound goes back to the start size of 0.1.
  a->m_SizeGrow = -0.5f;
  e->UpdateEmitter(0.0f);
  EXPECT_FLOAT_EQ(e->GetInfo().maxParticleSize, 0.1f);
  // Energy 0.5 is left after two steps, less than the 0.6 taken here.
  e->UpdateEmitter(0.6f);
  EXPECT_EQ(e->GetParticleCount(), 0) << "its energy ran out";
}

TEST_F(LegacyParticleFixture, DampingForceAndStopSimulation)
{
  EllipsoidParticleEmitter* e = MakeEmitter();
  e->SetEmit(false);
  ParticleAnimator* a = Beside<ParticleAnimator>(e);
  // A factor of 0 removes the old velocity of 10 altogether, and half a second of force -2 leaves
  // y = -1.
  a->m_Damping = 0.0f;
  a->m_Force = Vector3f(0, -2, 0);
  ScriptParticle s = Scripted(Vector3f(0, 0, 0), 5);
  s.velocity = Vector3f(10, 0, 0);
  e->SetParticles(&s, 1);
  e->UpdateEmitter(0.5f);
  EXPECT_EQ(e->GetParticles()[0].velocity, Vector3f(0, -1, 0)) << "damping 0 restarts from the force step";
  a->m_StopSimulation = true;
  const Vector3f before = e->GetParticles()[0].position;
  e->UpdateEmitter(0.5f);
  EXPECT_EQ(e->GetParticles()[0].position, before);
  // The first step took the energy from 5 to 4.5. The stopped step takes nothing more, so ageing
  // halts along with motion.
  EXPECT_EQ(e->GetParticles()[0].energy, 4.5f);
}

TEST_F(LegacyParticleFixture, AnAutodestructingOneShotFiresOnceAndDestroysItsObject)
{
  EllipsoidParticleEmitter* e = MakeEmitter();
  e->m_OneShot = true;
  e->minEmission = e->maxEmission = 3.0f;
  e->minEnergy = e->maxEnergy = 0.1f;
  ParticleAnimator* a = Beside<ParticleAnimator>(e);
  a->SetAutodestruct(true);
  e->UpdateEmitter(0.02f);
  EXPECT_EQ(e->GetParticleCount(), 3);
  // The burst moves the animator on to the state in which it waits for the particles to die.
  EXPECT_EQ(a->GetAutodestructState(), 2);
  // Ten steps of 0.05 s are well past the life of 0.1 s, and an empty array would otherwise let
  // the one-shot fire again.
  for (int i = 0; i < 10; ++i)
    e->UpdateEmitter(0.05f);
  EXPECT_EQ(e->GetParticleCount(), 0) << "no second burst once the animator is about to destroy";
  EXPECT_TRUE(a->WillAutoDestruct(e->GetInfo()));
}

TEST(LegacyParticleRenderer, UVFramesOfASheet)
{
  EnsureMessageSystemReady();
  ParticleRenderer* r = static_cast<ParticleRenderer*>(CreateObjectOfClass(ClassID::ParticleRenderer, 0, kMemBaseObject, kCreateObjectDefault));
  r->Reset();
  r->GenerateUVFrames();
  EXPECT_TRUE(r->GetUVFrames().empty()) << "1 x 1 is the whole texture";
  r->SetUVAnimationXTile(4);
  r->SetUVAnimationYTile(2);
  ASSERT_EQ(r->GetUVFrames().size(), 8u);
  auto same = [](const Rectf& a, const Rectf& b) { return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height; };
  // Frames run along the rows from the top of the sheet, while v counts from the bottom. Frame 5
  // of 4 x 2 is column 1, row 1, so x = 0.25 and y = 0; frame 0 is in the upper row at y = 0.5.
  EXPECT_TRUE(same(r->GetUVFrames()[5], Rectf(0.25f, 0.0f, 0.25f, 0.5f)));
  EXPECT_TRUE(same(r->GetUVFrames()[0], Rectf(0.0f, 0.5f, 0.25f, 0.5f)));
  // Tile counts are held at 1 or more and cycles at 0 or more.
  r->SetUVAnimationXTile(0);
  EXPECT_EQ(r->GetUVAnimationXTile(), 1);
  r->SetUVAnimationCycles(-1);
  EXPECT_EQ(r->GetUVAnimationCycles(), 0.0f);
  const Rectf one(0.1f, 0.2f, 0.3f, 0.4f);
  r->SetUVFrames(&one, 1);
  EXPECT_EQ(r->GetUVFrames().size(), 1u);
  // A negative count clears the frames instead of being taken as a huge size.
  r->SetUVFrames(&one, -1);
  EXPECT_TRUE(r->GetUVFrames().empty());
  DeleteObject(r);
}

namespace
{
// The draw's old in-place order: a gnome sort, stable.
void GnomeSort(std::vector<float>& keys, std::vector<int>& ids)
{
  size_t i = 0;
  while (i + 1 < keys.size())
  {
    // Only a strictly greater key is swapped, so equal keys keep their order and the sort is
    // stable.
    if (keys[i] > keys[i + 1])
    {
      std::swap(keys[i], keys[i + 1]);
      std::swap(ids[i], ids[i + 1]);
      // After a swap the smaller key may still be out of place further left, so the search steps
      // back. At the front there is nothing to the left, and the pair just put right can be
      // passed.
      i = i > 0 ? i - 1 : 1;
    }
    else
      ++i;
  }
}
}

TEST(LegacyParticleRenderer, TheDepthSortGivesTheGnomeSortsOrder)
{
  for (size_t n : {size_t(1500), size_t(kMaxLegacyParticles)})
  {
    ParticleArray particles(kMemParticles);
    particles.resize_uninitialized(n);
    std::vector<float> keys(n);
    for (size_t i = 0; i < n; ++i)
    {
      particles[i] = Particle{};
      // The size field carries the particle's old index through the sort. A float holds whole
      // numbers of this range exactly.
      particles[i].size = float(i);   // the id
      // Integer division gives runs of three equal keys: with n = 1500 the first key is 500 and
      // the next three are 499.
      keys[i] = float((n - i) / 3);   // reversed, with ties
    }
    std::vector<float> expectedKeys = keys;
    std::vector<int> ids(n);
    for (size_t i = 0; i < n; ++i)
      ids[i] = int(i);
    // Kept apart because the sort gets keys by itself and may reorder them, while the check below
    // looks keys up by old index.
    const std::vector<float> original = keys;
    SortLegacyParticlesByKey(particles, keys);
    // The gnome sort takes quadratic time on reversed keys, so the direct comparison is kept to
    // the small size.
    if (n < 2000)
    {
      GnomeSort(expectedKeys, ids);
      for (size_t i = 0; i < n; ++i)
        ASSERT_EQ(int(particles[i].size), ids[i]) << i;
      continue;
    }
    // The gnome sort's order at full size: ascending keys, ties in their old order.
    for (size_t i = 1; i < n; ++i)
    {
      const size_t a = size_t(particles[i - 1].size), b = size_t(particles[i].size);
      // Neighbours must rise in key or, at equal keys, in old index. That order is unique, so
      // holding for each pair proves the whole result.
      ASSERT_TRUE(original[a] < original[b] || (original[a] == original[b] && a < b)) << i;
    }
  }
}
