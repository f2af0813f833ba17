// The component through the frame's pass: sub-steps, the cycle, play controls, bursts,
// seeds, sub-emitters, and the same results with and without worker threads.
#include "ParticleTestSupport.h"
#include <cstdio>
#include "Runtime/Threads/JobScheduler.h"
#include "Input/InputTestSupport.h"
#include "Support/GlobalStateGuard.h"
#include "Support/LogCapture.h"
#include "Runtime/Application/PlayerLoopHooks.h"
#include "Runtime/Input/TimeManager.h"

namespace
{
// OneParticleSystem gives the stepping tests a particle whose motion can be worked out by hand.
// The other tests build their systems with MakeSystem, set the modules first and then call
// Activate, since play on awake, prewarm and the seeds take effect there. Frame and Frames then
// advance the time.
class ParticleSystemTest : public ParticleFixture
{
protected:
  // A playing system without emission holding one particle at rest at the origin.
  ParticleSystem* OneParticleSystem(float gravity)
  {
    ParticleSystem* s = MakeSystem();
    s->m_Emission.m_Enabled = false;
    s->m_Initial.gravityModifier = gravity;
    Activate(s);
    ParticleSystemParticle p = {};
    // Ten seconds outlast the frames these tests run, so the particle can't die before its
    // position is read.
    p.lifetime = p.startLifetime = 10.0f;
    p.size = 1.0f;
    s->SetParticles(&p, 1);
    return s;
  }
};
}

TEST_F(ParticleSystemTest, FramesAreCutIntoEqualSubStepsOfAtMostThirtyMilliseconds)
{
  struct Case
  {
    float dt, speed;
    int steps;
  } cases[] = {{0.05f, 1, 2}, {0.02f, 1, 1}, {0.05f, 2, 4}, {0.1f, 1, 4}};
  for (const Case& c : cases)
  {
    ParticleSystem* s = OneParticleSystem(1.0f);
    s->SetPlaybackSpeed(c.speed);
    Frame(s, c.dt);
    const float h = c.dt * c.speed / float(c.steps);
    const float expected = -9.81f * h * h * float(c.steps * (c.steps + 1)) * 0.5f;
    EXPECT_NEAR(s->GetParticlesStorage().position[0].y, expected, 1e-6f) << c.dt << " at speed " << c.speed;
    // Clear also takes a playing system off the active list, so the next case starts without this
    // one.
    s->Clear();
  }
}

TEST_F(ParticleSystemTest, SpeedZeroMovesNothingAndKeepsTheBounds)
{
  ParticleSystem* s = OneParticleSystem(1.0f);
  // This frame gives the particle a velocity. Without it the particle would be at rest, and the
  // checks at speed zero would pass without proving anything.
  Frame(s, 0.02f);
  const Vector3f before = s->GetParticlesStorage().position[0];
  const Vector3f bounds = s->GetState().boundsMin;
  s->SetPlaybackSpeed(0.0f);
  Frame(s, 0.02f);
  EXPECT_EQ(s->GetParticlesStorage().position[0], before);
  EXPECT_EQ(s->GetState().boundsMin, bounds);
  s->Clear();
}

TEST_F(ParticleSystemTest, ALoopingCycleWrapsOnceAtItsEnd)
{
  ParticleSystem* s = MakeSystem();
  s->m_Emission.m_Enabled = false;
  Activate(s);
  // Just before the end of the 5 second cycle: 4.99 + 0.03 = 5.02, which wraps to 0.02.
  s->SetTime(4.99f);
  Frame(s, 0.03f);
  EXPECT_NEAR(s->GetTime(), 0.02f, 1e-5f);
  s->Stop();
  // There are no particles to wait for, so one frame after Stop is enough for the system to count
  // as not playing.
  Frame(s, 0.03f);
  EXPECT_FALSE(s->IsPlaying());
}

