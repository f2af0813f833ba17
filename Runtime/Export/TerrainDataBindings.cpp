// Script access to terrain data (ZentuEngine.TerrainData): heights, details, splat
// maps and trees. Rectangles and arrays are checked before anything is copied: a
// height rectangle outside the map raises "Trying to access out-of-bounds terrain
// height information.", an array shorter than its rectangle raises an argument error.
#include <cstring>
#include <vector>
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/TerrainBindingSupport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/MonoUtility.h"

namespace
{
  // Bridges script calls to the parts of a native TerrainData: its heightmap, detail database,
  // splat database and tree database. Calls resolve the native object first, and Details, Splats
  // and Trees narrow that to one database. Block reads create a managed array and let the native
  // side fill it; block writes check the array and then pass its elements on. Prototypes cross as
  // script objects whose fields are copied by name, tree instances as raw structs. Raises skip
  // destructors, so checks come before native lists are built.
  constexpr const char* kOutOfBounds = "Trying to access out-of-bounds terrain height information.";

  // Instance ID 0 stands for no object and becomes a null script reference without a lookup.
  MonoObject* Wrapper(int instanceID) { return instanceID != 0 ? GetScriptWrapperForInstanceID(instanceID) : nullptr; }
  // The counterpart of Wrapper: null gives 0, so Wrapper(IDOf(nullptr)) ends as null again.
  int IDOf(Object* object) { return object != nullptr ? object->GetInstanceID() : 0; }
  // Takes void* so that it serves both the arrays themselves and the object elements inside them.
  void RaiseIfNull(void* array)
  {
    if (array == nullptr)
      RaiseNullReferenceExceptionFormat("%s", "(null)");
  }
  // Width and height from the script, checked against the array's own length.
  void CheckArray(MonoArray* array, int width, int height, int depth)
  {
    // Must come first, since the length below is read from the array.
    RaiseIfNull(array);
    // The product is formed in 64 bits. A 4 by 3 rectangle with depth 2 needs 24 values: 23 raise,
    // 24 or more pass, and the surplus is ignored. A zero side needs none, so even an empty array
    // passes.
    if (width < 0 || height < 0 || int64_t(GetMonoArrayLength(array)) < int64_t(width) * height * depth)
      RaiseArgumentException("%s", "The array holds fewer values than its rectangle");
  }
  // Base plus size may equal the map's size but not exceed it. On a map 33 samples wide, xBase 30
  // with width 3 reaches 33 and passes, while width 4 raises. The sum is 64-bit, so a huge base
  // cannot wrap round to a negative number and slip through.
  void CheckHeightRect(const Heightmap& heightmap, int xBase, int yBase, int width, int height)
  {
    if (xBase < 0 || yBase < 0 || width < 0 || height < 0 || int64_t(xBase) + width > heightmap.GetWidth() ||
        int64_t(yBase) + height > heightmap.GetHeightSamples())
      RaiseZentuException("%s", kOutOfBounds);
  }

  // Runs as the script constructor, when the script object has no native one yet; that is why it
  // tests self directly instead of calling TerrainDataSelf, which would raise.
  void Construct(MonoObject* self)
  {
    if (self == nullptr)
      RaiseNullReferenceException();
    TerrainData* data = static_cast<TerrainData*>(CreateObjectOfClass(ClassID::TerrainData, 0, kMemBaseObject, kCreateObjectDefault));
    data->Reset();
    // Comes after Reset so that the heightmap starts from resolution 0, whatever Reset has set.
    data->GetHeightmap().SetResolution(0);
    // Tied to the script object before Awake, so the native object already has its wrapper when
    // Awake runs.
    BindScriptWrapper(self, data);
    data->Awake(kAwakeInstantiateOrCreate);
  }
  // Only the terrain data must exist here; the user goes through the resolver that does not raise,
  // as in the two calls below.
  bool HasUser(MonoObject* self, MonoObject* user) { return TerrainDataSelf(self).HasUser(ResolveScriptObject<GameObject>(user)); }
  void AddUser(MonoObject* self, MonoObject* user) { TerrainDataSelf(self).AddUser(ResolveScriptObject<GameObject>(user)); }
  void RemoveUser(MonoObject* self, MonoObject* user) { TerrainDataSelf(self).RemoveUser(ResolveScriptObject<GameObject>(user)); }

