// The script side of Texture2D: the constructor, its mip count and format, pixel
// access, image files, ReadPixels, Resize, Compress, Apply and atlas packing. Reads
// and writes of texels refuse a texture that is not readable with a script exception.
#include <algorithm>
#include <cstring>
#include <vector>
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureAtlas.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  // Checks only that a native object of the right class stands behind the wrapper. Calls that
  // touch texels use Readable instead, which builds on this one.
  Texture2D* Texture2DOrRaise(MonoObject* self)
  {
    Object* object = GetNativeObjectOfWrapper(self);
    if (object == nullptr || !ClassDerivesFrom(object->GetClassID(), Texture2D::kClassID))
      RaiseNullReferenceException();
    return static_cast<Texture2D*>(object);
  }

  // new Texture2D(width, height, format, mipmap, linear): sized, bound to its wrapper, awoken as made by code.
  void CreateCall(MonoObject* self, int width, int height, int format, bool mipmap, bool linear)
  {
    Object* object = CreateObjectOfClass(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
      RaiseZentuException("Failed to create texture because of invalid parameters.");
    Texture2D* texture = static_cast<Texture2D*>(object);
    // The object starts from its default settings, so the size and colour space set below are
    // applied on top of them and not overwritten.
    texture->Reset();
    if (!texture->InitTexture(width, height, format, mipmap ? kTexInitMipMap : 0, 1))
    {
      // The texture is not yet bound to a wrapper, so nothing else would free it. The delete must
      // come before the raise, because the raise does not return here.
      DeleteObject(texture);
      RaiseZentuException("Failed to create texture because of invalid parameters.");
    }
    // Only a texture not asked to be linear has its stored colour space changed; a linear one
    // keeps the value left by the steps above.
    if (!linear)
      texture->SetStoredColorSpace(1);
    // Binding waits until initialisation has succeeded, so a failed constructor never leaves the
    // script object pointing at a deleted texture. Awake comes last, when size, colour space and
    // wrapper are all in place.
    BindScriptWrapper(self, texture);
    texture->Awake(kAwakeInstantiateOrCreate);
  }

  // The mip count and format are properties, not texel reads, so they work on unreadable textures
  // too.
  int GetMipmapCountCall(MonoObject* self) { return Texture2DOrRaise(self)->GetMipmapCount(); }
  int GetFormatCall(MonoObject* self) { return Texture2DOrRaise(self)->GetTextureFormat(); }

  // Resolves the object first and tests readability second, so a missing texture raises a null
  // reference and an unreadable one raises the message with its name. Callers can use the result
  // without further tests.
  Texture2D& Readable(MonoObject* self)
  {
    Texture2D* texture = Texture2DOrRaise(self);
    if (!texture->IsReadable())
      RaiseZentuException("Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can make the texture readable in the Texture Import Settings.",
                          texture->GetName());
    return *texture;
  }

  // Gives null when the class is not known, so callers test the result before they copy into it.
  MonoArray* NewArray(MonoClass* klass, size_t count)
  {
    return klass != nullptr ? gMono.mono_array_new(gMono.mono_domain_get(), klass, count) : nullptr;
  }

  // A null array counts as length 0. Callers rely on this and take the element pointer only when
  // the count is above 0.
  int ArrayLength(MonoArray* array) { return GetMonoArrayLengthOrZero(array); }

  void SetPixelCall(MonoObject* self, int x, int y, const ColorRGBAf* color) { Readable(self).SetPixel(0, x, y, *color); }
  // The colour is returned through a pointer to the caller's struct, which is why the function
  // itself is void. The leading 0 selects the top mip level, as in the two neighbouring calls.
  void GetPixelCall(MonoObject* self, int x, int y, ColorRGBAf* value) { *value = Readable(self).GetPixel(0, x, y); }
  void GetPixelBilinearCall(MonoObject* self, float u, float v, ColorRGBAf* value) { *value = Readable(self).GetPixelBilinear(0, u, v); }

  void SetPixelsCall(MonoObject* self, int x, int y, int width, int height, MonoArray* colors, int mip)
  {
    Texture2D& texture = Readable(self);
    int count = ArrayLength(colors);
    // The array length travels along with the block size, and a null or empty array becomes a null
    // pointer with count 0. The two sizes are not compared at this level.
    texture.SetPixels(x, y, width, height, count, count > 0 ? GetMonoArrayElements<ColorRGBAf>(colors) : nullptr, mip, 0);
  }

  // A negative block, or one whose pixel count overflows an int, gives null.
  MonoArray* GetPixelsCall(MonoObject* self, int x, int y, int width, int height, int mip)
  {
    Texture2D& texture = Readable(self);
    if (width < 0 || height < 0)
      return nullptr;
    // Multiplied in 64 bits so that the limit test sees the true product: 65536 x 65536 is
    // 4294967296, which would wrap to 0 in 32 bits and pass as an empty block.
    const int64_t count = int64_t(width) * height;
    if (count > int64_t(INT32_MAX))
      return nullptr;
    MonoArray* array = NewArray(GetCommonScriptingClasses().color, size_t(count));
    // A block with zero width or height returns an empty array and never reaches the texture.
    if (array != nullptr && count > 0)
      texture.GetPixels(x, y, width, height, mip, GetMonoArrayElements<ColorRGBAf>(array), 0);
    return array;
  }

  // The mip level's size; levels from 32 up are 1 x 1 rather than a shift out of range.
  int64_t LevelPixelCount(const Texture2D& texture, int mip)
  {
    const int shift = std::clamp(mip, 0, 31);
    // Each level halves both sides, but neither drops below 1. For 256 x 64 at level 7 the shifts
    // give 2 and 0, so the count is 2 x 1 = 2.
    return int64_t(std::max(1, texture.GetDataWidth() >> shift)) * int64_t(std::max(1, texture.GetDataHeight() >> shift));
  }

  void SetPixels32Call(MonoObject* self, MonoArray* colors, int mip)
  {
    Texture2D& texture = Readable(self);
    // Refused before the size test, because LevelPixelCount clamps a negative level to 0 and would
    // measure the top level instead.
    if (mip < 0)
    {
      ErrorStringWithInstanceID("Invalid mip level", texture.GetInstanceID());
      return;
    }
    const int count = ArrayLength(colors);
    // A longer array is accepted and its full length is passed on. A 4 x 4 texture at level 1
    // needs 4 colours. Since a level has at least 1 pixel, a null or empty array stops here,
    // before its elements are touched.
    if (int64_t(count) < LevelPixelCount(texture, mip))
    {
      ErrorStringWithInstanceID("Array size must be at least width*height", texture.GetInstanceID());
      return;
    }
    texture.SetPixels32(mip, GetMonoArrayElements<ColorRGBA32>(colors), count);
  }

  MonoArray* GetPixels32Call(MonoObject* self, int mip)
  {
    Texture2D& texture = Readable(self);
    // Unlike SetPixels32, this only logs and carries on. The count is then that of level 0, and
    // the script gets an array of that size with zeroed elements, because the copy below is
    // skipped.
    if (mip < 0)
      ErrorStringWithInstanceID("Invalid mip level", texture.GetInstanceID());
    const size_t count = size_t(LevelPixelCount(texture, mip));
    MonoArray* array = NewArray(GetCommonScriptingClasses().color32, count);
    if (array != nullptr && mip >= 0)
      texture.GetPixels32(mip, GetMonoArrayElements<ColorRGBA32>(array), int(count));
    return array;
  }

  void ReadPixelsCall(MonoObject* self, const Rectf* source, int destX, int destY, bool recalculateMipMaps)
  {
    Texture2D& texture = Readable(self);
    // Tested before any pixel is read, so a refused call leaves the texture unchanged.
    if (!IsScreenReadAllowed())
      RaiseSecurityException("Reading from the screen is not allowed when you have used a downloaded texture without proper crossdomain.xml authorization");
    // The order of the test matters: the device is asked for its projection setting only once it
    // is known to exist. Without a device nothing is flipped.
    bool flip = HasGfxDevice() && GetGfxDevice().GetInvertProjectionMatrix();
    // The casts drop the fraction toward zero, so a source x of 10.9 reads from column 10.
    texture.ReadPixels(0, int(source->x), int(source->y), int(source->width), int(source->height), destX, destY, flip, recalculateMipMaps);
  }

  // Resizing and applying change the texture memory, which an unreadable texture no longer holds.
  bool ResizeCall(MonoObject* self, int width, int height, int format, bool mipmap) { return Readable(self).Resize(width, height, format, mipmap); }
  bool ResizeWHCall(MonoObject* self, int width, int height)
  {
    Texture2D& texture = Readable(self);
    // The short form keeps the present format and carries mip levels only if the texture has them
    // now. Both are read as arguments, so before Resize changes anything.
    return texture.Resize(width, height, texture.GetTextureFormat(), texture.HasMipMap());
  }
  void CompressCall(MonoObject* self, bool highQuality) { Texture2DOrRaise(self)->Compress(highQuality); }
  void ApplyCall(MonoObject* self, bool updateMipmaps, bool makeNoLongerReadable) { Readable(self).Apply(updateMipmaps, makeNoLongerReadable); }

  bool LoadImageCall(MonoObject* self, MonoArray* data)
  {
    Texture2D* texture = Texture2DOrRaise(self);
    int count = ArrayLength(data);
    // The mode follows from the format the texture has before loading: 2 if it is DXT compressed,
    // 0 otherwise.
    int mode = IsDXTTextureFormat(texture->GetTextureFormat()) ? 2 : 0;
    // A null or empty array is passed on as a null pointer with size 0, and the result of
    // LoadImage goes back to the script as it is.
    return texture->LoadImage(count > 0 ? GetMonoArrayElements<uint8_t>(data) : nullptr, size_t(count), mode, false);
  }

  MonoArray* EncodeToPNGCall(MonoObject* self)
  {
    Texture2D& texture = Readable(self);
    std::vector<uint8_t> bytes;
    // A failed encode gives the script null, not an exception.
    if (!texture.EncodeToPNG(bytes))
      return nullptr;
    // The encoded length is known only afterwards, so the bytes are gathered in a vector first and
    // then copied to a script array of the exact size.
    MonoArray* array = NewArray(GetCommonScriptingClasses().byteClass, bytes.size());
    if (array != nullptr && !bytes.empty())
      std::memcpy(GetMonoArrayElements<uint8_t>(array), bytes.data(), bytes.size());
    return array;
  }

  MonoArray* PackTexturesCall(MonoObject* self, MonoArray* textures, int padding, int maximumAtlasSize, bool makeNoLongerReadable)
  {
    // Readability is asked of the inputs below, not of the atlas at this point.
    Texture2D* atlas = Texture2DOrRaise(self);
    int count = ArrayLength(textures);
    // One slot per script element, all null at first. A skipped element keeps its null, so
    // positions never shift.
    std::vector<Texture2D*> inputs(size_t(count), nullptr);
    for (int i = 0; i < count; ++i)
    {
      Object* object = GetNativeObjectOfWrapper(GetMonoArrayElements<MonoObject*>(textures)[i]);
      // Null entries and objects of another class are passed over without a message; an unreadable
      // texture is logged as well, and packing goes on with the rest.
      if (object == nullptr || !ClassDerivesFrom(object->GetClassID(), Texture2D::kClassID))
        continue;
      Texture2D* texture = static_cast<Texture2D*>(object);
      if (!texture->IsReadable())
      {
        ErrorStringWithInstanceID("Texture atlas needs textures to have Readable flag set!", texture->GetInstanceID());
        continue;
      }
      inputs[size_t(i)] = texture;
    }
    // Sized by the full count, skipped entries included, so that rects[i] belongs to textures[i].
    // With three textures of which the second is unreadable, the third still has index 2.
    std::vector<Rectf> rects(static_cast<size_t>(count));
    if (!PackTexturesIntoAtlas(*atlas, maximumAtlasSize, count, inputs.data(), rects.data(), padding, true, makeNoLongerReadable))
      return nullptr;
    MonoArray* array = NewArray(GetCommonScriptingClasses().rect, rects.size());
    // The rectangles are copied as raw memory, so Rectf must keep the same field layout as the
    // script's rectangle struct.
    if (array != nullptr && !rects.empty())
      std::memcpy(GetMonoArrayElements<Rectf>(array), rects.data(), rects.size() * sizeof(Rectf));
    return array;
  }
}

