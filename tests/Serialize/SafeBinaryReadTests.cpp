// Safe reading: data written with one layout of a class and read back with another.
#include <gtest/gtest.h>
#include <climits>
#include <cmath>
#include <map>
#include <random>
#include "SerializeTestUtilities.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "BaseClasses/ObjectTestSupport.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
// Both vector types use the engine's allocator, while Records and Numbers further down use the
// standard one, so the tests read into containers of either kind.
typedef std::vector<SInt32, STLAllocator<SInt32> > IntVector;
typedef std::vector<EngineString, STLAllocator<EngineString> > StringVector;

// Counts occurrences that do not overlap: after a hit the search resumes behind the whole needle,
// so "aaa" holds "aa" once. The needle must not be empty, because the search moves on by its
// length and would never advance.
size_t CountOf(const std::string& text, const std::string& needle)
{
  size_t count = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size()))
    ++count;
  return count;
}

// One corruption report of the block reader names each limit the read passed
// (the object's end and the source's end: one or two lines); never more.
void ExpectOneCorruptionReport(size_t lines, const char* what)
{
  EXPECT_GE(lines, 1u) << what;
  EXPECT_LE(lines, 2u) << what;
}

// Outcome of one read, copied out after EndRead so that a test can look at it when the reader and
// the log capture are already gone.
struct SafeReadResult
{
  bool corrupt = false;
  std::string log;
};

// Writes stored (native or big-endian) with its type tree, then reads current from it.
template<class Stored, class Current>
SafeReadResult ReadAs(Stored& stored, Current& current, bool bigEndian = false, TransferFlags flags = 0,
                      void (*damage)(MemoryStreamBuffer&) = nullptr)
{
  // The reader finds conversions by type name in a shared table, which has to be filled before the
  // first read. Repeating the call is harmless, so each helper makes it for itself and tests do
  // not depend on their order.
  RegisterSafeBinaryReadConversions();
  // The tree describes the layout of stored, never that of current. The reader has only this tree
  // to find the fields, which is how a test makes the two layouts differ.
  TypeTree tree = GenerateTree(stored);
  MemoryStreamBuffer bytes = bigEndian ? WriteBigEndian(stored) : WriteDirect(stored);
  // Damage touches the bytes after the tree is built and before the reader is given their size, so
  // a callback may also change the length. Tree damage needs ReadUnderTree instead.
  if (damage != nullptr)
    damage(bytes);
  // Capturing starts only after the writing, so the returned text holds what was logged while
  // reading.
  LogCapture log;
  VectorCacheReader cacher(bytes);
  // Big-endian bytes are paired with the swap flag here, which is why callers pass only bigEndian.
  // The caller's other flags are kept.
  SafeBinaryRead reader(tree, 0, bytes.size(), flags | (bigEndian ? TransferFlags(kSwapEndianess) : TransferFlags(0)));
  reader.InitRead(cacher);
  reader.Transfer(current, "Base");
  reader.EndRead();
  // EndRead has to hand back each cache block the reader locked. A count above zero means a path
  // through the reader, perhaps one taken for damaged data, left a block locked.
  EXPECT_EQ(cacher.GetLockCount(), 0);
  return SafeReadResult{reader.IsCorrupt(), log.Text()};
}

// ---- Conversions ----

// One field of a runtime-chosen type name.
template<class V>
struct OneField
{
  // The C++ type V and the type name are chosen separately, because several names share one C++
  // type: "int" and "SInt32" are both SInt32. The caller has to set typeName before the object is
  // written or read.
  V value{};
  const char* typeName = "";
  static const char* GetTypeString() { return "OneField"; }
  template<class T> void Transfer(T& t)
  {
    // These constants are written around the value, and the same ones are expected when reading. A
    // conversion that moved the position by the destination's width instead of the source's would
    // make "after" come from the wrong bytes.
    SInt32 before = 0x11111111, after = 0x22222222;
    t.Transfer(before, "before");
    t.TransferWithTypeString(value, "value", typeName);
    t.Transfer(after, "after");
    if constexpr (T::kIsReading)
    {
      // The neighbours prove the converted field was located, not guessed.
      EXPECT_EQ(before, 0x11111111);
      EXPECT_EQ(after, 0x22222222);
    }
  }
};

// An empty object that carries a type into a generic lambda as an ordinary argument; the lambda
// gets the type back through decltype.
template<class T> struct Tag { typedef T type; };

// Turns a type name known only at run time into a C++ type by calling f once with the matching
// Tag. The lambda is compiled for all eleven types, float and double included, so its body must be
// valid for each. An unknown name records a failure and f is not called.
template<class F>
void WithIntegerType(const std::string& name, F f)
{
  if (name == "UInt64") f(Tag<UInt64>());
  else if (name == "SInt32" || name == "int") f(Tag<SInt32>());
  else if (name == "UInt32" || name == "unsigned int") f(Tag<UInt32>());
  else if (name == "UInt16") f(Tag<UInt16>());
  else if (name == "SInt16") f(Tag<SInt16>());
  else if (name == "UInt8") f(Tag<UInt8>());
  else if (name == "SInt8") f(Tag<SInt8>());
  else if (name == "char") f(Tag<char>());
  else if (name == "bool") f(Tag<bool>());
  else if (name == "float") f(Tag<float>());
  else if (name == "double") f(Tag<double>());
  else ADD_FAILURE() << "unknown type " << name;
}

// The destination's bytes, zero-extended to 64 bits.
UInt64 ConvertStored(const char* source, SInt64 storedValue, const char* destination, bool bigEndian)
{
  // Starts at zero because the copy at the end fills only sizeof(D) bytes. On a little-endian host
  // these are the low ones, so a UInt16 holding 0xFFFF comes back as 0xFFFF with nothing above it.
  UInt64 result = 0;
  // Two nested dispatches, first on the source type and then on the destination type, so ReadAs is
  // compiled for every pairing of the types in WithIntegerType.
  WithIntegerType(source, [&](auto sourceTag) {
    typedef typename decltype(sourceTag)::type S;
    OneField<S> stored;
    // The table's 64-bit value is cut to the source type before it is written, so a row must list
    // a value its source type can hold.
    stored.value = S(storedValue);
    stored.typeName = source;
    WithIntegerType(destination, [&](auto destinationTag) {
      typedef typename decltype(destinationTag)::type D;
      OneField<D> current;
      // The fill tells a conversion that produced zero from one that never ran. Without it, the
      // rows expecting 0, such as int 256 to UInt8, would pass even if the field were left alone.
      std::memset(&current.value, 0x5A, sizeof(D));
      current.typeName = destination;
      ReadAs(stored, current, bigEndian);
      std::memcpy(&result, &current.value, sizeof(D));
    });
  });
  return result;
}

struct ConversionCase
{
  const char* source;
  // A signed 64-bit holder fits both the negative sources and the large unsigned ones. The ll
  // suffix keeps 0xFFFFFFFF a positive number here.
  SInt64 stored;
  const char* destination;
  UInt64 expected;   // destination bytes, zero-extended
};