  // Also registered as the heightmap's resolution, so scripts get the sample count along x under
  // both names.
  int GetHeightmapWidth(MonoObject* self) { return TerrainDataSelf(self).GetHeightmap().GetWidth(); }
  int GetHeightmapHeight(MonoObject* self) { return TerrainDataSelf(self).GetHeightmap().GetHeightSamples(); }
  // The size is handed over as given; a script that wants to know the adjusted size beforehand can
  // ask GetAdjustedSize.
  void SetHeightmapResolution(MonoObject* self, int resolution) { TerrainDataSelf(self).GetHeightmap().SetResolution(resolution); }
  void GetHeightmapScale(MonoObject* self, Vector3f* value) { *value = TerrainDataSelf(self).GetHeightmap().GetScale(); }
  void GetSize(MonoObject* self, Vector3f* out) { *out = TerrainDataSelf(self).GetHeightmap().GetSize(); }
  void SetSize(MonoObject* self, const Vector3f* size) { TerrainDataSelf(self).GetHeightmap().SetSize(*size); }
  // Takes whole sample coordinates, where GetInterpolatedHeight takes floats.
  float GetHeight(MonoObject* self, int x, int y) { return TerrainDataSelf(self).GetHeightmap().GetHeight(x, y); }
  float GetInterpolatedHeight(MonoObject* self, float x, float y) { return TerrainDataSelf(self).GetHeightmap().GetInterpolatedHeight(x, y); }
  MonoArray* GetHeights(MonoObject* self, int xBase, int yBase, int width, int height)
  {
    Heightmap& heightmap = TerrainDataSelf(self).GetHeightmap();
    // Checked before the array is made, so a bad rectangle costs no allocation, and negative sizes
    // never reach the unsigned casts below.
    CheckHeightRect(heightmap, xBase, yBase, width, height);
    // Height is the first dimension, so the script indexes [y, x] and a row's samples lie next to
    // each other. For width 3 and height 2, element [1, 0] is the fourth float in memory.
    MonoArray* array = CreateMonoArray2D(GetCommonScriptingClasses().floatSingle, std::uintptr_t(height), std::uintptr_t(width));
    if (array != nullptr)
      heightmap.GetHeights(xBase, yBase, width, height, GetMonoArrayElements<float>(array));
    return array;
  }
  // Common path of the immediate and the delayed write. The array is checked before the rectangle,
  // so when both are wrong the script sees the argument error. Nothing is written until both
  // checks have passed.
  void SetHeightsWith(MonoObject* self, int xBase, int yBase, int width, int height, MonoArray* heights, bool delay)
  {
    TerrainData& data = TerrainDataSelf(self);
    CheckArray(heights, width, height, 1);
    CheckHeightRect(data.GetHeightmap(), xBase, yBase, width, height);
    data.GetHeightmap().SetHeights(xBase, yBase, width, height, GetMonoArrayElements<float>(heights), delay);
    // Trees are placed anew only after an immediate write. A delayed one leaves them as they are,
    // so a script that sends many small edits does not pay for this each time and can call
    // RecalculateTreePositions at the end.
    if (!delay)
      data.GetTreeDatabase().RecalculateTreePositions();
  }
  void SetHeights(MonoObject* self, int xBase, int yBase, int width, int height, MonoArray* heights)
  {
    SetHeightsWith(self, xBase, yBase, width, height, heights, false);
  }
  // For a series of edits; ComputeDelayedLod and RecalculateTreePositions are the separate calls
  // that can follow it.
  void SetHeightsDelayLOD(MonoObject* self, int xBase, int yBase, int width, int height, MonoArray* heights)
  {
    SetHeightsWith(self, xBase, yBase, width, height, heights, true);
  }
  // Copies a native list into a new int array. An empty list gives an array of length 0, not null;
  // null comes back only if the allocation yields none.
  MonoArray* IntArray(const std::vector<int>& values)
  {
    MonoArray* array = gMono.mono_array_new(gMono.mono_domain_get(), GetCommonScriptingClasses().int32, values.size());
    if (array != nullptr)
      for (size_t i = 0; i < values.size(); ++i)
        GetMonoArrayElements<int>(array)[i] = values[i];
    return array;
  }
  MonoArray* ComputeDelayedLod(MonoObject* self) { return IntArray(TerrainDataSelf(self).GetHeightmap().ComputeDelayedLod()); }
  float GetSteepness(MonoObject* self, float x, float y) { return TerrainDataSelf(self).GetHeightmap().GetSteepness(x, y); }
  void GetInterpolatedNormal(MonoObject* self, float x, float y, Vector3f* value)
  {
    *value = TerrainDataSelf(self).GetHeightmap().GetInterpolatedNormal(x, y);
  }
  // The result depends on size alone. The terrain data is resolved just for its side effect, so
  // that a call on a missing object raises like the others.
  int GetAdjustedSize(MonoObject* self, int size)
  {
    TerrainDataSelf(self);
    return Heightmap::GetAdjustedSize(size);
  }

