/*
 * Runs procedural generation on a low-priority worker and hands the results to the main thread.
 * Changed input values collect in a pending item; a generation request moves it to the waiting
 * list, the worker makes it current, and Update uploads its textures from the finished list.
 * Materials without an engine handle first pass through the link queue, which the worker links in
 * batches. The lists have their own locks, and atomic sizes mirror them for checks without
 * locking. Nested locks are taken in the order material list, input, link pass, link queue or
 * pending, waiting or finished, current.
 */
#include "Runtime/Substance/SubstanceSystem.h"
#include "Runtime/Serialize/LoadProgress.h"
#include <algorithm>
#include "Platform/WinAPI/PlatformThread.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Substance/ProceduralMaterial.h"
#include "Runtime/Substance/ProceduralTexture.h"
#include "Runtime/Substance/SubstanceArchive.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/MainThreadID.h"
#include "Runtime/Utilities/TimerStart.h"

namespace
{
  constexpr LogSite kSystemSite = {"Runtime/Graphics/SubstanceSystem", 0};
  void LogSystem(const char* text, int instanceID) { ENGINE_LOG_AT(kSystemSite, text, kLogModeError, instanceID); }

  SubstanceSystem* s_System = nullptr;

  // Gives back the engine buffers an item still holds. Uploaded records have null data and are
  // skipped, and the cleared list makes a second call do nothing.
  void ReleaseRecords(SubstanceContext* context, SubstanceWorkItem* item)
  {
    for (SubstanceComputedTexture& computed : item->textures)
      if (computed.record.data != nullptr)
        substanceContextReleaseTexture(context, computed.record.data);
    item->textures.clear();
  }

  // The engine calls this for each finished output. The record is attached to the current item, so
  // its pixels stay in the engine's buffer until the main thread has uploaded them.
  void OnOutputComputed(SubstanceHandle* handle, uint32_t outputIndex)
  {
    SubstanceSystem* system = GetSubstanceSystem();
    ProceduralMaterial* material = system != nullptr ? system->GetCurrentMaterial() : nullptr;
    SubstanceOutputDesc desc;
    // Without a current item there is no one to receive the output.
    if (material == nullptr || substanceHandleGetOutputDesc(handle, outputIndex, &desc) != kSubstanceOK)
      return;
    ProceduralTexture* texture = FindGeneratedTextureForOutput(desc.uid);
    if (texture == nullptr)
      return;
    SubstanceComputedTexture computed = {texture, {}};
    if (substanceHandleGetOutput(material->GetEngineHandle(), 2, texture->GetUIDLow(), 1, &computed.record) == kSubstanceOK)
      system->AddComputedTexture(computed);
    else
      LogSystem("Failed to retrieve substance texture data", material->GetInstanceID());
  }

  void OnRaiseBudget()
  {
    SubstanceSystem* system = GetSubstanceSystem();
    ProceduralMaterial* material = system != nullptr ? system->GetCurrentMaterial() : nullptr;
    SubstanceLinkedData* data = material != nullptr ? material->GetLinkedData() : nullptr;
    // Each call raises the working level by one, and level 3 ends it: starting from level 1, two
    // calls have an effect.
    if (data != nullptr && data->workingCacheLevel != 3)
      system->SetMemoryBudget(material, true, true);
  }

  void OnImageInputWanted(SubstanceHandle*, uint32_t, uint32_t inputIndex, uint32_t, SubstanceImageDescriptor* descriptor)
  {
    SubstanceSystem* system = GetSubstanceSystem();
    ProceduralMaterial* material = system != nullptr ? system->GetCurrentMaterial() : nullptr;
    if (material != nullptr && descriptor != nullptr)
      material->FillImageInput(inputIndex, *descriptor);
  }

  void OnIdle() {}

  template<class T>
  bool Contains(const std::vector<T*>& list, const T* value) { return std::find(list.begin(), list.end(), value) != list.end(); }
}

void SubstanceProgress::Advance(float n)
{
  // The cap keeps the fraction from passing scale. With total 4 and scale 1, one Advance(1)
  // reports 0.25; a total of 0 reports 1 because there is nothing to wait for.
  done = std::min(total, done + n);
  if (progress != nullptr)
    *progress = total == 0.0f ? 1.0f : done * scale / total;
}