// Expected values are bit patterns, not numbers. SInt8 -128 is the byte 0x80; widened to SInt32 it
// becomes 0xFFFFFF80, and the upper half of the 64 bits stays zero because only four bytes are
// copied. SInt32 INT_MIN read as UInt64 carries its sign through all eight bytes and gives
// 0xFFFFFFFF80000000.
const ConversionCase kConversionCases[] = {
  // Widening keeps the source's sign.
  {"SInt16", -2, "int", 0xFFFFFFFEull},
  {"SInt16", -2, "UInt64", 0xFFFFFFFFFFFFFFFEull},
  {"UInt16", 65535, "int", 65535},
  {"SInt8", -128, "SInt32", 0xFFFFFF80ull},
  {"char", -1, "int", 0xFFFFFFFFull},
  {"SInt32", INT_MIN, "UInt64", 0xFFFFFFFF80000000ull},
  {"UInt32", 0x80000000ll, "UInt64", 0x80000000ull},
  {"unsigned int", 0xFFFFFFFFll, "UInt64", 0xFFFFFFFFull},
  {"UInt8", 200, "SInt16", 200},
  {"bool", 1, "UInt64", 1},
  {"bool", 1, "SInt16", 1},
  // Negative to unsigned: the same bits.
  {"SInt32", -1, "UInt32", 0xFFFFFFFFull},
  {"int", -1, "unsigned int", 0xFFFFFFFFull},
  {"SInt32", -1, "UInt16", 0xFFFF},
  {"SInt32", -1, "UInt8", 0xFF},
  {"SInt16", -32768, "UInt16", 0x8000},
  {"SInt8", -1, "UInt8", 0xFF},
  {"char", -56, "UInt32", 0xFFFFFFC8ull},
  // Unsigned into signed of the same width.
  {"UInt32", 0x80000000ll, "int", 0x80000000ull},
  {"UInt8", 200, "SInt8", 0xC8},
  {"UInt8", 200, "char", 0xC8},
  {"UInt16", 0xFFFF, "SInt16", 0xFFFF},
  // Overflow into a narrower type keeps the low bytes.
  {"int", 256, "UInt8", 0},
  {"UInt64", 0x100000005ll, "UInt32", 5},
  {"UInt64", 0x100000005ll, "SInt32", 5},
  {"UInt64", 0x123456789ABCDEFll, "UInt16", 0xCDEF},
  {"UInt64", 0x123456789ABCDEFll, "SInt8", 0xEF},
  {"SInt16", -32768, "SInt8", 0},
  {"UInt16", 0x1234, "UInt8", 0x34},
  {"unsigned int", 0xFFFFFFFFll, "SInt16", 0xFFFF},
  // To bool: any non-zero value, even when its low bytes are zero.
  {"int", 256, "bool", 1},
  {"UInt64", 0x100000000ll, "bool", 1},
  {"UInt64", 0, "bool", 0},
  {"SInt16", -1, "bool", 1},
  {"UInt8", 0, "bool", 0},
  {"char", 2, "bool", 1},
  {"bool", 1, "bool", 1},
  {"bool", 0, "UInt8", 0},
};

TEST(SafeBinaryReadConversions, TableOfIntegerConversionsInBothByteOrders)
{
  for (const ConversionCase& c : kConversionCases)
  {
    // Byte order must not alter the result, so the source has to be swapped at its own width
    // before it is converted. UInt16 0x1234 is stored big-endian as 12 34; narrowing it to UInt8
    // without the swap would give 0x12 instead of 0x34.
    for (bool bigEndian : {false, true})
    {
      EXPECT_EQ(ConvertStored(c.source, c.stored, c.destination, bigEndian), c.expected)
          << c.source << " " << c.stored << " -> " << c.destination << (bigEndian ? " (big-endian)" : "");
    }
  }
}

TEST(SafeBinaryReadConversions, EveryIntegerPairAndTheTwoFloatPairsAreRegistered)
{
  RegisterSafeBinaryReadConversions();
  RegisterSafeBinaryReadConversions();   // a second call adds nothing
  const char* integers[] = {"UInt64", "SInt32", "UInt32", "int", "unsigned int", "UInt16", "SInt16", "UInt8", "SInt8", "char", "bool"};
  for (const char* from : integers)
  {
    for (const char* to : integers)
    {
      EXPECT_NE(FindConversion(from, to), nullptr) << from << " -> " << to;
      // The value 1 survives every pair.
      EXPECT_EQ(ConvertStored(from, 1, to, false), 1u) << from << " -> " << to;
    }
  }
  EXPECT_NE(FindConversion("float", "double"), nullptr);
  EXPECT_NE(FindConversion("double", "float"), nullptr);
  // A float source has no conversion to an integer, and the name "SInt64" has none to int,
  // although "UInt64" is among the registered names. The lookup goes by name, not by width.
  EXPECT_EQ(FindConversion("float", "int"), nullptr);
  EXPECT_EQ(FindConversion("SInt64", "int"), nullptr);
  // Eleven names paired with each other, themselves included, make 121, and the two float pairs
  // bring it to 123. The count covers the whole table, so a newly registered conversion has to be
  // added here too.
  EXPECT_EQ(GetRegisteredConversionCount(), 123u);
}

TEST(SafeBinaryReadConversions, FloatsWidenAndRoundToNearest)
{
  OneField<double> storedDouble;
  storedDouble.typeName = "double";
  storedDouble.value = 0.1;
  OneField<float> readFloat;
  readFloat.typeName = "float";
  ReadAs(storedDouble, readFloat);
  // Neither type holds 0.1 exactly. The stored double has to be rounded to the nearest float,
  // which is the value the literal 0.1f has; cutting off the extra bits would miss it.
  EXPECT_EQ(readFloat.value, 0.1f);
  // Halfway between two floats rounds to the even one.
  storedDouble.value = 1.0 + std::ldexp(1.0, -24);
  // The neighbouring floats are 1 and 1 + 2^-23, and the stored value lies exactly between them.
  // This read is big-endian, so the eight bytes must be swapped before the rounding.
  ReadAs(storedDouble, readFloat, true);
  EXPECT_EQ(readFloat.value, 1.0f);

  OneField<float> storedFloat;
  storedFloat.typeName = "float";
  storedFloat.value = -1.5f;
  OneField<double> readDouble;
  readDouble.typeName = "double";
  ReadAs(storedFloat, readDouble, true);
  EXPECT_EQ(readDouble.value, -1.5);
}

TEST(SafeBinaryReadConversions, UnregisteredPairKeepsTheValueAndReadingGoesOn)
{
  OneField<float> stored;
  stored.typeName = "float";
  stored.value = 2.5f;
  OneField<SInt32> current;
  current.typeName = "int";
  current.value = 99;
  // A pair without a conversion counts as a difference in layout, not as damage: the object is not
  // marked corrupt and 99 stays in place. The checks inside OneField::Transfer cover the field
  // that follows.
  SafeReadResult result = ReadAs(stored, current);
  EXPECT_EQ(current.value, 99);
  EXPECT_FALSE(result.corrupt);
}

// ---- Layout differences ----

struct StoredLayout
{
  // The order of the transfers in this struct fixes the stream. NamesCountOffset and the literal
  // offsets 4 and 20 in the damage tests are worked out from it, so a moved or added field changes
  // them as well.
  SInt32 number = 0;
  EngineString name;
  IntVector numbers;
  StringVector names;
  float real = 0;
  double extra = 0;
  static const char* GetTypeString() { return "Layout"; }
  template<class T> void Transfer(T& t)
  {
    t.Transfer(number, "number");
    t.Transfer(name, "m_Name");
    t.Transfer(numbers, "numbers");
    t.Transfer(names, "names");
    t.Transfer(real, "real");
    t.Transfer(extra, "extra");
  }
  // The damage tests also depend on these values: a name of 11 characters and four numbers put the
  // names count at byte 40. A longer name or another number shifts each later offset.
  static StoredLayout Sample()
  {
    StoredLayout s;
    s.number = -77;
    s.name = "stored name";
    s.numbers = {1, 2, 3, 40000};
    // Lengths 1, 5, 0 and 10 need different padding and include the empty string. The fields
    // behind this array can therefore be found only by walking it string by string; with their
    // counts the four strings fill bytes 40 to 84.
    s.names = {"a", "bcdef", "", "ghijklmnop"};
    s.real = 6.25f;
    s.extra = 1e10;
    return s;
  }
};

// Reversed order, one field the data lacks, and "extra", "numbers" not asked for.
struct ReorderedLayout
{
  double added = 123.5;
  float real = 0;
  StringVector names;
  EngineString name;
  SInt32 number = 0;
  // Same type string as StoredLayout, so the two layouts differ in their fields only.
  static const char* GetTypeString() { return "Layout"; }
  template<class T> void Transfer(T& t)
  {
    // The stream holds real behind both arrays, yet it is asked for first. The reader has to walk
    // over them to reach it and then go back for names, m_Name and number.
    t.Transfer(real, "real");
    t.Transfer(added, "added");
    t.Transfer(names, "names");
    t.Transfer(name, "m_Name");
    t.Transfer(number, "number");
  }
};

TEST(SafeBinaryRead, ReorderedMissingAndExtraFields)
{
  for (bool bigEndian : {false, true})
  {
    StoredLayout stored = StoredLayout::Sample();
    ReorderedLayout current;
    SafeReadResult result = ReadAs(stored, current, bigEndian);
    EXPECT_FALSE(result.corrupt);
    // Missing, extra and reordered fields are the normal case when old data is loaded, so none of
    // them may log anything.
    EXPECT_EQ(result.log, "");
    EXPECT_EQ(current.real, 6.25f);
    EXPECT_EQ(current.added, 123.5);   // missing: keeps its default
    EXPECT_EQ(current.names, stored.names);
    EXPECT_EQ(current.name, "stored name");
    EXPECT_EQ(current.number, -77);
  }
}

