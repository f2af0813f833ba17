// A particle system's object data as a level holds it, read by the direct readers
// into a system on an active GameObject, checked and awoken as loaded, then run as the
// player's frames run it: three frames of the frame's pass (emission, the modules,
// sub-emitters, the bounds), a script's Emit, and the particles read back.
// Input: [mode][data]; mode bit 0: the byte-swapping reader. Seeds: the default
// system, and one with a rate of 1e9 and a limit of 10,000,000.
#include <vector>
#include "FuzzSupport.h"
#include "FuzzEngineObjects.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameObjects/AddComponent.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemUpdate.h"

namespace
{
struct World
{
  GameObject* go = nullptr;
  ParticleSystem* system = nullptr;
};

World& TheWorld()
{
  static World* world = [] {
    EnsureFuzzNullDeviceAndMessages();
    World* made = new World();
    made->go = CreateGameObjectWithComponents("Effect", "Transform", "ParticleSystem", nullptr);
    made->system = made->go->QueryComponent<ParticleSystem>();
    return made;
  }();
  return *world;
}

void AddSeed(FuzzSeeds& seeds, ParticleSystem& system)
{
  const FuzzBytes bytes = WriteFuzzObjectData(system);
  FuzzBytes seed = {0};
  seed.insert(seed.end(), bytes.begin(), bytes.end());
  seeds.Add(seed);
}

void WriteSeeds(FuzzSeeds& seeds)
{
  World& world = TheWorld();
  if (world.system == nullptr)
    return;
  AddSeed(seeds, *world.system);
  world.system->m_Emission.rate.SetScalar(1e9f);
  world.system->m_Initial.maxNumParticles = 10000000;
  AddSeed(seeds, *world.system);
}
}

ENGINE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1)
    return 0;
  World& world = TheWorld();
  ParticleSystem* system = world.system;
  if (system == nullptr)
    return 0;
  ReadFuzzObjectData(*system, FuzzBytes(data + 1, data + size), (data[0] & 1) != 0);
  // The stored link to its GameObject is the input's: the system stays on ours.
  system->SetGameObjectInternal(world.go);
  system->CheckConsistency();
  system->Awake(kAwakeDidLoad);
  system->Play();
  for (int frame = 0; frame < 3; ++frame)
    UpdateParticleSystemList({system}, 0.02f, false);
  system->Emit(1000);
  UpdateParticleSystemList({system}, 0.02f, false);
  std::vector<ParticleSystemParticle> particles(size_t(system->GetParticleCount()));
  if (!particles.empty())
    system->GetParticles(particles.data(), particles.size());
  system->Stop();
  system->Clear();
  return 0;
}