SubstanceHardwareResources BuildSubstanceHardwareResources(int usage, int processorCount)
{
  // Usage 2 takes half the processors, so 8 give 4, and a count of 0 or 1 still gives 1. Usage 1
  // takes one, and other values leave all 32 entries on.
  SubstanceHardwareResources hw = {};
  int on = 32;
  if (usage == 2)
    on = std::max(1, std::max(1, processorCount) / 2);
  else if (usage == 1)
    on = 1;
  for (int i = 0; i < 32; ++i)
    hw.processors[i] = i < on ? 9 : 1;
  return hw;
}

SubstanceSystem::SubstanceSystem(bool startWorker, Clock clock) : m_Clock(clock != nullptr ? clock : &GetSecondsSinceTimerStart)
{
  // The context and its callbacks are set up before the worker starts, so no generation can run
  // without them.
  substanceContextCreate(&m_Context, this);
  substanceContextSetCallback(m_Context, kSubstanceCallbackOutputComputed, reinterpret_cast<void*>(&OnOutputComputed));
  substanceContextSetCallback(m_Context, kSubstanceCallbackImageInput, reinterpret_cast<void*>(&OnImageInputWanted));
  substanceContextSetCallback(m_Context, kSubstanceCallbackIdle, reinterpret_cast<void*>(&OnIdle));
  substanceContextSetCallback(m_Context, kSubstanceCallbackRaiseBudget, reinterpret_cast<void*>(&OnRaiseBudget));
  substanceContextSetCallback(m_Context, kSubstanceCallbackOutputComputed, reinterpret_cast<void*>(&OnOutputComputed));
  if (startWorker)
  {
    m_Worker.SetName("ZentuSubstanceThread");
    m_Worker.Start(&SubstanceSystem::ThreadMain, this);
    m_Worker.ChangePriority(kLowestPriority);
  }
  m_ProcessorUsage = 1;
  m_StartTime = m_Clock();
}

SubstanceSystem::~SubstanceSystem()
{
  // The worker is joined first; after that no other thread of this system uses the lists, and they
  // are emptied without locks.
  if (m_Worker.HasHandle())
    m_Worker.JoinAndClose(true);
  for (std::vector<SubstanceWorkItem*>* list : {&m_Pending, &m_Waiting, &m_Finished})
  {
    for (SubstanceWorkItem* item : *list)
    {
      // The buffers belong to the context, so they are returned before it is released at the end.
      ReleaseRecords(m_Context, item);
      delete item;
    }
    list->clear();
  }
  if (SubstanceWorkItem* current = m_Current.exchange(nullptr))
  {
    ReleaseRecords(m_Context, current);
    delete current;
  }
  substanceContextRelease(m_Context);
}

void* SubstanceSystem::ThreadMain(void* self)
{
  SubstanceSystem& system = *static_cast<SubstanceSystem*>(self);
  // The quit signal is tested between steps, so a generation in progress runs to its end before
  // the thread can be joined.
  while (!system.m_Worker.IsQuitSignaled())
  {
    Thread::SleepSeconds(0.001);
    system.ProcessNext();
  }
  return nullptr;
}

void SubstanceSystem::AddLinkTimer(float seconds)
{
  float current = m_LinkTimer.load();
  // A failed exchange loads the present value into current, so the next try adds to that. This
  // keeps the worker's reset to 0 from being overwritten with an old sum.
  while (!m_LinkTimer.compare_exchange_weak(current, current + seconds))
  {
  }
}

SubstanceWorkItem* SubstanceSystem::FindItem(std::vector<SubstanceWorkItem*>& list, ProceduralMaterial* material)
{
  for (SubstanceWorkItem* item : list)
    if (item->material == material)
      return item;
  return nullptr;
}

void SubstanceSystem::DestroyItemsOf(std::vector<SubstanceWorkItem*>& list, ProceduralMaterial* material, std::atomic<size_t>& size)
{
  // A null material matches every item. Walking from the back means that an erase shifts only
  // items already visited. The caller holds the lock of the list.
  for (size_t i = list.size(); i-- > 0;)
    if (material == nullptr || list[i]->material == material)
    {
      ReleaseRecords(m_Context, list[i]);
      delete list[i];
      list.erase(list.begin() + i);
    }
  size = list.size();
}

