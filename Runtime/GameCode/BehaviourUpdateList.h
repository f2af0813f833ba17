#pragma once
// The behaviours that want a per-frame call, by execution order. The lists do
// not own the nodes: each behaviour owns one node per list it can join, whose
// data is the Behaviour.

#include <map>
#include <vector>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Utilities/IntrusiveList.h"

class Behaviour;

class BehaviourUpdateList
{
public:
  typedef void (Behaviour::*Operation)();

  explicit BehaviourUpdateList(Operation operation) : m_Operation(operation) {}
  virtual ~BehaviourUpdateList();
  BehaviourUpdateList(const BehaviourUpdateList&) = delete;
  BehaviourUpdateList& operator=(const BehaviourUpdateList&) = delete;

  // Appends the node at its execution order (out of any list it was in first).
  // It is first called in the next pass.
  void Add(IntrusiveListNode& node, int executionOrder);
  // Nothing when the node is in no list.
  static void Remove(IntrusiveListNode& node) { node.RemoveFromList(); }

  // One pass: every member once, by ascending execution order, then in order of addition.
  virtual void Update();

private:
  // Each member's node sits alone in a slot list of its own, the slots in order of
  // addition in blocks that never move: a pass reads the slots in a row and never
  // follows links from node to node, and a member that leaves or dies (by any path,
  // its node's destructor included) simply empties its slot. The slot's root holds
  // the owner, so that a pass touches only the slots and the behaviours it calls.
  enum { kSlotsPerBlock = 128 };
  struct SlotBlock
  {
    IntrusiveList slots[kSlotsPerBlock];
  };
  struct Entry
  {
    Entry() = default;
    ~Entry();
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

    IntrusiveList& Slot(size_t index) { return blocks[index / kSlotsPerBlock]->slots[index % kSlotsPerBlock]; }
    void TakeAdded();
    void Compact();

    IntrusiveList added;   // joined since the last pass
    std::vector<SlotBlock*, STLAllocator<SlotBlock*, kMemBaseObject> > blocks;
    size_t used = 0;   // slots given out, emptied ones included
  };
  typedef std::map<int, Entry, std::less<int>, STLAllocator<std::pair<const int, Entry>, kMemBaseObject> > EntryMap;

  // One per running pass, innermost first: a list deleted by a call its pass makes
  // tells the pass to stop.
  struct Pass
  {
    Pass* outer;
    bool listDeleted;
  };

  template<class Call> void Walk(Call call);

  Operation m_Operation;
  EntryMap m_Entries;
  Pass* m_Passes = nullptr;
};

// The four process-wide lists: Update, FixedUpdate, LateUpdate and pre-render
// (which calls Update). Made by Behaviour's class initialisation (or on first
// use) and deleted by its clean-up.
BehaviourUpdateList& GetUpdateBehaviours();
BehaviourUpdateList& GetFixedUpdateBehaviours();
BehaviourUpdateList& GetLateUpdateBehaviours();
BehaviourUpdateList& GetPreRenderBehaviours();
void CreateBehaviourUpdateLists();
void DeleteBehaviourUpdateLists();
