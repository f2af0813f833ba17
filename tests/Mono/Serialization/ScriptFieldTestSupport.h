#pragma once
// Script objects of FieldScripts.dll through each archive kind, for the field
// serialization tests and the benchmark's checks.

#include <string>
#include <vector>
#include "Mono/MonoTestSupport.h"
#include "Serialize/SerializeTestUtilities.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/Serialization/MonoBehaviourSerialization.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TransferFunctions/PPtrVisitor.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"

enum ScriptArchiveKind { kDirectRead, kSwappedRead, kSafeRead, kSafeSwappedRead };
const char* ScriptArchiveName(ScriptArchiveKind kind);

class ScriptFieldTest : public MonoManagerFixture
{
protected:
  const char* ExtraAssembly() const override { return "FieldScripts.dll"; }
  void SetUp() override;
  void TearDown() override;

  MonoClass* FieldClass(const char* name) const;
  MonoObject* New(const char* className) const;
  // Calls a static method of FieldScripts.dll; a thrown exception fails the test.
  MonoObject* Call(const char* className, const char* method, void** arguments);
  std::string Describe(MonoObject* object, const char* field);
  void SetInt(MonoObject* object, const char* field, int value);
  int GetInt(MonoObject* object, const char* field);
  MonoObject* GetObject(MonoObject* object, const char* field);

  static MemoryStreamBuffer Write(MonoObject* object, MonoClass* klass);
  static TypeTree Tree(MonoObject* object, MonoClass* klass);
  // Reads data written from stored (with its tree) into target through kind.
  static void Read(ScriptArchiveKind kind, const TypeTree& tree, const MemoryStreamBuffer& littleEndian, MonoObject* target, MonoClass* klass);
  static const TypeTree* Child(const TypeTree& node, const char* name);
  static std::vector<std::string> ChildNames(const TypeTree& node);

  GameObject* holder = nullptr;
  Object* transform = nullptr;
  GameObject* other = nullptr;
  Object* otherTransform = nullptr;
};
