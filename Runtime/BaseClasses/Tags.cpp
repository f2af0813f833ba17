/*
 * Keeps the names of tags and layers in one set of process-wide tables and answers lookups from ID
 * to name and back. Registration goes through two helpers that let the first claim on an ID or a
 * name win, and the reset to the built-in names uses the same helpers. TagManager holds no names
 * itself: its transfer builds lists from the tables, passes them through the stream and, when
 * reading, rebuilds the tables from the result. A rebuild must empty the tables before it
 * registers anything, or the older entries would win.
 */
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Utilities/RuntimeInitializeRegistry.h"

#include <map>
#include <vector>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_ENGINE_CLASS(TagManager, nullptr, nullptr)

namespace
{
  // Reports name the file and line the player's log has always shown for them.
  constexpr const char* kTagsFile = "Runtime/BaseClasses/Tags";
  constexpr LogSite kTagNameTakenSite = {kTagsFile, 55};
  constexpr LogSite kTagIDTakenSite = {kTagsFile, 58};
  constexpr LogSite kLayerOutOfBoundsSite = {kTagsFile, 138};
  constexpr LogSite kLayerNameTakenSite = {kTagsFile, 157};
  constexpr LogSite kLayerAlreadyNamedSite = {kTagsFile, 162};

  typedef std::vector<EngineString, STLAllocator<EngineString> > StringVector;

  // The two directions can differ when a name is registered twice. With "Enemy" on 20000 and then
  // on 20003, tagToName holds both IDs while nameToTag keeps 20000, so a search by name finds the
  // first one registered.
  struct TagTables
  {
    std::map<UInt32, EngineString, std::less<UInt32>, STLAllocator<std::pair<const UInt32, EngineString> > > tagToName;
    std::map<EngineString, UInt32, std::less<>, STLAllocator<std::pair<const EngineString, UInt32> > > nameToTag;
    EngineString layerNames[kNumLayers];
    std::map<EngineString, UInt32, std::less<>, STLAllocator<std::pair<const EngineString, UInt32> > > nameToLayer;
  };

  void ResetToDefaults(TagTables& tables);

  // Process-wide and kept until exit: they outlive the TagManager object. They hold
  // the built-in tags and layers from their first use on.
  TagTables& Tables()
  {
    // The new tables are filled through a reference: a call to Tables() from here would re-enter
    // the initialiser of this same static. ResetToDefaults and the helpers below it must therefore
    // keep taking the tables as a parameter.
    static TagTables* tables = [] {
      TagTables* made = new TagTables();
      ResetToDefaults(*made);
      return made;
    }();
    return *tables;
  }

  // The tables exist from start-up on.
  bool InitializeTagTables()
  {
    Tables();
    return true;
  }
  REGISTER_RUNTIME_INITIALIZE_AND_CLEANUP(TagTables, kRuntimeInitializeTagManager, InitializeTagTables, nullptr);

  const EngineString& EmptyString()
  {
    static const EngineString* empty = new EngineString();
    return *empty;
  }

  // The tables work before a manager exists; messages then carry instance ID 0.
  int TagManagerInstanceID()
  {
    Object* manager = GetManagerBySlot(kTagManager);
    return manager != nullptr ? manager->GetInstanceID() : 0;
  }

  void LogTagMessage(const EngineString& message, const LogSite& site, int mode = kLogModeLog)
  {
    ENGINE_LOG_AT(site, message, mode, TagManagerInstanceID());
  }

  // 0 to 7 pass, the unused 4 included, and so do 20000 to 30000; 8 or 19999 is refused.
  bool IsStorableTag(UInt32 tag)
  {
    return tag <= kGameControllerTag || (tag >= kFirstUserTag && tag <= kLastUserTag);
  }

  const char* LayerFieldName(int layer)
  {
    // Built once and kept, so the returned pointers stay valid. Layer 3 gives "Builtin Layer 3"
    // and layer 8 "User Layer 8". The index is not checked: callers must pass 0 to 31.
    static const EngineString* names = [] {
      EngineString* made = new EngineString[kNumLayers];
      for (int i = 0; i < kNumLayers; ++i)
        made[i] = FormatToString(i < kFirstUserLayer ? "Builtin Layer %d" : "User Layer %d", i);
      return made;
    }();
    return names[layer].c_str();
  }