ProceduralMaterial* SubstanceSystem::GetCurrentMaterial()
{
  SubstanceWorkItem* item = m_Current.load();
  return item != nullptr ? item->material : nullptr;
}

// Takes over the record's buffer: it goes to the current item or, when there is none, straight
// back to the engine.
void SubstanceSystem::AddComputedTexture(const SubstanceComputedTexture& texture)
{
  // Only the worker changes the current item and its list while it generates.
  if (SubstanceWorkItem* item = m_Current.load())
    item->textures.push_back(texture);
  else
    substanceContextReleaseTexture(m_Context, texture.record.data);
}

// ---------------------------------------------------------------- worker

void SubstanceSystem::ProcessNext()
{
  // Linking comes first, so a material linked in this step can already be generated below.
  LinkPending();
  SubstanceWorkItem* item;
  {
    // Both locks are held for the move, so code that takes them never finds the item in neither
    // place. IsProcessing and WaitWhileCurrent rely on this.
    Mutex::AutoLock waiting(m_WaitingLock);
    Mutex::AutoLock current(m_CurrentLock);
    if (m_Waiting.empty())
      return;
    item = m_Waiting.front();
    m_Waiting.erase(m_Waiting.begin());
    m_WaitingSize = m_Waiting.size();
    m_Current = item;
  }
  ProceduralMaterial* material = item->material;
  // The collected values reach the material only now. SetPendingInput does not search the current
  // item, so a change made from here on goes into a new one for a later generation.
  for (auto& [name, value] : item->values)
    material->SetInputValue(name, value);
  if (material->Generate())
  {
    // A material queued with a budget reset ran on its working budget; its configured one is
    // restored once the generation has succeeded.
    if (m_BudgetReset.load() == material)
    {
      SetMemoryBudget(material, false, false);
      m_BudgetReset = nullptr;
    }
    Mutex::AutoLock finished(m_FinishedLock);
    Mutex::AutoLock current(m_CurrentLock);
    m_Finished.push_back(item);
    m_FinishedSize = m_Finished.size();
    m_Current = nullptr;
  }
  else
  {
    // After a failed generation nothing is uploaded. The item is deleted under the lock because
    // WaitWhileCurrent reads through m_Current under the same lock.
    Mutex::AutoLock current(m_CurrentLock);
    ReleaseRecords(m_Context, item);
    delete item;
    m_Current = nullptr;
  }
}

bool SubstanceSystem::PackAlone(ProceduralMaterial* material)
{
  // Links one material at once, without the queue, under the same two locks and in the same order
  // as LinkPending.
  Mutex::AutoLock input(GetSubstanceInputLock());
  Mutex::AutoLock pass(m_LinkPassLock);
  return PackSubstances(std::vector<ProceduralMaterial*>{material});
}

