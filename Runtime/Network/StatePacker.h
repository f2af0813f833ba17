#pragma once
// The one serializer of network state and remote-call arguments: the same call
// writes a value into a bit stream on the sending side and reads it back into the
// same variable on the receiving side. With a new-state buffer the packer works in
// delta mode: each value is compared with its place in the previous state (null
// or empty: zero), an unchanged value costs one bit, and the new state is built as
// it goes for the next comparison. The packer owns neither the stream nor the
// buffers. Writing a view id no wire form carries clears ok: the caller must not
// send. Main thread only.

#include <cstdint>
#include <vector>
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Utilities/EngineString.h"

class BitStream;

class StatePacker
{
public:
  StatePacker(BitStream& stream, std::vector<std::uint8_t>* newState, const std::uint8_t* previous, int previousSize, bool reading);
  StatePacker(BitStream& stream, bool reading);

  void Serialize(bool& value);
  void Serialize(char& value);
  void Serialize(short& value);
  void Serialize(int& value);
  void Serialize(float& value, float maxDelta);
  void Serialize(Vector3f& value, float maxDelta);
  void Serialize(Quaternionf& value, float maxDelta);
  void Serialize(NetworkViewID& value);
  void Serialize(EngineString& value);
  // Exactly count bytes, no length; packers without a stored state only.
  void Serialize(std::uint8_t* bytes, int count);

  bool IsReading() const { return m_Reading; }
  bool IsWriting() const { return !m_Reading; }
  bool HasChanged() const { return m_Changed; }
  bool IsOk() const { return m_Ok; }

  static constexpr int kMaxStringCharacters = 4096;

private:
  bool Delta() const { return m_NewState != nullptr; }
  void ReadPrevious(void* out, int size);
  void Store(const void* data, int size);
  template<class T> void SerializeValue(T& value);
  void ReadPreviousString(EngineString& out);
  void StoreString(const EngineString& value);

  BitStream& m_Stream;
  int m_ReadPosition = 0;
  const std::uint8_t* m_Previous = nullptr;
  int m_PreviousSize = 0;
  std::vector<std::uint8_t>* m_NewState = nullptr;
  int m_WritePosition = 0;
  bool m_Changed = false;
  bool m_Reading = false;
  bool m_Ok = true;
};