TEST_F(ParticleSystemTest, ANonLoopingSystemStopsEmittingAtItsEndAndLeavesTheListWhenEmpty)
{
  ParticleSystem* s = MakeSystem();
  s->GetSettings().looping = false;
  s->GetSettings().lengthInSec = 1.0f;
  s->m_Initial.startLifetime.SetScalar(0.5f);
  s->m_Emission.rate.SetScalar(20.0f);
  Activate(s);
  // 51 frames make 1.02 s, just past the cycle's end at 1 s. The time is held at 1, and the
  // particles emitted in the last half second are still alive.
  Frames({s}, 0.02f, 51);
  EXPECT_GT(s->GetParticleCount(), 0);
  EXPECT_FLOAT_EQ(s->GetTime(), 1.0f);
  // Another 0.6 s is longer than the lifetime of 0.5 s, so the last particle has died by the end.
  Frames({s}, 0.02f, 30);
  EXPECT_EQ(s->GetParticleCount(), 0);
  EXPECT_FALSE(s->IsPlaying());
  EXPECT_FALSE(s->GetActiveNode().IsInList());
  EXPECT_FLOAT_EQ(s->GetTime(), 1.0f);
}

TEST_F(ParticleSystemTest, EmitOnAStoppedSystemGivesItsParticlesWithoutRateEmission)
{
  ParticleSystem* s = MakeSystem();
  s->SetPlayOnAwake(false);
  // At this rate a 0.02 s frame would add two particles, so a count that stays at 5 over eleven
  // frames shows that only the Emit request was served.
  s->m_Emission.rate.SetScalar(100.0f);
  Activate(s);
  EXPECT_FALSE(s->IsPlaying());
  s->Emit(5);
  EXPECT_TRUE(s->IsPlaying());
  Frame(s, 0.02f);
  EXPECT_EQ(s->GetParticleCount(), 5);
  EXPECT_TRUE(s->IsAlive());
  Frames({s}, 0.02f, 10);
  EXPECT_EQ(s->GetParticleCount(), 5);
  s->Clear();
}

TEST_F(ParticleSystemTest, ABurstIsCutAtTheMaximumAndTheRestIsDropped)
{
  ParticleSystem* s = MakeSystem();
  s->m_Initial.maxNumParticles = 10;
  // With no rate the burst is the only source of particles, so the count of 10 is the burst cut at
  // the maximum.
  s->m_Emission.rate.SetScalar(0.0f);
  s->m_Emission.m_BurstCount = 1;
  Activate(s);
  Frame(s, 0.02f);
  EXPECT_EQ(s->GetParticleCount(), 10);
  // What didn't fit isn't kept as a request, so it can't appear in a later frame when room is
  // free.
  EXPECT_EQ(s->GetState().emitRequests, 0);
  s->Clear();
}

TEST_F(ParticleSystemTest, HugeRatesAndLimitsAreCappedPerStepAndPerSystemAndSaidOnce)
{
  const size_t perStep = ParticleSystem::kMaxSpawnPerStep, most = ParticleSystem::kMaxParticlesPerSystem;
  // The counts expected after one frame and after ten. The first two cases end at the system's
  // hard cap, the third at its own lower limit of 30000. In the last the rate is small: 77 * 0.02
  // = 1.54 gives 1 after the first frame, and 15.4 gives 15 after the tenth.
  const struct { float rate; int maxParticles; size_t first, tenth; } cases[] = {
      {1e9f, 10000000, perStep, most}, {3e38f, 2147483647, perStep, most}, {1e9f, 30000, perStep, 30000}, {77.0f, 2147483647, 1, 15}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.rate);
    // A new capture for each case, so the message is counted for this system alone.
    LogCapture log;
    ParticleSystem* s = MakeSystem();
    s->m_Initial.maxNumParticles = c.maxParticles;
    // Far longer than the ten frames, so no particle dies and the counts depend on emission only.
    s->m_Initial.startLifetime.SetScalar(100.0f);
    s->m_Emission.rate.SetScalar(c.rate);
    s->m_Emission.m_BurstCount = 0;
    Activate(s);
    Frame(s, 0.02f);
    EXPECT_EQ(size_t(s->GetParticleCount()), c.first);
    Frames({s}, 0.02f, 9);
    EXPECT_EQ(size_t(s->GetParticleCount()), c.tenth);
    // The message must come once over ten frames, not once a frame. The case of rate 77 never
    // meets the step cap and stays silent.
    EXPECT_EQ(log.Count("asks for more particles"), c.first == perStep ? 1u : 0u) << log.Text();
    // A script's Emit of the int's most on top stays an int.
    s->Emit(2147483647);
    // The two requests together are larger than an int can hold. The sum has to stop at
    // 2147483647, where plain signed addition would be undefined behaviour.
    s->Emit(2147483647);
    EXPECT_EQ(s->GetState().emitRequests, 2147483647);
    s->Clear();
  }
}