void SubstanceSystem::LinkPending()
{
  // Update feeds the timer. Until it reaches the interval a step does no linking, and each time it
  // does, the timer starts again even if the queue is empty.
  if (m_LinkTimer.load() < m_LinkInterval.load())
    return;
  m_LinkTimer = 0.0f;
  if (m_LinkQueueSize.load() == 0)
    return;
  // The input lock first: linking rewrites the inputs' identifiers and indices.
  Mutex::AutoLock input(GetSubstanceInputLock());
  // Held for the whole pass. RemoveMaterial takes the same lock, so a material in the copy cannot
  // be removed while it is being linked.
  Mutex::AutoLock pass(m_LinkPassLock);
  std::vector<ProceduralMaterial*> copy;
  {
    Mutex::AutoLock queue(m_LinkQueueLock);
    // A batch is linked only when the queue has stopped growing between two due passes. After an
    // empty start, sizes of 3, 5 and 5 link all five on the third pass. The copy frees the queue
    // lock during the linking.
    if (m_PreviousLinkQueueSize > 0 && m_PreviousLinkQueueSize == m_LinkQueue.size())
      copy = m_LinkQueue;
  }
  if (!copy.empty() && PackSubstances(copy))
  {
    for (ProceduralMaterial* material : copy)
    {
      // Still without a handle, the material stays queued for another pass.
      if (material->GetEngineHandle() == nullptr)
        continue;
      const unsigned flags = material->GetSubstanceFlags();
      // Materials generated at load time start right away; the others start only if a generation
      // was asked for while they were unlinked.
      if (!(flags & kProceduralNotLoadTimeGenerated) || (flags & kProceduralGenerateAfterLink))
      {
        material->EnableFlag(kProceduralGenerateAfterLink, false);
        // Immediate, because the material is still in the link queue and would otherwise be
        // deferred again. It leaves that queue after it has been queued here, so IsProcessing does
        // not miss it in between.
        QueueForGeneration(material, true);
        m_BudgetReset = material;
      }
      Mutex::AutoLock queue(m_LinkQueueLock);
      m_LinkQueue.erase(std::remove(m_LinkQueue.begin(), m_LinkQueue.end(), material), m_LinkQueue.end());
      m_LinkQueueSize = m_LinkQueue.size();
    }
  }
  // Failed passes count too; the waiting functions use the counter to give up on materials that do
  // not link.
  if (!copy.empty())
    ++m_LinkPassCounter;
  Mutex::AutoLock queue(m_LinkQueueLock);
  m_PreviousLinkQueueSize = m_LinkQueue.size();
}

// ---------------------------------------------------------------- main thread

void SubstanceSystem::Update(bool all)
{
  {
    // Values that no generation request has picked up by now are dropped, so a change and its
    // request belong between the same two updates.
    Mutex::AutoLock pending(m_PendingLock);
    DestroyItemsOf(m_Pending, nullptr, m_PendingSize);
  }
  if (m_LinkQueueSize.load() != 0)
  {
    // RemoveMaterial needs this lock, so the copied pointers stay valid while the references are
    // resolved.
    Mutex::AutoLock list(m_MaterialListLock);
    std::vector<ProceduralMaterial*> copy;
    {
      Mutex::AutoLock queue(m_LinkQueueLock);
      copy = m_LinkQueue;
    }
    // Under the input lock: a link pass on the worker reads what this resolves.
    Mutex::AutoLock input(GetSubstanceInputLock());
    for (ProceduralMaterial* material : copy)
      material->ResolveReferences();
  }
  // The time since the system was made, added on every update: right after start-up a
  // batch waits a few frames for its materials to gather, later the next pass links.
  AddLinkTimer(float(m_Clock() - m_StartTime));
  if (!all)
  {
    Mutex::AutoLock list(m_MaterialListLock);
    TimeManager* time = GetTimeManagerPtr();
    const float gameTime = time != nullptr ? float(time->GetCurTime()) : 0.0f;
    std::vector<ProceduralMaterial*> animated = m_Animated;
    for (ProceduralMaterial* material : animated)
      material->UpdateAnimation(gameTime);
  }
  // The limit counts items, not textures. What is left over waits for the next call, also when all
  // is set.
  for (int uploaded = 0; uploaded < kUploadBudget; ++uploaded)
  {
    SubstanceWorkItem* item;
    {
      Mutex::AutoLock finished(m_FinishedLock);
      if (m_Finished.empty())
        break;
      item = m_Finished.front();
      // The item leaves the list under the lock and is uploaded outside it, so the worker can add
      // results meanwhile.
      m_Finished.erase(m_Finished.begin());
      m_FinishedSize = m_Finished.size();
    }
    for (SubstanceComputedTexture& computed : item->textures)
      if (computed.texture->GetSubstanceMaterialPointer() != nullptr)
        computed.texture->UploadSubstanceData(computed.record, false);
    // Uploaded records are already empty; this returns the buffers of textures that were skipped
    // for want of a material.
    ReleaseRecords(m_Context, item);
    delete item;
  }
  // With all set, requests the worker has not yet started are thrown away as well.
  if (all)
  {
    Mutex::AutoLock waiting(m_WaitingLock);
    DestroyItemsOf(m_Waiting, nullptr, m_WaitingSize);
  }
}

