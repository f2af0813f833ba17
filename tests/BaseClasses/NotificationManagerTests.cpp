// Observers of one object, called in registration order while still registered.
#include <gtest/gtest.h>
#include "MessageTestSupport.h"
#include "Support/GlobalStateGuard.h"

namespace
{
  // Registered by address as user data, and removed by that same address, so an observer must stay
  // in place while it can still be called.
  struct Observer
  {
    std::vector<std::string>* log;
    std::string name;
    NotificationManager* manager = nullptr;
    Observer* removeOnCall = nullptr;   // its entries go when this one is called
    bool addOnCall = false;
  };

  // Logs first, then changes the registrations while PostNotification is still running on the same
  // manager. The new entry observes the object that was just posted.
  void Record(Object* observed, void* userData)
  {
    Observer* self = static_cast<Observer*>(userData);
    self->log->push_back(self->name + (observed != nullptr ? "@obj" : "@null"));
    if (self->removeOnCall != nullptr)
      self->manager->RemoveObserver(kDestroyedComponent, self->removeOnCall);
    if (self->addOnCall)
      self->manager->AddObserver(kDestroyedComponent, &Record, self, observed);
  }

  class NotificationManagerTest : public testing::Test
  {
  protected:
    void SetUp() override
    {
      EnsureMessageSystemReady();
      // Needs the class registry, which the call above sets up.
      manager = static_cast<NotificationManager*>(CreateObjectOfClass(ClassID::NotificationManager, 0, kMemBaseObject, kCreateObjectDefault));
      a = MakeGameObject("a");
      b = MakeGameObject("b");
    }
    void TearDown() override
    {
      DeleteObject(manager);
      DeleteObject(a);
      DeleteObject(b);
    }
    Observer Make(const char* name) { Observer o; o.log = &log; o.name = name; o.manager = manager; return o; }
    NotificationManager* manager = nullptr;
    GameObject* a = nullptr;
    GameObject* b = nullptr;
    std::vector<std::string> log;
  };
}

// The ID and the count belong together: one notification message exists and it has ID 0. Adding
// another one changes the expected count.
TEST_F(NotificationManagerTest, NotificationMessagesGetTheirOwnIds)
{
  EXPECT_EQ(kDestroyedComponent.messageID, 0);
  EXPECT_EQ(manager->GetNotificationMessageCount(), 1);
  EXPECT_EQ(GetClassNameByID(52), "NotificationManager");
  EXPECT_EQ(GetBaseClassID(52), ClassID::GlobalGameManager);
}

TEST_F(NotificationManagerTest, ObserversAreCalledInRegistrationOrderForTheirObjectOnly)
{
  Observer first = Make("first"), second = Make("second"), other = Make("other");
  manager->AddObserver(kDestroyedComponent, &Record, &first, a);
  // Registered between the two observers of a, so the expected log shows both that b's observer is
  // skipped and that the order of the others is kept.
  manager->AddObserver(kDestroyedComponent, &Record, &other, b);
  manager->AddObserver(kDestroyedComponent, &Record, &second, a);
  manager->PostNotification(kDestroyedComponent, a);
  EXPECT_EQ(log, (std::vector<std::string>{"first@obj", "second@obj"}));
  log.clear();
  manager->PostNotification(kDestroyedComponent, nullptr);   // nobody observes key 0
  EXPECT_TRUE(log.empty());
}

// In the first post, first logs, removes second and adds itself again. Neither the removed entry
// nor the new one runs, which leaves one line in the log.
TEST_F(NotificationManagerTest, RemovedDuringPostIsNotCalledAndAddedIsNotCalledYet)
{
  Observer first = Make("first"), second = Make("second");
  first.removeOnCall = &second;
  first.addOnCall = true;
  manager->AddObserver(kDestroyedComponent, &Record, &first, a);
  manager->AddObserver(kDestroyedComponent, &Record, &second, a);
  manager->PostNotification(kDestroyedComponent, a);
  EXPECT_EQ(log, std::vector<std::string>{"first@obj"});
  log.clear();
  // Without this, both entries of first would register it again during the next post. removeOnCall
  // stays set, but second has no entry left to remove.
  first.addOnCall = false;
  manager->PostNotification(kDestroyedComponent, a);   // first is now registered twice
  EXPECT_EQ(log, (std::vector<std::string>{"first@obj", "first@obj"}));
}

// Removal goes by user data alone, so one call drops the watcher's entries for both a and b. The
// result tells whether anything was removed.
TEST_F(NotificationManagerTest, RemoveByUserDataDropsEveryObservedObject)
{
  Observer watcher = Make("watcher"), nullWatcher = Make("null");
  manager->AddObserver(kDestroyedComponent, &Record, &watcher, a);
  manager->AddObserver(kDestroyedComponent, &Record, &watcher, b);
  // Null is a key of its own and no wildcard: this observer stays silent when a and b are posted
  // and hears just the post for null.
  manager->AddObserver(kDestroyedComponent, &Record, &nullWatcher, nullptr);
  // The address of the log was never registered as user data, so nothing matches.
  EXPECT_FALSE(manager->RemoveObserver(kDestroyedComponent, &log));
  EXPECT_TRUE(manager->RemoveObserver(kDestroyedComponent, &watcher));
  manager->PostNotification(kDestroyedComponent, a);
  manager->PostNotification(kDestroyedComponent, b);
  EXPECT_TRUE(log.empty());
  manager->PostNotification(kDestroyedComponent, nullptr);
  EXPECT_EQ(log, std::vector<std::string>{"null@null"});
}

TEST_F(NotificationManagerTest, DestroyedComponentPostsThroughTheManagerInItsSlot)
{
  // Destroying a component posts through GetNotificationManager, so the fixture's manager has to
  // sit in the slot before the component is deleted.
  ScopedManagerSlot slot(kNotificationManager, manager);
  NotificationManager& global = GetNotificationManager();
  Observer holder = Make("holder");
  GameObject* g = MakeGameObject("owner");
  HandlerTestComponent* c = AddTestComponent<HandlerTestComponent>(*g);
  global.AddObserver(kDestroyedComponent, &Record, &holder, c);
  // Taken off its owner first, so that g no longer refers to the component when g is deleted
  // below.
  g->RemoveComponentAtIndex(0);
  DeleteObject(c);
  EXPECT_EQ(log, std::vector<std::string>{"holder@obj"});
  // True shows that the entry outlives the observed component: posting its destruction does not
  // unregister the observer.
  EXPECT_TRUE(global.RemoveObserver(kDestroyedComponent, &holder));
  DeleteObject(g);
}