// A full system at a huge playback speed: the frame stops at a bounded number of
// particle updates (sub-steps x particles) instead of stepping for seconds.
TEST_F(ParticleSystemTest, AFullSystemAtAHugePlaybackSpeedTakesABoundedFrame)
{
  ParticleSystem* s = MakeSystem();
  s->m_Initial.maxNumParticles = 2147483647;
  s->m_Initial.startLifetime.SetScalar(1e6f);
  s->m_Emission.rate.SetScalar(1e9f);
  s->m_Emission.m_BurstCount = 0;
  // Without looping and with a very long cycle the time doesn't wrap, so the difference taken
  // below is the time really simulated.
  s->GetSettings().looping = false;
  s->GetSettings().lengthInSec = 1e6f;
  Activate(s);
  Frames({s}, 0.02f, 6);
  // An ASSERT, because the bound below is worked out for a full system. With fewer particles more
  // sub-steps would be allowed.
  ASSERT_EQ(size_t(s->GetParticleCount()), size_t(ParticleSystem::kMaxParticlesPerSystem));
  const float before = s->GetState().time;
  // The frame now asks for 0.02 * 1e6 = 20000 s, which would take more than 600000 sub-steps if
  // nothing stopped it.
  s->GetSettings().speed = 1e6f;
  Frame(s, 0.02f);
  const float advanced = s->GetState().time - before;
  EXPECT_GT(advanced, 0.0f);
  // 4,000,000 updates over 100,000 particles: 40 sub-steps of at most 0.03 s.
  EXPECT_LE(advanced, 40 * 0.03f + 0.001f);
  s->Clear();
}

TEST_F(ParticleSystemTest, UnseededSystemsTakeTheCountersInTurn)
{
  ParticleSystem* a = MakeSystem("a");
  ParticleSystem* b = MakeSystem("b");
  // Adding a component to an inactive GameObject awakes it already: count from here.
  ResetParticleSeedCounters();
  // The order of these two calls decides the seeds: the first system activated gets 4920 in both
  // its modules, the second 4921.
  Activate(a);
  Activate(b);
  EXPECT_EQ(a->m_Initial.random.x, 4920u);
  EXPECT_EQ(a->m_Shape.random.x, 4920u);
  EXPECT_EQ(b->m_Initial.random.x, 4921u);
  EXPECT_EQ(b->m_Shape.random.x, 4921u);
  ParticleSystem* seeded = MakeSystem("c");
  // A seed other than zero is used as it stands instead of a counter value.
  seeded->GetSettings().randomSeed = 77;
  Activate(seeded);
  EXPECT_EQ(seeded->m_Initial.random.x, 77u);
  a->Clear();
  b->Clear();
  seeded->Clear();
}

TEST_F(ParticleSystemTest, TheStartDelayConsumesFrameTimeFirst)
{
  ParticleSystem* s = MakeSystem();
  s->SetStartDelay(2.0f);
  s->SetPlayOnAwake(false);
  s->m_Emission.rate.SetScalar(50.0f);
  Activate(s);
  s->Play();
  // 99 frames make 1.98 s, still inside the delay of 2 s. The six frames below bring the total to
  // 2.1 s, which leaves about 0.1 s for emission at 50 a second.
  Frames({s}, 0.02f, 99);
  EXPECT_EQ(s->GetParticleCount(), 0);
  Frames({s}, 0.02f, 6);
  EXPECT_GT(s->GetParticleCount(), 0);
  s->Clear();
}