struct OldBounce
{
  // The spelling without the second "h" is the stored name that the rename looks for. Correcting
  // it here would make the test pass through a plain name match, or not at all.
  float m_BounceTreshold = 0;
  SInt32 m_SolverIterationCount = 0;
  static const char* GetTypeString() { return "PhysicsManager"; }
  template<class T> void Transfer(T& t)
  {
    t.Transfer(m_BounceTreshold, "m_BounceTreshold");
    t.Transfer(m_SolverIterationCount, "m_SolverIterationCount");
  }
};

struct NewBounce
{
  SInt32 m_SolverIterationCount = 0;
  float m_BounceThreshold = 0;
  static const char* GetTypeString() { return "PhysicsManager"; }
  template<class T> void Transfer(T& t)
  {
    t.Transfer(m_SolverIterationCount, "m_SolverIterationCount");
    t.Transfer(m_BounceThreshold, "m_BounceThreshold");
  }
};

// The same fields in another class: the rename does not apply to it.
struct OtherClassBounce : NewBounce
{
  // Hides the base's type string while the inherited Transfer stays the same, so the class name is
  // the one thing that differs from NewBounce.
  static const char* GetTypeString() { return "Rigidbody"; }
};

// There is no RegisterFieldRename call here; the test relies on the PhysicsManager rename being in
// place already.
TEST(SafeBinaryRead, RenamedFieldsAreFoundUnderTheirOldNamesForTheirClassOnly)
{
  OldBounce stored;
  stored.m_BounceTreshold = 2.5f;
  stored.m_SolverIterationCount = 9;
  NewBounce current;
  ReadAs(stored, current);
  EXPECT_EQ(current.m_BounceThreshold, 2.5f);
  EXPECT_EQ(current.m_SolverIterationCount, 9);

  OtherClassBounce other;
  // Neither the default 0 nor the stored 2.5, so -1 afterwards shows that the field was not
  // written at all. The solver count is still read, because its name matches without a rename.
  other.m_BounceThreshold = -1;
  ReadAs(stored, other);
  EXPECT_EQ(other.m_BounceThreshold, -1);
  EXPECT_EQ(other.m_SolverIterationCount, 9);
}

struct ScriptStored
{
  SInt32 speedy = 0;
  static const char* GetTypeString() { return "MonoBehaviour"; }
  template<class T> void Transfer(T& t) { t.Transfer(speedy, "speedy"); }
};

struct ScriptCurrent
{
  SInt32 speed = 0;
  static const char* GetTypeString() { return "MonoBehaviour"; }
  template<class T> void Transfer(T& t)
  {
    // The new type name has to be set before speed is transferred, since the lookup of a renamed
    // field uses the name in force at that moment. The constexpr test keeps the call out of the
    // code compiled for writing.
    if constexpr (T::kIsReading)
      t.SetCurrentTypeName("TestScriptClass");
    t.Transfer(speed, "speed");
  }
};

TEST(SafeBinaryRead, RenamesRegisteredForAScriptClassApplyAfterSetCurrentTypeName)
{
  // Arguments are the class, the old field name and the new one. Both structs report
  // "MonoBehaviour", so the rename can only be found under the name that ScriptCurrent sets.
  RegisterFieldRename("TestScriptClass", "speedy", "speed");
  ScriptStored stored;
  stored.speedy = 31;
  ScriptCurrent current;
  ReadAs(stored, current);
  EXPECT_EQ(current.speed, 31);
}

struct Record
{
  EngineString name;
  IntVector values;
  SInt16 small = 0;
  static const char* GetTypeString() { return "Record"; }
  template<class T> void Transfer(T& t)
  {
    t.Transfer(name, "name");
    t.Transfer(values, "values");
    t.Transfer(small, "small");
  }
};

// Differs from Record in each way at once: another order, a widened field and one that the data
// lacks. As an array element it makes the reader match fields by name again inside each element.
struct RecordNow
{
  SInt32 small = 0;    // was SInt16
  IntVector values;
  bool fresh = true;   // not in the data
  EngineString name;
  static const char* GetTypeString() { return "Record"; }
  template<class T> void Transfer(T& t)
  {
    t.Transfer(small, "small");
    t.Transfer(values, "values");
    t.Transfer(fresh, "fresh");
    t.Transfer(name, "name");
  }
};

struct Records
{
  std::vector<std::vector<Record> > groups;
  SInt32 tail = 0;
  static const char* GetTypeString() { return "Records"; }
  template<class T> void Transfer(T& t)
  {
    t.Transfer(groups, "groups");
    t.Transfer(tail, "tail");
  }
};

struct RecordsNow
{
  SInt32 tail = 0;
  std::vector<std::vector<RecordNow> > groups;
  static const char* GetTypeString() { return "Records"; }
  template<class T> void Transfer(T& t)
  {
    // The data holds tail behind all groups, but it is read first. The reader must measure the
    // nested arrays to get past them and later return to their start.
    t.Transfer(tail, "tail");
    t.Transfer(groups, "groups");
  }
};

TEST(SafeBinaryRead, NestedArraysOfRecordsAreReadElementByElement)
{
  Records stored;
  for (int g = 0; g < 4; ++g)
  {
    std::vector<Record> group;
    // Groups hold 3, 10, 17 and 24 records, with names of 0 to 5 characters and 0 to 4 values.
    // Record sizes vary, so no record can be found by multiplying an index by a fixed size.
    for (int r = 0; r < 3 + g * 7; ++r)
    {
      Record record;
      record.name = MakeEngineString(std::string(size_t(r % 6), char('a' + g)));
      for (int v = 0; v < r % 5; ++v)
        record.values.push_back(g * 1000 + r * 10 + v);
      // Negative values make the later widening to SInt32 show whether the sign is kept.
      record.small = SInt16(-r);
      group.push_back(record);
    }
    stored.groups.push_back(group);
  }
  stored.tail = 4242;
  for (bool bigEndian : {false, true})
  {
    RecordsNow current;
    SafeReadResult result = ReadAs(stored, current, bigEndian);
    EXPECT_FALSE(result.corrupt);
    EXPECT_EQ(current.tail, 4242);
    ASSERT_EQ(current.groups.size(), stored.groups.size());
    for (size_t g = 0; g < stored.groups.size(); ++g)
    {
      ASSERT_EQ(current.groups[g].size(), stored.groups[g].size());
      for (size_t r = 0; r < stored.groups[g].size(); ++r)
      {
        const Record& was = stored.groups[g][r];
        const RecordNow& now = current.groups[g][r];
        EXPECT_EQ(now.name, was.name) << g << "/" << r;
        EXPECT_EQ(now.values, was.values) << g << "/" << r;
        EXPECT_EQ(now.small, SInt32(was.small)) << g << "/" << r;   // converted from SInt16
        EXPECT_TRUE(now.fresh);
      }
    }
  }
}

// With one type string for every E, the stored and the current array differ in their element type
// alone.
template<class E>
struct Numbers
{
  std::vector<E> values;
  static const char* GetTypeString() { return "Numbers"; }
  template<class T> void Transfer(T& t) { t.Transfer(values, "values"); }
};

TEST(SafeBinaryRead, ArrayElementsOfAnotherTypeAreConvertedOneByOne)
{
  for (bool bigEndian : {false, true})
  {
    Numbers<SInt16> stored;
    stored.values = {-2, 5, 32767, -32768};
    Numbers<SInt32> asInt;
    ReadAs(stored, asInt, bigEndian);
    // The extra parentheses keep the commas of the braced list from being taken as separators of
    // macro arguments.
    EXPECT_EQ(asInt.values, (std::vector<SInt32>{-2, 5, 32767, -32768}));

    Numbers<UInt8> asBytes;
    ReadAs(stored, asBytes, bigEndian);
    // Each element keeps its low byte: -2 is 0xFFFE and gives 0xFE, 32767 is 0x7FFF and gives
    // 0xFF, -32768 is 0x8000 and gives 0.
    EXPECT_EQ(asBytes.values, (std::vector<UInt8>{0xFE, 5, 0xFF, 0}));

    // No conversion: the right count of default elements.
    Numbers<float> asFloat;
    ReadAs(stored, asFloat, bigEndian);
    EXPECT_EQ(asFloat.values, (std::vector<float>{0, 0, 0, 0}));
  }
}

