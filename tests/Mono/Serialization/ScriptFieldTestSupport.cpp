/*
 * Carries managed objects through TransferScriptInstance, the archive alone deciding what happens:
 * Tree collects a type tree, Write yields little-endian bytes, and Read puts such bytes into
 * another object. Tree and bytes must come from the same object and class, since byte swapping and
 * the safe reader both go by the tree. Fields are reached by name through Mono's embedding
 * functions, and managed code turns values into comparable text. The fixture also owns two game
 * objects whose transforms serve as reference targets.
 */
#include "Mono/Serialization/ScriptFieldTestSupport.h"

#include "Runtime/GameObjects/AddComponent.h"
#include "Runtime/GameObjects/ObjectDestruction.h"
#include "Runtime/Mono/ScriptWrappers.h"

const char* ScriptArchiveName(ScriptArchiveKind kind)
{
  switch (kind)
  {
    case kDirectRead: return "direct";
    case kSwappedRead: return "swapped";
    case kSafeRead: return "safe";
    case kSafeSwappedRead: return "safe big-endian";
  }
  return "?";
}

void ScriptFieldTest::SetUp()
{
  MonoManagerFixture::SetUp();
  // A failed assertion leaves SetUp here, with holder and other still null; TearDown checks for
  // that.
  ASSERT_NE(manager->GetAssemblyImage(3), nullptr) << reloadLog;
  // The safe reader needs these to turn a stored type into the declared one, such as a "UInt8" 200
  // into an int.
  RegisterSafeBinaryReadConversions();
  holder = CreateGameObjectWithComponents(EngineString("Holder"), "Transform", nullptr);
  transform = holder->GetComponentAtIndex(0);
  other = CreateGameObjectWithComponents(EngineString("Other"), "Transform", nullptr);
  otherTransform = other->GetComponentAtIndex(0);
}

void ScriptFieldTest::TearDown()
{
  if (holder != nullptr)
    DestroyObjectImmediate(holder);
  if (other != nullptr)
    DestroyObjectImmediate(other);
  // Comes last, so the game objects are destroyed while the base fixture is still set up.
  MonoManagerFixture::TearDown();
}

MonoClass* ScriptFieldTest::FieldClass(const char* name) const
{
  MonoImage* image = manager->GetAssemblyImage(3);
  MonoClass* klass = image != nullptr ? gMono.mono_class_from_name(image, "", name) : nullptr;
  // Gtest's ASSERT macros need a void function, so a failed lookup is recorded and null still goes
  // back to the caller.
  EXPECT_NE(klass, nullptr) << name;
  return klass;
}

MonoObject* ScriptFieldTest::New(const char* className) const
{
  MonoObject* object = gMono.mono_object_new(gMono.mono_domain_get(), FieldClass(className));
  // Allocation only zeroes the object. This runs the constructor, which supplies the initial
  // values the tests compare.
  gMono.mono_runtime_object_init(object);
  return object;
}

MonoObject* ScriptFieldTest::Call(const char* className, const char* methodName, void** arguments)
{
  // -1 accepts any number of parameters, so overloads of one name can't be told apart here.
  MonoMethod* method = gMono.mono_class_get_method_from_name(FieldClass(className), methodName, -1);
  EXPECT_NE(method, nullptr) << className << "." << methodName;
  if (method == nullptr)
    return nullptr;
  MonoObject* exception = nullptr;
  MonoObject* result = gMono.mono_runtime_invoke(method, nullptr, arguments, &exception);
  EXPECT_EQ(exception, nullptr) << className << "." << methodName << " threw";
  return result;
}

std::string ScriptFieldTest::Describe(MonoObject* object, const char* field)
{
  // The method belongs to AllKinds but is given objects of other classes too, such as
  // CurrentLayout.
  void* arguments[] = {object, CreateMonoString(field)};
  MonoObject* text = Call("AllKinds", "Describe", arguments);
  return ConvertMonoStringToUTF8(reinterpret_cast<MonoString*>(text)).c_str();
}

void ScriptFieldTest::SetInt(MonoObject* object, const char* field, int value)
{
  MonoClassField* f = gMono.mono_class_get_field_from_name(gMono.mono_object_get_class(object), field);
  ASSERT_NE(f, nullptr) << field;
  // Mono takes a value by its address and copies as many bytes as the field has, so the field must
  // be an int.
  gMono.mono_field_set_value(object, f, &value);
}

