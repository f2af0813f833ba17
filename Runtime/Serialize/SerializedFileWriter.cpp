/*
 * Turns live objects into the bytes of a serialized object file. Adding an object writes its data
 * and type tree at once, already in the byte order and padding of the file, and keeps both as a
 * record and a type entry. Build then lays the collected parts out as header, metadata and object
 * data in the order the version asks for, and leaves the collected state unchanged. References are
 * resolved while an object is being added, so instance IDs must be mapped before that.
 */
#include "Runtime/Serialize/SerializedFileWriter.h"
#include <cstring>
#include <fstream>
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/PersistentManagerHooks.h"
#include "Runtime/BaseClasses/SerializedPPtr.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/MemoryStreamBuffer.h"
#include "Runtime/Serialize/VectorCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryWrite.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeGenerator.h"

namespace
{
const TransferFlags kTreeFlags = kLoadAndUnloadAssetsDuringBuild | kBuildPlayerOnlySerializeBuildProperties;

// Stands in for the persistent manager while an object is written: references
// become the (file ID, local ID) pairs the test asked for.
class ReferenceTable : public PersistentManagerHooks
{
public:
  // Only a reference to the map is kept, so the map must outlive the table.
  explicit ReferenceTable(const std::map<int, std::pair<int, std::int64_t> >& map) : m_Map(map) {}
  Object* LoadObject(int) override { return nullptr; }
  Object* LoadObjectInBackground(int) override { return nullptr; }
  bool IsObjectAvailable(int) override { return false; }
  void DetachObjectFromFile(int, int) override {}
  void InstanceIDToSerializedPPtr(int instanceID, SerializedPPtr& out) override
  {
    auto it = m_Map.find(instanceID);
    out.m_FileID = it != m_Map.end() ? it->second.first : 0;
    out.m_PathID = it != m_Map.end() ? std::int32_t(it->second.second) : 0;
  }
  void SerializedPPtrToInstanceID(const SerializedPPtr&, int& instanceID) override { instanceID = 0; }

private:
  const std::map<int, std::pair<int, std::int64_t> >& m_Map;
};

// Appends metadata values to a byte buffer. Integers are taken in the host's order and reversed
// when swap is set, so big-endian output relies on a little-endian host. Strings end with a zero
// byte.
class ByteSink
{
public:
  ByteSink(SerializedFileWriter::Bytes& out, bool swap) : m_Out(out), m_Swap(swap) {}
  void U8(std::uint8_t v) { m_Out.push_back(v); }
  void I16(std::int16_t v) { Raw(&v, 2); }
  void I32(std::int32_t v) { Raw(&v, 4); }
  void U32(std::uint32_t v) { Raw(&v, 4); }
  void I64(std::int64_t v) { Raw(&v, 8); }
  void String(const std::string& s)
  {
    m_Out.insert(m_Out.end(), s.begin(), s.end());
    m_Out.push_back(0);
  }
  size_t Size() const { return m_Out.size(); }

private:
  // Takes at most 8 bytes, the size of the local buffer. With swap, I32(1) goes from 01 00 00 00
  // to 00 00 00 01.
  void Raw(const void* p, size_t n)
  {
    std::uint8_t bytes[8];
    std::memcpy(bytes, p, n);
    if (m_Swap)
      for (size_t i = 0; i < n / 2; ++i)
        std::swap(bytes[i], bytes[n - 1 - i]);
    m_Out.insert(m_Out.end(), bytes, bytes + n);
  }
  SerializedFileWriter::Bytes& m_Out;
  bool m_Swap;
};

// Overwrites four bytes that must already exist. The header words go through here, so they are
// big-endian whatever the byte order of the rest.
void PutBigEndian32(SerializedFileWriter::Bytes& out, size_t at, std::uint32_t v)
{
  out[at] = std::uint8_t(v >> 24);
  out[at + 1] = std::uint8_t(v >> 16);
  out[at + 2] = std::uint8_t(v >> 8);
  out[at + 3] = std::uint8_t(v);
}

// Size 13 with alignment 8 gets three zeros and becomes 16; a size that is already a multiple gets
// none.
void PadTo(SerializedFileWriter::Bytes& out, size_t alignment)
{
  while (out.size() % alignment != 0)
    out.push_back(0);
}

// Walks data along node, copying it to out with every multi-byte value reversed
// (swap) and the padding after aligned fields kept or dropped.
void CopyNode(const TypeTree& node, const SerializedFileWriter::Bytes& in, size_t& pos, SerializedFileWriter::Bytes& out, bool swapWords, bool keepPadding)
{
  // Bytes past the end of the input are written as zeros while pos still advances, so short data
  // yields a full-length field. Reversed, a 4-byte word at pos 8 is read from 11, 10, 9, 8.
  auto copyWord = [&](size_t size, bool swap) {
    swap = swap && swapWords;
    for (size_t i = 0; i < size; ++i)
      out.push_back(pos + (swap ? size - 1 - i : i) < in.size() ? in[pos + (swap ? size - 1 - i : i)] : 0);
    pos += size;
  };
  if (node.m_IsArray)
  {
    // The count is read from the unswapped input, since it drives the loop below; with fewer than
    // four bytes left it stays 0 and no element is copied.
    std::int32_t count = 0;
    if (pos + 4 <= in.size())
      std::memcpy(&count, &in[pos], 4);
    copyWord(4, true);
    // An array node holds its size field first and the element's layout second, so it needs two
    // children.
    const TypeTree& element = *std::next(node.m_Children.begin());
    for (std::int32_t i = 0; i < count; ++i)
      CopyNode(element, in, pos, out, swapWords, keepPadding);
  }
  else if (node.m_Children.empty())
    copyWord(size_t(node.m_ByteSize > 0 ? node.m_ByteSize : 0), node.m_ByteSize > 1);
  else if (node.m_Type == "ColorRGBA" && node.m_Version == 2)
    copyWord(4, false);   // a 32-bit colour keeps r, g, b, a in the stream on both byte orders
  else
    for (const TypeTree& child : node.m_Children)
      CopyNode(child, in, pos, out, swapWords, keepPadding);
  // Alignment is measured on the input position, because the output falls behind it once padding
  // is dropped. At pos 9 three bytes are passed to reach 12, either copied or skipped.
  if (node.m_MetaFlag & kAlignBytesFlag)
    while (pos % 4 != 0)
    {
      if (keepPadding)
        copyWord(1, false);
      else
        ++pos;
    }
}
}