struct Vec3
{
  float x = 0, y = 0, z = 0;
  static const char* GetTypeString() { return "Vector3f"; }
  template<class T> void Transfer(T& t) { t.Transfer(x, "x"); t.Transfer(y, "y"); t.Transfer(z, "z"); }
};
struct Vec2
{
  float x = 0, y = 0;
  static const char* GetTypeString() { return "Vector2f"; }
  template<class T> void Transfer(T& t) { t.Transfer(x, "x"); t.Transfer(y, "y"); }
};
struct Vec4
{
  // No stored type in these tests has a w, so the default of 9 must still be there after the read.
  float x = 0, y = 0, z = 0, w = 9;
  static const char* GetTypeString() { return "Vector4f"; }
  template<class T> void Transfer(T& t) { t.Transfer(x, "x"); t.Transfer(y, "y"); t.Transfer(z, "z"); t.Transfer(w, "w"); }
};

template<class V>
struct Points
{
  V single;
  std::vector<V> many;
  SInt32 after = 0;
  static const char* GetTypeString() { return "Points"; }
  template<class T> void Transfer(T& t)
  {
    t.Transfer(single, "single");
    t.Transfer(many, "many");
    // Read behind the array, this value comes out right only if the reader stepped over the
    // elements by their stored size.
    t.Transfer(after, "after");
  }
};

TEST(SafeBinaryRead, AliasedValueTypesAreReadByFieldName)
{
  Points<Vec3> stored;
  stored.single = {1, 2, 3};
  // Each component is computed from the index, so an element taken from the wrong position shows
  // in its value: element 7 is (7, -7, 49) and element 12 is (12, -12, 144).
  for (int i = 0; i < 30; ++i)
    stored.many.push_back({float(i), float(-i), float(i * i)});
  stored.after = 5;

  Points<Vec3> same;
  ReadAs(stored, same, true);
  ASSERT_EQ(same.many.size(), 30u);
  EXPECT_EQ(same.many[29].z, 841.f);   // fixed-size elements indexed directly
  EXPECT_EQ(same.after, 5);

  Points<Vec2> flat;
  // Elements are still stepped by the stored Vector3f, 12 bytes each. Element 7 begins 84 bytes
  // into the array; stepping by the 8 bytes of a Vector2f would land at 56, inside element 4.
  ReadAs(stored, flat);
  EXPECT_EQ(flat.single.x, 1.f);
  EXPECT_EQ(flat.single.y, 2.f);
  ASSERT_EQ(flat.many.size(), 30u);
  EXPECT_EQ(flat.many[7].x, 7.f);
  EXPECT_EQ(flat.many[7].y, -7.f);
  EXPECT_EQ(flat.after, 5);

  Points<Vec4> wide;
  ReadAs(stored, wide, true);
  EXPECT_EQ(wide.single.z, 3.f);
  EXPECT_EQ(wide.single.w, 9.f);
  EXPECT_EQ(wide.many[12].z, 144.f);
  EXPECT_EQ(wide.many[12].w, 9.f);

  // Aliases go one way only: a stored Vector2f is no Vector3f.
  Points<Vec2> storedFlat;
  storedFlat.single = {4, 5};
  Points<Vec3> fromFlat;
  // Filled with 7 so that a field the reader refuses can be told from one read as 4 or from a
  // default of 0.
  fromFlat.single = {7, 7, 7};
  ReadAs(storedFlat, fromFlat);
  EXPECT_EQ(fromFlat.single.x, 7.f);
}

struct MapUnder
{
  std::map<SInt32, EngineString> table;
  // The container's type name is a member, so the same std::map can be stored as "vector_map" and
  // read back as "map".
  const char* typeName = "map";
  static const char* GetTypeString() { return "Tables"; }
  template<class T> void Transfer(T& t) { t.TransferWithTypeString(table, "table", typeName); }
};

struct PairsUnder
{
  std::vector<std::pair<SInt32, EngineString> > table;
  static const char* GetTypeString() { return "Tables"; }
  template<class T> void Transfer(T& t) { t.Transfer(table, "table"); }
};

TEST(SafeBinaryRead, ContainerAliasesGoOneWay)
{
  MapUnder stored;
  stored.typeName = "vector_map";
  stored.table = {{3, "three"}, {-1, "minus one"}};
  MapUnder current;
  ReadAs(stored, current);
  EXPECT_EQ(current.table, stored.table);

  // A stored map is accepted where a vector is transferred now ...
  MapUnder storedMap;
  storedMap.table = {{1, "x"}};
  PairsUnder asVector;
  ReadAs(storedMap, asVector);
  ASSERT_EQ(asVector.table.size(), 1u);
  EXPECT_EQ(asVector.table[0].second, "x");

  // ... but a stored vector is not where a map is.
  PairsUnder storedVector;
  storedVector.table = {{2, "y"}};
  MapUnder asMap;
  asMap.table = {{9, "kept"}};
  ReadAs(storedVector, asMap);
  // The size is checked before the lookup because operator[] on a missing key would insert an
  // entry. One entry under key 9 shows that the map was neither cleared nor filled from the stored
  // vector.
  EXPECT_EQ(asMap.table.size(), 1u);
  EXPECT_EQ(asMap.table[9], "kept");
}

struct Reference
{
  SInt32 instanceID = 0;
  static const char* GetTypeString() { return "PPtr<Object>"; }
  template<class T> void Transfer(T& t) { t.TransferPPtrInstanceID(instanceID); }
};

struct ScriptReference
{
  // typeName applies to the field, not to Reference, whose own type string stays "PPtr<Object>".
  // The tests vary only this name to see which stored references are accepted.
  Reference ref;
  const char* typeName = "PPtr<MonoBehaviour>";
  static const char* GetTypeString() { return "Holder"; }
  template<class T> void Transfer(T& t) { t.TransferWithTypeString(ref, "m_Ref", typeName); }
};

TEST(SafeBinaryRead, ScriptReferenceTypesAcceptAnyStoredReference)
{
  ScriptReference stored;
  stored.ref.instanceID = -10004;
  ScriptReference current;
  current.typeName = "PPtr<$PlayerController>";
  ReadAs(stored, current);
  EXPECT_EQ(current.ref.instanceID, -10004);

  // Other reference types only through an alias.
  ScriptReference mismatched;
  mismatched.typeName = "PPtr<Mesh>";
  // Differs from the stored -10004, so 6 afterwards means that the reference was refused and left
  // unchanged.
  mismatched.ref.instanceID = 6;
  ReadAs(stored, mismatched);
  EXPECT_EQ(mismatched.ref.instanceID, 6);

  stored.typeName = "PPtr<EditorExtension>";
  ScriptReference aliased;
  aliased.typeName = "PPtr<Object>";
  ReadAs(stored, aliased, true);
  EXPECT_EQ(aliased.ref.instanceID, -10004);
}

// A reference stored by an older writer with a narrower path ID.
struct NarrowStoredReference
{
  SInt32 m_FileID = 0;
  SInt16 m_PathID = 0;
  static const char* GetTypeString() { return "PPtr<Object>"; }
  template<class T> void Transfer(T& t)
  {
    t.Transfer(m_FileID, "m_FileID");
    t.Transfer(m_PathID, "m_PathID");
  }
};

template<class R>
struct OneReference
{
  R ref;
  static const char* GetTypeString() { return "Holder"; }
  template<class T> void Transfer(T& t) { t.Transfer(ref, "m_Ref"); }
};

TEST(SafeBinaryRead, FileReferencesBecomeInstanceIDsThroughThePersistentManager)
{
  // Has to outlive the reads, as the translation of file ID and path ID goes through it.
  ScopedPersistentManager persistent;   // path ID n is instance ID 2n
  OneReference<NarrowStoredReference> stored;
  stored.ref.m_PathID = 21;
  OneReference<Reference> current;
  current.ref.instanceID = 99;
  ReadAs(stored, current, true, kReadWriteFromSerializedFile);
  // File ID 0 with path ID 21 becomes 2 x 21 = 42. The path ID is stored as SInt16 here, so it has
  // to be widened before it is translated.
  EXPECT_EQ(current.ref.instanceID, 42);

  // Without file mode the stored file ID is the instance ID itself.
  stored.ref.m_FileID = -10008;
  // The stored path ID is still 21 and is ignored in this mode; only the file ID reaches
  // instanceID.
  ReadAs(stored, current, false, 0);
  EXPECT_EQ(current.ref.instanceID, -10008);
}