  // Returns a reference into the terrain data, so the grass setters below change the live
  // database, not a copy.
  DetailDatabase& Details(MonoObject* self) { return TerrainDataSelf(self).GetDetailDatabase(); }
  float GetWavingGrassStrength(MonoObject* self) { return Details(self).m_WavingGrassStrength; }
  // This and the other grass setters store straight into the field; they trigger no refresh of
  // their own.
  void SetWavingGrassStrength(MonoObject* self, float v) { Details(self).m_WavingGrassStrength = v; }
  float GetWavingGrassAmount(MonoObject* self) { return Details(self).m_WavingGrassAmount; }
  void SetWavingGrassAmount(MonoObject* self, float v) { Details(self).m_WavingGrassAmount = v; }
  float GetWavingGrassSpeed(MonoObject* self) { return Details(self).m_WavingGrassSpeed; }
  void SetWavingGrassSpeed(MonoObject* self, float v) { Details(self).m_WavingGrassSpeed = v; }
  void GetWavingGrassTint(MonoObject* self, ColorRGBAf* out) { *out = Details(self).m_WavingGrassTint; }
  void SetWavingGrassTint(MonoObject* self, const ColorRGBAf* tint) { Details(self).m_WavingGrassTint = *tint; }
  // Serves detailWidth, detailHeight and detailResolution alike, as the detail map is square.
  int GetDetailResolution(MonoObject* self) { return Details(self).GetResolution(); }
  int GetDetailResolutionPerPatch(MonoObject* self) { return Details(self).m_PatchSamples; }
  // Resolution and samples per patch are set together, while scripts read them back through two
  // separate getters.
  void SetDetailResolution(MonoObject* self, int resolution, int perPatch) { Details(self).SetDetailResolution(resolution, perPatch); }
  void ResetDirtyDetails(MonoObject* self) { Details(self).ResetDirtyDetails(); }
  // Covers detail and tree prototypes in one call; splat prototypes are not part of it.
  void RefreshPrototypes(MonoObject* self)
  {
    TerrainData& data = TerrainDataSelf(self);
    data.GetDetailDatabase().RefreshPrototypes();
    data.GetTreeDatabase().RefreshPrototypes();
  }

