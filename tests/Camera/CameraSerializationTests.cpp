/*
 * Checks the stored forms of cameras, renderers and lights in both directions: objects are written
 * and compared with bytes put together by hand, and big-endian bytes are read back into fresh
 * objects. Plain records with fewer or older fields stand for old data; their generated type tree
 * and bytes go through the safe read, which matches fields by name and converts them. Byte order,
 * field order and padding in the helpers are the expected result, so a change to a component's
 * stored fields needs the matching change here.
 */
#include "CameraTestSupport.h"
#include "Runtime/Camera/Lighting/Light.h"
#include <cstring>
#include "../Serialize/SerializeTestUtilities.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Support/SafeRead.h"

namespace
{
// Little- or big-endian bytes of the stored words, written by hand.
class Bytes32
{
public:
  // The byte order is fixed for the whole buffer. Each method appends and returns the object, so a
  // chain of calls reads like the stored layout.
  explicit Bytes32(bool big) : m_Big(big) {}
  Bytes32& u8(int v)
  {
    bytes.push_back(UInt8(v));
    return *this;
  }
  Bytes32& u32(UInt32 v)
  {
    // For 0x4100 the little-endian bytes are 00 41 00 00 and the big-endian ones 00 00 41 00.
    for (int i = 0; i < 4; ++i)
      bytes.push_back(UInt8(m_Big ? (v >> (24 - 8 * i)) : (v >> (8 * i))));
    return *this;
  }
  Bytes32& i32(int v) { return u32(UInt32(v)); }
  Bytes32& f32(float v)
  {
    UInt32 bits;
    // Copies the float's bits unchanged, so they pass through the same byte ordering as an
    // integer.
    std::memcpy(&bits, &v, 4);
    return u32(bits);
  }
  Bytes32& pad()
  {
    // Aligns to the start of the buffer: 9 bytes grow to 12, while 12 stay 12.
    while (bytes.size() % 4 != 0)
      bytes.push_back(0);
    return *this;
  }
  MemoryStreamBuffer bytes;

private:
  bool m_Big;
};

// Writes through the component's own transfer method and returns the finished bytes. The writer
// completes before the buffer is returned, so nothing is left in its cache.
template<class T>
MemoryStreamBuffer WriteObject(T& object)
{
  MemoryStreamBuffer buffer;
  VectorCacheWriter cacher(buffer);
  DirectBinaryWrite writer(0);
  writer.GetCachedWriter().InitWrite(cacher);
  object.TransferDirectBinaryWrite(writer);
  EXPECT_TRUE(writer.GetCachedWriter().CompleteWriting());
  return buffer;
}

// The counterpart for big-endian data. The whole buffer must be used up, so a missing or extra
// field fails here even if the values read look right.
template<class T>
void ReadSwapped(T& object, const MemoryStreamBuffer& buffer)
{
  VectorCacheReader cacher(buffer);
  DirectBinaryReadSwapped reader(kSwapEndianess);
  reader.GetCachedReader().InitRead(cacher, 0, buffer.size());
  object.TransferDirectBinaryReadSwapped(reader);
  EXPECT_EQ(reader.GetCachedReader().EndRead(), buffer.size());
}

// The camera's stored fields in their order, for the given values.
Bytes32 CameraBytes(bool big, int gameObject, UInt32 clear, float fov, bool ortho, float depth, UInt32 mask, int path, bool hdr)
{
  Bytes32 b(big);
  // An object reference takes two words, the instance ID and a zero. The one-byte enabled flag is
  // then padded to a full word, making 12 bytes.
  b.i32(gameObject).i32(0).u8(1).pad();
  // Clear flags, then the background colour; the next line is the viewport rectangle.
  b.u32(clear).f32(0.1f).f32(0.2f).f32(0.3f).f32(0.4f);
  b.f32(0.25f).f32(0).f32(0.5f).f32(1);
  // Near, far and field of view, then the orthographic flag as a byte that needs padding because
  // floats follow.
  b.f32(0.5f).f32(200.0f).f32(fov).u8(ortho ? 1 : 0).pad();
  // Orthographic size, depth, culling mask, rendering path, an empty reference and the HDR flag.
  // Nothing follows that flag, so it gets no padding and the record ends at 89 bytes.
  b.f32(7.0f).f32(depth).u32(mask).i32(path).i32(0).i32(0).u8(hdr ? 1 : 0);
  return b;
}

// The version 1 layout, as old data stored it.
struct CameraVersion1
{
  static const char* GetTypeString() { return "Camera"; }
  template<class TransferFunction>
  void Transfer(TransferFunction& transfer)
  {
    transfer.Transfer(gameObject, "m_GameObject");
    transfer.Transfer(enabled, "m_Enabled");
    transfer.AlignTo4();
    // The version is declared after the shared component fields, as the record's own fields begin.
    // It tells the reader to apply the old conversions.
    transfer.DeclareVersion(1);
    transfer.Transfer(clearFlags, "m_ClearFlags");
    transfer.Transfer(rect, "m_NormalizedViewPortRect");
    transfer.Transfer(color, "m_BackGroundColor");
    // Lens settings were a nested record in this layout, with no far distance among them. The
    // reader has to lift them out into the camera's own fields.
    transfer.Transfer(viewport, "m_Viewport");
    transfer.Transfer(depth, "m_Depth");
    transfer.Transfer(mask, "m_CullingMask");
  }
  struct Viewport
  {
    static const char* GetTypeString() { return "Viewport"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
      transfer.Transfer(nearClip, "nearClip");
      transfer.Transfer(fov, "fov");
      // The names with their spaces and spelling are part of the old data. Fields are found by
      // name, so a tidied name would no longer be matched.
      transfer.Transfer(orthographic, "is ortho graphic");
      transfer.AlignTo4();
      transfer.Transfer(size, "orthgraphic size");
    }
    float nearClip = 2.0f;
    float fov = 33.0f;
    bool orthographic = true;
    float size = 12.0f;
  };
  PPtr<Object> gameObject;
  UInt8 enabled = 1;
  UInt32 clearFlags = 0x4100;
  Rectf rect = Rectf(0.5f, 0, 0.5f, 1);
  ColorRGBAf color = ColorRGBAf(1, 0, 0, 1);
  Viewport viewport;
  float depth = 4.0f;
  BitField mask = BitField(0x21);
};

// A renderer stored with one field only.
struct OnlyShadows
{
  static const char* GetTypeString() { return "Renderer"; }
  template<class TransferFunction>
  void Transfer(TransferFunction& transfer)
  {
    transfer.Transfer(gameObject, "m_GameObject");
    transfer.Transfer(receive, "m_ReceiveShadows");
  }
  PPtr<Object> gameObject;
  // A fresh renderer receives shadows, as the byte-exact test shows, so false can only have come
  // from the data.
  bool receive = false;
};
}