struct Versioned
{
  SInt32 value = 0;
  int declared = 1;
  int storedVersion = -1;
  bool current = false;
  bool atMostOne = false;
  static const char* GetTypeString() { return "Versioned"; }
  template<class T> void Transfer(T& t)
  {
    // Declared ahead of the queries below, which compare the version stored in the tree with this
    // one. When writing, the same call puts the version into the data's description.
    t.DeclareVersion(declared);
    t.Transfer(value, "value");
    // The same Transfer is also compiled for the writers and the tree generator, so the version
    // queries are limited to the one type they are used with here.
    if constexpr (std::is_same_v<T, SafeBinaryRead>)
    {
      current = t.IsStoredVersionCurrent();
      atMostOne = t.IsStoredVersionAtMost(1);
      // Asks for version 2 first and then for 1; zero means that neither matched. The initial -1
      // would mean the queries never ran.
      storedVersion = t.IsStoredVersion(2) ? 2 : t.IsStoredVersion(1) ? 1 : 0;
    }
  }
};

TEST(SafeBinaryRead, StoredVersionsAreComparedWithTheDeclaredOne)
{
  Versioned stored;
  stored.value = 8;
  Versioned current;
  current.declared = 2;
  ReadAs(stored, current);
  EXPECT_EQ(current.value, 8);
  EXPECT_FALSE(current.current);
  EXPECT_TRUE(current.atMostOne);
  EXPECT_EQ(current.storedVersion, 1);

  stored.declared = 2;
  Versioned upToDate;
  upToDate.declared = 2;
  ReadAs(stored, upToDate);
  EXPECT_TRUE(upToDate.current);
  EXPECT_FALSE(upToDate.atMostOne);
  EXPECT_EQ(upToDate.storedVersion, 2);
}

struct WithBlob
{
  std::vector<UInt8> blob;
  SInt32 after = 0;
  static const char* GetTypeString() { return "WithBlob"; }
  template<class T> void Transfer(T& t)
  {
    // When writing, the size comes from the vector. When reading, the vector is empty at first and
    // the header call replaces size with the stored one.
    SInt32 size = SInt32(blob.size());
    t.TransferBlobHeader(size, "m_Data");
    // The vector must be resized before the next call, which takes data() as its destination. A
    // reader that rejects the stored size leaves an empty vector and copies nothing.
    if constexpr (T::kIsReading)
      blob.resize(size_t(size));
    t.TransferBlobBytes(size, blob.data());
    t.Transfer(after, "after");
  }
};

TEST(SafeBinaryRead, RawBlocksAreReadAfterTheirSize)
{
  // 301 is no multiple of four, so "after" is found only if writer and reader agree on where the
  // bytes behind the block continue. The values wrap at 256, so 37 x 7 = 259 is stored as 3.
  WithBlob stored;
  for (int i = 0; i < 301; ++i)
    stored.blob.push_back(UInt8(i * 7));
  stored.after = -3;
  WithBlob current;
  ReadAs(stored, current);
  EXPECT_EQ(current.blob, stored.blob);
  EXPECT_EQ(current.after, -3);
}

TEST(SafeBinaryRead, RootNameMismatchIsReportedAndReadAnyway)
{
  RegisterSafeBinaryReadConversions();
  StoredLayout stored = StoredLayout::Sample();
  TypeTree tree = GenerateTree(stored);
  // The root is renamed in the tree while the read below still asks for "Base". ReadAs builds its
  // own tree, which is why the steps are written out here.
  tree.m_Name = "Other";
  MemoryStreamBuffer bytes = WriteDirect(stored);
  LogCapture log;
  VectorCacheReader cacher(bytes);
  SafeBinaryRead reader(tree, 0, bytes.size(), 0);
  reader.InitRead(cacher);
  ReorderedLayout current;
  reader.Transfer(current, "Base");
  reader.EndRead();
  EXPECT_EQ(log.Count("name != m_OldBaseType->m_Name"), 1u);
  EXPECT_EQ(current.number, -77);
}

TEST(SafeBinaryRead, ObjectsAfterOthersInTheSameSourceUseAbsolutePositions)
{
  RegisterSafeBinaryReadConversions();
  StoredLayout first = StoredLayout::Sample();
  StoredLayout second = StoredLayout::Sample();
  // Forty strings of 29 characters take 36 bytes each with count and padding, 1440 in all, far
  // more than the first object's names.
  second.names.assign(40, "a longer name crossing blocks");
  second.number = 555;
  TypeTree tree = GenerateTree(second);
  MemoryStreamBuffer bytes = WriteDirect(first);
  size_t base = bytes.size();
  // The second object was padded relative to its own start. Its alignment also holds at the new
  // position only if the first object's size is a multiple of four.
  ASSERT_EQ(base % 4, 0u);
  MemoryStreamBuffer more = WriteDirect(second);
  bytes.insert(bytes.end(), more.begin(), more.end());

  VectorCacheReader cacher(bytes);
  // Takes the object's start and its length, not its end. The tree may come from second alone, as
  // both objects have the same type.
  SafeBinaryRead reader(tree, base, more.size(), 0);
  reader.InitRead(cacher);
  ReorderedLayout current;
  reader.Transfer(current, "Base");
  reader.EndRead();
  EXPECT_FALSE(reader.IsCorrupt());
  EXPECT_EQ(current.number, 555);
  EXPECT_EQ(current.names, second.names);
  EXPECT_EQ(current.real, 6.25f);
}

// ---- Damaged data ----

struct SkipsNames
{
  // The defaults 1, 2 and 3 match nothing in the sample, so a field that still holds its default
  // was not read.
  SInt32 number = 1;
  float real = 2;
  double extra = 3;
  static const char* GetTypeString() { return "Layout"; }
  template<class T> void Transfer(T& t)
  {
    // Both extra and real lie behind the two arrays, so asking for them forces the reader to walk
    // over the damaged counts although the arrays themselves are not requested.
    t.Transfer(extra, "extra");
    t.Transfer(real, "real");
    t.Transfer(number, "number");
  }
};

// Byte offset of the names count in StoredLayout::Sample's stream.
size_t NamesCountOffset()
{
  // number, name (4 + 11, padded to 16), numbers (4 + 16)
  return 4 + 16 + 20;
}

// Overwrites four bytes in the host's byte order, so it suits streams written by WriteDirect.
// There is no bounds check; the offset must leave four bytes in the buffer.
void SetWord(MemoryStreamBuffer& bytes, size_t offset, SInt32 value) { std::memcpy(bytes.data() + offset, &value, 4); }

TEST(SafeBinaryReadDamage, ImpossibleCountsMarkTheObjectCorruptWithoutLongWalks)
{
  struct Case { const char* what; void (*damage)(MemoryStreamBuffer&); };
  // Byte 20 is the count of numbers, behind number (4 bytes) and m_Name (16). There 0x7FFFFFFF
  // elements of 4 bytes make 0x1FFFFFFFC, which in 32 bits would wrap to -4 and seem to fit. Four
  // bytes past the names count is the length of the first string.
  const Case cases[] = {
    {"walked string array", [](MemoryStreamBuffer& b) { SetWord(b, NamesCountOffset(), 0x7FFFFFFF); }},
    {"negative count", [](MemoryStreamBuffer& b) { SetWord(b, NamesCountOffset(), -5); }},
    {"fixed array past 4 GiB", [](MemoryStreamBuffer& b) { SetWord(b, 20, 0x7FFFFFFF); }},
    {"string inside the array", [](MemoryStreamBuffer& b) { SetWord(b, NamesCountOffset() + 4, 0x40000000); }},
  };
  for (const Case& c : cases)
  {
    StoredLayout stored = StoredLayout::Sample();
    SkipsNames current;
    SafeReadResult result = ReadAs(stored, current, false, 0, c.damage);
    EXPECT_TRUE(result.corrupt) << c.what;
    ExpectOneCorruptionReport(CountOf(result.log, kCorruptedMessage), c.what);
    // Fields that need the damaged walk keep their values.
    EXPECT_EQ(current.extra, 3.0) << c.what;
    EXPECT_EQ(current.real, 2.0f) << c.what;
  }
}