void SubstanceSystem::QueueForGeneration(ProceduralMaterial* material, bool immediate)
{
  if (!immediate)
  {
    // A material that is not linked, or is queued to be linked again, cannot be generated yet. The
    // request is left to LinkPending, which generates it after the pass.
    bool queued = material->GetEngineHandle() == nullptr;
    if (!queued)
    {
      Mutex::AutoLock queue(m_LinkQueueLock);
      queued = Contains(m_LinkQueue, material);
    }
    if (queued)
    {
      // Load-time materials need no mark, since LinkPending generates them anyway.
      if (material->GetSubstanceFlags() & kProceduralNotLoadTimeGenerated)
        material->EnableFlag(kProceduralGenerateAfterLink, true);
      if (material->GetEngineHandle() == nullptr)
        QueueForLinking(material);
      return;
    }
  }
  // One decision under both locks: a material never gets two waiting items.
  Mutex::AutoLock pending(m_PendingLock);
  Mutex::AutoLock waiting(m_WaitingLock);
  // One waiting item is enough: SetPendingInput has merged later values into it.
  if (FindItem(m_Waiting, material) != nullptr)
    return;
  // A pending item moves over with its values. Without one, an empty item regenerates the material
  // from the values it already has.
  SubstanceWorkItem* item = FindItem(m_Pending, material);
  if (item != nullptr)
  {
    m_Pending.erase(std::find(m_Pending.begin(), m_Pending.end(), item));
    m_PendingSize = m_Pending.size();
  }
  else
  {
    item = new SubstanceWorkItem();
    item->material = material;
  }
  m_Waiting.push_back(item);
  m_WaitingSize = m_Waiting.size();
}

void SubstanceSystem::QueueForGenerationNow(ProceduralMaterial* material)
{
  // Set before queueing, because the worker may finish the generation before QueueForGeneration
  // returns.
  m_BudgetReset = material;
  QueueForGeneration(material, false);
}

void SubstanceSystem::QueueForLinking(ProceduralMaterial* material)
{
  {
    Mutex::AutoLock input(GetSubstanceInputLock());
    Mutex::AutoLock pending(m_PendingLock);
    if (SubstanceWorkItem* item = FindItem(m_Pending, material))
    {
      // Collected values are written into the material itself, since the pending item ends here.
      // While the material is queued, SetPendingInput writes to it directly for the same reason.
      for (auto& [name, value] : item->values)
        material->SetInputValue(name, value);
      m_Pending.erase(std::find(m_Pending.begin(), m_Pending.end(), item));
      m_PendingSize = m_Pending.size();
      delete item;
    }
  }
  Mutex::AutoLock queue(m_LinkQueueLock);
  if (!Contains(m_LinkQueue, material))
    m_LinkQueue.push_back(material);
  m_LinkQueueSize = m_LinkQueue.size();
}

void SubstanceSystem::SetPendingInput(ProceduralMaterial* material, const EngineString& name, const SubstanceValue& value)
{
  // Looks for the latest stage that can still take the value: the waiting item, then the pending
  // one, then the material itself if it is queued for linking. Otherwise a new pending item is
  // made. Setting the same name to 1 and then 2 leaves one entry holding 2.
  Mutex::AutoLock input(GetSubstanceInputLock());
  {
    Mutex::AutoLock waiting(m_WaitingLock);
    if (SubstanceWorkItem* item = FindItem(m_Waiting, material))
    {
      item->values[name] = value;
      return;
    }
  }
  {
    Mutex::AutoLock pending(m_PendingLock);
    if (SubstanceWorkItem* item = FindItem(m_Pending, material))
    {
      item->values[name] = value;
      return;
    }
  }
  bool linking;
  {
    Mutex::AutoLock queue(m_LinkQueueLock);
    linking = Contains(m_LinkQueue, material);
  }
  if (linking)
  {
    material->SetInputValue(name, value);
    return;
  }
  Mutex::AutoLock pending(m_PendingLock);
  SubstanceWorkItem* item = new SubstanceWorkItem();
  item->material = material;
  item->values[name] = value;
  m_Pending.push_back(item);
  m_PendingSize = m_Pending.size();
}