TEST_F(ParticleSystemTest, PauseKeepsTheTimeAndPlayOnAPlayingSystemRestarts)
{
  ParticleSystem* s = MakeSystem();
  Activate(s);
  Frames({s}, 0.02f, 10);
  s->Pause();
  const float paused = s->GetTime();
  Frames({s}, 0.02f, 3);
  EXPECT_EQ(s->GetTime(), paused);
  // After a pause Play goes on from the time that was kept, so one frame later it is exactly one
  // frame further.
  s->Play();
  Frame(s, 0.02f);
  EXPECT_NEAR(s->GetTime(), paused + 0.02f, 1e-5f);
  s->Stop();
  // Stop and Play with no frame between them start again from 0, unlike Play after Pause above.
  s->Play();
  EXPECT_EQ(s->GetTime(), 0.0f);
  s->Clear();
}

TEST_F(ParticleSystemTest, ClearTakesAPlayingSystemOffTheListWithAZeroBox)
{
  ParticleSystem* s = MakeSystem("fx", Vector3f(3, 0, 0), true);
  s->m_Emission.rate.SetScalar(50.0f);
  Activate(s);
  Frames({s}, 0.02f, 10);
  // Makes sure there were particles, so that the empty box below comes from Clear and not from a
  // system that never emitted.
  ASSERT_GT(s->GetParticleCount(), 0);
  s->Clear();
  EXPECT_FALSE(s->GetActiveNode().IsInList());
  ParticleSystemRenderer* r = s->GetGameObjectPtr()->QueryComponent<ParticleSystemRenderer>();
  // No frame runs after Clear, so the renderer's stored box has to be up to date as soon as it
  // returns: no extent, placed at the object's position.
  EXPECT_EQ(r->GetWorldAABBStored().center, Vector3f(3, 0, 0));
  EXPECT_EQ(r->GetWorldAABBStored().extent, Vector3f(0, 0, 0));
}

TEST_F(ParticleSystemTest, PrewarmStartsWithALifetimeOfParticles)
{
  ParticleSystem* s = MakeSystem();
  s->GetSettings().prewarm = true;
  s->m_Initial.startLifetime.SetScalar(1.0f);
  s->m_Emission.rate.SetScalar(50.0f);
  // No frame follows. The prewarming happens inside Activate, and its 50 particles are the rate of
  // 50 a second over a lifetime of 1 s. The time is back at 0 afterwards.
  Activate(s);
  EXPECT_NEAR(s->GetParticleCount(), 50, 2);
  EXPECT_EQ(s->GetTime(), 0.0f);
  EXPECT_TRUE(s->IsPlaying());
  s->Clear();
}

TEST_F(ParticleSystemTest, SetParticlesRemovesTheDeadAndGetParticlesFillsDefaults)
{
  ParticleSystem* s = MakeSystem();
  s->SetPlayOnAwake(false);
  Activate(s);
  ParticleSystemParticle in[4] = {};
  for (int i = 0; i < 4; ++i)
  {
    // Only the second particle is dead. The size holds each one's index, so its origin can be told
    // after the removal.
    in[i].lifetime = i == 1 ? -1.0f : 1.0f;
    in[i].size = float(i);
  }
  s->SetParticles(in, 4);
  ASSERT_EQ(s->GetParticleCount(), 3);
  // Removal fills the gap with the last particle, so the sizes 0, 1, 2, 3 become 0, 3, 2. The
  // order of the particles isn't kept.
  EXPECT_EQ(s->GetParticlesStorage().size[1], 3.0f) << "the fourth moved into the second's slot";
  ParticleSystem* fresh = MakeSystem("fresh");
  fresh->SetPlayOnAwake(false);
  Activate(fresh);
  // Particles made by emission, not handed in through SetParticles, so nothing here has set the
  // rotation axis or the accumulator. GetParticles has to supply them.
  fresh->Emit(2);
  Frame(fresh, 0.02f);
  ParticleSystemParticle out[2];
  fresh->GetParticles(out, 2);
  EXPECT_EQ(out[0].axisOfRotation, Vector3f(0, 1, 0));
  EXPECT_EQ(out[1].emitAccumulator, 0.0f);
  fresh->Clear();
  s->Clear();
}