TEST(SafeBinaryReadDamage, ImpossibleCountsAllocateNothing)
{
  struct Case { const char* what; size_t offset; };
  // Offset 4 is the length of m_Name, directly behind number. One field is damaged per case, and
  // the whole StoredLayout is then read.
  const Case cases[] = {{"string vector", NamesCountOffset()}, {"int vector", 20}, {"string", 4}};
  for (const Case& c : cases)
  {
    StoredLayout stored = StoredLayout::Sample();
    MemoryStreamBuffer bytes = WriteDirect(stored);
    SetWord(bytes, c.offset, 0x7FFFFFF0);
    TypeTree tree = GenerateTree(stored);
    LogCapture log;
    VectorCacheReader cacher(bytes);
    SafeBinaryRead reader(tree, 0, bytes.size(), 0);
    reader.InitRead(cacher);
    StoredLayout current;
    current.names = {"kept"};
    current.numbers = {7};
    current.name = "kept";
    reader.Transfer(current, "Base");
    reader.EndRead();
    EXPECT_TRUE(reader.IsCorrupt()) << c.what;
    // The limits are the sample's own sizes: 4 names, 4 numbers and a name of 11 characters. They
    // allow the fields in front of the damage to be read normally and the others to keep what was
    // put there, but no growth towards the false count.
    EXPECT_LE(current.names.size(), 4u) << c.what;
    EXPECT_LE(current.numbers.size(), 4u) << c.what;
    EXPECT_LE(current.name.size(), 11u) << c.what;
    ExpectOneCorruptionReport(log.Count(kCorruptedMessage), c.what);
  }
}

TEST(SafeBinaryReadDamage, TruncatedDataKeepsTheFieldsBeyondTheEnd)
{
  // Cuts at 0, 3, 6 and so on up to 57 fall inside counts, text and padding alike. The field real
  // begins at byte 84, so no cut reaches it, and a length of 0 has to be reported as corrupt too.
  for (size_t keep = 0; keep < 60; keep += 3)
  {
    StoredLayout stored = StoredLayout::Sample();
    ReorderedLayout current;
    TypeTree tree = GenerateTree(stored);
    MemoryStreamBuffer bytes = WriteDirect(stored);
    bytes.resize_uninitialized(keep);
    // Lets the allocation end close to the cut, so that a read beyond it does not fall silently
    // into leftover capacity.
    bytes.shrink_to_fit();
    size_t reports;
    bool corrupt;
    {
      LogCapture log;
      VectorCacheReader cacher(bytes);
      SafeBinaryRead reader(tree, 0, bytes.size(), 0);
      reader.InitRead(cacher);
      current.real = -8;
      reader.Transfer(current, "Base");
      reader.EndRead();
      corrupt = reader.IsCorrupt();
      reports = log.Count(kCorruptedMessage);
    }
    EXPECT_TRUE(corrupt) << keep;
    EXPECT_EQ(current.real, -8.f) << keep;   // stored last: never in reach
    ExpectOneCorruptionReport(reports, ("truncated " + std::to_string(keep)).c_str());
  }
}

TEST(SafeBinaryReadDamage, BlobLargerThanTheDataReadsAsEmpty)
{
  WithBlob stored;
  stored.blob.assign(10, 1);
  stored.after = 4;
  WithBlob current;
  // The block's size is the first word of the stream. After rejecting it the reader hands back a
  // size of zero, so the resize in WithBlob::Transfer allocates nothing.
  SafeReadResult result = ReadAs(stored, current, false, 0, [](MemoryStreamBuffer& b) { SetWord(b, 0, 0x7FFFFFFF); });
  EXPECT_TRUE(result.corrupt);
  EXPECT_TRUE(current.blob.empty());
}
}

namespace
{
// Walks the tree depth first and changes each child with a chance of one in sixteen while budget
// lasts. The budget is shared by reference across the whole recursion. The root itself is never
// changed, and a tree can come out unchanged when no draw hits.
void MutateTree(TypeTree& node, std::mt19937& rng, int& budget)
{
  for (TypeTree& child : node.m_Children)
  {
    if (budget > 0 && rng() % 16 == 0)
    {
      --budget;
      switch (rng() % 4)
      {
        // One draw in three gives -7, the others 0 to 69999. The unsigned operand turns -7 into a
        // huge number for a moment, and the cast brings it back.
        case 0: child.m_ByteSize = SInt32(rng() % 3 == 0 ? -7 : rng() % 70000); break;
        case 1: child.m_IsArray = !child.m_IsArray; break;
        case 2: child.m_MetaFlag ^= 0x4000u | 0x8000u; break;
        default: child.m_Type = "int"; break;
      }
    }
    MutateTree(child, rng, budget);
  }
}

// Damaged bytes or trees: every read ends, reads nothing outside the object and
// leaves the reader's stacks balanced.
TEST(SafeBinaryReadDamage, RandomDamageNeverEscapesTheObject)
{
  RegisterSafeBinaryReadConversions();
  Records stored;
  for (int g = 0; g < 3; ++g)
  {
    std::vector<Record> group(size_t(2 + g));
    for (size_t r = 0; r < group.size(); ++r)
    {
      group[r].name = "name";
      group[r].values = {1, 2, 3};
    }
    stored.groups.push_back(group);
  }
  // Both originals stay constant and each round damages a fresh copy, so damage does not add up
  // over the rounds.
  const TypeTree cleanTree = GenerateTree(stored);
  const MemoryStreamBuffer clean = WriteDirect(stored);
  // A fixed seed gives the same damage on each run, so the round number printed by a failure is
  // enough to repeat it.
  std::mt19937 rng(20261219);
  size_t corrupt = 0;
  for (int round = 0; round < 1500; ++round)
  {
    TypeTree tree = cleanTree;
    MemoryStreamBuffer bytes = clean;
    // Two rounds in three overwrite one to four bytes; the third changes the tree instead. An
    // overwritten byte may get its old value again.
    if (round % 3 != 0)
    {
      for (int flips = 1 + int(rng() % 4); flips > 0; --flips)
        bytes[rng() % bytes.size()] = UInt8(rng());
    }
    else
    {
      int budget = 1 + int(rng() % 3);
      MutateTree(tree, rng, budget);
    }
    bytes.shrink_to_fit();   // reads past the end are caught by the sanitizers
    bool wasCorrupt;
    size_t groups = 0, elements = 0;
    {
      LogCapture log;
      VectorCacheReader cacher(bytes);
      // Odd rounds read the native bytes as swapped, so the counts are wrong there even where the
      // random damage did little. Half of the tree rounds are odd and combine both.
      SafeBinaryRead reader(tree, 0, bytes.size(), (round & 1) != 0 ? TransferFlags(kSwapEndianess) : TransferFlags(0));
      reader.InitRead(cacher);
      RecordsNow current;
      reader.Transfer(current, "Base");
      reader.EndRead();
      wasCorrupt = reader.IsCorrupt();
      groups = current.groups.size();
      for (const auto& group : current.groups)
        elements += group.size();
    }
    // Counts are bounded by the bytes that could hold them.
    ASSERT_LE(groups, bytes.size()) << round;
    // Each group is limited by the bytes of the whole object, so the total is limited by the
    // number of groups times that size.
    ASSERT_LE(elements, groups * bytes.size()) << round;
    corrupt += wasCorrupt ? 1 : 0;
  }
  // Without a single corrupt round the limits above would have been checked on intact data only.
  EXPECT_GT(corrupt, 0u);
}
}

namespace
{
// Wraps a string in N vectors: Nested<2> is a vector of vectors of EngineString. The
// specialization for 0 ends the recursion.
template<int N> struct Nested { typedef std::vector<typename Nested<N - 1>::type> type; };
template<> struct Nested<0> { typedef EngineString type; };

// N has to be given explicitly, as in Fill<11>, because the compiler cannot deduce it from a type
// nested in a template.
template<int N>
void Fill(typename Nested<N>::type& value, int seed)
{
  // The constexpr branch stops the recursion at compile time; with a plain if, Fill<-1> would be
  // compiled as well.
  if constexpr (N == 0)
    value = MakeEngineString(std::string(size_t(seed % 5), char('a' + seed % 26)));
  else
  {
    // One element for an even seed and two for an odd one, so no level is empty and the depth is
    // reached everywhere. Seed 3 gives two elements with seeds 4 and 5, which in turn hold one and
    // two.
    value.resize(size_t(1 + seed % 2));
    for (size_t i = 0; i < value.size(); ++i)
      Fill<N - 1>(value[i], seed + int(i) + 1);
  }
}

template<class V>
struct Deep
{
  SInt32 before = 0;
  V value;
  SInt32 after = 0;
  static const char* GetTypeString() { return "Deep"; }
  template<class T> void Transfer(T& t)
  {
    t.Transfer(before, "before");
    t.Transfer(value, "value");
    t.Transfer(after, "after");
  }
};

// Deeper than the positions kept inside the reader: the rest spill to the heap.
TEST(SafeBinaryRead, DeeplyNestedArraysRoundTrip)
{
  Deep<Nested<11>::type> stored;
  // From seed 3 the eleven levels branch into 233 strings of 0 to 4 characters, enough for
  // differing sizes at each depth without a large stream.
  Fill<11>(stored.value, 3);
  stored.before = 1;
  stored.after = 2;
  for (bool bigEndian : {false, true})
  {
    Deep<Nested<11>::type> current;
    SafeReadResult result = ReadAs(stored, current, bigEndian);
    EXPECT_FALSE(result.corrupt);
    EXPECT_EQ(current.value, stored.value);
    EXPECT_EQ(current.before, 1);
    EXPECT_EQ(current.after, 2);
  }
}
}