TEST_F(CameraFixture, CameraStoredFormIsByteExactAndReadsSwapped)
{
  Camera* camera = AddTestComponent<Camera>(*MakeObject("eye", Vector3f(0, 0, 0)));
  camera->SetClearFlags(2);
  camera->SetBackgroundColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
  camera->SetNormalizedViewportRect(Rectf(0.25f, 0, 0.5f, 1));
  camera->SetNear(0.5f);
  camera->SetFar(200.0f);
  camera->SetFov(45.0f);
  camera->SetOrthographicSize(7.0f);
  camera->SetCullingMask(0x0000FF0Fu);
  camera->SetRenderingPath(1);
  camera->SetHDR(true);
  camera->SetDepth(-2.0f);
  MemoryStreamBuffer written = WriteObject(*camera);
  // The instance ID differs from run to run, so it is taken from the object. All other values
  // repeat the setters above, apart from the field of view's neighbour, the orthographic flag,
  // which is left at false.
  EXPECT_EQ(written, CameraBytes(false, camera->GetGameObject()->GetInstanceID(), 2, 45.0f, false, -2.0f, 0x0000FF0Fu, 1, true).bytes);

  Camera* read = AddTestComponent<Camera>(*MakeObject("copy", Vector3f(0, 0, 0)));
  // Most values differ from those written above, so a field that was skipped keeps its default and
  // fails. The object's own ID is passed so that the read leaves it attached to its game object.
  ReadSwapped(*read, CameraBytes(true, read->GetGameObject()->GetInstanceID(), 3, 80.0f, true, 6.0f, 0x00000F00u, 2, false).bytes);
  EXPECT_EQ(read->GetClearFlags(), 3);
  EXPECT_FLOAT_EQ(read->GetBackgroundColor().g, 0.2f);
  EXPECT_EQ(read->GetNormalizedViewportRect(), Rectf(0.25f, 0, 0.5f, 1));
  EXPECT_FLOAT_EQ(read->GetFov(), 80.0f);
  EXPECT_TRUE(read->GetOrthographic());
  EXPECT_FLOAT_EQ(read->GetOrthographicSize(), 7.0f);
  EXPECT_FLOAT_EQ(read->GetDepth(), 6.0f);
  EXPECT_EQ(read->GetCullingMask(), 0x00000F00u);
  EXPECT_EQ(read->GetRenderingPathSetting(), 2);
  EXPECT_FALSE(read->GetHDR());
}

