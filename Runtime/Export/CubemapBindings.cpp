// Script access to cube maps (ZentuEngine.Cubemap): the constructor and pixels by face.
// The binding tests no readability: the engine logs a face it cannot read or write and
// changes nothing.
#include <algorithm>
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptBindingSupport.h"

namespace
{
  // Pixel and upload calls resolve their cube map here; creation cannot, because self has no
  // native object until it is bound.
  Cubemap& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<Cubemap>(self); }

  void CreateCall(MonoObject* self, int size, int format, bool mipmap)
  {
    Object* object = CreateObjectOfClass(Cubemap::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
      RaiseZentuException("Failed to create texture because of invalid parameters.");
    Cubemap* cubemap = static_cast<Cubemap*>(object);
    cubemap->Reset();
    // Faces are square, so size is both width and height, and 6 is the face count.
    if (!cubemap->InitTexture(size, size, format, mipmap ? kTexInitMipMap : 0, 6))
    {
      // Deleted before raising because no wrapper refers to it yet and nothing after the raise
      // would run.
      DeleteObject(cubemap);
      RaiseZentuException("Failed to create texture because of invalid parameters.");
    }
    // Bound only after initialisation succeeds, so a failed constructor leaves self unattached;
    // waking comes last.
    BindScriptWrapper(self, cubemap);
    cubemap->Awake(kAwakeInstantiateOrCreate);
  }

  int GetFormatCall(MonoObject* self) { return Self(self).GetTextureFormat(); }

  // The side of a face's mip level; levels from 32 up are 1.
  int LevelSide(const Cubemap& cubemap, int mip) { return std::max(1, cubemap.GetDataWidth() >> std::clamp(mip, 0, 31)); }

  void SetPixelCall(MonoObject* self, int face, int x, int y, const ColorRGBAf* color) { Self(self).SetPixel(face, x, y, *color); }
  void GetPixelCall(MonoObject* self, int face, int x, int y, ColorRGBAf* value) { *value = Self(self).GetPixel(face, x, y); }

  MonoArray* GetPixelsCall(MonoObject* self, int face, int mip)
  {
    Cubemap& cubemap = Self(self);
    // With a width of 64, mip 2 gives side 16 and 256 colours; mip 7 shifts to 0, which is raised
    // to 1.
    const int side = LevelSide(cubemap, mip);
    // Widened before multiplying to avoid int overflow. Mono zeroes new arrays, so a face that
    // cannot be read yields all-zero colours.
    MonoArray* array = gMono.mono_array_new(gMono.mono_domain_get(), GetCommonScriptingClasses().color, size_t(side) * size_t(side));
    cubemap.GetPixels(0, 0, side, side, mip, GetMonoArrayElements<ColorRGBAf>(array), face);
    return array;
  }
  void SetPixelsCall(MonoObject* self, MonoArray* colors, int face, int mip)
  {
    Cubemap& cubemap = Self(self);
    const int side = LevelSide(cubemap, mip);
    const int count = GetMonoArrayLengthOrZero(colors);
    // Passes the real count for the engine to judge, and null when there are no colours. The
    // script order is face, mip; the engine takes mip, face.
    cubemap.SetPixels(0, 0, side, side, count, count > 0 ? GetMonoArrayElements<ColorRGBAf>(colors) : nullptr, mip, face);
  }
  void ApplyCall(MonoObject* self, bool updateMipmaps)
  {
    Cubemap& cubemap = Self(self);
    // Without the rebuild, smaller levels keep their present pixels, including those set by hand.
    if (updateMipmaps)
      cubemap.RebuildMipsAndUpload();
    else
      cubemap.UploadWithoutRebuild();
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.Cubemap::Internal_Create", &CreateCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Cubemap::get_format", &GetFormatCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Cubemap::INTERNAL_CALL_SetPixel", &SetPixelCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Cubemap::INTERNAL_CALL_GetPixel", &GetPixelCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Cubemap::GetPixels", &GetPixelsCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Cubemap::SetPixels", &SetPixelsCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Cubemap::Apply", &ApplyCall);
