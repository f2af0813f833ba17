#pragma once
// Memory labels: what a block of memory is for. The memory manager routes each
// label to one of its allocators; the label itself is not stored with the block.

typedef int MemoryLabel;

// The 73 base labels in ID order (0..72). Each has a temporary twin at ID + 74.
#define ENGINE_BASE_MEMORY_LABELS(X) \
  X(Default) X(Permanent) X(NewDelete) X(MallocFree) X(PVS) X(DynamicGeometry) \
  X(VertexData) X(ImmediateGeometry) X(Geometry) X(BatchedGeometry) X(Particles) \
  X(Texture) X(TextureCache) X(Animation) X(Audio) X(AudioData) X(AudioProcessing) \
  X(Font) X(Physics) X(Serialization) X(IO) X(IO2) X(ThreadStack) X(TextAsset) \
  X(GarbageCollector) X(GLib) X(GLibImage) X(Mono) X(MonoCode) X(BaseObject) \
  X(Resource) X(Renderer) X(Transform) X(File) X(TempOverflow) X(Network) X(WebCam) \
  X(Profiler) X(MemoryProfiler) X(MemoryProfilerString) X(Skinning) X(Terrain) \
  X(Shadow) X(STL) X(DynamicArray) X(UTF16String) X(Utility) X(PoolAlloc) \
  X(Navigation) X(AssetServerCache) X(TypeTree) X(ScriptManager) X(EditorGui) \
  X(EditorUtility) X(VersionControl) X(UndoBuffer) X(AssetDatabase) X(WiiDefault1) \
  X(WiiDefault2) X(WiiRVLAux1) X(WiiRVLAux2) X(WiiRenderTexture) X(WiiStrapReminder) \
  X(WiiHBM) X(WiiMovie) X(WiiInput) X(WiiNand) X(WiiVI) X(WiiSkinning) X(WiiPThreads) \
  X(PS3VideoMemory) X(PS3RingBuffers) X(PS3RSXBuffers)

enum : MemoryLabel
{
#define ENGINE_LABEL_ENUM(name) kMem##name,
  ENGINE_BASE_MEMORY_LABELS(ENGINE_LABEL_ENUM)
#undef ENGINE_LABEL_ENUM
  kMemBaseLabelCount  // 73
};

constexpr MemoryLabel kMemLabelSeperator = 73;
constexpr MemoryLabel kMemTempLabelOffset = 74;
constexpr MemoryLabel kMemLabelCount = 147;   // IDs 0..146; higher IDs are custom labels

enum : MemoryLabel
{
#define ENGINE_LABEL_TEMP_ENUM(name) kMem##name##Temp = kMem##name + kMemTempLabelOffset,
  ENGINE_BASE_MEMORY_LABELS(ENGINE_LABEL_TEMP_ENUM)
#undef ENGINE_LABEL_TEMP_ENUM
};

static_assert(kMemBaseLabelCount == 73);
static_assert(kMemSTLTemp == 117 && kMemPS3RSXBuffersTemp == 146);

inline bool IsTempLabel(MemoryLabel label) { return label > kMemLabelSeperator && label < kMemLabelCount; }

// The label's name ("Default", "STLTemp", "MemLabelSeperator"); "Custom" above 146.
const char* GetMemoryLabelName(MemoryLabel label);

// One global per label holding its ID, filled by InitializeMemoryLabelIDs before
// the memory manager is first made (indices are the label constants above).
extern MemoryLabel g_MemoryLabelIDs[kMemLabelCount];
void InitializeMemoryLabelIDs();