int ScriptFieldTest::GetInt(MonoObject* object, const char* field)
{
  MonoClassField* f = gMono.mono_class_get_field_from_name(gMono.mono_object_get_class(object), field);
  EXPECT_NE(f, nullptr) << field;
  int value = 0;
  if (f != nullptr)
    gMono.mono_field_get_value(object, f, &value);
  return value;
}

MonoObject* ScriptFieldTest::GetObject(MonoObject* object, const char* field)
{
  MonoClassField* f = gMono.mono_class_get_field_from_name(gMono.mono_object_get_class(object), field);
  EXPECT_NE(f, nullptr) << field;
  MonoObject* value = nullptr;
  if (f != nullptr)
    gMono.mono_field_get_value(object, f, &value);
  return value;
}

MemoryStreamBuffer ScriptFieldTest::Write(MonoObject* object, MonoClass* klass)
{
  MemoryStreamBuffer buffer;
  VectorCacheWriter cacher(buffer);
  DirectBinaryWrite writer(0);
  writer.GetCachedWriter().InitWrite(cacher);
  TransferScriptInstance(writer, object, klass);
  // Completes the cached output, so it has to come before the buffer is returned.
  EXPECT_TRUE(writer.GetCachedWriter().CompleteWriting());
  return buffer;
}

TypeTree ScriptFieldTest::Tree(MonoObject* object, MonoClass* klass)
{
  TypeTree tree;
  TypeTreeGenerator generator(tree, 0);
  // Read enters the root by this same name and type; if the two differed, the safe reader would
  // not find it.
  generator.EnterField("Base", "Generic Mono", nullptr, 0);
  TransferScriptInstance(generator, object, klass);
  generator.LeaveField();
  return tree;
}

void ScriptFieldTest::Read(ScriptArchiveKind kind, const TypeTree& tree, const MemoryStreamBuffer& littleEndian, MonoObject* target, MonoClass* klass)
{
  const bool swapped = kind == kSwappedRead || kind == kSafeSwappedRead;
  MemoryStreamBuffer bytes = littleEndian;
  if (swapped)
  {
    SerializedFileWriter::Bytes plain(littleEndian.begin(), littleEndian.end());
    // Swapping needs the tree to know the width of each value: an int 01 00 00 00 becomes 00 00 00
    // 01, a single byte stays.
    SerializedFileWriter::Bytes big = SerializedFileWriter::SwapToBigEndian(tree, plain);
    bytes.assign(big.data(), big.data() + big.size());
  }
  VectorCacheReader cacher(bytes);
  if (kind == kDirectRead)
  {
    DirectBinaryRead reader(0);
    reader.GetCachedReader().InitRead(cacher, 0, bytes.size());
    TransferScriptInstance(reader, target, klass);
    // Ending exactly at the size shows that the reader consumed what the writer produced.
    EXPECT_EQ(reader.GetCachedReader().EndRead(), bytes.size());
  }
  else if (kind == kSwappedRead)
  {
    DirectBinaryReadSwapped reader(kSwapEndianess);
    reader.GetCachedReader().InitRead(cacher, 0, bytes.size());
    TransferScriptInstance(reader, target, klass);
    EXPECT_EQ(reader.GetCachedReader().EndRead(), bytes.size());
  }
  else
  {
    // Has no such end check, because this reader looks fields up in the tree and may pass over
    // stored ones.
    SafeBinaryRead reader(tree, 0, bytes.size(), swapped ? TransferFlags(kSwapEndianess) : TransferFlags(0));
    reader.InitRead(cacher);
    if (reader.EnterField("Base", "Generic Mono", nullptr) != kNotFound)
    {
      TransferScriptInstance(reader, target, klass);
      reader.LeaveField();
    }
    reader.EndRead();
  }
}

const TypeTree* ScriptFieldTest::Child(const TypeTree& node, const char* name)
{
  // The result points into node, so it is valid only while that tree lives.
  for (const TypeTree& child : node.m_Children)
    if (child.m_Name == name)
      return &child;
  return nullptr;
}

std::vector<std::string> ScriptFieldTest::ChildNames(const TypeTree& node)
{
  std::vector<std::string> names;
  for (const TypeTree& child : node.m_Children)
    names.push_back(child.m_Name.c_str());
  return names;
}