  // A script class that was not found gives null instead of an array, which the prototype getters
  // pass on to the script.
  MonoArray* NewObjectArray(MonoClass* klass, size_t count)
  {
    return klass != nullptr ? gMono.mono_array_new(gMono.mono_domain_get(), klass, count) : nullptr;
  }
  MonoObject* NewObject(MonoClass* klass)
  {
    MonoObject* object = gMono.mono_object_new(gMono.mono_domain_get(), klass);
    // mono_object_new only allocates the object; this runs its default constructor, so fields that
    // are not overwritten afterwards hold the script's own defaults.
    gMono.mono_runtime_object_init(object);
    return object;
  }
  // The elements of a prototype array, or a raise for a null array or element. The
  // raise leaves without destructors, so every element is checked before anything is held.
  std::vector<MonoObject*> Elements(MonoArray* array)
  {
    // Precedes the length read, which needs an array.
    RaiseIfNull(array);
    const size_t count = size_t(GetMonoArrayLength(array));
    MonoObject* const* elements = GetMonoArrayElements<MonoObject*>(array);
    for (size_t i = 0; i < count; ++i)
      RaiseIfNull(elements[i]);
    return std::vector<MonoObject*>(elements, elements + count);
  }
  // Reads an object reference out of a named script field and reduces it to an instance ID. A
  // missing field, an empty reference and an object that does not resolve all give 0, so a
  // misspelled field name shows up as a lost reference and not as an error.
  template<class T> int ReferenceID(MonoObject* object, const char* field)
  {
    T* resolved = ResolveScriptObject<T>(GetManagedField<MonoObject*>(object, field, nullptr));
    return resolved != nullptr ? resolved->GetInstanceID() : 0;
  }

  // Builds fresh script objects on every call. Changing one in the script does not touch the
  // terrain until the array is sent back through SetDetailPrototypes.
  MonoArray* GetDetailPrototypes(MonoObject* self)
  {
    const std::vector<DetailPrototype>& prototypes = Details(self).m_DetailPrototypes;
    MonoClass* klass = GetCommonScriptingClasses().detailPrototype;
    MonoArray* array = NewObjectArray(klass, prototypes.size());
    if (array == nullptr)
      return nullptr;
    for (size_t i = 0; i < prototypes.size(); ++i)
    {
      const DetailPrototype& p = prototypes[i];
      MonoObject* o = NewObject(klass);
      // An unset prototype has ID 0 and so arrives as null.
      SetManagedReference(o, "m_Prototype", Wrapper(p.prototype.GetInstanceID()));
      SetManagedReference(o, "m_PrototypeTexture", Wrapper(p.prototypeTexture.GetInstanceID()));
      // The field is found by name and skipped silently if the class lacks it, so a rename on the
      // script side needs the same rename here and in the setter. Mono copies the raw value, so
      // the native type must have the size and layout of the script field.
      SetManagedField(o, "m_HealthyColor", p.healthyColor);
      SetManagedField(o, "m_DryColor", p.dryColor);
      SetManagedField(o, "m_MinWidth", p.minWidth);
      SetManagedField(o, "m_MaxWidth", p.maxWidth);
      SetManagedField(o, "m_MinHeight", p.minHeight);
      SetManagedField(o, "m_MaxHeight", p.maxHeight);
      SetManagedField(o, "m_NoiseSpread", p.noiseSpread);
      SetManagedField(o, "m_BendFactor", p.bendFactor);
      SetManagedField(o, "m_RenderMode", p.renderMode);
      SetManagedField(o, "m_UsePrototypeMesh", p.usePrototypeMesh);
      GetMonoArrayElements<MonoObject*>(array)[i] = o;
    }
    return array;
  }
  // Replaces the whole list rather than merging: prototypes absent from the array are gone
  // afterwards, and an empty array clears them.
  void SetDetailPrototypes(MonoObject* self, MonoArray* array)
  {
    DetailDatabase& details = Details(self);
    // Raises for a null array or element before the first local vector exists and before the
    // database has changed.
    const std::vector<MonoObject*> elements = Elements(array);
    // Default-built entries, whose values serve as the fallbacks below.
    std::vector<DetailPrototype> prototypes(elements.size());
    for (size_t i = 0; i < elements.size(); ++i)
    {
      DetailPrototype& p = prototypes[i];
      MonoObject* o = elements[i];
      // Kept as an instance ID, not as a pointer; 0 makes an empty reference.
      p.prototype = PPtr<GameObject>::FromInstanceID(ReferenceID<GameObject>(o, "m_Prototype"));
      p.prototypeTexture = PPtr<Texture2D>::FromInstanceID(ReferenceID<Texture2D>(o, "m_PrototypeTexture"));
      // The current value is passed as the fallback, so a field the script class lacks keeps its
      // native default. It also fixes the type that is read, which has to match the script field.
      p.healthyColor = GetManagedField(o, "m_HealthyColor", p.healthyColor);
      p.dryColor = GetManagedField(o, "m_DryColor", p.dryColor);
      p.minWidth = GetManagedField(o, "m_MinWidth", p.minWidth);
      p.maxWidth = GetManagedField(o, "m_MaxWidth", p.maxWidth);
      p.minHeight = GetManagedField(o, "m_MinHeight", p.minHeight);
      p.maxHeight = GetManagedField(o, "m_MaxHeight", p.maxHeight);
      p.noiseSpread = GetManagedField(o, "m_NoiseSpread", p.noiseSpread);
      p.bendFactor = GetManagedField(o, "m_BendFactor", p.bendFactor);
      p.renderMode = GetManagedField(o, "m_RenderMode", p.renderMode);
      p.usePrototypeMesh = GetManagedField(o, "m_UsePrototypeMesh", p.usePrototypeMesh);
    }
    // Handed over in one step once every entry is complete.
    details.SetDetailPrototypes(prototypes);
  }
  MonoArray* GetSupportedLayers(MonoObject* self, int xBase, int yBase, int width, int height)
  {
    DetailDatabase& details = Details(self);
    // The first call passes no buffer and just returns how many layers there are; the second fills
    // a list of that size. With 3 layers the list gets 3 slots; with none the second call is
    // skipped and the script receives an empty array. Both calls need the same rectangle, or the
    // size no longer fits.
    std::vector<int> layers(size_t(details.GetSupportedLayers(xBase, yBase, width, height, nullptr)));
    if (!layers.empty())
      details.GetSupportedLayers(xBase, yBase, width, height, layers.data());
    return IntArray(layers);
  }
  MonoArray* GetDetailLayer(MonoObject* self, int xBase, int yBase, int width, int height, int layer)
  {
    DetailDatabase& details = Details(self);
    // A negative size would become a huge unsigned length in the casts below.
    if (width < 0 || height < 0)
      RaiseArgumentException("%s", "The array holds fewer values than its rectangle");
    // Indexed [y, x] like the heights, but with int values, one layer per call.
    MonoArray* array = CreateMonoArray2D(GetCommonScriptingClasses().int32, std::uintptr_t(height), std::uintptr_t(width));
    if (array != nullptr)
      details.GetLayer(xBase, yBase, width, height, layer, GetMonoArrayElements<int>(array));
    return array;
  }
  void SetDetailLayer(MonoObject* self, int xBase, int yBase, int width, int height, int layer, MonoArray* counts)
  {
    DetailDatabase& details = Details(self);
    // Depth 1, because one layer is written at a time: 16 by 16 needs 256 counts.
    CheckArray(counts, width, height, 1);
    details.SetLayers(xBase, yBase, width, height, layer, GetMonoArrayElements<int>(counts));
  }
  void RemoveDetailPrototype(MonoObject* self, int index) { Details(self).RemoveDetailPrototype(index); }

