#include "Runtime/BaseClasses/ClassRegistrationRecord.h"

namespace
{
  // Zero before any static initialiser runs.
  constinit const ClassRegistrationRecord* g_FirstRecord = nullptr;
}

ClassRegistrationRecord::ClassRegistrationRecord(int id, ClassCallbackFn reg, ClassCallbackFn init, ClassCallbackFn cleanup,
                                                 PlaceholderMaker maker, int size)
  : classID(id), registerFn(reg), initFn(init), cleanupFn(cleanup), placeholderMaker(maker), placeholderSize(size),
    m_Next(g_FirstRecord)
{
  g_FirstRecord = this;
}

const ClassRegistrationRecord* ClassRegistrationRecord::Find(int id)
{
  for (const ClassRegistrationRecord* r = g_FirstRecord; r != nullptr; r = r->m_Next)
  {
    if (r->classID == id)
      return r;
  }
  return nullptr;
}

const ClassRegistrationRecord* ClassRegistrationRecord::First()
{
  return g_FirstRecord;
}
