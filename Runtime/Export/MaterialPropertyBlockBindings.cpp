// Script access to property blocks (ZentuEngine.MaterialPropertyBlock). The managed
// object keeps a native holder in its first field; the holder's count is guarded by
// its own lock because the finaliser runs on another thread.
#include <mutex>
#include "Runtime/Export/ScriptPropertyBlocks.h"
#include "Runtime/Export/ScriptPropertyNames.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Mono/Binding/MonoTypes.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/MonoUtility.h"

namespace
{
  // The native object behind one managed block. The managed side knows only its address, so it
  // must be created by InitBlockCall and released by DestroyBlockCall.
  struct ScriptPropertyBlock
  {
    MaterialPropertyBlock block;
    std::mutex lock;
    // Guarded by lock. It becomes 1 in InitBlockCall, and the release that brings it to 0 deletes
    // the holder.
    int references = 0;
  };

  // Views the managed object's first field as a holder pointer. It returns a reference so that the
  // same helper can read, set and clear the field, which means that field must stay first and be
  // pointer-sized.
  ScriptPropertyBlock*& HolderOf(MonoObject* self) { return *static_cast<ScriptPropertyBlock**>(BoxedValueAddress(self)); }

  MaterialPropertyBlock& BlockOrRaise(MonoObject* self)
  {
    ScriptPropertyBlock* holder = self != nullptr ? HolderOf(self) : nullptr;
    // Covers both a null object and one whose holder was already released, so use after
    // DestroyBlock raises a managed exception.
    if (holder == nullptr)
      RaiseNullReferenceException();
    return holder->block;
  }

  int PropertyID(MonoString* name) { return ScriptPropertyID(name); }

  void InitBlockCall(MonoObject* self)
  {
    ScriptPropertyBlock* holder = new ScriptPropertyBlock();
    {
      std::lock_guard<std::mutex> guard(holder->lock);
      holder->references = 1;
    }
    HolderOf(self) = holder;
  }

  void DestroyBlockCall(MonoObject* self)
  {
    ScriptPropertyBlock* holder = HolderOf(self);
    // The field is cleared before the count is touched, so a second call, such as the finaliser
    // after an explicit release, finds null and returns without releasing twice.
    HolderOf(self) = nullptr;
    if (holder == nullptr)
      return;
    // The outcome is carried out of the locked scope because the mutex is part of the holder:
    // deleting it while the guard still held the lock would destroy a locked mutex.
    bool last;
    {
      std::lock_guard<std::mutex> guard(holder->lock);
      last = --holder->references == 0;
    }
    if (last)
      delete holder;
  }

  void AddFloatCall(MonoObject* self, MonoString* name, float value) { BlockOrRaise(self).AddPropertyFloat(PropertyID(name), value); }
  void AddVectorCall(MonoObject* self, MonoString* name, const Vector4f* value) { BlockOrRaise(self).AddPropertyVector(PropertyID(name), *value); }
  // A colour is stored as a plain vector property from its raw floats, through the pointer
  // overload, with no conversion made here.
  void AddColorCall(MonoObject* self, MonoString* name, const float* rgba) { BlockOrRaise(self).AddPropertyVector(PropertyID(name), rgba); }
  void AddMatrixCall(MonoObject* self, MonoString* name, const Matrix4x4f* value) { BlockOrRaise(self).AddPropertyMatrix(PropertyID(name), *value); }
  void ClearCall(MonoObject* self) { BlockOrRaise(self).Clear(); }
}

// Unlike BlockOrRaise, this answers null for a missing or released block and leaves the decision
// to the caller. The pointer is borrowed: no reference is taken, so it must not be kept beyond the
// life of the managed block.
MaterialPropertyBlock* GetScriptPropertyBlock(MonoObject* block)
{
  ScriptPropertyBlock* holder = block != nullptr ? HolderOf(block) : nullptr;
  return holder != nullptr ? &holder->block : nullptr;
}

REGISTER_INTERNAL_CALL("ZentuEngine.MaterialPropertyBlock::InitBlock", &InitBlockCall);
REGISTER_INTERNAL_CALL("ZentuEngine.MaterialPropertyBlock::DestroyBlock", &DestroyBlockCall);
REGISTER_INTERNAL_CALL("ZentuEngine.MaterialPropertyBlock::AddFloat", &AddFloatCall);
REGISTER_INTERNAL_CALL("ZentuEngine.MaterialPropertyBlock::INTERNAL_CALL_AddVector", &AddVectorCall);
REGISTER_INTERNAL_CALL("ZentuEngine.MaterialPropertyBlock::INTERNAL_CALL_AddColor", &AddColorCall);
REGISTER_INTERNAL_CALL("ZentuEngine.MaterialPropertyBlock::INTERNAL_CALL_AddMatrix", &AddMatrixCall);
REGISTER_INTERNAL_CALL("ZentuEngine.MaterialPropertyBlock::Clear", &ClearCall);
