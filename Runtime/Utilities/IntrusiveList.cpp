#include "Runtime/Utilities/IntrusiveList.h"

IntrusiveList::IntrusiveList()
{
  m_Root.m_Prev = &m_Root;
  m_Root.m_Next = &m_Root;
}

IntrusiveList::~IntrusiveList()
{
  Clear();
}

void IntrusiveList::Clear()
{
  IntrusiveListNode* node = m_Root.m_Next;
  while (node != &m_Root)
  {
    IntrusiveListNode* next = node->m_Next;
    node->m_Prev = nullptr;
    node->m_Next = nullptr;
    node = next;
  }
  m_Root.m_Prev = &m_Root;
  m_Root.m_Next = &m_Root;
}

void IntrusiveList::PushFront(IntrusiveListNode& node)
{
  if (&node == &m_Root)
    return;
  node.InsertBefore(*m_Root.m_Next);
}

void IntrusiveList::Swap(IntrusiveList& other)
{
  if (&other == this)
    return;
  bool thisEmpty = empty();
  bool otherEmpty = other.empty();
  IntrusiveListNode* thisFirst = m_Root.m_Next;
  IntrusiveListNode* thisLast = m_Root.m_Prev;
  IntrusiveListNode* otherFirst = other.m_Root.m_Next;
  IntrusiveListNode* otherLast = other.m_Root.m_Prev;

  if (otherEmpty)
  {
    m_Root.m_Next = &m_Root;
    m_Root.m_Prev = &m_Root;
  }
  else
  {
    m_Root.m_Next = otherFirst;
    m_Root.m_Prev = otherLast;
    otherFirst->m_Prev = &m_Root;
    otherLast->m_Next = &m_Root;
  }
  if (thisEmpty)
  {
    other.m_Root.m_Next = &other.m_Root;
    other.m_Root.m_Prev = &other.m_Root;
  }
  else
  {
    other.m_Root.m_Next = thisFirst;
    other.m_Root.m_Prev = thisLast;
    thisFirst->m_Prev = &other.m_Root;
    thisLast->m_Next = &other.m_Root;
  }
}

size_t IntrusiveList::size() const
{
  size_t count = 0;
  for (const IntrusiveListNode* node = m_Root.m_Next; node != &m_Root; node = node->m_Next)
    ++count;
  return count;
}
