// The safe reader's field plan: every object read with a plan reads exactly as
// it reads without one, whatever was read with the plan before.
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <random>
#include <sstream>
#include "SerializeTestUtilities.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/SafeReadFieldPlan.h"

namespace
{
typedef std::vector<SInt32, STLAllocator<SInt32> > IntVector;

struct PlanRecord
{
  // Initialised to 0 here, while the reading structs start their fields at -1, so a field the
  // reader never set can be told from a stored zero.
  UInt8 flag = 0;   // padded to 4 after it
  float a = 0;
  EngineString label;
  SInt32 gone = 0;
  static const char* GetTypeString() { return "PlanRecord"; }
  template<class T> void Transfer(T& t)
  {
    t.Transfer(flag, "flag");
    t.AlignTo4();
    t.Transfer(a, "a");
    t.Transfer(label, "label");
    t.Transfer(gone, "gone");
  }
};

// Stored: fields of fixed and varying size, three fields of one name, records
// whose class has since changed, and fields the readers do not ask for.
struct PlanStored
{
  SInt32 number = 0;
  EngineString name;
  IntVector numbers;
  std::vector<PlanRecord> records;
  float v[3] = {0, 0, 0};
  double extra = 0;
  float real = 0;
  static const char* GetTypeString() { return "PlanLayout"; }
  template<class T> void Transfer(T& t)
  {
    t.Transfer(number, "number");
    t.Transfer(name, "m_Name");
    t.Transfer(numbers, "numbers");
    t.Transfer(records, "records");
    // Three separate fields that share the name "v", not an array. A name alone therefore does not
    // settle which stored field is meant: the first request for "v" has to get v[0], the next
    // v[1], and so on.
    for (float& value : v)
      t.Transfer(value, "v");
    t.Transfer(extra, "extra");
    t.Transfer(real, "real");
  }
  // Builds each object from its seed alone, so a test can work out the expected text by hand. The
  // name has 0, 3, 6, 9 or 12 characters, the integers number 0 to 3 and the records 0 to 2,
  // cycling with periods 5, 4 and 3. That combination of sizes first repeats after 60 seeds, so
  // fields behind them keep moving from one object to the next.
  static PlanStored Make(int seed)
  {
    PlanStored s;
    s.number = seed * 7 - 3;
    s.name = EngineString(size_t(seed % 5) * 3, char('a' + seed % 26));
    for (int i = 0; i < seed % 4; ++i)
      s.numbers.push_back(seed + i);
    for (int i = 0; i < (seed + 1) % 3; ++i)
    {
      PlanRecord r;
      r.flag = UInt8(seed + i);
      r.a = float(seed) * 0.5f + float(i);
      r.label = EngineString(size_t((seed + i) % 4), 'x');
      r.gone = -seed;
      s.records.push_back(r);
    }
    s.v[0] = float(seed) + 0.25f;
    s.v[1] = float(seed) + 0.5f;
    s.v[2] = float(seed) + 0.75f;
    s.extra = seed * 1e3;
    s.real = float(seed) / 8.0f;
    return s;
  }
};

// The record now: reordered, without "gone", the flag widened.
struct PlanRecordNow
{
  EngineString label;
  float a = -1;
  SInt32 flag = -1;
  static const char* GetTypeString() { return "PlanRecord"; }
  template<class T> void Transfer(T& t)
  {
    t.Transfer(label, "label");
    t.Transfer(a, "a");
    // The stored flag is a single byte with padding after it, and no AlignTo4 is called here. The
    // widened value and the start of the next record must come out right without this class's
    // help.
    t.Transfer(flag, "flag");
  }
};

// Asks for fields in an order unlike the stored one: "real" is stored last and requested first,
// "number" the reverse. "numbers" and "extra" are not requested, so the reader has to get past
// them. The initial values survive where nothing is found and so show up in Describe.
struct PlanCurrent
{
  float real = -1;
  float v[3] = {-1, -1, -1};
  std::vector<PlanRecordNow> records;
  EngineString name = "unset";
  SInt32 number = -1;
  double added = 42;   // not in the data
  // PlanStored, PlanCurrent, PlanOther and ShortLayout return this same string, which makes them
  // versions of one type rather than four different ones.
  static const char* GetTypeString() { return "PlanLayout"; }
  template<class T> void Transfer(T& t)
  {
    t.Transfer(real, "real");
    for (float& value : v)
      t.Transfer(value, "v");
    t.Transfer(records, "records");
    t.Transfer(name, "m_Name");
    t.Transfer(number, "number");
    t.Transfer(added, "added");
  }
  // Gives the text that the tests compare instead of the fields. Two reads that both yield a NaN
  // from damaged bytes can then still match, which comparing the floats with == would not allow.
  // Floats print with the stream's default six significant digits.
  std::string Describe() const
  {
    std::ostringstream out;
    out << real << " v " << v[0] << "," << v[1] << "," << v[2] << " '" << name.c_str() << "' " << number << " " << added << " [";
    for (const PlanRecordNow& r : records)
      out << "(" << r.label.c_str() << " " << r.a << " " << r.flag << ")";
    out << "]";
    return out.str();
  }
};

// Another class under the same stored type: other fields, in stored order.
struct PlanOther
{
  SInt32 number = -1;
  IntVector numbers;
  // Asked for once although three are stored, so it takes the first: 5.25 for seed 5.
  float v = -1;
  // Has no stored counterpart, so 9 must remain. It is requested between two fields that do exist,
  // so a failed search must not disturb the one for "extra" that follows.
  float missing = 9;
  double extra = -1;
  static const char* GetTypeString() { return "PlanLayout"; }
  template<class T> void Transfer(T& t)
  {
    t.Transfer(number, "number");
    t.Transfer(numbers, "numbers");
    t.Transfer(v, "v");
    t.Transfer(missing, "missing");
    t.Transfer(extra, "extra");
  }
  std::string Describe() const
  {
    std::ostringstream out;
    // Puts the number of integers in the text, not their values. Seed 5 gives 5 * 7 - 3 = 32, then
    // 5 % 4 = 1 integer, then 5.25, the untouched 9 and 5 * 1000 = 5000.
    out << number << " " << numbers.size() << " " << v << " " << missing << " " << extra;
    return out.str();
  }
};

struct Stored
{
  TypeTree tree;
  std::vector<MemoryStreamBuffer> objects;
};

Stored WriteObjects(int count, bool bigEndian)
{
  RegisterSafeBinaryReadConversions();
  Stored stored;
  PlanStored sample = PlanStored::Make(0);
  // One tree serves every object: it describes the fields and their types, while the lengths of
  // strings and arrays are in each object's bytes. Any seed would do for the sample.
  stored.tree = GenerateTree(sample);
  for (int i = 0; i < count; ++i)
  {
    PlanStored value = PlanStored::Make(i);
    stored.objects.push_back(bigEndian ? WriteBigEndian(value) : WriteDirect(value));
  }
  return stored;
}

// Reads one whole object and returns it as text. A null plan gives the plain read that serves as
// the reference, and a non-null plan keeps what it learned for the caller's next read. The caller
// owns the plan and should use it again only where carrying over its contents is the point of the
// test.
template<class Current>
std::string Read(const TypeTree& tree, const MemoryStreamBuffer& bytes, bool bigEndian, SafeReadFieldPlan* plan, bool* corrupt = nullptr)
{
  // Declared before the reader that works on it, so it is destroyed after the reader.
  VectorCacheReader cacher(bytes);
  SafeBinaryRead reader(tree, 0, bytes.size(), bigEndian ? TransferFlags(kSwapEndianess) : TransferFlags(0));
  reader.InitRead(cacher);
  reader.SetFieldPlan(plan);
  Current current;
  reader.Transfer(current, "Base");
  // The reading is finished before IsCorrupt is asked, so the verdict covers the complete object.
  // ReadPacked keeps the same order.
  reader.EndRead();
  if (corrupt != nullptr)
    *corrupt = reader.IsCorrupt();
  return current.Describe();
}

TEST(SafeReadFieldPlan, ObjectsReadWithThePlanReadAsWithout)
{
  for (bool bigEndian : {false, true})
  {
    Stored stored = WriteObjects(40, bigEndian);
    // A new plan for each byte order, shared by the 40 objects of that order. Object 0 fills it
    // and the later ones, with other string and array lengths, are read with what it holds.
    SafeReadFieldPlan plan;
    for (size_t i = 0; i < stored.objects.size(); ++i)
      EXPECT_EQ(Read<PlanCurrent>(stored.tree, stored.objects[i], bigEndian, &plan),
                Read<PlanCurrent>(stored.tree, stored.objects[i], bigEndian, nullptr)) << "object " << i << (bigEndian ? " big-endian" : "");
    EXPECT_GT(plan.GetNodeCount(), 1u) << "the records' fields have a node of their own";
  }
}

TEST(SafeReadFieldPlan, FieldsOfOneNameAreReadInTurn)
{
  Stored stored = WriteObjects(3, false);
  SafeReadFieldPlan plan;
  // The first round fills the plan and the second reads with it filled. Remembered matches must
  // start again at the first "v", or the second round would shift the three values. The first 20
  // characters are exactly "0.25 v 2.25,2.5,2.75": 2 / 8 = 0.25, then 2 plus each fraction.
  for (int round = 0; round < 2; ++round)
    EXPECT_EQ(Read<PlanCurrent>(stored.tree, stored.objects[2], false, &plan).substr(0, 20), "0.25 v 2.25,2.5,2.75") << round;
}

TEST(SafeReadFieldPlan, AnotherClassOnTheSamePlanReadsItsOwnFields)
{
  // What one class asked for tells nothing about what the next one asks for.
  Stored stored = WriteObjects(6, false);
  SafeReadFieldPlan plan;
  // The two classes take turns, so after the first read each one finds a plan last used by the
  // other, which asks for different fields in a different order.
  for (size_t i = 0; i < stored.objects.size(); ++i)
  {
    const MemoryStreamBuffer& bytes = stored.objects[i];
    EXPECT_EQ(Read<PlanCurrent>(stored.tree, bytes, false, &plan), Read<PlanCurrent>(stored.tree, bytes, false, nullptr)) << i;
    EXPECT_EQ(Read<PlanOther>(stored.tree, bytes, false, &plan), Read<PlanOther>(stored.tree, bytes, false, nullptr)) << i;
  }
  EXPECT_EQ(Read<PlanOther>(stored.tree, stored.objects[5], false, &plan), "32 1 5.25 9 5000");
}

// The same stored type in a shorter form.
struct ShortRecord
{
  float a = 0;
  static const char* GetTypeString() { return "PlanRecord"; }
  template<class T> void Transfer(T& t) { t.Transfer(a, "a"); }
};
struct ShortLayout
{
  std::vector<ShortRecord> records;
  float real = 0;
  static const char* GetTypeString() { return "PlanLayout"; }
  template<class T> void Transfer(T& t)
  {
    t.Transfer(records, "records");
    t.Transfer(real, "real");
  }
};

TEST(SafeReadFieldPlan, AnotherStoredTreeEmptiesThePlan)
{
  Stored first = WriteObjects(2, false);
  SafeReadFieldPlan plan;
  // Only the effect on the plan matters here, so the text is dropped.
  Read<PlanCurrent>(first.tree, first.objects[1], false, &plan);

  // The same type with records that lost their label: the plan's matches were
  // children of the first tree.
  ShortLayout value;
  // Two records, the first left at a = 0. The records read as "( 0 -1)" and "( 3.5 -1)": an empty
  // label, the stored a, and the flag's initial -1, since neither label nor flag is stored. The
  // name stays 'unset' and the number -1 for the same reason.
  value.records.resize(2);
  value.records[1].a = 3.5f;
  value.real = 0.125f;
  TypeTree tree = GenerateTree(value);
  MemoryStreamBuffer bytes = WriteDirect(value);
  std::string withPlan = Read<PlanCurrent>(tree, bytes, false, &plan);
  EXPECT_EQ(withPlan, Read<PlanCurrent>(tree, bytes, false, nullptr));
  EXPECT_EQ(withPlan, "0.125 v -1,-1,-1 'unset' -1 42 [( 0 -1)( 3.5 -1)]");
}

struct PlanRenamedStored
{
  SInt32 m_Speedy = 0;
  static const char* GetTypeString() { return "PlanRenamed"; }
  template<class T> void Transfer(T& t) { t.Transfer(m_Speedy, "m_Speedy"); }
};

struct PlanRenamedNow
{
  SInt32 m_Speed = -1;
  static const char* GetTypeString() { return "PlanRenamed"; }
  template<class T> void Transfer(T& t)
  {
    // This name, not the type string "PlanRenamed", is the one the test registers its rename
    // under, so the two strings must stay equal. With if constexpr the call is compiled only for
    // transfer classes that read, and others need not offer it.
    if constexpr (T::kIsReading)
      t.SetCurrentTypeName("PlanRenamedTestClass");
    t.Transfer(m_Speed, "m_Speed");
  }
  std::string Describe() const { return std::to_string(m_Speed); }
};

TEST(SafeReadFieldPlan, ARenameRegisteredLaterIsFoundWithAPlanFilledBefore)
{
  RegisterSafeBinaryReadConversions();
  PlanRenamedStored value;
  value.m_Speedy = 17;
  TypeTree tree = GenerateTree(value);
  MemoryStreamBuffer bytes = WriteDirect(value);
  SafeReadFieldPlan plan;
  // This read leaves the plan with a search for "m_Speed" that found nothing. If the plan held on
  // to that result for good, the read after the rename would give -1 again instead of 17.
  EXPECT_EQ(Read<PlanRenamedNow>(tree, bytes, false, &plan), "-1") << "no rename yet: not found";
  RegisterFieldRename("PlanRenamedTestClass", "m_Speedy", "m_Speed");
  EXPECT_EQ(Read<PlanRenamedNow>(tree, bytes, false, &plan), "17");
}

TEST(SafeReadFieldPlan, DamagedObjectsAfterGoodOnesReadAsWithout)
{
  Stored stored = WriteObjects(8, false);
  SafeReadFieldPlan plan;
  // The fixed seed makes a failing round repeatable, since the standard defines the exact sequence
  // of mt19937.
  std::mt19937 rng(20261219);
  size_t corrupt = 0;
  for (int round = 0; round < 600; ++round)
  {
    const MemoryStreamBuffer& clean = stored.objects[size_t(round) % stored.objects.size()];
    // An undamaged read of the same object comes first in each round, so the damaged one starts
    // from a plan filled by good data and not by the previous round's damage.
    Read<PlanCurrent>(stored.tree, clean, false, &plan);
    MemoryStreamBuffer bytes = clean;
    // Overwrites one to three bytes at random positions. A new value can equal the old one, so a
    // round may leave the object unchanged.
    for (int flips = 1 + int(rng() % 3); flips > 0; --flips)
      bytes[rng() % bytes.size()] = UInt8(rng());
    // Asks for a capacity equal to the size, so that a read past the end leaves the allocation
    // instead of landing in spare room.
    bytes.shrink_to_fit();
    bool corruptWith = false, corruptWithout = false;
    std::string with, without;
    {
      // Lives for the two damaged reads only; the comparisons below run after it is gone.
      LogCapture log;
      with = Read<PlanCurrent>(stored.tree, bytes, false, &plan, &corruptWith);
      without = Read<PlanCurrent>(stored.tree, bytes, false, nullptr, &corruptWithout);
    }
    ASSERT_EQ(with, without) << round;
    ASSERT_EQ(corruptWith, corruptWithout) << round;
    corrupt += corruptWith ? 1 : 0;
  }
  // Without this the test would also pass if no damage had ever been noticed, and the equal
  // verdicts above would prove little.
  EXPECT_GT(corrupt, 0u);
}

// Fields at fixed offsets from their node's start, read in place: a small field
// padded to 4 before them, a value type, arrays of fixed-size elements read one
// element at a time, then fields after a string.
struct PlacedPoint
{
  float x = 0, y = 0, z = 0;
  static const char* GetTypeString() { return "PlacedPoint"; }
  template<class T> void Transfer(T& t) { t.Transfer(x, "x"); t.Transfer(y, "y"); t.Transfer(z, "z"); }
};

struct PlacedStored
{
  UInt8 flag = 0;
  float a = 0;
  SInt32 b = 0;
  PlacedPoint c;
  IntVector ints;
  std::vector<PlacedPoint> points;
  EngineString name;
  float after = 0;
  static const char* GetTypeString() { return "PlacedLayout"; }
  template<class T> void Transfer(T& t)
  {
    t.Transfer(flag, "flag");
    t.AlignTo4();
    t.Transfer(a, "a");
    t.Transfer(b, "b");
    t.Transfer(c, "c");
    t.Transfer(ints, "ints");
    t.Transfer(points, "points");
    t.Transfer(name, "m_Name");
    t.Transfer(after, "after");
  }
  // Both array lengths follow seed % 3: remainder 0 gives no integers and one point, 1 gives one
  // integer and two points, 2 gives two integers and no points. The name has seed % 6 characters.
  // Seed 8 therefore has two integers, no points and the name "ll", and its flag is 8 * 37 = 296,
  // which wraps to 40 in a byte.
  static PlacedStored Make(int seed)
  {
    PlacedStored s;
    s.flag = UInt8(seed * 37);
    s.a = float(seed) * 0.5f;
    s.b = -seed * 1001;
    s.c = {float(seed) + 0.25f, float(seed) + 0.5f, float(seed) + 0.75f};
    for (int i = 0; i < seed % 3; ++i)
      s.ints.push_back(70000 * seed + i);   // beyond 16 bits: the narrowing shows
    for (int i = 0; i < (seed + 1) % 3; ++i)
      s.points.push_back({float(i), float(seed), -float(i)});
    s.name = EngineString(size_t(seed % 6), char('k' + seed % 7));
    s.after = float(seed) / 4.0f;
    return s;
  }
};

// The point now: fields reordered, one gone.
struct PlacedPointNow
{
  float z = -1, x = -1;
  static const char* GetTypeString() { return "PlacedPoint"; }
  template<class T> void Transfer(T& t) { t.Transfer(z, "z"); t.Transfer(x, "x"); }
};

typedef std::vector<SInt16, STLAllocator<SInt16> > ShortVector;

// The class now: the same fields in stored order, "b" gone, the integers narrowed,
// the points changed, one field added.
struct PlacedNow
{
  UInt8 flag = 1;
  float a = -1;
  PlacedPoint c = {-1, -1, -1};
  ShortVector ints;
  std::vector<PlacedPointNow> points;
  EngineString name = "unset";
  float after = -1;
  float added = 9;
  static const char* GetTypeString() { return "PlacedLayout"; }
  template<class T> void Transfer(T& t)
  {
    t.Transfer(flag, "flag");
    t.AlignTo4();
    t.Transfer(a, "a");
    // On a 4-byte boundary the flag and its padding take bytes 0 to 3, "a" 4 to 7 and the
    // unrequested "b" 8 to 11, so "c" starts at 12 and not where "a" ended.
    t.Transfer(c, "c");
    t.Transfer(ints, "ints");
    t.Transfer(points, "points");
    t.Transfer(name, "m_Name");
    t.Transfer(after, "after");
    t.Transfer(added, "added");
  }
  std::string Describe() const
  {
    std::ostringstream out;
    out << int(flag) << " " << a << " (" << c.x << "," << c.y << "," << c.z << ") [";
    for (SInt16 value : ints)
      out << value << " ";
    out << "] [";
    for (const PlacedPointNow& p : points)
      out << "(" << p.z << "," << p.x << ")";
    out << "] '" << name.c_str() << "' " << after << " " << added;
    return out.str();
  }
};

// The same fields read the other way round.
struct PlacedBackwards
{
  float after = -1;
  EngineString name = "unset";
  PlacedPoint c = {-1, -1, -1};
  float a = -1;
  UInt8 flag = 1;
  static const char* GetTypeString() { return "PlacedLayout"; }
  template<class T> void Transfer(T& t)
  {
    t.Transfer(after, "after");
    t.Transfer(name, "m_Name");
    t.Transfer(c, "c");
    t.Transfer(a, "a");
    t.Transfer(flag, "flag");
  }
  std::string Describe() const
  {
    std::ostringstream out;
    out << after << " '" << name.c_str() << "' (" << c.x << "," << c.y << "," << c.z << ") " << a << " " << int(flag);
    return out.str();
  }
};

// Many objects in one stream, object i starting at i modulo 4 past a 4-byte
// boundary (those off it misread their padding, as damage), some straddling the
// cacher's 256-byte blocks.
struct PackedObjects
{
  TypeTree tree;
  MemoryStreamBuffer bytes;
  std::vector<std::pair<size_t, size_t> > ranges;   // start, size
};

PackedObjects PackPlacedObjects(int count, bool bigEndian)
{
  RegisterSafeBinaryReadConversions();
  PackedObjects packed;
  PlacedStored sample = PlacedStored::Make(0);
  packed.tree = GenerateTree(sample);
  for (int i = 0; i < count; ++i)
  {
    // Adds filler until the object's start has the wanted remainder. If the stream's size has
    // remainder 3 and the object needs 1, two bytes go in. The filler lies outside the recorded
    // ranges.
    while (packed.bytes.size() % 4 != size_t(i % 4))
      packed.bytes.push_back(UInt8(0xEE));
    PlacedStored value = PlacedStored::Make(i);
    MemoryStreamBuffer object = bigEndian ? WriteBigEndian(value) : WriteDirect(value);
    // Must come before the insert, while the size of the stream is still the object's start.
    packed.ranges.emplace_back(packed.bytes.size(), object.size());
    packed.bytes.insert(packed.bytes.end(), object.begin(), object.end());
  }
  return packed;
}

struct PackedRead
{
  std::string value;
  bool corrupt = false;
  // The verdict counts as well as the text: equal values with only one read reported corrupt are a
  // mismatch. The != used further down is derived from this operator by C++20.
  bool operator==(const PackedRead& other) const { return value == other.value && corrupt == other.corrupt; }
};

// Lets gtest print both sides of a failed comparison as text instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const PackedRead& read)
{
  return out << read.value << (read.corrupt ? " corrupt" : "");
}

// Takes the bytes apart from the packed set, so a damaged copy can be read with the tree and
// ranges of the original. The reader gets the object's start and size within the stream, not a
// stream of its own.
template<class Current>
PackedRead ReadPacked(const PackedObjects& packed, const MemoryStreamBuffer& bytes, size_t index, bool bigEndian, SafeReadFieldPlan* plan)
{
  VectorCacheReader cacher(bytes);
  SafeBinaryRead reader(packed.tree, packed.ranges[index].first, packed.ranges[index].second, bigEndian ? TransferFlags(kSwapEndianess) : TransferFlags(0));
  reader.InitRead(cacher);
  reader.SetFieldPlan(plan);
  Current current;
  reader.Transfer(current, "Base");
  PackedRead read;
  reader.EndRead();
  read.corrupt = reader.IsCorrupt();
  read.value = current.Describe();
  return read;
}

// Damages one object at a time (the plan filled by a clean read of it first) and
// checks the read with the plan against the one without; gives how many of the
// damaged reads were reported corrupt, so callers can tell damage was seen.
template<class Current>
size_t DamagedReadsMatchWithout(const PackedObjects& packed, SafeReadFieldPlan& plan, unsigned seed, int rounds, bool bigEndian)
{
  std::mt19937 rng(seed);
  size_t corrupt = 0;
  for (int round = 0; round < rounds; ++round)
  {
    const size_t index = size_t(round) % packed.ranges.size();
    ReadPacked<Current>(packed, packed.bytes, index, bigEndian, &plan);
    MemoryStreamBuffer bytes = packed.bytes;
    const auto [start, size] = packed.ranges[index];
    // The positions stay inside this object's range, so its neighbours and the filler keep their
    // bytes.
    for (int flips = 1 + int(rng() % 3); flips > 0; --flips)
      bytes[start + rng() % size] = UInt8(rng());
    PackedRead with, without;
    {
      LogCapture log;
      with = ReadPacked<Current>(packed, bytes, index, bigEndian, &plan);
      without = ReadPacked<Current>(packed, bytes, index, bigEndian, nullptr);
    }
    // An EXPECT and an explicit break, because the ASSERT macros need a function that returns void
    // and this one returns a count. Stopping at the first mismatch keeps one error from being
    // reported hundreds of times.
    EXPECT_EQ(with, without) << round << (bigEndian ? " big-endian" : "");
    if (with != without)
      break;
    corrupt += with.corrupt ? 1 : 0;
  }
  return corrupt;
}

TEST(SafeReadFieldPlan, FieldsAtKnownOffsetsReadAsWithoutWhereverTheObjectLies)
{
  for (bool bigEndian : {false, true})
  {
    PackedObjects packed = PackPlacedObjects(60, bigEndian);
    // Makes sure the stream spans several cache blocks; a shorter one would not test objects that
    // cross from one block into the next.
    ASSERT_GT(packed.bytes.size(), 3 * VectorCacheReader::kBlockSize);
    SafeReadFieldPlan plan;
    for (int round = 0; round < 2; ++round)
      for (size_t i = 0; i < packed.ranges.size(); ++i)
        ASSERT_EQ(ReadPacked<PlacedNow>(packed, packed.bytes, i, bigEndian, &plan), ReadPacked<PlacedNow>(packed, packed.bytes, i, bigEndian, nullptr))
          << "object " << i << " round " << round << (bigEndian ? " big-endian" : "");
  }
  // What those reads agree on, for an object on a 4-byte boundary.
  PackedObjects packed = PackPlacedObjects(9, false);
  SafeReadFieldPlan plan;
  ReadPacked<PlacedNow>(packed, packed.bytes, 4, false, &plan);
  // Object 8 narrows 560000 to 16 bits: 560000 - 9 * 65536 = -29824. The parentheses around the
  // expected value keep the macro from splitting it at the commas inside the braces.
  EXPECT_EQ(ReadPacked<PlacedNow>(packed, packed.bytes, 8, false, &plan),
            (PackedRead{"40 4 (8.25,8.5,8.75) [-29824 -29823 ] [] 'll' 2 9", false}));
  // Object 4 has 280000 - 4 * 65536 = 17856 and two points, printed as z then x. The first z is -0
  // because the stored value is the negated float 0.
  EXPECT_EQ(ReadPacked<PlacedNow>(packed, packed.bytes, 4, false, &plan),
            (PackedRead{"148 2 (4.25,4.5,4.75) [17856 ] [(-0,0)(-1,1)] 'oooo' 1 9", false}));
}

TEST(SafeReadFieldPlan, FieldsReadInAnotherOrderOnTheSamePlanReadAsWithout)
{
  PackedObjects packed = PackPlacedObjects(12, false);
  SafeReadFieldPlan plan;
  for (size_t i = 0; i < packed.ranges.size(); ++i)
  {
    EXPECT_EQ(ReadPacked<PlacedNow>(packed, packed.bytes, i, false, &plan), ReadPacked<PlacedNow>(packed, packed.bytes, i, false, nullptr)) << i;
    EXPECT_EQ(ReadPacked<PlacedBackwards>(packed, packed.bytes, i, false, &plan), ReadPacked<PlacedBackwards>(packed, packed.bytes, i, false, nullptr)) << i;
  }
  EXPECT_EQ(ReadPacked<PlacedBackwards>(packed, packed.bytes, 8, false, &plan).value, "2 'll' (8.25,8.5,8.75) 4 40");
}

TEST(SafeReadFieldPlan, DamagedObjectsAtKnownOffsetsReadAsWithout)
{
  PackedObjects packed = PackPlacedObjects(16, false);
  SafeReadFieldPlan plan;
  EXPECT_GT(DamagedReadsMatchWithout<PlacedNow>(packed, plan, 20261220, 600, false), 0u);
}

// The stored integers read as the same type: the array's elements copied as
// one block (words reversed when big-endian), then a string.
struct PlacedSameInts
{
  // Starts with one element, so a list that was never read prints as "[-1 ]" and a stored empty
  // one as "[]". Object 12 depends on that difference: 12 % 3 = 0 integers.
  IntVector ints = {-1};
  EngineString name = "unset";
  float after = -1;
  static const char* GetTypeString() { return "PlacedLayout"; }
  template<class T> void Transfer(T& t)
  {
    t.Transfer(ints, "ints");
    t.Transfer(name, "m_Name");
    t.Transfer(after, "after");
  }
  std::string Describe() const
  {
    std::ostringstream out;
    out << "[";
    for (SInt32 value : ints)
      out << value << " ";
    out << "] '" << name.c_str() << "' " << after;
    return out.str();
  }
};

TEST(SafeReadFieldPlan, SameTypeArraysReadAsWithoutWholeAndDamaged)
{
  for (bool bigEndian : {false, true})
  {
    PackedObjects packed = PackPlacedObjects(24, bigEndian);
    SafeReadFieldPlan plan;
    for (size_t i = 0; i < packed.ranges.size(); ++i)
      ASSERT_EQ(ReadPacked<PlacedSameInts>(packed, packed.bytes, i, bigEndian, &plan), ReadPacked<PlacedSameInts>(packed, packed.bytes, i, bigEndian, nullptr))
        << "object " << i << (bigEndian ? " big-endian" : "");
    // The same text is expected for both byte orders, so this also catches an error that the reads
    // with and without the plan would share.
    EXPECT_EQ(ReadPacked<PlacedSameInts>(packed, packed.bytes, 8, bigEndian, &plan), (PackedRead{"[560000 560001 ] 'll' 2", false}));
    EXPECT_EQ(ReadPacked<PlacedSameInts>(packed, packed.bytes, 12, bigEndian, &plan), (PackedRead{"[] '' 3", false}));

    EXPECT_GT(DamagedReadsMatchWithout<PlacedSameInts>(packed, plan, bigEndian ? 1219 : 1912, 300, bigEndian), 0u);
  }
}

// Blocks of 64 bytes, each handed out in a buffer of its own that is overwritten
// once its last lock is released: a reader that keeps using a block after moving
// on reads garbage.
class ScribblingCacheReader : public CacheReaderBase
{
public:
  explicit ScribblingCacheReader(const MemoryStreamBuffer& bytes) : m_Bytes(bytes) {}
  void DirectRead(UInt8* data, size_t position, size_t size) override
  {
    // Positions past the end give zeros, so the request is filled completely without indexing
    // outside the data.
    for (size_t i = 0; i < size; ++i)
      data[i] = position + i < m_Bytes.size() ? m_Bytes[position + i] : 0;
  }
  void LockCacheBlock(int block, UInt8** start, UInt8** end) override
  {
    Block& held = m_Blocks[block];
    // Only the first lock copies the data; further locks share the buffer and raise the count.
    // Locking a block again after its release copies afresh, which replaces the overwritten
    // contents.
    if (held.locks++ == 0)
    {
      const size_t from = size_t(block) * kBlockSize;
      const size_t to = std::min(from + kBlockSize, m_Bytes.size());
      // The inner min keeps the range valid for a block past the end. With 100 bytes, block 1 runs
      // from 64 to 100 and holds 36, while block 2 would start at 128, is cut to 100 and comes out
      // empty.
      held.bytes.assign(m_Bytes.begin() + std::min(from, to), m_Bytes.begin() + to);
    }
    *start = held.bytes.data();
    *end = held.bytes.data() + held.bytes.size();
  }
  void UnlockCacheBlock(int block) override
  {
    Block& held = m_Blocks[block];
    // The buffer is overwritten but not freed, so a pointer kept too long reads wrong values that
    // fail the comparison.
    if (--held.locks == 0)
      std::fill(held.bytes.begin(), held.bytes.end(), UInt8(0xCD));
  }
  size_t GetCacheSize() const override { return kBlockSize; }
  EngineString GetPathName() const override { return "scribbled"; }
  size_t GetLength() const override { return m_Bytes.size(); }

private:
  static constexpr size_t kBlockSize = 64;
  struct Block
  {
    std::vector<UInt8> bytes;
    int locks = 0;
  };
  // A reference, not a copy: the bytes must outlive the reader.
  const MemoryStreamBuffer& m_Bytes;
  // A map, since its entries stay in place when others are added, so locking a new block does not
  // move the ones still held.
  std::map<int, Block> m_Blocks;
};

TEST(SafeReadFieldPlan, ObjectsAcrossBlocksThatAreReusedReadAsFromOnePiece)
{
  PackedObjects packed = PackPlacedObjects(40, false);
  SafeReadFieldPlan plan;
  for (int round = 0; round < 2; ++round)
    for (size_t i = 0; i < packed.ranges.size(); i += 4)
    {
      // Each object gets a new cacher while the plan lives on, so nothing in the plan may depend
      // on a buffer of an earlier read.
      ScribblingCacheReader cacher(packed.bytes);
      SafeBinaryRead reader(packed.tree, packed.ranges[i].first, packed.ranges[i].second, 0);
      reader.InitRead(cacher);
      reader.SetFieldPlan(&plan);
      PlacedNow current;
      reader.Transfer(current, "Base");
      reader.EndRead();
      PackedRead read{current.Describe(), reader.IsCorrupt()};
      EXPECT_EQ(read, ReadPacked<PlacedNow>(packed, packed.bytes, i, false, nullptr)) << "object " << i << " round " << round;
      EXPECT_FALSE(read.corrupt) << i;
    }
}
}