namespace
{
template<class E>
struct EngineArray
{
  // Same type string and field name as Numbers, so data written from a std::vector can be read
  // into the engine's own array type.
  dynamic_array<E> values;
  static const char* GetTypeString() { return "Numbers"; }
  template<class T> void Transfer(T& t) { t.Transfer(values, "values"); }
};

TEST(SafeBinaryRead, EngineDynamicArraysAreFilledLikeVectors)
{
  for (bool bigEndian : {false, true})
  {
    Numbers<SInt16> stored;
    stored.values = {-2, 7, 300};
    // The first read converts each SInt16 to SInt32, the second one below takes the elements
    // without conversion, so both ways of filling the array are covered.
    EngineArray<SInt32> converted;
    ReadAs(stored, converted, bigEndian);
    ASSERT_EQ(converted.values.size(), 3u);
    EXPECT_EQ(converted.values[0], -2);
    EXPECT_EQ(converted.values[2], 300);

    EngineArray<SInt16> same;
    ReadAs(stored, same, bigEndian);
    ASSERT_EQ(same.values.size(), 3u);
    EXPECT_EQ(same.values[1], 7);
  }
}
}

namespace
{
// Reads current from bytes under a stored tree the caller may have damaged.
template<class Current>
SafeReadResult ReadUnderTree(const TypeTree& tree, const MemoryStreamBuffer& bytes, Current& current, TransferFlags flags = 0)
{
  // The same steps as ReadAs, except that the tree is passed in and not generated from a value, so
  // damage done to it survives. Bytes and tree must match in byte order with the flags, as no swap
  // flag is added here.
  RegisterSafeBinaryReadConversions();
  LogCapture log;
  VectorCacheReader cacher(bytes);
  SafeBinaryRead reader(tree, 0, bytes.size(), flags);
  reader.InitRead(cacher);
  reader.Transfer(current, "Base");
  reader.EndRead();
  EXPECT_EQ(cacher.GetLockCount(), 0);
  return SafeReadResult{reader.IsCorrupt(), log.Text()};
}

// Returns the first child of that name by reference, so the caller can alter the tree in place and
// nest calls to go deeper. If none matches, it records a failure and returns node itself, as a
// reference has to refer to something.
TypeTree& ChildNamed(TypeTree& node, const char* name)
{
  for (TypeTree& child : node.m_Children)
    if (child.m_Name == name)
      return child;
  ADD_FAILURE() << "no child " << name;
  return node;
}

struct Nothing
{
  static const char* GetTypeString() { return "Nothing"; }
  template<class T> void Transfer(T&) {}
};

template<class E>
struct CountedThenAfter
{
  std::vector<E, STLAllocator<E> > values;
  SInt32 after = 0;
  static const char* GetTypeString() { return "Counted"; }
  template<class T> void Transfer(T& t)
  {
    t.Transfer(values, "values");
    t.Transfer(after, "after");
  }
};

// Shares the type string of CountedThenAfter but asks only for the last field, so the reader has
// to skip values without reading it.
struct AfterOnly
{
  SInt32 after = -1;
  static const char* GetTypeString() { return "Counted"; }
  template<class T> void Transfer(T& t) { t.Transfer(after, "after"); }
};

// A single field under OneField's type string, so a tree generated from OneField fits it. Both
// members are given in braces when it is created.
template<class V>
struct LoneField
{
  V value;
  const char* typeName;
  static const char* GetTypeString() { return "OneField"; }
  template<class T> void Transfer(T& t) { t.TransferWithTypeString(value, "value", typeName); }
};

// An element stored as zero bytes once let any count pass (count x 0 fits), so a
// tiny file asked for billions of elements.
TEST(SafeBinaryReadDamage, ZeroByteElementsCountAsOneByteAgainstWhatRemains)
{
  const SInt32 counts[] = {1000};
  for (SInt32 count : counts)
  {
    {
      CountedThenAfter<SInt32> stored;
      stored.values = {1, 2, 3};
      stored.after = 9;
      TypeTree tree = GenerateTree(stored);
      // The path goes from the field to its Array node and on to "data", which describes one
      // element. Only the description says zero bytes; the stream still holds four per element.
      ChildNamed(ChildNamed(ChildNamed(tree, "values"), "Array"), "data").m_ByteSize = 0;
      MemoryStreamBuffer bytes = WriteDirect(stored);
      // The array is the first field, so its count is at offset 0. Behind it 16 bytes remain,
      // three elements and after, and 1000 elements at one byte each do not fit.
      SetWord(bytes, 0, count);
      CountedThenAfter<SInt32> current;
      current.after = -1;
      SafeReadResult result = ReadUnderTree(tree, bytes, current);
      EXPECT_TRUE(result.corrupt) << count;
      EXPECT_TRUE(current.values.empty()) << count;
      ExpectOneCorruptionReport(CountOf(result.log, kCorruptedMessage), "int elements of size 0");
    }
    {
      // Elements with no fields at all are stored as zero bytes each.
      CountedThenAfter<Nothing> stored;
      stored.values.resize(2);
      TypeTree tree = GenerateTree(stored);
      // Confirms the premise of this block: here the zero size comes from the type itself and not
      // from a changed tree.
      ASSERT_EQ(ChildNamed(ChildNamed(ChildNamed(tree, "values"), "Array"), "data").m_ByteSize, 0);
      MemoryStreamBuffer bytes = WriteDirect(stored);
      SetWord(bytes, 0, count);
      CountedThenAfter<Nothing> current;
      SafeReadResult result = ReadUnderTree(tree, bytes, current);
      EXPECT_TRUE(result.corrupt) << count;
      EXPECT_TRUE(current.values.empty()) << count;
    }
    {
      // Skipped, not read: the walk past the array bounds the count the same way.
      CountedThenAfter<SInt32> stored;
      stored.values = {1, 2, 3};
      stored.after = 9;
      TypeTree tree = GenerateTree(stored);
      ChildNamed(ChildNamed(ChildNamed(tree, "values"), "Array"), "data").m_ByteSize = 0;
      MemoryStreamBuffer bytes = WriteDirect(stored);
      SetWord(bytes, 0, count);
      AfterOnly current;
      SafeReadResult result = ReadUnderTree(tree, bytes, current);
      EXPECT_TRUE(result.corrupt) << count;
      // The position of after depends on the refused count, so it cannot be found and -1 stays.
      EXPECT_EQ(current.after, -1) << count;
    }
  }
  // Empty elements no more than the bytes that remain are still read.
  CountedThenAfter<Nothing> stored;
  // Only the four bytes of after remain behind the count, so four elements at one byte each just
  // fit. The elements take up nothing in the stream, and after is then read directly behind the
  // count.
  stored.values.resize(4);
  stored.after = 3;
  CountedThenAfter<Nothing> current;
  SafeReadResult result = ReadAs(stored, current);
  EXPECT_FALSE(result.corrupt);
  EXPECT_EQ(current.values.size(), 4u);
  EXPECT_EQ(current.after, 3);
}

// A stored leaf of a primitive type whose byte size is not that primitive's is
// damage, whether read as it is or through a conversion.
TEST(SafeBinaryReadDamage, LeafSizeContradictingItsPrimitiveIsDamage)
{
  struct Case { const char* currentType; SInt32 storedSize; };
  // The stored type is "int" in each row, and only its claimed size and the type asked for vary.
  // Size 2 read as UInt16 and size 8 read as UInt64 match the destination, yet they are damage
  // because the stored primitive has 4 bytes.
  const Case cases[] = {{"int", 0}, {"int", 2}, {"int", 8}, {"UInt16", 2}, {"UInt64", 8}, {"bool", 3}};
  for (const Case& c : cases)
  {
    OneField<SInt32> stored;
    stored.value = 77;
    stored.typeName = "int";
    TypeTree tree = GenerateTree(stored);
    ChildNamed(tree, "value").m_ByteSize = c.storedSize;
    MemoryStreamBuffer bytes = WriteDirect(stored);
    bool corrupt = false;
    std::string log;
    // The result is copied to variables outside, because the type of plain exists only inside the
    // lambda.
    WithIntegerType(c.currentType, [&](auto tag) {
      typedef typename decltype(tag)::type D;
      // OneField's neighbour checks do not hold once the tree is damaged.
      LoneField<D> plain{D(5), c.currentType};
      SafeReadResult result = ReadUnderTree(tree, bytes, plain);
      corrupt = result.corrupt;
      log = result.log;
      EXPECT_EQ(plain.value, D(5)) << c.currentType << " " << c.storedSize;
    });
    EXPECT_TRUE(corrupt) << c.currentType << " stored as " << c.storedSize << " bytes";
    ExpectOneCorruptionReport(CountOf(log, kCorruptedMessage), c.currentType);
  }
}

struct ValueTypes
{
  std::vector<Vector2f> v2;
  std::vector<Vector3f> v3;
  // The one engine array among standard vectors, so both container kinds are filled with
  // multi-component values.
  dynamic_array<Vector4f> v4;
  std::vector<Quaternionf> rotations;
  std::vector<ColorRGBAf> colors;
  std::vector<ColorRGBA32> bytes;
  std::vector<Rectf> rects;
  std::vector<AABB> boxes;
  std::vector<Matrix4x4f> matrices;
  std::vector<float> reals;
  std::vector<UInt16> shorts;
  std::vector<SInt64> longs;
  SInt32 after = 0;
  static const char* GetTypeString() { return "ValueTypes"; }
  template<class T> void Transfer(T& t)
  {
    t.Transfer(v2, "v2");
    t.Transfer(v3, "v3");
    t.Transfer(v4, "v4");
    t.Transfer(rotations, "rotations");
    t.Transfer(colors, "colors");
    t.Transfer(bytes, "bytes");
    t.Transfer(rects, "rects");
    t.Transfer(boxes, "boxes");
    t.Transfer(matrices, "matrices");
    t.Transfer(reals, "reals");
    t.Transfer(shorts, "shorts");
    t.Transfer(longs, "longs");
    t.Transfer(after, "after");
  }
};

// Compares raw memory, so values must agree bit for bit. It checks no length: both sides must hold
// at least size bytes.
bool SameBytes(const void* a, const void* b, size_t size) { return std::memcmp(a, b, size) == 0; }

TEST(SafeBinaryRead, SequencesOfValueTypesInBothByteOrders)
{
  ValueTypes stored;
  for (int i = 0; i < 5; ++i)
  {
    // Quarters and their small multiples are exact in binary, so writing and reading have to give
    // back identical bits.
    const float f = float(i) + 0.25f;
    stored.v2.push_back(Vector2f(f, -f));
    stored.v3.push_back(Vector3f(f, -f, f * 3));
    stored.v4.push_back(Vector4f(f, 2 * f, 3 * f, 4 * f));
    stored.rotations.push_back(Quaternionf(f, -f, 0.5f, 1));
    stored.colors.push_back(ColorRGBAf(f, 0.5f, 0.25f, 1));
    stored.bytes.push_back(ColorRGBA32(UInt8(i), 2, 3, 200));
    stored.rects.push_back(Rectf(f, 1, 2, 3 + f));
    stored.boxes.push_back(AABB(Vector3f(f, 0, 1), Vector3f(1, 2, f)));
    Matrix4x4f m;
    for (int k = 0; k < 16; ++k)
      m.m_Data[k] = float(k * 10 + i);
    stored.matrices.push_back(m);
    stored.reals.push_back(f * 7);
    stored.shorts.push_back(UInt16(0x1234 + i));
    // Eight different bytes in the first value show a swap that is missing or done in halves. The
    // largest factor, 5, still fits in 64 bits.
    stored.longs.push_back(SInt64(0x0102030405060708LL) * (i + 1));
  }
  stored.after = 4242;
  for (bool bigEndian : {false, true})
  {
    ValueTypes current;
    SafeReadResult result = ReadAs(stored, current, bigEndian);
    EXPECT_FALSE(result.corrupt) << bigEndian;
    ASSERT_EQ(current.v3.size(), 5u) << bigEndian;
    EXPECT_TRUE(SameBytes(current.v2.data(), stored.v2.data(), 5 * sizeof(Vector2f))) << bigEndian;
    EXPECT_TRUE(SameBytes(current.v3.data(), stored.v3.data(), 5 * sizeof(Vector3f))) << bigEndian;
    ASSERT_EQ(current.v4.size(), 5u) << bigEndian;
    EXPECT_TRUE(SameBytes(&current.v4[0], &stored.v4[0], 5 * sizeof(Vector4f))) << bigEndian;
    EXPECT_TRUE(SameBytes(current.rotations.data(), stored.rotations.data(), 5 * sizeof(Quaternionf))) << bigEndian;
    EXPECT_TRUE(SameBytes(current.colors.data(), stored.colors.data(), 5 * sizeof(ColorRGBAf))) << bigEndian;
    ASSERT_EQ(current.bytes.size(), 5u) << bigEndian;
    EXPECT_TRUE(SameBytes(current.bytes.data(), stored.bytes.data(), 5 * sizeof(ColorRGBA32))) << bigEndian;
    EXPECT_TRUE(SameBytes(current.rects.data(), stored.rects.data(), 5 * sizeof(Rectf))) << bigEndian;
    EXPECT_TRUE(SameBytes(current.boxes.data(), stored.boxes.data(), 5 * sizeof(AABB))) << bigEndian;
    ASSERT_EQ(current.matrices.size(), 5u) << bigEndian;
    EXPECT_TRUE(SameBytes(current.matrices.data(), stored.matrices.data(), 5 * sizeof(Matrix4x4f))) << bigEndian;
    EXPECT_EQ(current.reals, stored.reals) << bigEndian;
    EXPECT_EQ(current.shorts, stored.shorts) << bigEndian;
    EXPECT_EQ(current.longs, stored.longs) << bigEndian;
    EXPECT_EQ(current.after, 4242) << bigEndian;
  }
}
}

