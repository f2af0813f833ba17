#include "Runtime/GameCode/DelayedCallManager.h"
#include <limits>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/GameTimeSource.h"

IMPLEMENT_ENGINE_CLASS(DelayedCallManager, nullptr, nullptr)

DelayedCallManager::DelayedCallManager(MemoryLabel label, CreationKind kind)
  : GlobalGameManager(label, kind), m_Cursor(nullptr), m_PassCounter(0)
{
}

DelayedCallManager::~DelayedCallManager()
{
  // A clean-up may schedule again; those calls are released too.
  while (!m_Calls.empty())
    ClearAll();
}

SInt32 DelayedCallManager::NextFrame(int frameCount)
{
  return frameCount == std::numeric_limits<SInt32>::max() ? frameCount : frameCount + 1;
}

void DelayedCallManager::RunCleanup(const DelayedCall& call)
{
  if (call.cleanup != nullptr && call.userData != nullptr)
    call.cleanup(call.userData);
}

void DelayedCallManager::CallDelayed(DelayedCallFunction* callback, PPtr<Object> target, float delay, void* userData,
                                     float repeatRate, DelayedCallCleanupFunction* cleanup, int modeFlags)
{
  DelayedCall call;
  // Delay 0 sorts after the negative delays of Awake and Start.
  if (delay == 0.0f)
    delay = -1.0f;
  call.dueTime = GetGameTime() + double(delay);
  call.earliestFrame = (modeFlags & kWaitForNextFrame) != 0 ? NextFrame(GetGameFrameCount()) : -1;
  call.repeatRate = repeatRate;
  call.repeats = repeatRate != 0.0f;   // not-a-number repeats
  call.userData = userData;
  call.callback = callback;
  call.cleanup = cleanup;
  call.target = target.GetInstanceID();
  call.modeFlags = modeFlags;
  call.passStamp = m_PassCounter;
  // Goes after every call with an equal due time.
  m_Calls.insert(call);
}

DelayedCallManager::Container::node_type DelayedCallManager::Unlink(iterator call)
{
  for (PassCursor* cursor = m_Cursor; cursor != nullptr; cursor = cursor->outer)
  {
    if (cursor->next == call)
      ++cursor->next;
  }
  return m_Calls.extract(call);
}

void DelayedCallManager::Update(int modeMask)
{
  const double now = GetGameTime();
  const int frameCount = GetGameFrameCount();
  const std::int64_t pass = ++m_PassCounter;

  PassCursor cursor{m_Calls.begin(), m_Cursor};
  m_Cursor = &cursor;
  // The cursor lives on this stack: unregistered on every way out.
  struct CursorScope
  {
    PassCursor*& current;
    PassCursor* outer;
    ~CursorScope() { current = outer; }
  } scope{m_Cursor, cursor.outer};
  while (cursor.next != m_Calls.end())
  {
    iterator call = cursor.next;
    // Not-a-number due times are never due.
    if (!(call->dueTime <= now))
      break;
    ++cursor.next;

    // Calls made during this pass (or a pass nested in it) wait for a later one.
    if ((call->modeFlags & modeMask) == 0 || call->passStamp >= pass || call->earliestFrame > frameCount)
      continue;

    Object* target = FindObjectByInstanceID(call->target);
    if (target == nullptr)
    {
      DelayedCall dropped = Unlink(call).value();
      RunCleanup(dropped);
      continue;
    }

    DelayedCallFunction* callback = call->callback;
    void* userData = call->userData;
    if (call->repeats)
    {
      // The node is reused for the new entry, which goes after equal due times.
      Container::node_type node = Unlink(call);
      DelayedCall& repeated = node.value();
      double previous = repeated.dueTime;
      repeated.dueTime = previous + double(repeated.repeatRate);
      if ((repeated.modeFlags & kWaitForNextFrame) != 0)
        repeated.earliestFrame = NextFrame(frameCount);
      // A due time that did not grow would be picked up again at once and
      // forever: such a call waits for the next pass.
      if (!(repeated.dueTime > previous))
        repeated.passStamp = pass;
      m_Calls.insert(std::move(node));
      callback(target, userData);
    }
    else
    {
      DelayedCall done = Unlink(call).value();
      callback(target, userData);
      RunCleanup(done);
    }
  }
}

template<class Predicate>
void DelayedCallManager::RemoveMatching(Predicate predicate)
{
  // Everything is taken out first: a clean-up may cancel or schedule calls itself.
  Container removed;
  for (iterator it = m_Calls.begin(); it != m_Calls.end();)
  {
    iterator call = it++;
    if (predicate(*call))
      removed.insert(Unlink(call));
  }
  for (const DelayedCall& call : removed)
    RunCleanup(call);
}

void DelayedCallManager::CancelCallDelayed(PPtr<Object> target, DelayedCallFunction* callback, DelayedCallMatchFunction* match, void* matchData)
{
  const int targetID = target.GetInstanceID();
  RemoveMatching([=](const DelayedCall& call) {
    return call.target == targetID && call.callback == callback && (match == nullptr || match(call.userData, matchData));
  });
}

void DelayedCallManager::CancelCallDelayed2(PPtr<Object> target, DelayedCallFunction* callbackA, DelayedCallFunction* callbackB)
{
  const int targetID = target.GetInstanceID();
  RemoveMatching([=](const DelayedCall& call) {
    return call.target == targetID && (call.callback == callbackA || call.callback == callbackB);
  });
}

void DelayedCallManager::CancelAllCallDelayed(PPtr<Object> target)
{
  const int targetID = target.GetInstanceID();
  RemoveMatching([=](const DelayedCall& call) { return call.target == targetID; });
}

bool DelayedCallManager::HasDelayedCall(PPtr<Object> target, DelayedCallFunction* callback, DelayedCallMatchFunction* match, void* matchData) const
{
  const int targetID = target.GetInstanceID();
  for (const DelayedCall& call : m_Calls)
  {
    if (call.target == targetID && call.callback == callback && (match == nullptr || match(call.userData, matchData)))
      return true;
  }
  return false;
}

void DelayedCallManager::ClearAll()
{
  Container removed;
  removed.swap(m_Calls);
  for (PassCursor* cursor = m_Cursor; cursor != nullptr; cursor = cursor->outer)
    cursor->next = m_Calls.end();
  for (const DelayedCall& call : removed)
    RunCleanup(call);
}

DelayedCallManager* GetDelayedCallManagerPtr()
{
  Object* manager = GetManagerBySlotIfPresent(kDelayedCallManager);
  if (manager == nullptr || manager->GetClassID() != DelayedCallManager::kClassID)
    return nullptr;
  return static_cast<DelayedCallManager*>(manager);
}

DelayedCallManager& GetDelayedCallManager()
{
  return *GetDelayedCallManagerPtr();
}

void CallDelayed(DelayedCallFunction* callback, PPtr<Object> target, float delay, void* userData,
                 float repeatRate, DelayedCallCleanupFunction* cleanup, int modeFlags)
{
  if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
    manager->CallDelayed(callback, target, delay, userData, repeatRate, cleanup, modeFlags);
  else if (cleanup != nullptr && userData != nullptr)
    cleanup(userData);   // nothing will ever run it: release what the caller handed over
}
