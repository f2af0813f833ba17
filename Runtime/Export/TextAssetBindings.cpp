// The script side of TextAsset: its text as a string and as bytes.
#include <cstring>
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/BaseClasses/ClassRegistry.h"

namespace
{
  // Raises for a wrapper without a native object as well as for one of another class. The
  // static_cast is valid only after the class test, which also lets derived classes through.
  TextAsset* TextAssetOrRaise(MonoObject* self)
  {
    Object* object = GetNativeObjectOfWrapper(self);
    if (object == nullptr || !ClassDerivesFrom(object->GetClassID(), TextAsset::kClassID))
      RaiseNullReferenceException();
    return static_cast<TextAsset*>(object);
  }

  MonoString* GetTextCall(MonoObject* self)
  {
    return CreateMonoStringFromEngineString(TextAssetOrRaise(self)->GetScriptText());
  }

  MonoArray* GetBytesCall(MonoObject* self)
  {
    const EngineString& text = TextAssetOrRaise(self)->GetScriptText();
    MonoClass* byteClass = GetCommonScriptingClasses().byteClass;
    // Without the byte class no array can be made, so the script receives null.
    if (byteClass == nullptr)
      return nullptr;
    // The length counts stored bytes, not characters, and has no terminator: text held in 5 bytes
    // gives an array of 5.
    MonoArray* array = gMono.mono_array_new(gMono.mono_domain_get(), byteClass, text.size());
    // Empty text still returns an array, of length 0; only the copy is skipped.
    if (array != nullptr && !text.empty())
      std::memcpy(GetMonoArrayElements<char>(array), text.data(), text.size());
    return array;
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.TextAsset::get_text", &GetTextCall);
REGISTER_INTERNAL_CALL("ZentuEngine.TextAsset::get_bytes", &GetBytesCall);
