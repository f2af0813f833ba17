/*
 * Gives a test its own delayed-call manager and a clock that moves only when the test changes it.
 * SetUp saves the current time source and slot manager before replacing them, and TearDown
 * restores both, so a derived fixture that overrides either method must call the base version.
 */
#pragma once
// A settable game clock and a delayed-call manager in its slot, for one test.

#include <gtest/gtest.h>
#include "BaseClasses/MessageTestSupport.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/GameTimeSource.h"

class ManualTimeSource : public GameTimeSource
{
public:
  double GetCurTime() const override { return time; }
  int GetFrameCount() const override { return frame; }
  double time = 0.0;
  int frame = 0;
};

class DelayedCallFixture : public testing::Test
{
protected:
  void SetUp() override
  {
    EnsureMessageSystemReady();
    m_PreviousSource = GetGameTimeSource();
    SetGameTimeSource(&clock);
    m_PreviousManager = GetManagerBySlot(kDelayedCallManager);
    manager = static_cast<DelayedCallManager*>(CreateObjectOfClass(ClassID::DelayedCallManager, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(manager, nullptr);
    SetManagerInSlot(kDelayedCallManager, manager);
  }
  void TearDown() override
  {
    // Null if the test deleted the manager itself or SetUp couldn't create it.
    if (manager != nullptr)
      DeleteObject(manager);
    SetManagerInSlot(kDelayedCallManager, m_PreviousManager);
    SetGameTimeSource(m_PreviousSource);
  }

  ManualTimeSource clock;
  DelayedCallManager* manager = nullptr;

private:
  const GameTimeSource* m_PreviousSource = nullptr;
  Object* m_PreviousManager = nullptr;
};
