// The script class BitStream on the native state packer kept in its first field;
// without a packer every call raises the empty NullReferenceException.
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Network/StatePacker.h"

namespace
{
  StatePacker& PackerOrRaise(MonoObject* self)
  {
    StatePacker* packer = self != nullptr ? *static_cast<StatePacker**>(BoxedValueAddress(self)) : nullptr;
    if (packer == nullptr)
      RaiseNullReferenceExceptionFormat("%s", "");
    return *packer;
  }

  void SerializeBoolCall(MonoObject* self, int* value)
  {
    StatePacker& packer = PackerOrRaise(self);
    bool flag = *value != 0;
    packer.Serialize(flag);
    *value = flag ? 1 : 0;
  }
  void SerializeCharCall(MonoObject* self, char* value) { PackerOrRaise(self).Serialize(*value); }
  void SerializeShortCall(MonoObject* self, short* value) { PackerOrRaise(self).Serialize(*value); }
  void SerializeIntCall(MonoObject* self, int* value) { PackerOrRaise(self).Serialize(*value); }
  void SerializeFloatCall(MonoObject* self, float* value, float maxDelta) { PackerOrRaise(self).Serialize(*value, maxDelta); }
  void SerializeQuaternionCall(MonoObject* self, Quaternionf* value, float maxDelta) { PackerOrRaise(self).Serialize(*value, maxDelta); }
  void SerializeVectorCall(MonoObject* self, Vector3f* value, float maxDelta) { PackerOrRaise(self).Serialize(*value, maxDelta); }
  void SerializeViewIDCall(MonoObject* self, NetworkViewID* value) { PackerOrRaise(self).Serialize(*value); }

  void SerializeStringCall(MonoObject* self, MonoString** value)
  {
    StatePacker& packer = PackerOrRaise(self);
    EngineString text;
    if (packer.IsWriting())
      text = MonoStringToEngineString(*value);
    packer.Serialize(text);
    if (packer.IsReading())
      *value = CreateMonoStringFromEngineString(text);
  }

  bool GetIsReadingCall(MonoObject* self) { return PackerOrRaise(self).IsReading(); }
  bool GetIsWritingCall(MonoObject* self) { return PackerOrRaise(self).IsWriting(); }
}

REGISTER_INTERNAL_CALL("ZentuEngine.BitStream::Serializeb", &SerializeBoolCall);
REGISTER_INTERNAL_CALL("ZentuEngine.BitStream::Serializec", &SerializeCharCall);
REGISTER_INTERNAL_CALL("ZentuEngine.BitStream::Serializes", &SerializeShortCall);
REGISTER_INTERNAL_CALL("ZentuEngine.BitStream::Serializei", &SerializeIntCall);
REGISTER_INTERNAL_CALL("ZentuEngine.BitStream::Serializef", &SerializeFloatCall);
REGISTER_INTERNAL_CALL("ZentuEngine.BitStream::INTERNAL_CALL_Serializeq", &SerializeQuaternionCall);
REGISTER_INTERNAL_CALL("ZentuEngine.BitStream::INTERNAL_CALL_Serializev", &SerializeVectorCall);
REGISTER_INTERNAL_CALL("ZentuEngine.BitStream::INTERNAL_CALL_Serializen", &SerializeViewIDCall);
REGISTER_INTERNAL_CALL("ZentuEngine.BitStream::Serialize", &SerializeStringCall);
REGISTER_INTERNAL_CALL("ZentuEngine.BitStream::get_isReading", &GetIsReadingCall);
REGISTER_INTERNAL_CALL("ZentuEngine.BitStream::get_isWriting", &GetIsWritingCall);