void SubstanceSystem::StopRebuilds()
{
  // Stops what has not begun; the current generation and the finished results go on.
  Mutex::AutoLock waiting(m_WaitingLock);
  DestroyItemsOf(m_Waiting, nullptr, m_WaitingSize);
}

void SubstanceSystem::WaitWhileCurrent(ProceduralMaterial* material, SubstanceArchive* archive)
{
  // Must not run on the worker or with the current or finished lock held, because the worker needs
  // those locks to clear m_Current and this loop would not end.
  for (;;)
  {
    bool busy;
    {
      Mutex::AutoLock current(m_CurrentLock);
      SubstanceWorkItem* item = m_Current.load();
      // An archive matches by package. A material also matches through an equal engine handle,
      // because materials linked together can share one that is in use.
      busy = item != nullptr &&
             (archive != nullptr ? item->material->GetSubstancePackage() == archive
                                 : (item->material == material || item->material->GetEngineHandle() == material->GetEngineHandle()));
    }
    if (!busy)
      return;
    Thread::SleepSeconds(0.001);
  }
}

void SubstanceSystem::RemoveMaterial(ProceduralMaterial* material)
{
  {
    // Follows the path of the work: the lists that feed the worker are emptied first, then the
    // current generation is awaited, and the finished list comes last because that generation may
    // just have landed there.
    Mutex::AutoLock list(m_MaterialListLock);
    m_Animated.erase(std::remove(m_Animated.begin(), m_Animated.end(), material), m_Animated.end());
    m_Registered.erase(std::remove(m_Registered.begin(), m_Registered.end(), material), m_Registered.end());
    // Waits for a running link pass, which works on a copy of the queue and could still queue this
    // material.
    Mutex::AutoLock pass(m_LinkPassLock);
    Mutex::AutoLock queue(m_LinkQueueLock);
    m_LinkQueue.erase(std::remove(m_LinkQueue.begin(), m_LinkQueue.end(), material), m_LinkQueue.end());
    m_LinkQueueSize = m_LinkQueue.size();
  }
  {
    Mutex::AutoLock waiting(m_WaitingLock);
    DestroyItemsOf(m_Waiting, material, m_WaitingSize);
  }
  {
    // A pending item left behind would be found by a later object at the same address.
    Mutex::AutoLock pending(m_PendingLock);
    DestroyItemsOf(m_Pending, material, m_PendingSize);
  }
  WaitWhileCurrent(material, nullptr);
  {
    // Every finished item: one left behind would be uploaded into a destroyed material's textures.
    Mutex::AutoLock finished(m_FinishedLock);
    DestroyItemsOf(m_Finished, material, m_FinishedSize);
  }
  // SelectBudgetFor uses m_LastBudgeted under this lock, so the pointer cannot go stale in the
  // middle of it.
  Mutex::AutoLock budget(m_BudgetLock);
  if (m_LastBudgeted == material)
    m_LastBudgeted = nullptr;
  // Clears the request only if it still names this material; one made for another material
  // survives.
  ProceduralMaterial* expected = material;
  m_BudgetReset.compare_exchange_strong(expected, nullptr);
}

void SubstanceSystem::RemoveTextureMaterial(ProceduralTexture* texture)
{
  // Drops the work of the whole material, including that of its other textures.
  if (ProceduralMaterial* material = texture->GetSubstanceMaterialPointer())
    RemoveMaterial(material);
}

void SubstanceSystem::RemoveArchive(SubstanceArchive* archive)
{
  {
    // Same order as in RemoveMaterial, but matched by package, so every material built on the
    // archive is covered.
    Mutex::AutoLock list(m_MaterialListLock);
    Mutex::AutoLock pass(m_LinkPassLock);
    Mutex::AutoLock queue(m_LinkQueueLock);
    m_LinkQueue.erase(std::remove_if(m_LinkQueue.begin(), m_LinkQueue.end(), [&](ProceduralMaterial* m) { return m->GetSubstancePackage() == archive; }),
                      m_LinkQueue.end());
    m_LinkQueueSize = m_LinkQueue.size();
  }
  auto dropArchive = [&](std::vector<SubstanceWorkItem*>& list, std::atomic<size_t>& size) {
    for (size_t i = list.size(); i-- > 0;)
      if (list[i]->material->GetSubstancePackage() == archive)
      {
        ReleaseRecords(m_Context, list[i]);
        delete list[i];
        list.erase(list.begin() + i);
      }
    size = list.size();
  };
  {
    Mutex::AutoLock waiting(m_WaitingLock);
    dropArchive(m_Waiting, m_WaitingSize);
  }
  WaitWhileCurrent(nullptr, archive);
  Mutex::AutoLock finished(m_FinishedLock);
  dropArchive(m_Finished, m_FinishedSize);
}

