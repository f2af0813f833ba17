// The script side of Texture2D: the constructor, its mip count and format.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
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
    texture->Reset();
    if (!texture->InitTexture(width, height, format, mipmap ? kTexInitMipMap : 0, 1))
    {
      DeleteObject(texture);
      RaiseZentuException("Failed to create texture because of invalid parameters.");
    }
    if (!linear)
      texture->SetStoredColorSpace(1);
    BindScriptWrapper(self, texture);
    texture->Awake(kAwakeInstantiateOrCreate);
  }

  int GetMipmapCountCall(MonoObject* self) { return Texture2DOrRaise(self)->GetMipmapCount(); }
  int GetFormatCall(MonoObject* self) { return Texture2DOrRaise(self)->GetTextureFormat(); }
}

REGISTER_INTERNAL_CALL("ZentuEngine.Texture2D::Internal_Create", &CreateCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Texture2D::get_mipmapCount", &GetMipmapCountCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Texture2D::get_format", &GetFormatCall);