  SplatDatabase& Splats(MonoObject* self) { return TerrainDataSelf(self).GetSplatDatabase(); }
  int GetAlphamapLayers(MonoObject* self) { return int(Splats(self).m_Splats.size()); }
  // The alphamap is square, so one resolution bounds both axes. At 512, x 500 with width 12 passes
  // and 13 raises. Unlike the height check it raises an argument error.
  void CheckAlphaRect(const SplatDatabase& splats, int x, int y, int width, int height)
  {
    const int r = splats.GetAlphamapResolution();
    if (x < 0 || y < 0 || width < 0 || height < 0 || int64_t(x) + width > r || int64_t(y) + height > r)
      RaiseArgumentException("%s", "Trying to access out-of-bounds alphamap information.");
  }
  MonoArray* GetAlphamaps(MonoObject* self, int x, int y, int width, int height)
  {
    SplatDatabase& splats = Splats(self);
    CheckAlphaRect(splats, x, y, width, height);
    const int layers = splats.GetDepth();
    // The layer is the last dimension, so all weights of one point lie together. With width 4 and
    // 3 layers, element [1, 2, 0] is at (1 * 4 + 2) * 3 = 18.
    MonoArray* array = CreateMonoArray3D(GetCommonScriptingClasses().floatSingle, std::uintptr_t(height), std::uintptr_t(width), std::uintptr_t(layers));
    // Without layers the array has no elements, so there is nothing to fill and the empty array
    // goes back.
    if (array != nullptr && layers > 0)
      splats.GetAlphamaps(x, y, width, height, GetMonoArrayElements<float>(array));
    return array;
  }
  void SetAlphamaps(MonoObject* self, int x, int y, int width, int height, MonoArray* map)
  {
    SplatDatabase& splats = Splats(self);
    // Depth is the current layer count, so the needed length grows with it: 8 by 8 with 4 layers
    // takes 256 floats. A script that adds splat prototypes has to size its array for the new
    // count.
    CheckArray(map, width, height, splats.GetDepth());
    CheckAlphaRect(splats, x, y, width, height);
    splats.SetAlphamaps(x, y, width, height, GetMonoArrayElements<float>(map));
  }
  int GetAlphamapResolution(MonoObject* self) { return Splats(self).GetAlphamapResolution(); }
  void SetAlphamapResolution(MonoObject* self, int r) { Splats(self).SetAlphamapResolution(r); }
  int GetBaseMapResolution(MonoObject* self) { return Splats(self).GetBaseMapResolution(); }
  void SetBaseMapResolution(MonoObject* self, int r) { Splats(self).SetBaseMapResolution(r); }
  bool RecalculateBasemapIfDirty(MonoObject* self) { return Splats(self).RecalculateBasemapIfDirty(); }
  void SetBasemapDirty(MonoObject* self, bool dirty) { Splats(self).SetBasemapDirty(dirty); }
  // Goes through the instance ID so that a null texture comes back as a null reference.
  MonoObject* GetAlphamapTexture(MonoObject* self, int index) { return Wrapper(IDOf(Splats(self).GetAlphamapTexture(index))); }
  int GetAlphamapTextureCount(MonoObject* self) { return Splats(self).GetAlphamapTextureCount(); }
  // Works like GetDetailPrototypes: new script objects each time, detached from the terrain until
  // they are set again.
  MonoArray* GetSplatPrototypes(MonoObject* self)
  {
    const std::vector<SplatPrototype>& prototypes = Splats(self).GetSplatPrototypes();
    MonoClass* klass = GetCommonScriptingClasses().splatPrototype;
    MonoArray* array = NewObjectArray(klass, prototypes.size());
    if (array == nullptr)
      return nullptr;
    for (size_t i = 0; i < prototypes.size(); ++i)
    {
      MonoObject* o = NewObject(klass);
      SetManagedReference(o, "m_Texture", Wrapper(prototypes[i].texture.GetInstanceID()));
      SetManagedField(o, "m_TileSize", prototypes[i].tileSize);
      SetManagedField(o, "m_TileOffset", prototypes[i].tileOffset);
      // Stored after its fields are set, so the array's slots hold finished objects.
      GetMonoArrayElements<MonoObject*>(array)[i] = o;
    }
    return array;
  }
  // Replaces the full list. Elements checks the array first, so a null entry leaves the old
  // prototypes in place.
  void SetSplatPrototypes(MonoObject* self, MonoArray* array)
  {
    SplatDatabase& splats = Splats(self);
    const std::vector<MonoObject*> elements = Elements(array);
    std::vector<SplatPrototype> prototypes(elements.size());
    for (size_t i = 0; i < elements.size(); ++i)
    {
      prototypes[i].texture = PPtr<Texture2D>::FromInstanceID(ReferenceID<Texture2D>(elements[i], "m_Texture"));
      // Falls back to the native default if the script class has no such field.
      prototypes[i].tileSize = GetManagedField(elements[i], "m_TileSize", prototypes[i].tileSize);
      prototypes[i].tileOffset = GetManagedField(elements[i], "m_TileOffset", prototypes[i].tileOffset);
    }
    splats.SetSplatPrototypes(prototypes);
  }

