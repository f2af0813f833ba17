#pragma once
// The one process-wide service that runs procedural materials: it owns the engine
// context and the worker thread "ZentuSubstanceThread", which links queued materials
// in batches and generates one material at a time. The main thread feeds it input
// changes and rebuild requests and, first in every frame, uploads what the worker
// finished (Update).
//
// Locks (outer first where they nest): material list, link pass, link queue; link
// pass, then waiting or pending; waiting, then current; finished, then current;
// pending, then waiting; the input lock, then waiting, pending or link queue;
// material list, then the input lock. The input lock is never taken first while a
// system lock other than the material list lock is held: a link pass takes it before
// the link pass lock (material list, input, link pass, link queue).
#include <atomic>
#include <map>
#include <vector>
#include "Platform/ProceduralEngine/ProceduralEngine.h"
#include "Runtime/Substance/SubstanceInput.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/EngineString.h"

struct LoadProgress;
class ProceduralMaterial;
class ProceduralTexture;
class SubstanceArchive;

struct SubstanceComputedTexture
{
  ProceduralTexture* texture;
  SubstanceTextureRecord record;
};

struct SubstanceWorkItem
{
  ProceduralMaterial* material = nullptr;
  std::map<EngineString, SubstanceValue> values;
  std::vector<SubstanceComputedTexture> textures;
};

// The level loading operation's progress: advanced by the materials that linked.
struct SubstanceProgress
{
  float* progress = nullptr;
  float scale = 1.0f;
  float total = 0.0f;
  float done = 0.0f;
  void Advance(float n);
};

class SubstanceSystem
{
public:
  typedef double (*Clock)();
  enum : int { kUploadBudget = 40 };

  // startWorker false: the tests step ProcessNext themselves.
  explicit SubstanceSystem(bool startWorker = true, Clock clock = nullptr);
  ~SubstanceSystem();
  SubstanceSystem(const SubstanceSystem&) = delete;
  SubstanceSystem& operator=(const SubstanceSystem&) = delete;

  SubstanceContext* GetContext() const { return m_Context; }

  void Update(bool all);
  void ProcessNext();
  void LinkPending();

  void QueueForGeneration(ProceduralMaterial* material, bool immediate);
  void QueueForGenerationNow(ProceduralMaterial* material);
  void QueueForLinking(ProceduralMaterial* material);
  void SetPendingInput(ProceduralMaterial* material, const EngineString& name, const SubstanceValue& value);
  void StopRebuilds();
  void RemoveMaterial(ProceduralMaterial* material);
  void RemoveTextureMaterial(ProceduralTexture* texture);
  void RemoveArchive(SubstanceArchive* archive);
  void RegisterMaterial(ProceduralMaterial* material);

  bool IsIdle() const;
  bool IsProcessing(ProceduralMaterial* material);
  void WaitUntilIdle(SubstanceProgress* progress);
  // The level loads' wait: WaitUntilIdle counting the queued materials into a load's progress.
  void WaitForQueuedMaterials(LoadProgress* progress);
  bool WaitForMaterial(ProceduralMaterial* material);

  void SetProcessorUsage(int usage);
  int GetProcessorUsage() const { return m_ProcessorUsage.load(); }
  void SetMemoryBudget(ProceduralMaterial* material, bool active, bool raise);
  void SelectBudgetFor(ProceduralMaterial* material);

  // Links one material found unlinked by its generation (worker thread).
  bool PackAlone(ProceduralMaterial* material);
  // The material being generated (worker thread; engine callbacks).
  ProceduralMaterial* GetCurrentMaterial();
  void AddComputedTexture(const SubstanceComputedTexture& texture);

  // Tests and diagnostics.
  float GetLinkTimer() const { return m_LinkTimer.load(); }
  int GetLinkPassCount() const { return m_LinkPassCounter.load(); }
  bool IsInLinkQueue(ProceduralMaterial* material);
  size_t GetFinishedCount();
  size_t GetWaitingCount();
  bool HasPendingItem(ProceduralMaterial* material);
  const SubstanceWorkItem* FindWaitingItem(ProceduralMaterial* material);
  Thread& GetWorker() { return m_Worker; }
  void SetLinkInterval(float seconds) { m_LinkInterval = seconds; }

private:
  static void* ThreadMain(void* self);
  void AddLinkTimer(float seconds);
  SubstanceWorkItem* FindItem(std::vector<SubstanceWorkItem*>& list, ProceduralMaterial* material);
  void DestroyItemsOf(std::vector<SubstanceWorkItem*>& list, ProceduralMaterial* material, std::atomic<size_t>& size);
  void WaitWhileCurrent(ProceduralMaterial* material, SubstanceArchive* archive);
  void FailLinkQueue();

  SubstanceContext* m_Context = nullptr;
  Clock m_Clock;
  Thread m_Worker;

  Mutex m_PendingLock, m_WaitingLock, m_CurrentLock, m_FinishedLock, m_LinkQueueLock, m_MaterialListLock, m_LinkPassLock, m_BudgetLock;
  std::vector<SubstanceWorkItem*> m_Pending, m_Waiting, m_Finished;
  std::atomic<size_t> m_PendingSize{0}, m_WaitingSize{0}, m_FinishedSize{0}, m_LinkQueueSize{0};
  std::atomic<SubstanceWorkItem*> m_Current{nullptr};
  std::vector<ProceduralMaterial*> m_LinkQueue;
  std::vector<ProceduralMaterial*> m_Animated;
  std::vector<ProceduralMaterial*> m_Registered;
  ProceduralMaterial* m_LastBudgeted = nullptr;
  std::atomic<ProceduralMaterial*> m_BudgetReset{nullptr};
  std::atomic<int> m_ProcessorUsage{1};
  std::atomic<float> m_LinkTimer{0.0f};
  std::atomic<int> m_LinkPassCounter{0};
  std::atomic<float> m_LinkInterval{10.0f};
  double m_StartTime = 0.0;
  size_t m_PreviousLinkQueueSize = 0;
};

// The hardware descriptor for a processor usage: 2 uses half the processors (at least one),
// 1 one processor, anything else all 32 switches.
SubstanceHardwareResources BuildSubstanceHardwareResources(int usage, int processorCount);

SubstanceSystem* GetSubstanceSystem();
void CreateSubstanceSystem();
void DestroySubstanceSystem();
// Installs a system made by the caller (tests); answers the one it replaced.
SubstanceSystem* SetSubstanceSystem(SubstanceSystem* system);