// Version and byte order are fixed here because objects are converted for them as they are added.
// The settings with setters are first used by Build and can change until then.
SerializedFileWriter::SerializedFileWriter(int version, bool bigEndian)
  : m_Version(version)
  , m_BigEndian(bigEndian)
  , m_WideLocalIDs(false)
  , m_WriteTypeTrees(true)
  , m_TargetPlatform(5)
  , m_EngineVersion("3.5.1f2")
{
}

int SerializedFileWriter::AddExternal(const External& external)
{
  m_Externals.push_back(external);
  // The size after the push makes the IDs start at 1, as 0 is what unmapped references store.
  return int(m_Externals.size());
}

int SerializedFileWriter::AddExternal(const std::string& pathName)
{
  External external;
  external.pathName = pathName;
  return AddExternal(external);
}

void SerializedFileWriter::MapInstanceID(int instanceID, int fileID, std::int64_t localID)
{
  // A second mapping of the same instance ID replaces the first, but objects added before keep the
  // pair already in their bytes.
  m_References[instanceID] = std::make_pair(fileID, localID);
}

SerializedFileWriter::Bytes SerializedFileWriter::WriteObjectData(Object& object)
{
  ReferenceTable table(m_References);
  PersistentManagerHooks* previous = GetPersistentManagerHooks();
  // The hooks are global, so the previous ones are put back before table goes out of scope.
  SetPersistentManagerHooks(&table);
  MemoryStreamBuffer buffer;
  {
    VectorCacheWriter cacher(buffer);
    DirectBinaryWrite writer(kReadWriteFromSerializedFile | kLoadAndUnloadAssetsDuringBuild);
    writer.GetCachedWriter().InitWrite(cacher);
    object.TransferDirectBinaryWrite(writer);
    // Writing must be completed before the buffer's contents are copied out below.
    writer.GetCachedWriter().CompleteWriting();
  }
  SetPersistentManagerHooks(previous);
  return Bytes(buffer.begin(), buffer.end());
}

