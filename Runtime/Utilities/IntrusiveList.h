#pragma once
// Doubly linked list whose nodes live in the listed objects. The list is a root node:
// empty, it points to itself both ways; otherwise next is the first node, prev the last.

#include <cstddef>
#include "Runtime/Utilities/IntrusiveListNode.h"

class IntrusiveList
{
public:
  IntrusiveList();
  ~IntrusiveList();
  IntrusiveList(const IntrusiveList&) = delete;
  IntrusiveList& operator=(const IntrusiveList&) = delete;

  // Unlinks every node (their links become null) and empties the list.
  void Clear();
  // Appends node (out of any list it was in first) and gives the node now before it.
  IntrusiveListNode* PushBack(IntrusiveListNode& node)
  {
    if (&node == &m_Root)
      return m_Root.m_Prev;
    node.LinkBefore(m_Root);
    return node.m_Prev;
  }
  void PushFront(IntrusiveListNode& node);
  // Exchanges the contents of two lists.
  void Swap(IntrusiveList& other);

  bool empty() const { return m_Root.m_Next == &m_Root; }
  size_t size() const;

  IntrusiveListNode* front() const { return empty() ? nullptr : m_Root.m_Next; }
  IntrusiveListNode* back() const { return empty() ? nullptr : m_Root.m_Prev; }
  // Iteration runs from First() until the node equals End().
  IntrusiveListNode* First() const { return m_Root.m_Next; }
  const IntrusiveListNode* End() const { return &m_Root; }
  IntrusiveListNode& GetRoot() { return m_Root; }

private:
  IntrusiveListNode m_Root;
};
