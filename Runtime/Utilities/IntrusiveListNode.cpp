#include "Runtime/Utilities/IntrusiveListNode.h"

void IntrusiveListNode::RemoveFromList()
{
  if (m_Prev == nullptr)
    return;
  m_Prev->m_Next = m_Next;
  m_Next->m_Prev = m_Prev;
  m_Prev = nullptr;
  m_Next = nullptr;
}

void IntrusiveListNode::LinkBefore(IntrusiveListNode& position)
{
  // Never in two lists at once: leave the old one first.
  RemoveFromList();
  m_Prev = position.m_Prev;
  m_Next = &position;
  m_Prev->m_Next = this;
  position.m_Prev = this;
}

void IntrusiveListNode::InsertBefore(IntrusiveListNode& position)
{
  if (&position == this || position.m_Prev == nullptr)
    return;
  LinkBefore(position);
}

void IntrusiveListNode::InsertAfter(IntrusiveListNode& position)
{
  if (&position == this || position.m_Next == nullptr || position.m_Next == this)
    return;
  RemoveFromList();
  IntrusiveListNode* next = position.m_Next;
  m_Prev = &position;
  m_Next = next;
  position.m_Next = this;
  next->m_Prev = this;
}
