#pragma once
// The behaviours that want a per-frame call, by execution order. The lists do
// not own the nodes: each behaviour owns one node per list it can join, whose
// data is the Behaviour.

#include <map>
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
  struct Entry
  {
    IntrusiveList active;
    IntrusiveList added;   // joined since the last pass
  };
  typedef std::map<int, Entry, std::less<int>, STLAllocator<std::pair<const int, Entry>, kMemBaseObject> > EntryMap;

  Operation m_Operation;
  EntryMap m_Entries;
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
