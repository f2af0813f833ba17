/*
 * Checks the table of engine managers: the class expected in each slot, and how destroying a
 * manager clears the slots that point to it. The table is shared by the whole process, so the
 * destruction test first saves and empties the slots, works with managers of its own and puts the
 * saved ones back at the end.
 */
#include <gtest/gtest.h>
#include "ObjectTestSupport.h"
#include "Runtime/BaseClasses/GlobalGameManager.h"
#include "Runtime/BaseClasses/LevelGameManager.h"

namespace
{
  class ManagerContextTest : public ::testing::Test
  {
  protected:
    void SetUp() override { EnsureEngineClassesRegistered(); }
  };
}

TEST_F(ManagerContextTest, ExpectedClassIDsFollowTheSlotOrder)
{
  // Indexed by slot. Slots below kGlobalManagerCount hold global managers and the rest level
  // managers, so moving an entry across that border fails the base class check.
  const int expected[kManagerCount] = {129, 13, 78, 11, 94, 116, 30, 5, 71, 98, 55, 141, 52, 47, 147, 149,
                                       155, 126, 29, 104, 127, 157, 196};
  for (int slot = 0; slot < kManagerCount; ++slot)
  {
    EXPECT_EQ(GetGlobalManagerTable().expectedClassIDs[slot], expected[slot]) << slot;
    int classID = expected[slot];
    EXPECT_TRUE(ClassDerivesFrom(classID, slot < kGlobalManagerCount ? ClassID::GlobalGameManager : ClassID::LevelGameManager)) << slot;
  }
}

TEST_F(ManagerContextTest, DestroyingAManagerEmptiesOnlyItsSlot)
{
  // Managers other tests of this process installed come back afterwards.
  Object* installed[kManagerCount];
  for (int slot = 0; slot < kManagerCount; ++slot)
  {
    installed[slot] = GetManagerBySlot(ManagerSlot(slot));
    SetManagerInSlot(ManagerSlot(slot), nullptr);
  }
  Object* managers[kManagerCount];
  for (int slot = 0; slot < kManagerCount; ++slot)
  {
    managers[slot] = CreateObjectOfClass(GetGlobalManagerTable().expectedClassIDs[slot], 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(managers[slot], nullptr) << slot;
    SetManagerInSlot(ManagerSlot(slot), managers[slot]);
  }
  EXPECT_STREQ(managers[kTimeManager]->GetName(), "TimeManager");
  EXPECT_STREQ(managers[kSceneManager]->GetName(), "Scene");

  DeleteObject(managers[kSceneManager]);
  for (int slot = 0; slot < kManagerCount; ++slot)
  {
    if (slot == kSceneManager)
      EXPECT_EQ(GetManagerBySlotIfPresent(ManagerSlot(slot)), nullptr);
    else
      EXPECT_EQ(GetManagerBySlot(ManagerSlot(slot)), managers[slot]) << slot;
  }
  // A manager that is not (or no longer) in its slot leaves the table alone.
  SetManagerInSlot(kPhysicsManager, managers[kAudioManager]);
  // Its slot already holds the audio manager, so this deletion must leave the slot as it is: what
  // counts is the pointer stored there, not the class.
  DeleteObject(managers[kPhysicsManager]);
  EXPECT_EQ(GetManagerBySlot(kPhysicsManager), managers[kAudioManager]);
  EXPECT_EQ(GetManagerBySlot(kAudioManager), managers[kAudioManager]);
  // The audio manager now stands in two slots, and its destruction has to empty both, or one would
  // keep a dangling pointer.
  DeleteObject(managers[kAudioManager]);
  EXPECT_EQ(GetManagerBySlot(kPhysicsManager), nullptr);
  EXPECT_EQ(GetManagerBySlot(kAudioManager), nullptr);

  for (int slot = 0; slot < kManagerCount; ++slot)
  {
    if (slot != kSceneManager && slot != kPhysicsManager && slot != kAudioManager)
      DeleteObject(managers[slot]);
  }
  for (int slot = 0; slot < kManagerCount; ++slot)
    EXPECT_EQ(GetManagerBySlot(ManagerSlot(slot)), nullptr) << slot;
  for (int slot = 0; slot < kManagerCount; ++slot)
    SetManagerInSlot(ManagerSlot(slot), installed[slot]);
}

TEST(ApplicationPlaying, IsAlwaysTrue)
{
  EXPECT_TRUE(IsApplicationPlaying());
}
