/*
 * Defines the mesh object, the submesh record that cuts its index buffer into runs, and the
 * strided iterators that reach into its vertex data. Vertex access is typed through Channel, which
 * pairs a channel's pointer with its stride, while index access goes through byte offsets kept in
 * each submesh. The iterators and the ForWriting accessors hand out live storage and do no
 * bookkeeping, so whoever writes through them waits on the fence beforehand and calls MarkModified
 * afterwards. The dirty flags, the collision data and the skin and bone caches all depend on that
 * call or on ClearSkinCaches.
 */
#pragma once
// The triangle geometry asset: vertex channels, one 16-bit index buffer shared by
// its submeshes, skin weights with bind poses, and bounds. Every change goes
// through the operations here, which wait on the device fence, mark the mesh dirty
// for its next upload and tell the users of the mesh.

#include <cstdint>
#include <vector>
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GfxDevice/SkinMeshInfo.h"
#include "Runtime/Filters/Mesh/CollisionMeshData.h"
#include "Runtime/Geometry/GeometryArrays.h"
#include "Runtime/Filters/Mesh/VertexData.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/MinMaxBox.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/SerializeMacros.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Utilities/IntrusiveList.h"
#include "Runtime/Utilities/dynamic_array.h"

class VBO;
struct VertexUploadData;
struct IndexUploadData;
class CompressedMesh;

// One run of the shared index buffer. Runs follow each other without gaps, so each firstByte
// equals the previous firstByte plus twice the previous indexCount: 6 indices at byte 0 put the
// next run at byte 12. Changing a count means moving the bytes and offsets behind it too.
struct SubMesh
{
  // An offset in bytes, not in indices: a run starting at the buffer's seventh index has 12 here.
  UInt32 firstByte = 0;
  UInt32 indexCount = 0;
  // Nonzero means the run is a strip. SetSubMeshIndices writes 2 for a strip, so test against 0,
  // not against 1.
  UInt32 isTriStrip = 0;
  // Kept in step with the indices so that totals need no walk over the buffer. For a list it is
  // indexCount / 3.
  UInt32 triangleCount = 0;
  // With vertexCount, the span from the lowest to the highest vertex used. Unused vertices inside
  // the span count as well. An empty run has 0 in both.
  UInt32 firstVertex = 0;
  UInt32 vertexCount = 0;
  // Bounds of the vertices this run uses, or a copy of the mesh's box when
  // kSubMeshIndicesDontComputeBounds was given.
  AABB localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));

  static const char* GetTypeString() { return "SubMesh"; }
  template<class TransferFunction>
  void Transfer(TransferFunction& transfer)
  {
    // The fields go out in their memory order, which has to stay so while SerializeTraits calls
    // this struct plain data.
    transfer.TransferWithTypeString(firstByte, "firstByte", "UInt32");
    transfer.TransferWithTypeString(indexCount, "indexCount", "UInt32");
    transfer.TransferWithTypeString(isTriStrip, "isTriStrip", "UInt32");
    transfer.TransferWithTypeString(triangleCount, "triangleCount", "UInt32");
    transfer.TransferWithTypeString(firstVertex, "firstVertex", "UInt32");
    transfer.TransferWithTypeString(vertexCount, "vertexCount", "UInt32");
    transfer.Transfer(localAABB, "localAABB");
  }
};
// Six 4-byte integers and a box of six floats make 24 + 24 = 48 bytes with no padding. A new field
// stops the build here, as a reminder that kMinimumStreamSize must change with it.
static_assert(sizeof(SubMesh) == 48);

template<>
struct SerializeTraits<SubMesh>
{
  static const char* GetTypeString(const SubMesh*) { return "SubMesh"; }
  template<class TransferFunction>
  static void Transfer(SubMesh& data, TransferFunction& transfer) { data.Transfer(transfer); }
  // These constants describe the struct as one block of 48 bytes made of 4-byte units. They hold
  // only while each field is four bytes wide and there is no padding.
  static constexpr bool kIsPlainData = true;
  static constexpr size_t kMinimumStreamSize = 48;
  static constexpr size_t kSwapUnit = 4;
};