TEST_F(ParticleSystemTest, TheSubEmitterEstimateAllowsOneEventPerParticlePerStep)
{
  ParticleSystem* parent = MakeSystem("parent");
  ParticleSystem* child = MakeSystem("child");
  parent->m_Emission.m_Enabled = false;
  parent->m_Sub.m_Enabled = true;
  parent->m_Sub.subEmitterDeath = PPtr<ParticleSystem>(child);
  child->SetPlayOnAwake(false);
  Activate(parent);
  Activate(child);
  ParticleSystemParticle p[10] = {};
  for (ParticleSystemParticle& q : p)
    q.lifetime = q.startLifetime = 5.0f;
  parent->SetParticles(p, 10);
  EXPECT_EQ(parent->EstimateSubEmitterEvents(0.02f, false), 25);
  EXPECT_TRUE(child->GetState().isSubEmitter);
  // No update runs in this test, so the frame data for sub-emitters is cleared by hand.
  parent->GetState().ClearSubEmitterFrameData();
  parent->Clear();
}

TEST_F(ParticleSystemTest, ANestedSubEmittersTriggersArriveWhateverTheListOrder)
{
  ParticleSystem* a = MakeSystem("a");
  ParticleSystem* b = MakeSystem("b");
  ParticleSystem* c = MakeSystem("c");
  a->m_Emission.m_Enabled = false;
  a->m_Sub.m_Enabled = true;
  a->m_Sub.subEmitterDeath = PPtr<ParticleSystem>(b);
  for (ParticleSystem* sub : {b, c})
  {
    sub->SetPlayOnAwake(false);
    sub->m_Emission.m_BurstCount = 1;
    sub->m_Emission.counts[0] = 3;
    sub->m_Initial.startLifetime.SetScalar(0.01f);
  }
  b->m_Sub.m_Enabled = true;
  b->m_Sub.subEmitterDeath = PPtr<ParticleSystem>(c);
  // Overrides the 0.01 s set in the loop above. The particles of c must outlive the frame to be
  // counted, while those of b must die within it to trigger c.
  c->m_Initial.startLifetime.SetScalar(5.0f);
  for (ParticleSystem* s : {a, b, c})
    Activate(s);
  ParticleSystemParticle p = {};
  p.lifetime = p.startLifetime = 0.01f;
  a->SetParticles(&p, 1);
  // One frame carries the whole chain, with the list in the reverse of the order in which the
  // triggers travel. The particle of a dies, b bursts three, and each of those dies and bursts
  // three in c, which makes 9.
  UpdateParticleSystemList({c, b, a}, 0.06f, false);
  EXPECT_EQ(a->GetParticleCount(), 0);
  EXPECT_EQ(c->GetParticleCount(), 9) << "three of b's particles died, each bursting three of c's";
  for (ParticleSystem* s : {a, b, c})
    s->Clear();
}

