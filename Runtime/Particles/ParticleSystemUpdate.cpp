#include "Runtime/Particles/ParticleSystemUpdate.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Utilities/IntrusiveList.h"
#include "Runtime/Utilities/RuntimeInitializeRegistry.h"
#include <new>

namespace
{
  void* ParticleSystemUpdateJob(void* userData)
  {
    ParticleSystem* system = static_cast<ParticleSystem*>(userData);
    system->Update(system->jobDeltaTime, system->jobFixedStep);
    return nullptr;
  }

  std::vector<ParticleSystem*> Snapshot(IntrusiveList& list)
  {
    std::vector<ParticleSystem*> out;
    for (IntrusiveListNode* n = list.First(); n != list.End(); n = n->GetNext())
      out.push_back(n->GetData<ParticleSystem>());
    return out;
  }
}

namespace
{
  // Constructed by its start-up initialiser and destroyed by its release: systems are
  // made outside the engine's start-up too (tests, tools).
  alignas(IntrusiveList) unsigned char s_ActiveStorage[sizeof(IntrusiveList)];

  bool ConstructActiveList()
  {
    new (s_ActiveStorage) IntrusiveList();
    return true;
  }

  void DestroyActiveList() { GetActiveParticleSystems().~IntrusiveList(); }
  REGISTER_RUNTIME_INITIALIZE_AND_CLEANUP(ActiveParticleSystems, kRuntimeInitializeParticleLists, ConstructActiveList, DestroyActiveList);
}

IntrusiveList& GetActiveParticleSystems()
{
  return *std::launder(reinterpret_cast<IntrusiveList*>(s_ActiveStorage));
}

void UpdateAllParticleSystems()
{
  TimeManager* time = GetTimeManagerPtr();
  const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
  if (dt < 0.0001f)
    return;
  UpdateParticleSystemList(Snapshot(GetActiveParticleSystems()), dt, false);
}

void UpdateParticleSystemList(const std::vector<ParticleSystem*>& systems, float dt, bool fixedStep)
{
  // The list is a copy: a system may leave the active list during its own call.
  if (dt < 0.0001f)
  {
    for (ParticleSystem* system : systems)
      if (system->BeginUpdate(dt))
        system->EndUpdate();
    return;
  }
  std::vector<int> capacities(systems.size());
  size_t total = 0;
  for (size_t i = 0; i < systems.size(); ++i)
  {
    capacities[i] = systems[i]->EstimateSubEmitterEvents(dt, fixedStep);
    total += size_t(capacities[i]);
  }
  dynamic_array<SubEmitterEvent> block(total, kMemParticles);
  // Every system is prepared before the first job starts: a preparation may touch a
  // sub-emitter system (the axes of a mesh renderer's tree) that has a job of its own.
  std::vector<ParticleSystem*> prepared;
  size_t offset = 0;
  for (size_t i = 0; i < systems.size(); ++i)
  {
    ParticleSystem* system = systems[i];
    if (!system->BeginUpdate(dt))
      continue;
    system->GetState().subEmitterEvents = {block.data() + offset, 0, capacities[i]};
    offset += size_t(capacities[i]);
    system->jobDeltaTime = dt;
    system->jobFixedStep = fixedStep;
    prepared.push_back(system);
  }
  JobScheduler* scheduler = GetJobSchedulerInstance();
  const int group = scheduler != nullptr && !prepared.empty() ? scheduler->OpenJobGroup(1) : -1;
  for (ParticleSystem* system : prepared)
    if (group < 0 || !scheduler->EnqueueJob(group, &ParticleSystemUpdateJob, system))
      ParticleSystemUpdateJob(system);
  if (group >= 0)
    scheduler->CompleteJobGroup(group);
  // Spawning into a sub-emitter may record that system's own triggers: further passes
  // spawn them whatever the list order, up to a bound that ends a cycle of references.
  for (int pass = 0; pass < kMaxSubEmitterSpawnPasses; ++pass)
  {
    bool any = false;
    for (ParticleSystem* system : systems)
      if (system->GetState().subEmitterEvents.count > 0)
      {
        any = true;
        system->SpawnSubEmitterParticles(fixedStep);
      }
    if (!any)
      break;
  }
  for (ParticleSystem* system : systems)
    system->GetState().ClearSubEmitterFrameData();
  for (ParticleSystem* system : systems)
    system->EndUpdate();
}