  TreeDatabase& Trees(MonoObject* self) { return TerrainDataSelf(self).GetTreeDatabase(); }
  // Trees are plain structs, not objects, so the whole list is copied as one block. That holds
  // only while the script's struct and the native TreeInstance have the same size and field order.
  MonoArray* GetTreeInstances(MonoObject* self)
  {
    const std::vector<TreeInstance>& trees = Trees(self).GetInstances();
    MonoArray* array = NewObjectArray(GetCommonScriptingClasses().treeInstance, trees.size());
    // An empty list skips the copy, since its data pointer may be null; the script still gets an
    // array of length 0.
    if (array != nullptr && !trees.empty())
      std::memcpy(GetMonoArrayElements<TreeInstance>(array), trees.data(), trees.size() * sizeof(TreeInstance));
    return array;
  }
  void SetTreeInstances(MonoObject* self, MonoArray* array)
  {
    TreeDatabase& trees = Trees(self);
    // Ahead of the assignment, so a null array raises with the existing trees untouched.
    RaiseIfNull(array);
    const TreeInstance* first = GetMonoArrayElements<TreeInstance>(array);
    // Overwrites the database's own list in place through the reference GetInstances returns. The
    // old trees are dropped, and an empty array removes all of them.
    trees.GetInstances().assign(first, first + GetMonoArrayLength(array));
    // The assignment above goes past the database, so it has to be told to take up the new list.
    trees.UpdateTreeInstances();
  }
  // Tree prototypes carry just a prefab and a bend factor; otherwise this follows the other two
  // prototype getters.
  MonoArray* GetTreePrototypes(MonoObject* self)
  {
    const std::vector<TreePrototype>& prototypes = Trees(self).GetPrototypes();
    MonoClass* klass = GetCommonScriptingClasses().treePrototype;
    MonoArray* array = NewObjectArray(klass, prototypes.size());
    if (array == nullptr)
      return nullptr;
    for (size_t i = 0; i < prototypes.size(); ++i)
    {
      MonoObject* o = NewObject(klass);
      SetManagedReference(o, "m_Prefab", Wrapper(prototypes[i].prefab.GetInstanceID()));
      SetManagedField(o, "m_BendFactor", prototypes[i].bendFactor);
      GetMonoArrayElements<MonoObject*>(array)[i] = o;
    }
    return array;
  }
  // Same steps as the other prototype setters: check all elements, fill native entries, hand them
  // over at once. The tree instances are not rewritten here.
  void SetTreePrototypes(MonoObject* self, MonoArray* array)
  {
    TreeDatabase& trees = Trees(self);
    const std::vector<MonoObject*> elements = Elements(array);
    std::vector<TreePrototype> prototypes(elements.size());
    for (size_t i = 0; i < elements.size(); ++i)
    {
      // A prefab that does not resolve is stored as an empty reference and raises nothing.
      prototypes[i].prefab = PPtr<GameObject>::FromInstanceID(ReferenceID<GameObject>(elements[i], "m_Prefab"));
      prototypes[i].bendFactor = GetManagedField(elements[i], "m_BendFactor", prototypes[i].bendFactor);
    }
    trees.SetTreePrototypes(prototypes);
  }
  void RemoveTreePrototype(MonoObject* self, int index) { Trees(self).RemoveTreePrototype(index); }
  // Lets a script place the trees itself after delayed height writes, which skip this step.
  void RecalculateTreePositions(MonoObject* self) { Trees(self).RecalculateTreePositions(); }
  bool HasTreeInstances(MonoObject* self) { return !Trees(self).GetInstances().empty(); }
  // The struct arrives by address and is handed to the database by dereferencing it, so the
  // pointer must be valid for the call.
  void AddTree(MonoObject* self, const TreeInstance* tree) { Trees(self).AddTree(*tree); }
  // The position comes by address, the radius and prototype by value; the database's int result
  // goes back unchanged.
  int RemoveTrees(MonoObject* self, const Vector2f* position, float radius, int prototype) { return Trees(self).RemoveTrees(*position, radius, prototype); }
}