// The script constructor reaches CreateCall through this entry. Each function's parameter list
// must agree with its script declaration, since the macro ties them together by name.
REGISTER_INTERNAL_CALL("ZentuEngine.Texture2D::Internal_Create", &CreateCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Texture2D::get_mipmapCount", &GetMipmapCountCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Texture2D::get_format", &GetFormatCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Texture2D::INTERNAL_CALL_SetPixel", &SetPixelCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Texture2D::INTERNAL_CALL_GetPixel", &GetPixelCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Texture2D::INTERNAL_CALL_GetPixelBilinear", &GetPixelBilinearCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Texture2D::SetPixels", &SetPixelsCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Texture2D::GetPixels", &GetPixelsCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Texture2D::SetPixels32", &SetPixels32Call);
REGISTER_INTERNAL_CALL("ZentuEngine.Texture2D::GetPixels32", &GetPixels32Call);
REGISTER_INTERNAL_CALL("ZentuEngine.Texture2D::INTERNAL_CALL_ReadPixels", &ReadPixelsCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Texture2D::INTERNAL_CALL_Resize", &ResizeCall);
// The two forms of Resize are registered under different method names, so each string leads to one
// function.
REGISTER_INTERNAL_CALL("ZentuEngine.Texture2D::Internal_ResizeWH", &ResizeWHCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Texture2D::INTERNAL_CALL_Compress", &CompressCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Texture2D::Apply", &ApplyCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Texture2D::LoadImage", &LoadImageCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Texture2D::EncodeToPNG", &EncodeToPNGCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Texture2D::PackTextures", &PackTexturesCall);