  // The stored list: position i holds the name of tag 20000 + i. Unused IDs below
  // the last user tag are written as empty names so that the others keep their IDs,
  // and the list ends with an empty name.
  StringVector BuildStoredTagList()
  {
    // A list that already ends in an empty name gets no second one. Reading registers the closing
    // name as an empty tag, so without that test the list would grow by one entry with each read
    // and write.
    StringVector tags;
    const TagTables& tables = Tables();
    for (auto it = tables.tagToName.lower_bound(kFirstUserTag); it != tables.tagToName.end() && it->first <= kLastUserTag; ++it)
    {
      // Fills the gap before this ID with empty names. The map runs in ascending order, so this
      // never shortens the list: tags 20000 "A" and 20002 "B" give "A", "", "B" and then the
      // closing "".
      tags.resize(size_t(it->first - kFirstUserTag));
      tags.push_back(it->second);
    }
    // A full list has no room for the closing empty name: it would be refused on reading.
    if ((tags.empty() || !tags.back().empty()) && tags.size() <= size_t(kLastUserTag - kFirstUserTag))
      tags.push_back(EngineString());
    return tags;
  }

  void ApplyStoredTagsAndLayers(const StringVector& tags, const EngineString* layers)
  {
    // Must come first, because registration never replaces an entry: tags left from an earlier
    // read would keep their IDs and the stored names would be refused.
    RegisterDefaultTagsAndLayers();
    // 30000 - 20000 + 1 = 10001 names, at positions 0 to 10000.
    const size_t storable = size_t(kLastUserTag - kFirstUserTag) + 1;
    for (size_t i = 0; i < tags.size() && i < storable; ++i)
      RegisterDefaultTag(kFirstUserTag + UInt32(i), tags[i]);
    if (tags.size() > storable)
    {
      LogTagMessage(FormatToString("%d stored tags were ignored: user tags can use only the IDs %u to %u",
                                   int(tags.size() - storable), unsigned(kFirstUserTag), unsigned(kLastUserTag)),
                    (LogSite{kTagsFile, __LINE__}), kLogModeError);
    }
    // The built-in layers always keep their own names.
    for (int layer = kFirstUserLayer; layer < kNumLayers; ++layer)
      RegisterDefaultLayer(UInt32(layer), layers[layer]);
  }
}

namespace
{
  void RegisterTagInto(TagTables& tables, UInt32 tag, const EngineString& name)
  {
    if (!IsStorableTag(tag))
    {
      // It would not be written back, or would fall among the built-in IDs.
      LogTagMessage(FormatToString("Default GameObject Tag: %s can not use the tag ID %u: user tags use %u to %u", name.c_str(),
                                   unsigned(tag), unsigned(kFirstUserTag), unsigned(kLastUserTag)),
                    (LogSite{kTagsFile, __LINE__}), kLogModeError);
      return;
    }
    // A taken name does not stop the registration: a free ID still gets the name, and only the
    // search by name stays with the earlier ID. Empty names repeat in stored lists, so they pass
    // without a message.
    bool nameTaken = tables.nameToTag.find(name) != tables.nameToTag.end();
    if (nameTaken && !name.empty())
      LogTagMessage(EngineString("Default GameObject Tag: ") + name + " already registered", kTagNameTakenSite);
    if (tables.tagToName.find(tag) != tables.tagToName.end())
    {
      // The name is not pointed at an ID that carries another name.
      LogTagMessage(EngineString("Default GameObject Tag for name: ") + name + " already registered", kTagIDTakenSite);
      return;
    }
    if (!nameTaken)
      tables.nameToTag.emplace(name, tag);
    tables.tagToName.emplace(tag, name);
  }

  void RegisterLayerInto(TagTables& tables, UInt32 layer, const EngineString& name)
  {
    if (layer >= UInt32(kNumLayers))
    {
      LogTagMessage(EngineString("Layer index out of bounds"), kLayerOutOfBoundsSite, kLogModeError);
      return;
    }
    bool nameTaken = tables.nameToLayer.find(name) != tables.nameToLayer.end();
    if (nameTaken && !name.empty())
      LogTagMessage(EngineString("Default GameObject BitMask: ") + name + " already registered", kLayerNameTakenSite);
    EngineString& layerName = tables.layerNames[layer];
    // An unnamed layer counts as free, so it can be registered empty and named later. Tags differ:
    // an ID registered with an empty name is taken.
    if (!layerName.empty())
    {
      LogTagMessage(EngineString("Default GameObject BitMask for name: ") + name + " already registered", kLayerAlreadyNamedSite);
      return;
    }
    if (!nameTaken)
      tables.nameToLayer.emplace(name, layer);
    layerName = name;
  }