TEST_F(CameraFixture, VersionOneCameraIsReadAndConverted)
{
  CameraVersion1 old;
  TypeTree tree = GenerateTree(old);
  MemoryStreamBuffer bytes = WriteDirect(old);
  Camera* camera = AddTestComponent<Camera>(*MakeObject("old", Vector3f(0, 0, 0)));
  ReadObjectSafely(*camera, tree, bytes);
  // The object is woken after the read, as on loading, and only then checked.
  camera->Awake(kAwakeDidLoad);
  EXPECT_EQ(camera->GetClearFlags(), 2) << "0x4100 is solid colour";
  EXPECT_EQ(camera->GetNormalizedViewportRect(), Rectf(0.5f, 0, 0.5f, 1));
  EXPECT_FLOAT_EQ(camera->GetBackgroundColor().r, 1.0f);
  EXPECT_FLOAT_EQ(camera->GetNear(), 2.0f);
  EXPECT_FLOAT_EQ(camera->GetFar(), 1000.0f) << "absent from the record: its default";
  EXPECT_FLOAT_EQ(camera->GetFov(), 33.0f);
  EXPECT_TRUE(camera->GetOrthographic());
  EXPECT_FLOAT_EQ(camera->GetOrthographicSize(), 12.0f);
  EXPECT_FLOAT_EQ(camera->GetDepth(), 4.0f);
  EXPECT_EQ(camera->GetCullingMask(), 0x21u);
}

TEST_F(CameraFixture, RendererStoredFormIsByteExactAndReadsSwapped)
{
  BoxTestRenderer* r = AddTestComponent<BoxTestRenderer>(*MakeObject("box", Vector3f(0, 0, 0)));
  r->SetCastShadows(false);
  r->SetLightmapIndex(3);
  r->SetLightmapTilingOffset(Vector4f(2, 2, 0.5f, 0.25f));
  r->SetMaterialCount(2);
  r->SetSubsetIndex(0, 1);
  r->SetSubsetIndex(1, 0);
  r->SetUseLightProbes(true);
  // Expected renderer bytes, with parameters for what differs between the written and the read
  // case; the rest is the same in both.
  auto expected = [](bool big, int gameObject, int enabledByte, int lightmap, int subsetA) {
    Bytes32 b(big);
    // After the reference come four single bytes: enabled, cast shadows, receive shadows and
    // lightmap index. Together they fill one word, so no padding is needed.
    b.i32(gameObject).i32(0).u8(enabledByte).u8(0).u8(1).u8(lightmap);
    b.f32(2).f32(2).f32(0.5f).f32(0.25f);
    // Two materials: the count, then two empty references of two words each. The subset indices on
    // the next line also start with their count.
    b.i32(2).i32(0).i32(0).i32(0).i32(0);
    b.i32(2).u32(UInt32(subsetA)).u32(0);
    b.i32(0).i32(0).u8(1).pad().i32(0).i32(0);
    return b.bytes;
  };
  EXPECT_EQ(WriteObject(*r), expected(false, r->GetGameObject()->GetInstanceID(), 1, 3, 1));

  BoxTestRenderer* read = AddTestComponent<BoxTestRenderer>(*MakeObject("copy", Vector3f(0, 0, 0)));
  // 254 does not fit a signed byte, so reading it back unchanged shows that the lightmap index is
  // treated as unsigned.
  ReadSwapped(*read, expected(true, read->GetGameObject()->GetInstanceID(), 0, 254, 7));
  EXPECT_FALSE(read->GetEnabled());
  EXPECT_FALSE(read->GetCastShadows());
  EXPECT_EQ(read->GetLightmapIndex(), 254);
  EXPECT_FLOAT_EQ(read->GetLightmapTilingOffset().z, 0.5f);
  EXPECT_EQ(read->GetMaterialCount(), 2);
  EXPECT_EQ(read->GetSubsetIndex(0), 7);
  EXPECT_TRUE(read->GetUseLightProbes());
}

