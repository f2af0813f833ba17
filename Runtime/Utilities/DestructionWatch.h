#pragma once
// Lets a member function that calls into scripts learn whether its object survived
// them: the call puts a watch on its stack, and the object's destructor marks every
// watch of the calls still running on it (nested calls each keep their own).

class DestructionWatch
{
public:
  explicit DestructionWatch(DestructionWatch*& head) : m_Head(&head), m_Outer(head) { head = this; }
  ~DestructionWatch()
  {
    // A dead object's list is not touched.
    if (m_Alive)
      *m_Head = m_Outer;
  }
  DestructionWatch(const DestructionWatch&) = delete;
  DestructionWatch& operator=(const DestructionWatch&) = delete;

  bool Alive() const { return m_Alive; }
  // From the watched object's destructor, with its list's head.
  static void MarkDestroyed(DestructionWatch* head)
  {
    for (; head != nullptr; head = head->m_Outer)
      head->m_Alive = false;
  }

private:
  DestructionWatch** m_Head;
  DestructionWatch* m_Outer;
  bool m_Alive = true;
};
