#include "Runtime/GameCode/BehaviourUpdateList.h"
#include <algorithm>
#include "Runtime/GameCode/Behaviour.h"

BehaviourUpdateList::~BehaviourUpdateList()
{
  for (Pass* pass = m_Passes; pass != nullptr; pass = pass->outer)
    pass->listDeleted = true;
  // Each IntrusiveList clears its nodes' links; the behaviours keep the nodes.
  m_Entries.clear();
}

BehaviourUpdateList::Entry::~Entry()
{
  for (SlotBlock* block : blocks)
    ENGINE_DELETE(block, kMemBaseObject);
}

void BehaviourUpdateList::Entry::TakeAdded()
{
  while (IntrusiveListNode* node = added.front())
  {
    if (used == blocks.size() * kSlotsPerBlock)
      blocks.push_back(ENGINE_NEW(SlotBlock, kMemBaseObject));
    IntrusiveList& slot = Slot(used++);
    slot.PushBack(*node);
    slot.GetRoot().SetData(node->GetData<void>());
  }
}

void BehaviourUpdateList::Entry::Compact()
{
  // Members move forward over the emptied slots, keeping their order.
  size_t kept = 0;
  for (size_t i = 0; i < used; ++i)
  {
    IntrusiveList& slot = Slot(i);
    if (slot.empty())
      continue;
    if (kept != i)
    {
      IntrusiveList& to = Slot(kept);
      to.Swap(slot);
      to.GetRoot().SetData(slot.GetRoot().GetData<void>());
    }
    ++kept;
  }
  used = kept;
  size_t blocksNeeded = (used + kSlotsPerBlock - 1) / kSlotsPerBlock;
  while (blocks.size() > blocksNeeded)
  {
    ENGINE_DELETE(blocks.back(), kMemBaseObject);
    blocks.pop_back();
  }
}

void BehaviourUpdateList::Add(IntrusiveListNode& node, int executionOrder)
{
  Entry& entry = m_Entries.try_emplace(executionOrder).first->second;
  entry.added.PushBack(node);
}

template<class Call> void BehaviourUpdateList::Walk(Call call)
{
  // A pass started from a call leaves the slots as they are: the outer pass is
  // reading them.
  const bool outermost = m_Passes == nullptr;
  if (outermost)
  {
    for (auto& [order, entry] : m_Entries)
      entry.TakeAdded();
  }

  // The record leaves the list with the pass, however the pass ends.
  struct Scope
  {
    BehaviourUpdateList& list;
    Pass pass;
    ~Scope()
    {
      if (!pass.listDeleted)
        list.m_Passes = pass.outer;
    }
  } scope{*this, {m_Passes, false}};
  const Pass& pass = scope.pass;
  m_Passes = &scope.pass;
  // Map nodes stay put when entries are made during the pass.
  for (EntryMap::iterator it = m_Entries.begin(); it != m_Entries.end(); ++it)
  {
    Entry& entry = it->second;
    const size_t used = entry.used;
    size_t emptied = 0;
    for (size_t first = 0; first < used; first += kSlotsPerBlock)
    {
      SlotBlock* block = entry.blocks[first / kSlotsPerBlock];
      const size_t inBlock = std::min<size_t>(used - first, kSlotsPerBlock);
      for (size_t i = 0; i < inBlock; ++i)
      {
        IntrusiveList& slot = block->slots[i];
        if (slot.empty()) [[unlikely]]
        {
          ++emptied;
          continue;
        }
        // A node nobody gave an owner is kept but has no one to call.
        Behaviour* owner = slot.GetRoot().GetData<Behaviour>();
        if (owner == nullptr)
          continue;
        call(owner);
        if (pass.listDeleted)
          return;
      }
    }
    // Closing up moves every later member (and rewrites its node), so it waits until
    // a quarter of the slots are empty: a member that leaves and joins every frame
    // then costs no walk over the others.
    if (outermost && emptied != 0 && emptied * 4 >= used)
      entry.Compact();
  }
}

void BehaviourUpdateList::Update()
{
  // The usual operations are called directly rather than through the member pointer.
  const Operation operation = m_Operation;
  if (operation == &Behaviour::Update)
    Walk([](Behaviour* owner) { owner->Update(); });
  else if (operation == &Behaviour::LateUpdate)
    Walk([](Behaviour* owner) { owner->LateUpdate(); });
  else if (operation == &Behaviour::FixedUpdate)
    Walk([](Behaviour* owner) { owner->FixedUpdate(); });
  else
    Walk([operation](Behaviour* owner) { (owner->*operation)(); });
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