void SubstanceSystem::RegisterMaterial(ProceduralMaterial* material)
{
  Mutex::AutoLock list(m_MaterialListLock);
  if (Contains(m_Registered, material))
    return;
  // The animated flag is read once, at registration; a second call returns early and does not look
  // at it again.
  m_Registered.push_back(material);
  if (material->GetSubstanceFlags() & kProceduralAnimated)
    m_Animated.push_back(material);
}

bool SubstanceSystem::IsIdle() const
{
  // A snapshot taken without locks. Pending items count as work too, and they go when Update runs
  // or a request takes them.
  return m_LinkQueueSize.load() == 0 && m_PendingSize.load() == 0 && m_WaitingSize.load() == 0 && m_FinishedSize.load() == 0 &&
         m_Current.load() == nullptr;
}

bool SubstanceSystem::IsInLinkQueue(ProceduralMaterial* material)
{
  Mutex::AutoLock queue(m_LinkQueueLock);
  return Contains(m_LinkQueue, material);
}

bool SubstanceSystem::IsProcessing(ProceduralMaterial* material)
{
  // The stages are searched in the order in which work moves through them, so an item that moves
  // on during the search is met in a later one.
  if (IsInLinkQueue(material))
    return true;
  {
    Mutex::AutoLock waiting(m_WaitingLock);
    if (FindItem(m_Waiting, material) != nullptr)
      return true;
  }
  {
    Mutex::AutoLock current(m_CurrentLock);
    SubstanceWorkItem* item = m_Current.load();
    if (item != nullptr && item->material == material)
      return true;
  }
  Mutex::AutoLock finished(m_FinishedLock);
  return FindItem(m_Finished, material) != nullptr;
}

void SubstanceSystem::FailLinkQueue()
{
  Mutex::AutoLock queue(m_LinkQueueLock);
  // Gives up on every queued material, not just one, so that a waiting loop can end.
  for (ProceduralMaterial* material : m_LinkQueue)
    LogSystem("Substance failed to integrate", material->GetInstanceID());
  m_LinkQueue.clear();
  m_LinkQueueSize = 0;
}

void SubstanceSystem::WaitUntilIdle(SubstanceProgress* progress)
{
  const bool mainThread = CurrentThreadIsMainThread();
  // The counter restarts so that only link passes made during this wait are counted.
  if (mainThread)
    m_LinkPassCounter = 0;
  size_t n = m_LinkQueueSize.load();
  if (progress != nullptr)
    progress->total += float(n);
  while (!IsIdle())
  {
    // Uploads belong to the main thread, so only there does the loop drive Update. On another
    // thread it relies on the main thread to keep updating.
    if (mainThread)
    {
      Update(false);
      if (m_LinkPassCounter.load() > 2)
        FailLinkQueue();
    }
    const size_t now = m_LinkQueueSize.load();
    // Only a shrinking queue counts: from 5 to 3 advances by 2, while a rise from 3 to 4 advances
    // nothing and just becomes the new reference.
    if (progress != nullptr && n > now)
      progress->Advance(float(n - now));
    n = now;
    Thread::SleepSeconds(0.001);
  }
}

void SubstanceSystem::WaitForQueuedMaterials(LoadProgress* progress)
{
  SubstanceProgress counted;
  WaitUntilIdle(progress != nullptr ? &counted : nullptr);
  if (progress == nullptr)
    return;
  // The steps are reported together after the wait: 3 queued materials add 3 to the total and then
  // take three steps.
  progress->total += counted.total;
  for (int i = 0; i < int(counted.total); ++i)
    progress->Step();
}

