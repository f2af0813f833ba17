#pragma once
// Tags and layers: process-wide name tables, their built-in defaults, and the
// TagManager global manager whose stored form carries the project's user tags and
// layer names. GameObjects keep only the IDs.

#include "Runtime/BaseClasses/GlobalGameManager.h"
#include "Runtime/Serialize/SerializationTypes.h"
#include "Runtime/Serialize/SerializeMacros.h"
#include "Runtime/Utilities/EngineString.h"

// Built-in tag IDs (4 is unused).
enum : UInt32
{
  kUntagged = 0,
  kRespawnTag = 1,
  kFinishTag = 2,
  kEditorOnlyTag = 3,
  kMainCameraTag = 5,
  kPlayerTag = 6,
  kGameControllerTag = 7,
  kFirstUserTag = 20000,   // user tags: 20000 + position in the stored list
  kLastUserTag = 30000
};

enum
{
  kNumLayers = 32,         // a layer set is one 32-bit mask
  kFirstUserLayer = 8,
  kDefaultLayer = 0,
  kIgnoreRaycastLayer = 2,
  kWaterLayer = 4
};

// Empties every table and registers the built-in tags and layers. The tables hold
// the built-in ones from their first use on.
void RegisterDefaultTagsAndLayers();
// The first registration of a name or an ID wins. IDs that the stored form cannot
// hold (other than the built-in ones and 20000 to 30000) are refused with an error.
void RegisterDefaultTag(UInt32 tag, const EngineString& name);
void RegisterDefaultLayer(UInt32 layer, const EngineString& name);

// The tag's name, or an empty string.
const EngineString& TagIDToString(UInt32 tag);
// The ID of exactly that name (case-sensitive), or -1.
int StringToTagID(const EngineString& name);
// The layer's name (empty when unnamed); a layer of 32 or more is reported.
const EngineString& LayerIDToString(UInt32 layer);
// The lowest layer of exactly that name, or -1.
int StringToLayerID(const EngineString& name);

// The tables are the manager's state: its stored form is built from them and read
// into them.
class TagManager : public GlobalGameManager
{
  DECLARE_ENGINE_CLASS(TagManager, GlobalGameManager, 78)
  DECLARE_OBJECT_SERIALIZE()
public:
  TagManager(MemoryLabel label, CreationKind kind) : GlobalGameManager(label, kind) {}
};

TagManager* GetTagManagerPtr();
