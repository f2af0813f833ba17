/*
 * Maintains the flag stack through which a reference receives the flags of all its enclosing
 * fields, OR-ed together.
 */
#include "Runtime/Serialize/TransferFunctions/PPtrVisitor.h"

PPtrVisitor::PPtrVisitor(PPtrVisitorFunctor& functor, TransferFlags flags, bool writeBack)
  : TransferBase(flags), m_Functor(functor), m_CurrentFlags(0), m_WriteBack(writeBack)
{
  m_FlagStack.reserve(16);
  m_FlagStack.push_back(0);
}

void PPtrVisitor::PushFieldFlags(TransferMetaFlags flags)
{
  m_CurrentFlags = flags | m_FlagStack.back();
  m_FlagStack.push_back(m_CurrentFlags);
}

void PPtrVisitor::PopFieldFlags()
{
  // The bottom 0 stays, so back() remains valid.
  if (m_FlagStack.size() > 1)
    m_FlagStack.pop_back();
  m_CurrentFlags = m_FlagStack.back();
}
