#include "Runtime/Utilities/IntrusiveListNode.h"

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
