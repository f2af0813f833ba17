#pragma once
// Writes serialized object files as the reader expects them, for tests and
// fixtures: every readable format version (0, 2-9), both byte orders, type trees
// or none, 4- or 8-byte local IDs, external references and resource images.
// Object data comes from the objects' own transfer routines (DirectBinaryWrite);
// big-endian files get that data swapped field by field along the type tree.
//
//   SerializedFileWriter w;                 // version 9, little-endian, with trees
//   int other = w.AddExternal("assets/other.asset");
//   w.MapInstanceID(rock->GetInstanceID(), other, 7);  // how references to rock are stored
//   w.AddObject(1, *crate);
//   w.WriteToFile("/tmp/x/level.asset");
//
// Objects are stored in the order added; the reader requires ascending local IDs.

#include <cstdint>
#include <map>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/BaseObject.h"

class TypeTreeGenerator;
class DirectBinaryWrite;
#include "Runtime/Serialize/TypeTree.h"

class SerializedFileWriter
{
public:
  typedef std::vector<std::uint8_t> Bytes;

  struct External
  {
    std::string pathName;
    std::string assetPath;
    std::uint32_t guid[4] = {0, 0, 0, 0};
    std::int32_t type = 0;
  };

  // Where the parts landed in the last Build, relative to the file's start; for
  // tests that damage a file on purpose.
  struct Layout
  {
    size_t metadataStart = 0;         // first byte of the metadata proper
    size_t metadataEnd = 0;
    size_t typeCountOffset = 0;
    size_t wideLocalIDFlagOffset = 0; // version 7 and later
    size_t objectCountOffset = 0;
    size_t recordSize = 0;            // records follow the object count
    size_t externalCountOffset = 0;
    size_t dataOffset = 0;            // what byteStart is relative to
    std::vector<size_t> objectStarts; // absolute positions of each object's data
  };

  explicit SerializedFileWriter(int version = 9, bool bigEndian = false);

  void SetEngineVersion(const std::string& version) { m_EngineVersion = version; }   // "3.5.1f2"
  void SetTargetPlatform(int target) { m_TargetPlatform = target; }                   // 5
  void SetWideLocalIDs(bool wide) { m_WideLocalIDs = wide; }                          // version 7+
  void SetWriteTypeTrees(bool write) { m_WriteTypeTrees = write; }                     // true

  // Returns the file ID under which references name this file (1, 2, ...).
  int AddExternal(const External& external);
  int AddExternal(const std::string& pathName);

  // References to instanceID are stored as (fileID, localID); unmapped ones as (0, 0).
  void MapInstanceID(int instanceID, int fileID, std::int64_t localID);

  // The object's bytes and its class's tree (type ID = class ID).
  void AddObject(std::int64_t localID, Object& object);
  // The data and tree of layoutSource stored as an object of storedClassID: an
  // older or newer layout of that class (the tree's root gets that class's name).
  void AddObjectWithLayout(std::int64_t localID, Object& layoutSource, int storedClassID);
  // The object's data and tree followed by string fields of its own (a script
  // behaviour's fields given by a description, written without the scripting
  // runtime), stored under typeID with the object's class.
  typedef std::vector<std::pair<std::string, std::string> > StringFields;
  void AddObjectWithStringFields(std::int64_t localID, Object& object, int typeID, const StringFields& fields);
  // The same with fields of any type: fields.Transfer runs once with a type tree
  // generator inside the object's root and once with the writer of its bytes
  // (references are stored as MapInstanceID says).
  class ExtraFields
  {
  public:
    virtual ~ExtraFields() = default;
    virtual void Transfer(TypeTreeGenerator& transfer) = 0;
    virtual void Transfer(DirectBinaryWrite& transfer) = 0;
  };
  void AddObjectWithFields(std::int64_t localID, Object& object, int typeID, ExtraFields& fields);
  // Bytes as they are (in the file's byte order) with any tree; a null tree
  // stores none for typeID.
  void AddRawObject(std::int64_t localID, int classID, int typeID, const Bytes& data, const TypeTree* tree, bool destroyed = false);

  Bytes Build(Layout* layout = nullptr) const;
  bool WriteToFile(const std::string& path, Layout* layout = nullptr) const;
  // A side file beside path ("resS", "res" or "resG").
  static bool WriteResourceImage(const std::string& path, const std::string& suffix, const Bytes& data);

  // Little-endian data of a tree's layout turned big-endian, field by field.
  static Bytes SwapToBigEndian(const TypeTree& tree, const Bytes& data);
  // The same walk, optionally swapping words and optionally dropping the padding
  // after aligned fields.
  static Bytes Convert(const TypeTree& tree, const Bytes& data, bool swapWords, bool keepPadding);

private:
  struct Record
  {
    std::int64_t localID;
    int classID;
    int typeID;
    Bytes data;
    bool destroyed;
  };

  Bytes WriteObjectData(Object& object);

  int m_Version;
  bool m_BigEndian;
  bool m_WideLocalIDs;
  bool m_WriteTypeTrees;
  int m_TargetPlatform;
  std::string m_EngineVersion;
  std::vector<External> m_Externals;
  std::map<int, TypeTree> m_Types;
  std::vector<Record> m_Records;
  std::map<int, std::pair<int, std::int64_t> > m_References;
};

// Writes a file and returns its bytes, or writes bytes to a path.
bool WriteBytesToFile(const std::string& path, const SerializedFileWriter::Bytes& bytes);
