#pragma once
// Node of an IntrusiveList, embedded in the listed object. Both links are null while
// the node is in no list; the data pointer is the embedding object's own business.

class IntrusiveListNode
{
public:
  IntrusiveListNode() : m_Prev(nullptr), m_Next(nullptr), m_Data(nullptr) {}
  explicit IntrusiveListNode(void* data) : m_Prev(nullptr), m_Next(nullptr), m_Data(data) {}
  // A node dies out of its list, so that no list keeps a dangling link.
  ~IntrusiveListNode() { RemoveFromList(); }
  IntrusiveListNode(const IntrusiveListNode&) = delete;
  IntrusiveListNode& operator=(const IntrusiveListNode&) = delete;

  bool IsInList() const { return m_Prev != nullptr; }
  // Inline: per-frame passes relink every node they visit.
  void RemoveFromList()
  {
    if (m_Prev == nullptr)
      return;
    m_Prev->m_Next = m_Next;
    m_Next->m_Prev = m_Prev;
    m_Prev = nullptr;
    m_Next = nullptr;
  }
  // Links this node just before position (a root: becomes that list's last element),
  // out of any list it was in first. Nothing when position is this node or is a
  // node in no list.
  void InsertBefore(IntrusiveListNode& position);
  void InsertAfter(IntrusiveListNode& position);

  IntrusiveListNode* GetPrev() const { return m_Prev; }
  IntrusiveListNode* GetNext() const { return m_Next; }

  void SetData(void* data) { m_Data = data; }
  template<class T> T* GetData() const { return static_cast<T*>(m_Data); }

private:
  friend class IntrusiveList;
  void LinkBefore(IntrusiveListNode& position)
  {
    // Never in two lists at once: leave the old one first.
    RemoveFromList();
    m_Prev = position.m_Prev;
    m_Next = &position;
    m_Prev->m_Next = this;
    position.m_Prev = this;
  }

  IntrusiveListNode* m_Prev;
  IntrusiveListNode* m_Next;
  void* m_Data;
};
