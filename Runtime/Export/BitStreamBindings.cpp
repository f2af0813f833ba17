// Script access to the state packer of one network message (ZentuEngine.BitStream):
// the object holds the packer only during OnSerializeNetworkView; afterwards every
// call raises the empty NullReferenceException.
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Network/StatePacker.h"

namespace
{
  // The managed class's first field after the object header.
  StatePacker& Packer(MonoObject* self)
  {
    StatePacker* packer = self != nullptr ? *reinterpret_cast<StatePacker**>(reinterpret_cast<char*>(self) + sizeof(MonoObject)) : nullptr;
    if (packer == nullptr)
      RaiseNullReferenceException();
    return *packer;
  }

  void SerializeBool(MonoObject* self, int* value)
  {
    bool flag = *value != 0;
    Packer(self).Serialize(flag);
    *value = flag ? 1 : 0;
  }
  void SerializeChar(MonoObject* self, char* value) { Packer(self).Serialize(*value); }
  void SerializeShort(MonoObject* self, short* value) { Packer(self).Serialize(*value); }
  void SerializeInt(MonoObject* self, int* value) { Packer(self).Serialize(*value); }
  void SerializeFloat(MonoObject* self, float* value, float maxDelta) { Packer(self).Serialize(*value, maxDelta); }
  void SerializeQuaternion(MonoObject* self, Quaternionf* value, float maxDelta) { Packer(self).Serialize(*value, maxDelta); }
  void SerializeVector(MonoObject* self, Vector3f* value, float maxDelta) { Packer(self).Serialize(*value, maxDelta); }
  void SerializeViewID(MonoObject* self, NetworkViewID* value) { Packer(self).Serialize(*value); }
  void SerializeString(MonoObject* self, MonoString** value)
  {
    StatePacker& packer = Packer(self);
    EngineString text;
    if (packer.IsWriting())
      text = ConvertMonoStringToUTF8(*value);
    packer.Serialize(text);
    if (packer.IsReading())
      *value = CreateMonoStringUTF8(text.c_str());
  }
  bool IsReading(MonoObject* self) { return Packer(self).IsReading(); }
  bool IsWriting(MonoObject* self) { return Packer(self).IsWriting(); }
}

REGISTER_INTERNAL_CALL("ZentuEngine.BitStream::Serializeb", &SerializeBool);
REGISTER_INTERNAL_CALL("ZentuEngine.BitStream::Serializec", &SerializeChar);
REGISTER_INTERNAL_CALL("ZentuEngine.BitStream::Serializes", &SerializeShort);
REGISTER_INTERNAL_CALL("ZentuEngine.BitStream::Serializei", &SerializeInt);
REGISTER_INTERNAL_CALL("ZentuEngine.BitStream::Serializef", &SerializeFloat);
REGISTER_INTERNAL_CALL("ZentuEngine.BitStream::INTERNAL_CALL_Serializeq", &SerializeQuaternion);
REGISTER_INTERNAL_CALL("ZentuEngine.BitStream::INTERNAL_CALL_Serializev", &SerializeVector);
REGISTER_INTERNAL_CALL("ZentuEngine.BitStream::INTERNAL_CALL_Serializen", &SerializeViewID);
REGISTER_INTERNAL_CALL("ZentuEngine.BitStream::Serialize", &SerializeString);
REGISTER_INTERNAL_CALL("ZentuEngine.BitStream::get_isReading", &IsReading);
REGISTER_INTERNAL_CALL("ZentuEngine.BitStream::get_isWriting", &IsWriting);