template<>
struct SerializeTraits<BoneInfluence>
{
  static const char* GetTypeString(const BoneInfluence*) { return "BoneInfluence"; }
  template<class TransferFunction>
  static void Transfer(BoneInfluence& data, TransferFunction& transfer)
  {
    // Each array element is transferred under its own name, all four weights before the four
    // indices, which is also what kMinimumStreamSize counts: 8 values of 4 bytes.
    static const char* const kWeights[4] = {"weight[0]", "weight[1]", "weight[2]", "weight[3]"};
    static const char* const kIndices[4] = {"boneIndex[0]", "boneIndex[1]", "boneIndex[2]", "boneIndex[3]"};
    for (int i = 0; i < 4; ++i)
      transfer.Transfer(data.weight[i], kWeights[i]);
    for (int i = 0; i < 4; ++i)
      transfer.Transfer(data.boneIndex[i], kIndices[i]);
  }
  static constexpr bool kIsPlainData = true;
  static constexpr size_t kMinimumStreamSize = 32;
  static constexpr size_t kSwapUnit = 4;
};
// Guards the plain data claim above: padding or an extra field in BoneInfluence would make its
// size differ from the 32 bytes given there.
static_assert(sizeof(BoneInfluence) == 32);


// {first element, stride}; the pointer is null for an absent channel.
template<class T>
struct StrideIterator
{
  T* pointer = nullptr;
  uint32_t stride = 0;
  // Steps in bytes, since channels can be interleaved: with a stride of 32, element 3 is at byte
  // 96. There is no bounds or null check, so test HasChannel or the pointer first.
  T& operator[](size_t i) const { return *reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(pointer) + i * stride); }
  // Compares positions only and ignores the stride. For an absent channel begin and end are both
  // null, so they compare equal and the range is empty.
  bool operator==(const StrideIterator& o) const { return pointer == o.pointer; }
};

// Bits to be combined: 0x7 is a strip of 16-bit indices with the collision bit set.
enum SetSubMeshIndicesFlags
{
  // When clear, the input is read as uint32_t, so this bit must match the type behind the void
  // pointer. The mesh stores 16-bit indices either way.
  kSubMeshIndices16 = 0x1,
  kSubMeshIndicesStrip = 0x2,
  kSubMeshIndicesRebuildCollision = 0x4,
  // Saves the scan over the indices. The submesh then gets the full vertex range and the mesh's
  // current box, so that box should be right beforehand.
  kSubMeshIndicesDontComputeBounds = 0x10
};

// Held as bytes because submesh offsets are in bytes; two of them make one index.
typedef dynamic_array<UInt8> IndexBufferBytes;
typedef dynamic_array<SubMesh> SubMeshArray;
typedef dynamic_array<BoneInfluence> BoneInfluenceArray;
typedef dynamic_array<Matrix4x4f> MatrixArray;
// 32-bit entries, so triangles read out are wider than the stored 16-bit indices.
typedef std::vector<uint32_t, STLAllocator<uint32_t> > MeshIndexList;

class Mesh : public NamedObject
{
  DECLARE_ENGINE_CLASS(Mesh, NamedObject, 43)
  DECLARE_OBJECT_SERIALIZE()
  friend class CompressedMesh;
public:
  Mesh(MemoryLabel label, CreationKind kind);
  ~Mesh() override;

  void Awake(AwakeReason reason) override;
  void Reset() override;

  // ---- Fence and change tracking ----
  void WaitOnCPUFence();
  // Call this when the device starts reading the mesh's memory. The next operation that waits does
  // so for this fence and clears the flag; a later fence replaces an earlier one.
  void SetCPUFence(uint32_t fence) { m_CurrentCPUFence = fence; m_WaitOnCPUFence = true; }
  // To be called after the data is written, because the users are messaged from inside it. Pass
  // the channels that changed; 0 with true means that only the indices did.
  void MarkModified(uint32_t changedChannels, bool indicesChanged);

  // ---- Vertices ----
  uint32_t ResizeVertices(uint32_t count, uint32_t channels, const StreamInfoArray* templateStreams = nullptr);
  // Adds channels without ever removing any, and returns the ones that are new. Those still need
  // their contents, for example from InitChannelsToDefault.
  uint32_t FormatVertices(uint32_t channels);
  // Clamps to the existing vertices and ignores channels the mesh does not have, so a generous
  // count is fine.
  void InitChannelsToDefault(uint32_t first, uint32_t count, uint32_t channels);
  uint32_t GetChannelMask() const { return m_VertexData.GetChannelMask(); }
  uint32_t GetVertexCount() const { return m_VertexData.GetVertexCount(); }
  bool HasChannel(int c) const { return m_VertexData.HasChannel(c); }
  const VertexData& GetVertexData() const { return m_VertexData; }
  VertexData& GetVertexDataForTests() { return m_VertexData; }