namespace
{
struct TagList
{
  std::vector<EngineString> tags;
  static const char* GetTypeString() { return "TagList"; }
  template<class T> void Transfer(T& t) { t.Transfer(tags, "tags"); }
  std::string Describe() const
  {
    std::ostringstream out;
    // The count comes first, so an empty list ("0:") differs from a list holding one empty string
    // ("1: ''").
    out << tags.size() << ":";
    for (const EngineString& tag : tags)
      out << " '" << tag.c_str() << "'";
    return out.str();
  }
};
// The reader's list starts with what the caller had (a count it cannot read keeps it).
struct TagListRead : TagList
{
  TagListRead() { tags = {"Untagged", "Respawn"}; }
};
}

// A "size" of a type no reader knows, with an absurd stored size: the list's own count
// and each string's count.
TEST(SafeReadFieldPlan, CountsOfAnUnknownTypeReadAsWithout)
{
  RegisterSafeBinaryReadConversions();
  TagList stored;
  stored.tags = {"a", "bb", "ccc", "dddd"};
  const MemoryStreamBuffer bytes = WriteDirect(stored);
  for (bool stringCounts : {false, true})
  {
    // Generated anew in each pass, because the changes below are made in the tree itself. The
    // stored bytes stay as written.
    TypeTree tree = GenerateTree(stored);
    TypeTree& list = tree.m_Children.front().m_Children.front();   // tags / Array
    // An array node has its count as first child and its element as last. For the strings the path
    // goes on through the element, a string, to its own array and that array's count. The name
    // check below confirms that the path ended on a count.
    TypeTree& count = stringCounts ? list.m_Children.back().m_Children.front().m_Children.front() : list.m_Children.front();
    ASSERT_EQ(count.m_Name, "size");
    count.m_Type = "SInt69";
    // As a signed 32-bit value this is -16777212, a negative size.
    count.m_ByteSize = SInt32(0xFF000004u);
    SafeReadFieldPlan plan;
    // Taken without a plan as the reference. Of the two reads that follow, the first fills the
    // plan and the second uses it filled.
    const std::string without = Read<TagListRead>(tree, bytes, false, nullptr);
    EXPECT_EQ(Read<TagListRead>(tree, bytes, false, &plan), without) << stringCounts;
    EXPECT_EQ(Read<TagListRead>(tree, bytes, false, &plan), without) << stringCounts;
  }
}