namespace
{
// Value types as older data stored them.
struct StoredBitField
{
  UInt32 bits = 0;
  // A member and not a constant, so one struct can write the data of either version.
  int version = 1;
  static const char* GetTypeString() { return "BitField"; }
  template<class T> void Transfer(T& t)
  {
    t.DeclareVersion(version);
    t.Transfer(bits, "m_Bits");
  }
};

struct StoredVector3WithoutZ
{
  float x = 0, y = 0;
  static const char* GetTypeString() { return "Vector3f"; }
  template<class T> void Transfer(T& t)
  {
    t.Transfer(x, "x");
    t.Transfer(y, "y");
  }
};
}

TEST(SafeBinaryReadValueTypes, VersionOneLayerMasksWithLayerFiveGainTheUpperSixteenLayers)
{
  // Layer five is bit 0x20. In version 1, 0x21 has it and gains 0xFFFF0000, which gives
  // 0xFFFF0021; 0x1 lacks it and stays as it is. Version 2 data is never extended, even with the
  // bit set.
  struct Row { int version; UInt32 stored; UInt32 read; } rows[] = {
    {1, 0x21, 0xFFFF0021u},
    {1, 0x1, 0x1},
    {1, 0x20, 0xFFFF0020u},
    {2, 0x21, 0x21},
  };
  for (const Row& row : rows)
  {
    StoredBitField stored;
    stored.bits = row.stored;
    stored.version = row.version;
    // Bits set in both halves beforehand show that the read replaces the whole mask and does not
    // merge into the old one.
    BitField current(0x5A5A5A5Au);
    ReadAs(stored, current);
    EXPECT_EQ(current.m_Bits, row.read) << "version " << row.version << " value " << row.stored;
  }
}

TEST(SafeBinaryReadValueTypes, StoredVector3fWithoutZKeepsTheRunningZ)
{
  StoredVector3WithoutZ stored;
  stored.x = 1.5f;
  stored.y = -2.0f;
  // The value is itself the root object here. x and y must be overwritten, while 7 marks the
  // component that the data lacks and that has to stay.
  Vector3f current(9.0f, 9.0f, 7.0f);
  SafeReadResult result = ReadAs(stored, current);
  EXPECT_FALSE(result.corrupt);
  EXPECT_EQ(current.x, 1.5f);
  EXPECT_EQ(current.y, -2.0f);
  EXPECT_EQ(current.z, 7.0f);
}