  // Gives direct write access to the stored positions. The pointer goes stale when the vertices
  // are resized or reformatted, so fetch it again afterwards.
  StrideIterator<Vector3f> GetVertexBegin() { return Channel<Vector3f>(kShaderChannelVertex); }
  StrideIterator<Vector3f> GetNormalChannel() { return Channel<Vector3f>(kShaderChannelNormal); }
  StrideIterator<ColorRGBA32> GetColorChannel() { return Channel<ColorRGBA32>(kShaderChannelColor); }
  StrideIterator<Vector2f> GetUVChannel(int set) { return Channel<Vector2f>(set == 0 ? kShaderChannelTexCoord0 : kShaderChannelTexCoord1); }
  StrideIterator<Vector4f> GetTangentChannel() { return Channel<Vector4f>(kShaderChannelTangent); }
  // One past the last vertex. It is meant for comparing, not for reading.
  StrideIterator<Vector3f> GetVertexEnd() { return ChannelEnd<Vector3f>(kShaderChannelVertex); }
  StrideIterator<Vector3f> GetNormalEnd() { return ChannelEnd<Vector3f>(kShaderChannelNormal); }
  StrideIterator<ColorRGBA32> GetColorEnd() { return ChannelEnd<ColorRGBA32>(kShaderChannelColor); }
  StrideIterator<Vector2f> GetUVEnd(int set) { return ChannelEnd<Vector2f>(set == 0 ? kShaderChannelTexCoord0 : kShaderChannelTexCoord1); }
  void CopyVertices(Vector3f* out) const;
  void CopyUVs(int set, Vector2f* out) const;

  // ---- Indices and submeshes ----
  bool SetSubMeshIndices(const void* indices, uint32_t count, uint32_t submesh, uint32_t flags);
  // These setters return false and log when the submesh does not exist, the list length is not a
  // multiple of 3, or an index reaches the vertex count. The mesh is then unchanged.
  bool SetTrianglesOrStrip(const uint32_t* indices, uint32_t count, uint32_t submesh, bool strip);
  bool SetTrianglesOrStrip16(const uint16_t* indices, uint32_t count, uint32_t submesh, bool strip);
  // Fewer submeshes cut their indices off the end of the buffer, more are added empty, and 0
  // removes them all along with the indices.
  void SetSubMeshCount(uint32_t count);
  uint32_t GetSubMeshCount() const { return uint32_t(m_SubMeshes.size()); }
  // Not range checked: i must be below GetSubMeshCount(). The reference does not survive a change
  // of the submesh count.
  const SubMesh& GetSubMesh(uint32_t i) const { return m_SubMeshes[i]; }
  const uint16_t* GetSubMeshIndexPointer(uint32_t submesh) const;
  uint32_t GetTotalTriangleCount() const;
  // Adds to what out already holds, where GetTriangles and GetSubMeshTriangles clear it first.
  // Strips come out as separate triangles without the degenerate ones.
  void AppendTriangles(MeshIndexList& out, uint32_t submesh) const;
  void GetTriangles(MeshIndexList& out) const;
  void GetSubMeshTriangles(MeshIndexList& out, uint32_t submesh) const;
  // Returns the strip's raw indices, degenerate ones included, and nothing for a submesh stored as
  // a list.
  void GetTriangleStrip(MeshIndexList& out, uint32_t submesh) const;
  bool GetTriangle(uint32_t triangle, uint32_t* out) const;
  bool IndicesInRange(uint32_t limit, const void* indices, uint32_t count, bool indices16) const;
  const IndexBufferBytes& GetIndexBuffer() const { return m_IndexBuffer; }
  // Counts the indices of all submeshes together.
  uint32_t GetIndexCount() const { return uint32_t(m_IndexBuffer.size() / 2); }

  // ---- Bounds ----
  void RecalculateBounds();
  // Refreshes one submesh's box and leaves the box returned by GetBounds alone.
  void RecalculateSubmeshBounds(uint32_t submesh);
  void UpdateSubMeshVertexRange(uint32_t submesh);
  void SetBounds(const AABB& bounds);
  const AABB& GetBounds() const { return m_LocalAABB; }

  // ---- Whole mesh ----
  void Clear();
  // Owners are known by instance ID, with 0 for none. GetInstantiatedMesh compares this to decide
  // whether a mesh can be shared or has to be copied.
  void SetOwner(int instanceID) { m_Owner = instanceID; }
  int GetOwner() const { return m_Owner; }
  uint8_t GetMeshCompression() const { return m_MeshCompression; }
  void SetMeshCompression(uint8_t level) { m_MeshCompression = level; }
  int GetMeshUsageFlags() const { return m_MeshUsageFlags; }
  void SetMeshUsageFlags(int flags) { m_MeshUsageFlags = flags; }

