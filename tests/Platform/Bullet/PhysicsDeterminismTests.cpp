// The same scene stepped the same way gives the same poses: 200 bodies dropped into a
// walled yard for 300 steps, hashed over every position and rotation (w kept >= 0). The hash
// of the values rounded to 1e-4 is checked against a golden value, which only an
// explicit command with a reason rewrites:
//   ZENTU_WRITE_PHYSICS_GOLDEN="<why the poses changed>" engine_tests --gtest_filter='PhysicsDeterminism.*'
#include <gtest/gtest.h>
#include <unistd.h>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "Platform/Bullet/PhysicsScene.h"
#include "tests/Platform/Bullet/PhysicsKitScope.h"

namespace
{
const char* const kGoldenFile = ENGINE_TEST_SOURCE_DIR "/Platform/Bullet/physics_determinism_golden.txt";

struct Hashes
{
  uint64_t exact = 1469598103934665603ull;
  uint64_t rounded = 1469598103934665603ull;
};

void Mix(uint64_t& h, uint64_t v)
{
  for (int i = 0; i < 8; ++i)
  {
    h ^= (v >> (8 * i)) & 0xffu;
    h *= 1099511628211ull;
  }
}

Hashes RunScene()
{
  PhysicsKitScope kit;
  PhysicsScene scene;
  // A pit: a floor and four walls.
  const float walls[5][6] = {{0, -0.5f, 0, 11, 0.5f, 11}, {11.5f, 2, 0, 0.5f, 2, 11}, {-11.5f, 2, 0, 0.5f, 2, 11}, {0, 2, 11.5f, 11, 2, 0.5f}, {0, 2, -11.5f, 11, 2, 0.5f}};
  for (const float* w : walls)
  {
    PxPose pose;
    pose.p = PxVec3(w[0], w[1], w[2]);
    PhysicsActor* a = scene.CreateActor(pose, nullptr, nullptr);
    PhysicsShapeDesc d;
    d.halfExtents = PxVec3(w[3], w[4], w[5]);
    scene.CreateShape(*a, d);
  }
  std::vector<PhysicsActor*> bodies;
  for (int i = 0; i < 200; ++i)
  {
    PxPose pose;
    pose.p = PxVec3(float(i % 14) * 1.4f - 9.1f, 1.0f + float(i % 4) * 0.6f, float(i / 14) * 1.4f - 9.8f);
    pose.q = PxQuat(0.1f * float(i % 3), 0, 0.05f * float(i % 5), 1);
    float m = std::sqrt(pose.q.x * pose.q.x + pose.q.z * pose.q.z + 1);
    pose.q = PxQuat(pose.q.x / m, 0, pose.q.z / m, 1 / m);
    PhysicsBodyDesc body;
    PhysicsActor* a = scene.CreateActor(pose, &body, nullptr);
    PhysicsShapeDesc d;
    if (i % 3 == 0)
    {
      d.kind = kPhysicsSphereShape;
      d.radius = 0.45f;
    }
    else if (i % 3 == 1)
      d.halfExtents = PxVec3(0.4f, 0.4f, 0.4f);
    else
    {
      d.kind = kPhysicsCapsuleShape;
      d.radius = 0.3f;
      d.height = 0.5f;
    }
    scene.CreateShape(*a, d);
    a->UpdateMassFromShapes(0, 1);
    bodies.push_back(a);
  }
  for (int step = 0; step < 300; ++step)
    scene.Simulate(0.02f);
  Hashes h;
  for (PhysicsActor* a : bodies)
  {
    PxPose p = a->GetGlobalPose();
    float sign = p.q.w < 0 ? -1.0f : 1.0f;
    const float values[7] = {p.p.x, p.p.y, p.p.z, p.q.x * sign, p.q.y * sign, p.q.z * sign, p.q.w * sign};
    for (float v : values)
    {
      uint32_t bits;
      std::memcpy(&bits, &v, 4);
      Mix(h.exact, bits);
      Mix(h.rounded, uint64_t(int64_t(std::llround(double(v) * 10000.0))));
    }
  }
  return h;
}

// The exact hash computed by another process: this binary again, running only the
// printing test below.
bool RunSceneInAnotherProcess(uint64_t& out)
{
  char self[4096];
  ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (length <= 0)
    return false;
  self[length] = '\0';
  // Without the sharding variables of a sharded run, which would leave the child no test.
  std::string command = "env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX '" + std::string(self) + "' --gtest_also_run_disabled_tests --gtest_filter=PhysicsDeterminism.DISABLED_PrintTheHash 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return false;
  char line[512];
  bool found = false;
  while (std::fgets(line, sizeof(line), pipe) != nullptr)
  {
    unsigned long long value = 0;
    if (std::sscanf(line, "physics hash %llx", &value) == 1)
    {
      out = value;
      found = true;
    }
  }
  return pclose(pipe) == 0 && found;
}

TEST(PhysicsDeterminism, DISABLED_PrintTheHash)
{
  std::printf("physics hash %016llx\n", (unsigned long long)RunScene().exact);
}

TEST(PhysicsDeterminism, TwoHundredBodiesAfterThreeHundredStepsHashTheSameInTwoProcessesAndMatchTheGolden)
{
  Hashes here = RunScene();
  uint64_t there = 0;
  ASSERT_TRUE(RunSceneInAnotherProcess(there));
  EXPECT_EQ(here.exact, there);
  char text[32];
  std::snprintf(text, sizeof(text), "%016llx", (unsigned long long)here.rounded);
  if (const char* reason = std::getenv("ZENTU_WRITE_PHYSICS_GOLDEN"))
  {
    ASSERT_NE(std::string(reason), "") << "give the reason the poses changed";
    std::ofstream out(kGoldenFile);
    out << text << "\n# " << reason << "\n";
    return;
  }
  std::ifstream in(kGoldenFile);
  std::string golden;
  in >> golden;
  EXPECT_EQ(golden, text) << "the simulation's results changed; if that is meant, rewrite the golden with a reason (see the top of this file)";
}
}
