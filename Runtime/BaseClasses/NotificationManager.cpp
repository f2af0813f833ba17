/*
 * Calls back observers registered for a message and one particular object. The constructor numbers
 * the notification messages, and that number picks a multimap in m_Observers whose keys are
 * instance IDs. Messages must be registered before the manager is constructed; one left at ID -1
 * has no map, so adding, posting and removing do nothing for it.
 */
#include "Runtime/BaseClasses/NotificationManager.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ManagerContext.h"

NotificationManager::NotificationManager(MemoryLabel label, CreationKind kind)
  : GlobalGameManager(label, kind), m_NextSerial(0)
{
  // Notification IDs: position of the name in byte-wise order, in their own space.
  SortedMessageIdentifiers sorted = CollectMessageIdentifiers(true);
  m_Observers.resize(sorted.size());
  int id = 0;
  // The ID goes into every registered record of the name, so duplicate definitions share one map.
  // With OnDestroyedComponent as the only name, its ID is 0 and m_Observers has one element.
  for (SortedMessageIdentifiers::iterator it = sorted.begin(); it != sorted.end(); ++it, ++id)
  {
    if (MessageIdentifierList* registered = GetRegisteredMessageIdentifiers())
    {
      for (MessageIdentifier* message : *registered)
      {
        if ((message->options & MessageIdentifier::kViaNotificationManager) != 0 && message->messageName != nullptr &&
            it->first == message->messageName)
          message->messageID = id;
      }
    }
  }
}

NotificationManager::~NotificationManager()
{
}

NotificationManager::ObserverMap* NotificationManager::MapOf(const MessageIdentifier& message)
{
  if (message.messageID < 0 || std::size_t(message.messageID) >= m_Observers.size())
    return nullptr;
  return &m_Observers[std::size_t(message.messageID)];
}

void NotificationManager::AddObserver(const MessageIdentifier& message, ObserverCallback callback, void* userData, Object* observed)
{
  ObserverMap* map = MapOf(message);
  if (map == nullptr)
    return;
  // Key 0 stands for no object: such an observer hears only posts with a null sender, not posts
  // for every object.
  int key = observed != nullptr ? observed->GetInstanceID() : 0;
  // multimap inserts after the entries of an equal key.
  map->insert(std::make_pair(key, ObserverEntry{userData, callback, m_NextSerial++}));
}

void NotificationManager::PostNotification(const MessageIdentifier& message, Object* sender)
{
  ObserverMap* map = MapOf(message);
  if (map == nullptr)
    return;
  int key = sender != nullptr ? sender->GetInstanceID() : 0;
  std::pair<ObserverMap::iterator, ObserverMap::iterator> range = map->equal_range(key);
  if (range.first == range.second)
    return;
  // The entries present when the post begins, each called only while still registered.
  std::vector<unsigned, STLAllocator<unsigned, kMemBaseObject> > serials;
  // A callback may add or remove observers, so serials are kept instead of iterators, which an
  // erase could invalidate. With serials 3 and 4, if the callback of 3 removes 4, the later search
  // finds no 4 and skips it.
  for (ObserverMap::iterator it = range.first; it != range.second; ++it)
    serials.push_back(it->second.serial);
  for (unsigned serial : serials)
  {
    range = map->equal_range(key);
    for (ObserverMap::iterator it = range.first; it != range.second; ++it)
    {
      if (it->second.serial == serial)
      {
        // Copied first, because the callback may remove its own entry.
        ObserverEntry entry = it->second;
        entry.callback(sender, entry.userData);
        break;
      }
    }
  }
}

bool NotificationManager::RemoveObserver(const MessageIdentifier& message, void* userData)
{
  ObserverMap* map = MapOf(message);
  if (map == nullptr)
    return false;
  bool removed = false;
  for (ObserverMap::iterator it = map->begin(); it != map->end();)
  {
    // Erasing invalidates only the erased iterator, so the next one is taken beforehand. The walk
    // covers all keys, whichever object was observed.
    ObserverMap::iterator next = it;
    ++next;
    if (it->second.userData == userData)
    {
      map->erase(it);
      removed = true;
    }
    it = next;
  }
  return removed;
}

NotificationManager* GetNotificationManagerPtr()
{
  Object* manager = GetManagerBySlotIfPresent(kNotificationManager);
  if (manager == nullptr || manager->GetClassID() != NotificationManager::kClassID)
    return nullptr;
  return static_cast<NotificationManager*>(manager);
}

NotificationManager& GetNotificationManager()
{
  // Unlike the pointer form, this adds no check for null or class.
  return *static_cast<NotificationManager*>(GetManagerBySlot(kNotificationManager));
}

IMPLEMENT_ENGINE_CLASS(NotificationManager, nullptr, nullptr)