  // ---- Skin and bind poses ----
  const BoneInfluenceArray& GetSkin() const { return m_Skin; }
  // Edits made here do not refresh the caches derived from the skin, so follow them with
  // ClearSkinCaches, as Clear does. Keep one influence per vertex, or none at all.
  BoneInfluenceArray& GetSkinForWriting() { return m_Skin; }
  const MatrixArray& GetBindposes() const { return m_BindPose; }
  MatrixArray& GetBindposesForWriting() { return m_BindPose; }

  // ---- Users ----
  // The node's data is the user Object; it hears the mesh's messages.
  void AddObjectUser(IntrusiveListNode& node) { m_ObjectUsers.PushBack(node); }
  // These users hear no messages. The destructor sets their node's data to null, so they must
  // check it before use.
  void AddIntermediateUser(IntrusiveListNode& node) { m_IntermediateUsers.PushBack(node); }
  bool IsCollisionDataStale() const { return m_CollisionMesh.isStale; }
  // ---- Collision data (over the physics layer's cooking) ----
  // Welded positions, the triangles of every submesh (strips unrolled, degenerate
  // triangles dropped) and the remap of each original vertex; false without vertices.
  bool ExtractCollisionData(Vector3fArray& positions, UInt16Array& triangles, UInt16Array& remap) const;
  bool CookCollisionMesh(bool convex, const Matrix4x4f& scale, UInt8 scaleFlags, PhysicsMemoryStream& out) const;
  // A new kit mesh the caller owns (a PhysicsConvexMesh or PhysicsTriangleMesh), or null.
  void* CreateCollisionMesh(bool convex, const Matrix4x4f& scale, UInt8 scaleFlags) const;
  PhysicsTriangleMesh* GetSharedTriangleMesh();
  PhysicsConvexMesh* GetSharedConvexMesh();
  // On the loading thread: cooks what the usage flags ask for (0x4 triangles, 0x2 convex).
  void PrecookCollisionData();
  void ThreadAwake() override { PrecookCollisionData(); }
  CollisionMeshData& GetCollisionMeshData() { return m_CollisionMesh; }

  // ---- Script operations ----
  void SetVertices(const Vector3f* data, uint32_t count);
  void SetNormals(const Vector3f* data, uint32_t count);
  void SetTangents(const Vector4f* data, uint32_t count);
  void SetUv(int set, const Vector2f* data, uint32_t count);
  void SetColors(const ColorRGBAf* data, uint32_t count);
  void SetColors32(const ColorRGBA32* data, uint32_t count);
  void GetColors(ColorRGBAf* out) const;
  bool SetBoneWeights(const BoneInfluence* data, uint32_t count);
  void SetBindposes(const Matrix4x4f* data, uint32_t count);
  void RecalculateNormals();
  void Optimize();

  // ---- Device upload and caches ----
  VBO* GetSharedVBO(uint32_t requested, uint32_t& missing);
  bool UploadToVBO(uint32_t channels, uint32_t& missing, VBO& vbo);
  void GetVertexUploadData(VertexUploadData& out, uint32_t channels, uint32_t& missing);
  void PrepareChannelsForDevice(uint32_t channels);
  void GetIndexUploadData(IndexUploadData& out) const;
  void ClearSkinCaches();
  int GetMaxBoneIndex();
  // Below 0 when some influence names a negative bone (script-set skin).
  int GetMinBoneIndex();
  const void* GetSkinInfluence(int bonesPerVertex);
  const std::vector<MinMaxBox, STLAllocator<MinMaxBox> >& GetCachedBonesBounds();
  void CopyTransformed(const Mesh& source, const Matrix4x4f& matrix);
  VBO* GetVBO() const { return m_VBO; }
  uint32_t GetChannelsInVBO() const { return m_ChannelsInVBO; }
  bool AreVerticesDirty() const { return m_VerticesDirty; }
  bool AreIndicesDirty() const { return m_IndicesDirty; }
  bool AreColorsSwizzled() const { return m_ColorsSwizzled; }