  void ResetToDefaults(TagTables& tables)
  {
    tables.tagToName.clear();
    tables.nameToTag.clear();
    tables.nameToLayer.clear();
    for (EngineString& name : tables.layerNames)
      name.clear();

    RegisterTagInto(tables, kUntagged, EngineString("Untagged"));
    RegisterTagInto(tables, kRespawnTag, EngineString("Respawn"));
    RegisterTagInto(tables, kFinishTag, EngineString("Finish"));
    RegisterTagInto(tables, kEditorOnlyTag, EngineString("EditorOnly"));
    RegisterTagInto(tables, kMainCameraTag, EngineString("MainCamera"));
    RegisterTagInto(tables, kGameControllerTag, EngineString("GameController"));
    RegisterTagInto(tables, kPlayerTag, EngineString("Player"));

    RegisterLayerInto(tables, kDefaultLayer, EngineString("Default"));
    RegisterLayerInto(tables, 1, EngineString("TransparentFX"));
    RegisterLayerInto(tables, kIgnoreRaycastLayer, EngineString("Ignore Raycast"));
    RegisterLayerInto(tables, kWaterLayer, EngineString("Water"));
  }
}

void RegisterDefaultTagsAndLayers() { ResetToDefaults(Tables()); }
void RegisterDefaultTag(UInt32 tag, const EngineString& name) { RegisterTagInto(Tables(), tag, name); }
void RegisterDefaultLayer(UInt32 layer, const EngineString& name) { RegisterLayerInto(Tables(), layer, name); }

// The reference points into the table and holds until the tables are next emptied, which reading a
// TagManager also does; copy the name to keep it longer.
const EngineString& TagIDToString(UInt32 tag)
{
  const TagTables& tables = Tables();
  auto it = tables.tagToName.find(tag);
  return it != tables.tagToName.end() ? it->second : EmptyString();
}

int StringToTagID(const EngineString& name)
{
  const TagTables& tables = Tables();
  auto it = tables.nameToTag.find(name);
  return it != tables.nameToTag.end() ? int(it->second) : -1;
}

const EngineString& LayerIDToString(UInt32 layer)
{
  if (layer >= UInt32(kNumLayers))
  {
    LogTagMessage(EngineString("Layer index out of bounds"), kLayerOutOfBoundsSite, kLogModeError);
    return EmptyString();
  }
  return Tables().layerNames[layer];
}

int StringToLayerID(const EngineString& name)
{
  const TagTables& tables = Tables();
  auto it = tables.nameToLayer.find(name);
  return it != tables.nameToLayer.end() ? int(it->second) : -1;
}

template<class TransferFunction>
void TagManager::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  // No references to visit.
  if constexpr (TransferFunction::kIsPPtrVisitor)
    return;
  // Filled from the tables first: what the stored data lacks keeps its current value.
  StringVector tags = BuildStoredTagList();
  // Copies, since ApplyStoredTagsAndLayers empties the tables before it registers these names.
  EngineString layers[kNumLayers];
  const TagTables& tables = Tables();
  for (int i = 0; i < kNumLayers; ++i)
    layers[i] = tables.layerNames[i];

  transfer.Transfer(tags, "tags", kEditorDisplaysCharacterMap);
  // All 32 names go through the stream, but those read for layers 0 to 7 are not applied.
  for (int i = 0; i < kNumLayers; ++i)
    transfer.Transfer(layers[i], LayerFieldName(i), i < kFirstUserLayer ? kNotEditableMask : kNoTransferFlags);

  if constexpr (TransferFunction::kIsReading)
    ApplyStoredTagsAndLayers(tags, layers);
}

IMPLEMENT_OBJECT_SERIALIZE(TagManager)

TagManager* GetTagManagerPtr()
{
  Object* manager = GetManagerBySlot(kTagManager);
  // The class ID test is what makes the static_cast below valid.
  if (manager == nullptr || manager->GetClassID() != TagManager::kClassID)
    return nullptr;
  return static_cast<TagManager*>(manager);
}