bool SubstanceSystem::WaitForMaterial(ProceduralMaterial* material)
{
  const bool mainThread = CurrentThreadIsMainThread();
  if (mainThread)
    m_LinkPassCounter = 0;
  while (IsProcessing(material))
  {
    if (mainThread)
    {
      Update(false);
      // Gives up after the second link pass that leaves the material queued, one pass sooner than
      // WaitUntilIdle.
      if (m_LinkPassCounter.load() > 1 && IsInLinkQueue(material))
        FailLinkQueue();
    }
    Thread::SleepSeconds(0.001);
  }
  return false;
}

void SubstanceSystem::SetProcessorUsage(int usage)
{
  // The processor count follows at the next SetMemoryBudget; only the thread priority changes at
  // once.
  m_ProcessorUsage = usage;
  if (m_Worker.HasHandle())
    m_Worker.ChangePriority(usage == 2 || usage == 3 ? kNormalPriority : kLowestPriority);
}

void SubstanceSystem::SetMemoryBudget(ProceduralMaterial* material, bool active, bool raise)
{
  SubstanceLinkedData* data = material->GetLinkedData();
  if (data == nullptr || data->handle == nullptr)
    return;
  SubstanceHardwareResources hw = BuildSubstanceHardwareResources(m_ProcessorUsage.load(), PlatformGetProcessorCount());
  // Raised before the lookup, so the budget below is already that of the new level.
  if (raise)
    ++data->workingCacheLevel;
  UInt64 budget;
  if (active)
  {
    budget = SubstanceCacheBudget(data->workingCacheLevel.load());
    // A looked-up budget of 1 is replaced by 134217728 for active use; the configured budget is
    // passed on as it is.
    if (budget == 1)
      budget = 134217728ull;
  }
  else
    budget = SubstanceCacheBudget(data->configuredCacheLevel.load());
  hw.memoryBudget = budget;
  if (substanceHandleSetHardwareResources(data->handle, 0, &hw, nullptr, 0) != kSubstanceOK)
    LogSystem("Failed to set substance memory budget", material->GetInstanceID());
  // A raise comes from the engine's own callback while an item is current, so the handle is not
  // started again.
  if (!raise && substanceHandleStart(data->handle, 0) != kSubstanceOK)
    LogSystem("Failed to update substance memory budget", material->GetInstanceID());
}

void SubstanceSystem::SelectBudgetFor(ProceduralMaterial* material)
{
  Mutex::AutoLock budget(m_BudgetLock);
  // The material budgeted before returns to its configured budget, unless it shares the new one's
  // handle, where the call below sets the budget anyway.
  if (m_LastBudgeted != nullptr && m_LastBudgeted != material && m_LastBudgeted->GetEngineHandle() != material->GetEngineHandle())
    SetMemoryBudget(m_LastBudgeted, false, false);
  SetMemoryBudget(material, true, false);
  m_LastBudgeted = material;
}

size_t SubstanceSystem::GetFinishedCount() { return m_FinishedSize.load(); }
size_t SubstanceSystem::GetWaitingCount() { return m_WaitingSize.load(); }

bool SubstanceSystem::HasPendingItem(ProceduralMaterial* material)
{
  Mutex::AutoLock pending(m_PendingLock);
  return FindItem(m_Pending, material) != nullptr;
}

const SubstanceWorkItem* SubstanceSystem::FindWaitingItem(ProceduralMaterial* material)
{
  // The lock ends with the return, so the pointer may be used only while the worker cannot take
  // and delete the item.
  Mutex::AutoLock waiting(m_WaitingLock);
  return FindItem(m_Waiting, material);
}

SubstanceSystem* GetSubstanceSystem() { return s_System; }

void CreateSubstanceSystem()
{
  if (s_System == nullptr)
    s_System = new SubstanceSystem();
}

void DestroySubstanceSystem()
{
  // The pointer is cleared after the delete, because a generation still running while the
  // destructor joins the worker reaches the system through it.
  delete s_System;
  s_System = nullptr;
}

SubstanceSystem* SetSubstanceSystem(SubstanceSystem* system)
{
  // Swaps the pointer and deletes neither system; the caller becomes responsible for the old one.
  SubstanceSystem* old = s_System;
  s_System = system;
  return old;
}
