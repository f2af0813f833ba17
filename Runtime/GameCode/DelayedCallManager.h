#pragma once
// Calls on objects at a later game time, run at chosen points of the frame:
// script Invoke, coroutine waits, the first Start of script behaviours and
// delayed Destroy. A call names its target by instance ID, so a call whose
// target was destroyed is dropped instead of running.

#include <cstdint>
#include <set>
#include "Runtime/BaseClasses/GlobalGameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/DelayedCallPoolAllocator.h"

typedef void DelayedCallFunction(Object* target, void* userData);
typedef void DelayedCallCleanupFunction(void* userData);
// Whether a pending call (by its user data) is the one the canceller means.
typedef bool DelayedCallMatchFunction(void* callUserData, void* matchData);

// Points of the frame at which a call may run.
enum DelayedCallMode
{
  kRunFixedFrameRate = 1,        // after each fixed time step
  kRunDynamicFrameRate = 2,      // after the Update list and after the LateUpdate list
  kRunStartupFrame = 4,          // at the start of the frame
  kWaitForNextFrame = 8,         // never in the frame that scheduled it
  kAfterLoadingCompleted = 16,   // after a level load
  kEndOfFrame = 32               // after cameras have rendered
};

class DelayedCallManager : public GlobalGameManager
{
  DECLARE_ENGINE_CLASS(DelayedCallManager, GlobalGameManager, 98)
public:
  DelayedCallManager(MemoryLabel label, CreationKind kind);
  ~DelayedCallManager() override;

  void CallDelayed(DelayedCallFunction* callback, PPtr<Object> target, float delay, void* userData,
                   float repeatRate, DelayedCallCleanupFunction* cleanup, int modeFlags);

  // One pass: runs the due calls that share a bit with modeMask.
  virtual void Update(int modeMask);

  // Each removed call's clean-up runs. Without a match function every call on
  // the target with that callback goes.
  void CancelCallDelayed(PPtr<Object> target, DelayedCallFunction* callback, DelayedCallMatchFunction* match, void* matchData);
  void CancelCallDelayed2(PPtr<Object> target, DelayedCallFunction* callbackA, DelayedCallFunction* callbackB);
  void CancelAllCallDelayed(PPtr<Object> target);
  bool HasDelayedCall(PPtr<Object> target, DelayedCallFunction* callback, DelayedCallMatchFunction* match, void* matchData) const;
  // Runs the clean-ups of every pending call, in due-time order, and removes them all.
  void ClearAll();

  int GetPendingCallCount() const { return int(m_Calls.size()); }

private:
  struct DelayedCall
  {
    // Double precision: a float due time stops growing after long uptimes, so
    // a repeating call would never fall behind "now" again.
    double dueTime = 0.0;
    SInt32 earliestFrame = -1;
    float repeatRate = 0.0f;
    bool repeats = false;
    void* userData = nullptr;
    DelayedCallFunction* callback = nullptr;
    DelayedCallCleanupFunction* cleanup = nullptr;
    SInt32 target = 0;
    SInt32 modeFlags = 0;
    std::int64_t passStamp = 0;
  };

  // Smaller due time first; not-a-number times sort last and are never due.
  struct DueTimeLess
  {
    bool operator()(const DelayedCall& a, const DelayedCall& b) const
    {
      return a.dueTime < b.dueTime || (a.dueTime == a.dueTime && b.dueTime != b.dueTime);
    }
  };

  typedef std::multiset<DelayedCall, DueTimeLess, DelayedCallPoolAllocator<DelayedCall> > Container;
  typedef Container::iterator iterator;

  // The position a running pass looks at next. Passes may nest (a level load
  // run from a delayed call), so each running pass has its own.
  struct PassCursor
  {
    iterator next;
    PassCursor* outer;
  };

  template<class Predicate> void RemoveMatching(Predicate predicate);
  // Moves every cursor off the call, then takes it out (no clean-up).
  Container::node_type Unlink(iterator call);
  static void RunCleanup(const DelayedCall& call);
  static SInt32 NextFrame(int frameCount);

  Container m_Calls;
  PassCursor* m_Cursor;   // innermost running pass; null outside passes
  // 64 bits: it never wraps, so "scheduled before this pass" is a plain comparison.
  std::int64_t m_PassCounter;
};

DelayedCallManager& GetDelayedCallManager();
// Null when the slot is empty or holds an object of another class.
DelayedCallManager* GetDelayedCallManagerPtr();

// Schedules on the manager of the global manager table; nothing without one.
void CallDelayed(DelayedCallFunction* callback, PPtr<Object> target, float delay, void* userData,
                 float repeatRate, DelayedCallCleanupFunction* cleanup, int modeFlags);