// The script constructor is itself a native call, so creating a TerrainData in a script runs
// Construct.
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::.ctor", &Construct);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::HasUser", &HasUser);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::AddUser", &AddUser);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::RemoveUser", &RemoveUser);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::get_heightmapWidth", &GetHeightmapWidth);
// Resolution reads the width; setting it goes to SetHeightmapResolution.
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::get_heightmapResolution", &GetHeightmapWidth);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::get_heightmapHeight", &GetHeightmapHeight);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::set_heightmapResolution", &SetHeightmapResolution);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::INTERNAL_get_heightmapScale", &GetHeightmapScale);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::INTERNAL_get_size", &GetSize);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::INTERNAL_set_size", &SetSize);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::GetHeight", &GetHeight);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::GetInterpolatedHeight", &GetInterpolatedHeight);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::GetHeights", &GetHeights);
// The two height writes are registered separately because the script side passes no delay flag;
// each function supplies its own.
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::Internal_SetHeights", &SetHeights);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::Internal_SetHeightsDelayLOD", &SetHeightsDelayLOD);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::ComputeDelayedLod", &ComputeDelayedLod);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::GetSteepness", &GetSteepness);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::INTERNAL_CALL_GetInterpolatedNormal", &GetInterpolatedNormal);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::GetAdjustedSize", &GetAdjustedSize);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::get_wavingGrassStrength", &GetWavingGrassStrength);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::set_wavingGrassStrength", &SetWavingGrassStrength);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::get_wavingGrassAmount", &GetWavingGrassAmount);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::set_wavingGrassAmount", &SetWavingGrassAmount);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::get_wavingGrassSpeed", &GetWavingGrassSpeed);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::set_wavingGrassSpeed", &SetWavingGrassSpeed);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::INTERNAL_get_wavingGrassTint", &GetWavingGrassTint);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::INTERNAL_set_wavingGrassTint", &SetWavingGrassTint);
// Three properties, one function: a change to GetDetailResolution shows in all of them.
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::get_detailWidth", &GetDetailResolution);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::get_detailHeight", &GetDetailResolution);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::get_detailResolution", &GetDetailResolution);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::get_detailResolutionPerPatch", &GetDetailResolutionPerPatch);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::SetDetailResolution", &SetDetailResolution);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::ResetDirtyDetails", &ResetDirtyDetails);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::RefreshPrototypes", &RefreshPrototypes);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::get_detailPrototypes", &GetDetailPrototypes);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::set_detailPrototypes", &SetDetailPrototypes);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::GetSupportedLayers", &GetSupportedLayers);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::GetDetailLayer", &GetDetailLayer);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::Internal_SetDetailLayer", &SetDetailLayer);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::RemoveDetailPrototype", &RemoveDetailPrototype);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::get_alphamapLayers", &GetAlphamapLayers);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::GetAlphamaps", &GetAlphamaps);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::Internal_SetAlphamaps", &SetAlphamaps);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::get_alphamapResolution", &GetAlphamapResolution);
// Width and height of the alphamap are read-only names for its resolution; the setter is
// registered for the resolution alone.
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::get_alphamapWidth", &GetAlphamapResolution);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::get_alphamapHeight", &GetAlphamapResolution);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::set_alphamapResolution", &SetAlphamapResolution);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::get_baseMapResolution", &GetBaseMapResolution);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::set_baseMapResolution", &SetBaseMapResolution);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::RecalculateBasemapIfDirty", &RecalculateBasemapIfDirty);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::SetBasemapDirty", &SetBasemapDirty);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::GetAlphamapTexture", &GetAlphamapTexture);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::get_alphamapTextureCount", &GetAlphamapTextureCount);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::get_splatPrototypes", &GetSplatPrototypes);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::set_splatPrototypes", &SetSplatPrototypes);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::get_treeInstances", &GetTreeInstances);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::set_treeInstances", &SetTreeInstances);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::get_treePrototypes", &GetTreePrototypes);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::set_treePrototypes", &SetTreePrototypes);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::RemoveTreePrototype", &RemoveTreePrototype);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::RecalculateTreePositions", &RecalculateTreePositions);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::HasTreeInstances", &HasTreeInstances);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::AddTree", &AddTree);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainData::INTERNAL_CALL_RemoveTrees", &RemoveTrees);