void SerializedFileWriter::AddObject(std::int64_t localID, Object& object)
{
  AddObjectWithLayout(localID, object, object.GetClassID());
}

void SerializedFileWriter::AddObjectWithLayout(std::int64_t localID, Object& layoutSource, int storedClassID)
{
  TypeTree tree;
  GenerateTypeTree(layoutSource, tree, kTreeFlags);
  // The root is renamed after the stored class, since the generated tree carries the name of
  // layoutSource's class.
  tree.m_Type = GetClassNameByID(storedClassID);
  Bytes data = WriteObjectData(layoutSource);
  // Version 3 trees carry no meta flags: such files were written without padding.
  if (m_BigEndian || m_Version == 3)
    data = Convert(tree, data, m_BigEndian, m_Version != 3);
  AddRawObject(localID, storedClassID, storedClassID, data, &tree);
}

void SerializedFileWriter::AddObjectWithStringFields(std::int64_t localID, Object& object, int typeID, const StringFields& fields)
{
  TypeTree tree;
  GenerateTypeTree(object, tree, kTreeFlags);
  Bytes data = WriteObjectData(object);
  for (const auto& field : fields)
  {
    // Each field adds a node to the tree and its bytes to the data in the same order; the two must
    // stay in step, as the data can only be walked along the tree.
    EngineString value(field.second.c_str(), field.second.size());
    TypeTree node;
    {
      TypeTreeGenerator generator(node, kTreeFlags);
      generator.Transfer(value, field.first.c_str(), 0x0800);
    }
    tree.m_Children.push_back(node);
    tree.m_MetaFlag |= kAnyChildUsesAlignBytesFlag;
    MemoryStreamBuffer bytes;
    {
      VectorCacheWriter cacher(bytes);
      DirectBinaryWrite writer(kReadWriteFromSerializedFile);
      writer.GetCachedWriter().InitWrite(cacher);
      writer.Transfer(value, field.first.c_str());
      writer.GetCachedWriter().CompleteWriting();
    }
    data.insert(data.end(), bytes.begin(), bytes.end());
  }
  // Conversion waits until all fields are appended, because it walks the whole data along the
  // finished tree.
  if (m_BigEndian || m_Version == 3)
    data = Convert(tree, data, m_BigEndian, m_Version != 3);
  // The class ID stays the object's own while the tree is filed under typeID, so objects of one
  // class can have different layouts.
  AddRawObject(localID, object.GetClassID(), typeID, data, &tree);
}

void SerializedFileWriter::AddObjectWithFields(std::int64_t localID, Object& object, int typeID, ExtraFields& fields)
{
  TypeTree tree;
  GenerateTypeTree(object, tree, kTreeFlags);
  {
    // Generated under a stand-in root, then appended to the object's own.
    TypeTree extra;
    {
      TypeTreeGenerator generator(extra, kTreeFlags);
      generator.EnterField("Base", "Base", nullptr, kNoTransferFlags);
      fields.Transfer(generator);
      generator.LeaveField();
    }
    for (const TypeTree& child : extra.m_Children)
      tree.m_Children.push_back(child);
    if (!extra.m_Children.empty())
      tree.m_MetaFlag |= kAnyChildUsesAlignBytesFlag;
  }
  Bytes data = WriteObjectData(object);
  {
    // WriteObjectData has already restored the earlier hooks, so the extra fields need a table of
    // their own to store their references.
    ReferenceTable table(m_References);
    PersistentManagerHooks* previous = GetPersistentManagerHooks();
    SetPersistentManagerHooks(&table);
    MemoryStreamBuffer bytes;
    {
      VectorCacheWriter cacher(bytes);
      DirectBinaryWrite writer(kReadWriteFromSerializedFile | kLoadAndUnloadAssetsDuringBuild);
      writer.GetCachedWriter().InitWrite(cacher);
      fields.Transfer(writer);
      writer.GetCachedWriter().CompleteWriting();
    }
    SetPersistentManagerHooks(previous);
    data.insert(data.end(), bytes.begin(), bytes.end());
  }
  if (m_BigEndian || m_Version == 3)
    data = Convert(tree, data, m_BigEndian, m_Version != 3);
  AddRawObject(localID, object.GetClassID(), typeID, data, &tree);
}