  // ---- Serialization ----
  struct LODFace { UInt16 v1, v2, v3; };
  struct LODMeshData { std::vector<LODFace> faces; std::vector<UInt16> strips; int triangleCount = 0; };
  struct LOD { std::vector<LODMeshData> meshData; };
  struct TangentRecord { Vector3f normal; Vector3f tangent; float handedness; };
  void ConvertLODData(const std::vector<LOD>& lods);
  void ConvertTangentSpace(const std::vector<TangentRecord>& tangents);
  // Puts the index and vertex bytes into the other byte order (for writers of it).
  void SwapRawDataEndianness();

private:
  // T has to match the channel's stored format, because the cast is not checked.
  template<class T> StrideIterator<T> Channel(int c)
  {
    StrideIterator<T> it;
    it.pointer = reinterpret_cast<T*>(m_VertexData.GetChannelPointer(c));
    it.stride = m_VertexData.GetChannel(c).stride;
    return it;
  }
  template<class T> StrideIterator<T> ChannelEnd(int c)
  {
    StrideIterator<T> it = Channel<T>(c);
    // An absent channel keeps a null end. Otherwise the end is 4 vertices * stride 32 = 128 bytes
    // past the start, for example, with the product taken in size_t.
    if (it.pointer != nullptr)
      it.pointer = reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(it.pointer) + size_t(GetVertexCount()) * it.stride);
    return it;
  }
  // Reaches the object users only, each through its SendEngineMessage.
  void SendToUsers(const MessageIdentifier& message);
  void SwizzleColorsIfNeeded();
  void RestoreColorOrder();
  void SwapIndexBytes();
  // The checks of a mesh read from a file: bad parts are dropped with one line.
  void ValidateAfterRead();
  void FinishRead();
  void TransferSafeRead(SafeBinaryRead& transfer);
  template<class Container> bool SetChannelChecked(int channel, const char* name, const Container* data, uint32_t count);
  // Const towards the mesh's own state, yet it writes the box of the submesh passed in, which may
  // be one of m_SubMeshes.
  void ComputeSubMeshBox(SubMesh& submesh) const;
  // SetSubMeshIndices for indices known to lie in range[0] to range[1], both below the
  // vertex count (null: checked and scanned).
  bool SetSubMeshIndicesWithRange(const void* indices, uint32_t count, uint32_t submesh, uint32_t flags, const uint32_t* range);
  // RecalculateBounds, leaving the boxes of the submeshes marked (null: none) as they are.
  void RecalculateBoundsExcept(const uint8_t* leave);

  VertexData m_VertexData;
  uint8_t m_MeshCompression;
  int m_MeshUsageFlags;
  // 16-bit indices in submesh order, with no gaps between the runs.
  IndexBufferBytes m_IndexBuffer;
  // Holds one empty entry after construction and after Clear, but none after SetSubMeshCount(0),
  // so do not assume that submesh 0 exists.
  SubMeshArray m_SubMeshes;
  MatrixArray m_BindPose;
  // Emptied by MarkModified when positions or indices change.
  std::vector<MinMaxBox, STLAllocator<MinMaxBox> > m_CachedBonesBounds;
  // Empty for an unskinned mesh, else as long as the vertex count; ResizeVertices keeps it so.
  BoneInfluenceArray m_Skin;
  dynamic_array<BoneInfluence2> m_CachedSkin2;
  dynamic_array<int32_t> m_CachedSkin1;
  // Starts at -1 with the minimum at 0, a range that contains no bone.
  int m_MaxBoneIndex;
  int m_MinBoneIndex;
  AABB m_LocalAABB;
  CollisionMeshData m_CollisionMesh;
  IntrusiveList m_ObjectUsers;
  IntrusiveList m_IntermediateUsers;
  // Meaningful only while m_WaitOnCPUFence is set.
  uint32_t m_CurrentCPUFence;
  bool m_WaitOnCPUFence;
  int m_Owner;
  // Owned by the mesh and given back to the device in the destructor; null until one has been
  // made.
  VBO* m_VBO;
  uint32_t m_ChannelsInVBO;
  uint32_t m_MissingChannelsInVBO;
  // Kept apart from m_IndicesDirty so that changing only triangles does not mark the vertices.
  // Both start true, since nothing has been uploaded yet.
  bool m_VerticesDirty;
  bool m_IndicesDirty;
  bool m_ColorsSwizzled;
};

// Area-weighted vertex normals of a triangle list.
void ComputeVertexNormals(const uint8_t* positions, uint32_t positionStride, const uint32_t* triangles, uint32_t vertexCount,
                          uint32_t triangleCount, uint8_t* normals, uint32_t normalStride);

// The mesh itself when owner already owns it, else a private copy for owner.
Mesh* GetInstantiatedMesh(Mesh* mesh, Object* owner);