TEST_F(ParticleSystemTest, ACycleOfSubEmittersEnds)
{
  ParticleSystem* a = MakeSystem("a", Vector3f(0, 0, 0), true);
  ParticleSystem* b = MakeSystem("b");
  // Links the two systems both ways, through birth as well as death, so a walk that follows
  // sub-emitters comes back to where it started.
  for (auto [from, to] : {std::pair{a, b}, std::pair{b, a}})
  {
    from->m_Sub.m_Enabled = true;
    from->m_Sub.subEmitterDeath = PPtr<ParticleSystem>(to);
    from->m_Sub.subEmitterBirth = PPtr<ParticleSystem>(to);
    from->m_Initial.startLifetime.SetScalar(0.05f);
  }
  Activate(a);
  Activate(b);
  a->SetPlayOnAwake(true);
  // Three times the lifetime of 0.05 s. A finite result shows that the walk round the cycle ends.
  EXPECT_FLOAT_EQ(a->GetMaxSubEmitterLifetime(0.05f), 0.15f);
  std::vector<ParticleSystem*> tree;
  CollectParticleSystemTree(*a, tree);
  // Each system is collected once, although each can be reached from the other.
  EXPECT_EQ(tree.size(), 2u);
  // Passing here means returning: the triggers must not keep feeding each other within a frame.
  Frames({a, b}, 0.02f, 20);
  a->Clear();
  b->Clear();
}

namespace
{
// The fixture system: seeded, colliding with a ground plane, bursting on death.
std::string RunFixture(std::vector<GameObject*>& objects)
{
  GameObject* ground = MakeTransformObject("ground");
  GameObject* fountainObject = MakeTransformObject("fountain");
  GameObject* splashObject = MakeTransformObject("splash");
  objects.insert(objects.end(), {ground, fountainObject, splashObject});
  TransformOf(fountainObject)->SetPosition(Vector3f(0, 1, 0));
  // A turn of -90 degrees about x, which brings the local z axis to point up.
  TransformOf(fountainObject)->SetRotation(Quaternionf(-0.7071068f, 0, 0, 0.7071068f));
  ParticleSystem* fountain = AddTestComponent<ParticleSystem>(*fountainObject);
  ParticleSystem* splash = AddTestComponent<ParticleSystem>(*splashObject);
  // Both systems get fixed seeds. Unseeded ones would draw from counters that move on between the
  // runs, and the dumps of the two runs would then differ.
  fountain->GetSettings().randomSeed = 1234;
  fountain->m_Emission.rate.SetScalar(120.0f);
  fountain->m_Initial.startSpeed.SetScalar(5.0f);
  fountain->m_Initial.gravityModifier = 1.0f;
  fountain->m_Initial.startLifetime.SetScalar(2.0f);
  fountain->m_Collision.m_Enabled = true;
  fountain->m_Collision.planes[0] = PPtr<Transform>(TransformOf(ground));
  fountain->m_Collision.bounce = 0.5f;
  fountain->m_Collision.energyLossOnCollision = 0.3f;
  fountain->m_Sub.m_Enabled = true;
  fountain->m_Sub.subEmitterDeath = PPtr<ParticleSystem>(splash);
  fountain->m_Sub.subEmitterCollision = PPtr<ParticleSystem>(splash);
  fountain->m_Force.m_Enabled = true;
  fountain->m_Force.randomizePerFrame = true;
  fountain->m_Force.x.SetScalar(0.5f);
  splash->GetSettings().randomSeed = 99;
  // The splash doesn't start by itself. It emits when a particle of the fountain dies or collides.
  splash->SetPlayOnAwake(false);
  splash->GetSettings().moveWithTransform = false;
  splash->m_Shape.type = kShapeHemisphere;
  splash->m_Initial.startLifetime.SetScalar(0.3f);
  splash->m_Emission.m_BurstCount = 1;
  splash->m_Emission.counts[0] = 4;
  ground->Activate();
  fountainObject->Activate();
  splashObject->Activate();
  // Five seconds are well past the fountain's lifetime of 2 s, so deaths, collisions and their
  // bursts are all part of the result.
  for (int i = 0; i < 300; ++i)
    UpdateParticleSystemList({fountain, splash}, 1.0f / 60.0f, false);
  std::string dump;
  for (ParticleSystem* s : {fountain, splash})
  {
    const ParticleSystemParticles& ps = s->GetParticlesStorage();
    // Appends the raw bytes, so even a difference in the last bit of a float shows.
    auto add = [&dump](const void* p, size_t bytes) { dump.append(static_cast<const char*>(p), bytes); };
    const size_t n = ps.array_size();
    // The count goes in first, so a different number of particles shows even where the data after
    // it would agree.
    add(&n, sizeof(n));
    // Twelve bytes are the three floats of one vector, and the arrays below hold four bytes for
    // each particle.
    add(ps.position.data(), n * 12);
    add(ps.velocity.data(), n * 12);
    add(ps.lifetime.data(), n * 4);
    add(ps.color.data(), n * 4);
    add(ps.rotation.data(), n * 4);
    add(&s->GetState().time, 4);
  }
  // Clearing comes after the dump, since it removes the particles, and leaves neither system on
  // the active list for the next run.
  fountain->Clear();
  splash->Clear();
  return dump;
}

uint64_t Fnv1a(const std::string& bytes)
{
  uint64_t h = 1469598103934665603ull;
  // The byte is taken as unsigned. A signed char above 127 would be sign-extended and change the
  // upper bits of the hash, and whether char is signed depends on the platform.
  for (unsigned char c : bytes)
    h = (h ^ c) * 1099511628211ull;
  return h;
}
}