TEST_F(CameraFixture, RendererSafeReadKeepsFieldsTheDataLacks)
{
  OnlyShadows stored;
  TypeTree tree = GenerateTree(stored);
  MemoryStreamBuffer bytes = WriteDirect(stored);
  BoxTestRenderer* r = AddTestComponent<BoxTestRenderer>(*MakeObject("box", Vector3f(0, 0, 0)));
  // Neither this nor the cast flag is in the record. A value set by hand beforehand shows that the
  // read leaves missing fields alone and does not reset them.
  r->SetLightmapIndex(9);
  SafeReadObject(*r, tree, bytes);
  EXPECT_FALSE(r->GetReceiveShadows());
  EXPECT_TRUE(r->GetCastShadows());
  EXPECT_EQ(r->GetLightmapIndex(), 9);
}

namespace
{
// A version 2 light: no cookie size of its own.
struct LightVersion2
{
  static const char* GetTypeString() { return "Light"; }
  template<class TransferFunction>
  void Transfer(TransferFunction& transfer)
  {
    transfer.Transfer(gameObject, "m_GameObject");
    transfer.Transfer(enabled, "m_Enabled");
    transfer.AlignTo4();
    // Version 2 has no cookie size, which makes the reader derive one from the spot angle.
    transfer.DeclareVersion(2);
    transfer.Transfer(type, "m_Type");
    transfer.Transfer(color, "m_Color");
    transfer.Transfer(intensity, "m_Intensity");
    transfer.Transfer(range, "m_Range");
    transfer.Transfer(spotAngle, "m_SpotAngle");
    transfer.Transfer(mask, "m_CullingMask");
  }
  PPtr<Object> gameObject;
  UInt8 enabled = 1;
  int type = 0;
  ColorRGBAf color = ColorRGBAf(0.5f, 1, 0, 1);
  float intensity = 2.0f;
  float range = 7.0f;
  float spotAngle = 40.0f;
  BitField mask = BitField(0x21);
};
}

TEST_F(CameraFixture, VersionTwoLightTakesItsCookieSizeFromTheSpotAngle)
{
  LightVersion2 old;
  TypeTree tree = GenerateTree(old);
  MemoryStreamBuffer bytes = WriteDirect(old);
  Light* light = static_cast<Light*>(CreateObjectOfClass(ClassID::Light, 0, kMemBaseObject, kCreateObjectDefault));
  // Gives the light its defaults before the read, since fields missing from the record, such as
  // the shadows, keep what the object already has.
  light->Reset();
  ReadObjectSafely(*light, tree, bytes);
  EXPECT_EQ(light->GetType(), kLightSpot);
  EXPECT_FLOAT_EQ(light->GetSpotAngle(), 40.0f);
  // Twice the spot angle: 40 gives 80.
  EXPECT_FLOAT_EQ(light->GetCookieSize(), 80.0f);
  EXPECT_FLOAT_EQ(light->GetRange(), 7.0f);
  EXPECT_EQ(light->GetShadows(), 0) << "absent from the record: its default";
  // Version-1 masks with bit 5 set get their upper 16 bits.
  EXPECT_EQ(light->GetCullingMask() & 0xFFFFu, 0x21u);
  DeleteObject(light);
}

TEST_F(CameraFixture, LightStoredFormRoundTrips)
{
  Light* light = static_cast<Light*>(CreateObjectOfClass(ClassID::Light, 0, kMemBaseObject, kCreateObjectDefault));
  light->Reset();
  light->SetType(kLightDirectional);
  light->SetIntensity(3.0f);
  light->SetShadows(2);
  light->SetCullingMask(0x0F0Fu);
  MemoryStreamBuffer written = WriteObject(*light);
  // This light is not reset, so the values checked below, including the softness fade that the
  // first light got from its Reset, have to arrive through the bytes.
  Light* read = static_cast<Light*>(CreateObjectOfClass(ClassID::Light, 0, kMemBaseObject, kCreateObjectDefault));
  VectorCacheReader cacher(written);
  DirectBinaryRead reader(0);
  reader.GetCachedReader().InitRead(cacher, 0, written.size());
  read->TransferDirectBinaryRead(reader);
  EXPECT_EQ(reader.GetCachedReader().EndRead(), written.size());
  EXPECT_EQ(read->GetType(), kLightDirectional);
  EXPECT_FLOAT_EQ(read->GetIntensity(), 3.0f);
  EXPECT_EQ(read->GetShadows(), 2);
  EXPECT_EQ(read->GetCullingMask(), 0x0F0Fu);
  EXPECT_FLOAT_EQ(read->GetShadowSettings().m_SoftnessFade, 1.0f);
  DeleteObject(read);
  DeleteObject(light);
}
