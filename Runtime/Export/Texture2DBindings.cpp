// The script side of Texture2D: its mip count and format.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/ScriptWrappers.h"

namespace
{
  Texture2D* Texture2DOrRaise(MonoObject* self)
  {
    Object* object = GetNativeObjectOfWrapper(self);
    if (object == nullptr || !ClassDerivesFrom(object->GetClassID(), Texture2D::kClassID))
      RaiseNullReferenceException();
    return static_cast<Texture2D*>(object);
  }

  int GetMipmapCountCall(MonoObject* self) { return Texture2DOrRaise(self)->GetMipmapCount(); }
  int GetFormatCall(MonoObject* self) { return Texture2DOrRaise(self)->GetTextureFormat(); }
}

REGISTER_INTERNAL_CALL("ZentuEngine.Texture2D::get_mipmapCount", &GetMipmapCountCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Texture2D::get_format", &GetFormatCall);