TEST_F(ParticleSystemTest, TheFixtureIsBitIdenticalWithAndWithoutWorkers)
{
  // The test creates and destroys schedulers of its own, which it can't do while the process is
  // using another.
  if (GetJobSchedulerInstance() != nullptr)
    GTEST_SKIP() << "the process already has a scheduler";
  CreateJobScheduler(0);
  const std::string inline_ = RunFixture(objects);
  // The first scheduler has to be gone before the second is created, and each run has to finish
  // before its scheduler is destroyed.
  DestroyJobScheduler();
  CreateJobScheduler(7);
  const std::string workers = RunFixture(objects);
  DestroyJobScheduler();
  // Two systems without particles would give equal dumps of a few bytes each. At 36 bytes a
  // particle, more than 200 bytes means that there was something to compare.
  ASSERT_GT(inline_.size(), 200u);
  EXPECT_TRUE(inline_ == workers);
  // The comparison above can't notice a change that affects both runs alike, but this number can.
  // It also changes with the fixture's settings and with the order or choice of the dumped fields.
  EXPECT_EQ(Fnv1a(inline_), 4439283725756484371ull) << "golden dump of " << inline_.size() << " bytes";
}

TEST_F(ParticleSystemTest, ThePlayerLoopsStepUpdatesTheActiveSystemsByTheFrameTime)
{
  ASSERT_NE(GetPlayerLoopHooks().steps[kStepUpdateParticleSystems], nullptr) << "installed at the class's start-up";
  ManualClock clock;
  TimeManager* time = static_cast<TimeManager*>(CreateObjectOfClass(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault));
  time->Reset();
  {
    // The slot holds the manager only within this block, which has to end before the manager is
    // deleted below.
    ScopedManagerSlot timeSlot(kTimeManager, time);
    ParticleSystem* s = MakeSystem();
    s->m_Emission.rate.SetScalar(100.0f);
    Activate(s);
    time->Update();
    time->Update();
    for (int i = 0; i < 10; ++i)
    {
      clock.Advance(0.02);
      time->Update();
      RunPlayerLoopStep(kStepUpdateParticleSystems);
    }
    // Ten frames of 0.02 s at 100 a second make 20, with some room for how the first frame is
    // counted.
    EXPECT_NEAR(s->GetParticleCount(), 20, 3);
    // A paused game (no frame time) updates nothing.
    const float t = s->GetTime();
    time->SetTimeScale(0.0f);
    time->Update();
    RunPlayerLoopStep(kStepUpdateParticleSystems);
    EXPECT_EQ(s->GetTime(), t);
    s->Clear();
  }
  DeleteObject(time);
}

