#include "Runtime/GameCode/BehaviourUpdateList.h"
#include "Runtime/GameCode/Behaviour.h"

BehaviourUpdateList::~BehaviourUpdateList()
{
  // Each IntrusiveList clears its nodes' links; the behaviours keep the nodes.
  m_Entries.clear();
}

void BehaviourUpdateList::Add(IntrusiveListNode& node, int executionOrder)
{
  Entry& entry = m_Entries.try_emplace(executionOrder).first->second;
  entry.added.PushBack(node);
}

void BehaviourUpdateList::Update()
{
  for (auto& [order, entry] : m_Entries)
  {
    while (IntrusiveListNode* node = entry.added.front())
      entry.active.PushBack(*node);
  }

  // Map nodes stay put when entries are made during the pass.
  const Operation operation = m_Operation;
  for (auto& [order, entry] : m_Entries)
  {
    // A member removed during the pass leaves the local list and is not called. The
    // relink back to the active list is inline: it is the whole cost of the walk.
    IntrusiveList pending;
    pending.Swap(entry.active);
    IntrusiveList& active = entry.active;
    while (IntrusiveListNode* node = pending.front())
    {
      active.PushBack(*node);
      // A node nobody gave an owner is kept but has no one to call.
      if (Behaviour* owner = node->GetData<Behaviour>())
        (owner->*operation)();
    }
  }
}

namespace
{
  BehaviourUpdateList* g_Lists[4] = {};

  BehaviourUpdateList& GetList(int index)
  {
    if (g_Lists[index] == nullptr)
      CreateBehaviourUpdateLists();
    return *g_Lists[index];
  }
}

void CreateBehaviourUpdateLists()
{
  const BehaviourUpdateList::Operation operations[4] = {&Behaviour::Update, &Behaviour::FixedUpdate, &Behaviour::LateUpdate, &Behaviour::Update};
  for (int i = 0; i < 4; ++i)
  {
    if (g_Lists[i] == nullptr)
      g_Lists[i] = ENGINE_NEW(BehaviourUpdateList, kMemBaseObject, operations[i]);
  }
}

void DeleteBehaviourUpdateLists()
{
  for (BehaviourUpdateList*& list : g_Lists)
  {
    if (list != nullptr)
      ENGINE_DELETE(list, kMemBaseObject);
    list = nullptr;
  }
}

BehaviourUpdateList& GetUpdateBehaviours() { return GetList(0); }
BehaviourUpdateList& GetFixedUpdateBehaviours() { return GetList(1); }
BehaviourUpdateList& GetLateUpdateBehaviours() { return GetList(2); }
BehaviourUpdateList& GetPreRenderBehaviours() { return GetList(3); }
