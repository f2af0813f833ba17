#pragma once
// Delivers the messages marked ViaNotificationManager to observers of one
// particular object (OnDestroyedComponent: whoever holds references to a
// component drops them when it dies).

#include <map>
#include <vector>
#include "Runtime/BaseClasses/GlobalGameManager.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"

class NotificationManager : public GlobalGameManager
{
  DECLARE_ENGINE_CLASS(NotificationManager, GlobalGameManager, 52)
public:
  typedef void (*ObserverCallback)(Object* observed, void* userData);

  NotificationManager(MemoryLabel label, CreationKind kind);
  ~NotificationManager() override;

  void AddObserver(const MessageIdentifier& message, ObserverCallback callback, void* userData, Object* observed);
  void PostNotification(const MessageIdentifier& message, Object* sender);
  // Removes every entry of the message with that user data; true when any was.
  bool RemoveObserver(const MessageIdentifier& message, void* userData);

  int GetNotificationMessageCount() const { return int(m_Observers.size()); }

private:
  struct ObserverEntry
  {
    void* userData;
    ObserverCallback callback;
    unsigned serial;   // tells entries apart while a post runs
  };
  typedef std::multimap<int, ObserverEntry, std::less<int>, STLAllocator<std::pair<const int, ObserverEntry>, kMemBaseObject> > ObserverMap;

  ObserverMap* MapOf(const MessageIdentifier& message);

  std::vector<ObserverMap, STLAllocator<ObserverMap, kMemBaseObject> > m_Observers;
  unsigned m_NextSerial;
};

// The manager in its slot; null before it is made.
NotificationManager* GetNotificationManagerPtr();
NotificationManager& GetNotificationManager();