// One tree is kept per type ID and a later one replaces it, so objects sharing a type ID must
// share a layout. The data is stored without conversion.
void SerializedFileWriter::AddRawObject(std::int64_t localID, int classID, int typeID, const Bytes& data, const TypeTree* tree, bool destroyed)
{
  if (tree != nullptr)
    m_Types[typeID] = *tree;
  m_Records.push_back(Record{localID, classID, typeID, data, destroyed});
}

SerializedFileWriter::Bytes SerializedFileWriter::SwapToBigEndian(const TypeTree& tree, const Bytes& data)
{
  return Convert(tree, data, true, true);
}

SerializedFileWriter::Bytes SerializedFileWriter::Convert(const TypeTree& tree, const Bytes& data, bool swapWords, bool keepPadding)
{
  Bytes out;
  out.reserve(data.size());
  size_t pos = 0;
  CopyNode(tree, data, pos, out, swapWords, keepPadding);
  // Anything the tree does not describe is kept as it is.
  for (; pos < data.size(); ++pos)
    out.push_back(data[pos]);
  return out;
}

SerializedFileWriter::Bytes SerializedFileWriter::Build(Layout* layoutOut) const
{
  Layout layout;
  // Wide IDs are ignored before version 7, which has no flag in the metadata to announce them.
  const bool wide = m_WideLocalIDs && m_Version >= 7;

  // Object data first into its own buffer: positions relative to the data start.
  Bytes objects;
  std::vector<size_t> starts;
  for (const Record& record : m_Records)
  {
    // Padding comes before the start is noted, so each start is a multiple of 8: objects of 5, 12
    // and 3 bytes start at 0, 8 and 24.
    PadTo(objects, 8);
    starts.push_back(objects.size());
    objects.insert(objects.end(), record.data.begin(), record.data.end());
  }

  // Metadata gets its own buffer, as its size decides where the data goes in version 9. Offsets
  // noted in it are relative until metadataStart is added at the end.
  Bytes metadata;
  ByteSink sink(metadata, m_BigEndian);
  size_t typeCountAt, wideAt = 0, objectCountAt, externalCountAt;
  if (m_Version >= 7)
    sink.String(m_EngineVersion);
  if (m_Version >= 8)
    sink.I32(m_TargetPlatform);
  typeCountAt = sink.Size();
  // Without type trees the count is still written, as 0, and no entry follows.
  sink.I32(m_WriteTypeTrees ? std::int32_t(m_Types.size()) : 0);
  if (m_WriteTypeTrees)
    for (const auto& type : m_Types)
    {
      sink.I32(type.first);
      TypeTreeByteBuffer encoded;
      WriteTypeTree(type.second, encoded, m_Version, m_BigEndian);
      metadata.insert(metadata.end(), encoded.begin(), encoded.end());
    }
  if (m_Version >= 7)
  {
    wideAt = sink.Size();
    sink.I32(wide ? 1 : 0);
  }
  objectCountAt = sink.Size();
  sink.I32(std::int32_t(m_Records.size()));

  // Version 9 keeps the data after the metadata, older versions before it.
  const size_t objectBase = m_Version >= 9 ? 0 : 24;
  for (size_t i = 0; i < m_Records.size(); ++i)
  {
    const Record& record = m_Records[i];
    if (wide)
      sink.I64(record.localID);
    else
      sink.I32(std::int32_t(record.localID));
    // An object starting at 8 in the buffer is stored as 8 in version 9, relative to the data
    // offset, and as 32 in older versions, counted from the file's start.
    sink.I32(std::int32_t(objectBase + starts[i]));
    sink.I32(std::int32_t(record.data.size()));
    sink.I32(record.typeID);
    sink.I16(std::int16_t(record.classID));
    sink.I16(record.destroyed ? 1 : 0);
  }
  externalCountAt = sink.Size();
  sink.I32(std::int32_t(m_Externals.size()));
  for (const External& external : m_Externals)
  {
    // The path name is stored in every version; the GUID and type come with version 5 and the
    // asset path with version 6.
    if (m_Version >= 6)
      sink.String(external.assetPath);
    if (m_Version >= 5)
    {
      for (std::uint32_t word : external.guid)
        sink.U32(word);
      sink.I32(external.type);
    }
    sink.String(external.pathName);
  }
  if (m_Version >= 5)
    sink.String("");

  // The header is reserved as zeros and filled in once the sizes are known.
  Bytes file(20, 0);
  size_t metadataStart;
  if (m_Version >= 9)
  {
    metadataStart = 20;
    file.insert(file.end(), metadata.begin(), metadata.end());
    // With 50 bytes of metadata the file is 70 bytes long here and the data starts at 80. A
    // multiple of 16 keeps the objects' 8-byte alignment in the file.
    PadTo(file, 16);
    layout.dataOffset = file.size();
    file.insert(file.end(), objects.begin(), objects.end());
    PutBigEndian32(file, 0, std::uint32_t(metadata.size()));
    PutBigEndian32(file, 12, std::uint32_t(layout.dataOffset));
    file[16] = m_BigEndian ? 1 : 0;
  }
  else
  {
    // The 20-byte header grows to 24, which matches objectBase and keeps the objects aligned to 8.
    PadTo(file, 24);
    file.insert(file.end(), objects.begin(), objects.end());
    file.push_back(m_BigEndian ? 1 : 0);
    metadataStart = file.size();
    file.insert(file.end(), metadata.begin(), metadata.end());
    // The extra 1 counts the byte order mark just before the metadata.
    PutBigEndian32(file, 0, std::uint32_t(metadata.size() + 1));
    layout.dataOffset = 0;
  }
  // The total size can only be written once everything has been appended.
  PutBigEndian32(file, 4, std::uint32_t(file.size()));
  PutBigEndian32(file, 8, std::uint32_t(m_Version));

  layout.metadataStart = metadataStart;
  layout.metadataEnd = metadataStart + metadata.size();
  layout.typeCountOffset = metadataStart + typeCountAt;
  layout.wideLocalIDFlagOffset = metadataStart + wideAt;
  layout.objectCountOffset = metadataStart + objectCountAt;
  // After the local ID come three 32-bit and two 16-bit values, 16 bytes, so a record takes 20 or
  // 24.
  layout.recordSize = (wide ? 8 : 4) + 16;
  layout.externalCountOffset = metadataStart + externalCountAt;
  for (size_t start : starts)
    layout.objectStarts.push_back((m_Version >= 9 ? layout.dataOffset : 24) + start);
  if (layoutOut != nullptr)
    *layoutOut = layout;
  return file;
}

bool SerializedFileWriter::WriteToFile(const std::string& path, Layout* layout) const
{
  return WriteBytesToFile(path, Build(layout));
}

bool SerializedFileWriter::WriteResourceImage(const std::string& path, const std::string& suffix, const Bytes& data)
{
  return WriteBytesToFile(path + "." + suffix, data);
}

bool WriteBytesToFile(const std::string& path, const SerializedFileWriter::Bytes& bytes)
{
  // An existing file is replaced. If opening fails, the stream stays in its failed state and the
  // result is false.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}
