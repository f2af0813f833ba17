#pragma once
// Links a class's own registration into the build: the class table then uses it
// in place of a placeholder. One record per class .cpp, made by the macros
// below during static initialisation (no allocation; a linked list).

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/PlaceholderObject.h"

class ClassRegistrationRecord
{
public:
  ClassRegistrationRecord(int classID, ClassCallbackFn registerFn, ClassCallbackFn initFn, ClassCallbackFn cleanupFn,
                          PlaceholderMaker placeholderMaker, int placeholderSize);

  static const ClassRegistrationRecord* Find(int classID);
  static const ClassRegistrationRecord* First();
  const ClassRegistrationRecord* Next() const { return m_Next; }

  int classID;
  ClassCallbackFn registerFn;
  ClassCallbackFn initFn;
  ClassCallbackFn cleanupFn;
  // Makes stand-ins of this class for derived classes that are not built.
  PlaceholderMaker placeholderMaker;
  int placeholderSize;

private:
  const ClassRegistrationRecord* m_Next;
};

// In the class's .cpp. TYPE declares DECLARE_ENGINE_CLASS; INIT and CLEANUP are
// functions without arguments, or nullptr. The class's allocation site is its
// own file.
#define ENGINE_CLASS_REGISTRATION_BODY(TYPE, IS_ABSTRACT, FACTORY, INIT, CLEANUP, ON_REGISTER) \
  void TYPE::RegisterClass() \
  { \
    EnsureClassRegistered(TYPE::Super::kClassID); \
    RegisterObjectClass(TYPE::kClassID, TYPE::Super::kClassID, #TYPE, int(sizeof(TYPE)), FACTORY, IS_ABSTRACT); \
    ON_REGISTER(); \
  } \
  static ClassRegistrationRecord s_ClassRegistration_##TYPE(TYPE::kClassID, &TYPE::RegisterClass, INIT, CLEANUP, \
      &MakePlaceholderObject<TYPE>, int(sizeof(PlaceholderObject<TYPE>)));

#define IMPLEMENT_ENGINE_CLASS(TYPE, INIT, CLEANUP) IMPLEMENT_ENGINE_CLASS_ON_REGISTER(TYPE, INIT, CLEANUP, [] {})

// As IMPLEMENT_ENGINE_CLASS for a class whose subsystem has engine start-up and
// shutdown entries (Runtime/Application/EngineLifecycleHooks.h): ON_REGISTER, a
// function without arguments, installs them when the class registers. InitializeEngine
// builds the registry before it runs its first entry; INIT comes later, with the
// graphics. Registration may run more than once: ON_REGISTER only stores entries.
#define IMPLEMENT_ENGINE_CLASS_ON_REGISTER(TYPE, INIT, CLEANUP, ON_REGISTER) \
  Object* TYPE::Produce(MemoryLabel label, CreationKind kind) \
  { \
    return NewObjectWithLabel<TYPE>(label, __FILE__, __LINE__, label, kind); \
  } \
  ENGINE_CLASS_REGISTRATION_BODY(TYPE, false, &TYPE::Produce, INIT, CLEANUP, ON_REGISTER)

#define IMPLEMENT_ABSTRACT_ENGINE_CLASS(TYPE, INIT, CLEANUP) \
  Object* TYPE::Produce(MemoryLabel, CreationKind) { return nullptr; } \
  ENGINE_CLASS_REGISTRATION_BODY(TYPE, true, &ProduceNothing, INIT, CLEANUP, [] {})