TEST_F(ParticleSystemTest, RateOverDistanceFollowsTheEmittersPathInWorldSpace)
{
  ParticleSystem* s = MakeSystem();
  // The particles stay in world space, so moving the emitter doesn't carry along those already
  // emitted.
  s->GetSettings().moveWithTransform = false;
  s->m_Emission.m_Type = 1;
  s->m_Emission.rate.SetScalar(10.0f);
  Activate(s);
  Transform* t = TransformOf(s->GetGameObjectPtr());
  Frame(s, 0.02f);
  EXPECT_EQ(s->GetParticleCount(), 0) << "at rest nothing is emitted";
  // The emitter moves one unit in each frame, and 10 particles a unit over 5 units make 50.
  for (int i = 1; i <= 5; ++i)
  {
    t->SetPosition(Vector3f(float(i), 0, 0));
    Frame(s, 0.02f);
  }
  EXPECT_NEAR(s->GetParticleCount(), 50, 1);
  s->Clear();
}

TEST_F(ParticleSystemTest, ABirthSubEmitterEmitsFromEveryYoungParticle)
{
  ParticleSystem* parent = MakeSystem("parent");
  ParticleSystem* trail = MakeSystem("trail");
  parent->m_Emission.m_Enabled = false;
  parent->m_Sub.m_Enabled = true;
  parent->m_Sub.subEmitterBirth = PPtr<ParticleSystem>(trail);
  trail->SetPlayOnAwake(false);
  trail->m_Emission.rate.SetScalar(50.0f);
  // Longer than the whole run of about a second, so no trail particle has died when they are
  // counted.
  trail->m_Initial.startLifetime.SetScalar(5.0f);
  Activate(parent);
  Activate(trail);
  // The parent's own emission is off, so these two are its only particles, and both are served in
  // the next frame.
  parent->Emit(2);
  Frames({parent, trail}, 0.02f, 1);
  Frames({parent, trail}, 0.02f, 50);
  // Two parents at 50 a second for about a second (the trail's first cycle).
  EXPECT_NEAR(trail->GetParticleCount(), 100, 6);
  EXPECT_TRUE(trail->GetState().isSubEmitter);
  parent->Clear();
  trail->Clear();
}

TEST_F(ParticleSystemTest, AbsurdSpeedsAndFastForwardsEndInBoundedSteps)
{
  ParticleSystem* s = MakeSystem();
  s->m_Emission.m_Enabled = false;
  Activate(s);
  s->SetPlaybackSpeed(1e12f);
  Frame(s, 0.02f);
  // The frame asks for 2e10 s. What isn't simulated has to be dropped, because time left over
  // would be carried into the following frames.
  EXPECT_LT(s->GetState().accumulatedTime, 0.03f);
  ParticleSystem* prewarmed = MakeSystem("prewarmed");
  prewarmed->GetSettings().prewarm = true;
  prewarmed->GetSettings().lengthInSec = 0.1f;
  // Prewarming for a full lifetime would take ten billion cycles of 0.1 s. It is enough that
  // Activate returns with the system playing.
  prewarmed->m_Initial.startLifetime.SetScalar(1e9f);
  Activate(prewarmed);
  EXPECT_TRUE(prewarmed->IsPlaying());
  s->Clear();
  prewarmed->Clear();
}

TEST_F(ParticleSystemTest, ResetFromContextAddsADefaultRendererOnce)
{
  ParticleSystem* s = MakeSystem();
  GameObject* go = s->GetGameObjectPtr();
  // MakeSystem adds no renderer here, so the one found below must come from the reset.
  ASSERT_EQ(go->QueryComponent<ParticleSystemRenderer>(), nullptr);
  s->ResetFromContext();
  ParticleSystemRenderer* r = go->QueryComponent<ParticleSystemRenderer>();
  ASSERT_NE(r, nullptr);
  EXPECT_GE(r->GetMaterialCount(), 1);
  // The second call must find the renderer already there. If it added another, the component count
  // would be 4.
  s->ResetFromContext();
  EXPECT_EQ(go->GetComponentCount(), 3) << "the Transform, the system and one renderer";
}
