/*
 * Writes or reads values one after another in a bit stream, in delta mode against a previous state
 * while building the next one. The stream carries no types or names, so both ends must make the
 * same calls in the same order. One position walks the previous state and another the new state,
 * and each value has to advance both by its own size or everything after it is compared with the
 * wrong bytes. A failed read or write generally clears a flag and lets the sequence run on, so the
 * caller checks IsOk at the end.
 */
#include "Runtime/Network/StatePacker.h"
#include <cmath>
#include <cstring>
#include <string>
#include "Platform/Transport/BitStream.h"
#include "Platform/Transport/StringCodec.h"

// A null previous state gets size 0, which makes every later lookup in it fall back to zero or an
// empty string without touching the pointer.
StatePacker::StatePacker(BitStream& stream, std::vector<std::uint8_t>* newState, const std::uint8_t* previous, int previousSize, bool reading)
  : m_Stream(stream), m_Previous(previous), m_PreviousSize(previous != nullptr && previousSize > 0 ? previousSize : 0), m_NewState(newState), m_Reading(reading)
{
}

StatePacker::StatePacker(BitStream& stream, bool reading) : m_Stream(stream), m_Reading(reading) {}

// A value that does not fit wholly in the previous state reads as zeros. The position advances
// even then, so the following values fall back to zero too.
void StatePacker::ReadPrevious(void* out, int size)
{
  if (std::int64_t(m_ReadPosition) + size <= m_PreviousSize)
    std::memcpy(out, m_Previous + m_ReadPosition, std::size_t(size));
  else
    std::memset(out, 0, std::size_t(size));
  m_ReadPosition += size;
}

// Does nothing without a new-state buffer, which lets some callers store without checking for
// delta mode first.
void StatePacker::Store(const void* data, int size)
{
  if (m_NewState == nullptr)
    return;
  const std::uint8_t* bytes = static_cast<const std::uint8_t*>(data);
  // The state is built front to back: appending is the usual case.
  if (m_NewState->size() == std::size_t(m_WritePosition))
    m_NewState->insert(m_NewState->end(), bytes, bytes + size);
  else
  {
    // Reached when the caller's buffer was not empty at the start: old bytes are overwritten in
    // place and the buffer grows only when needed. With 12 old bytes and position 0, a 4-byte
    // value leaves the size at 12.
    if (m_NewState->size() < std::size_t(m_WritePosition + size))
      m_NewState->resize(std::size_t(m_WritePosition + size));
    std::memcpy(m_NewState->data() + m_WritePosition, bytes, std::size_t(size));
  }
  m_WritePosition += size;
}

// Outside delta mode the bare value is sent. In delta mode a bit says whether a value follows: an
// int that stays 7 costs a single 0 bit, and one going from 7 to 9 costs a 1 bit plus the int.
// Either way the result goes into the new state, so that sender and receiver build matching
// states.
template<class T> void StatePacker::SerializeValue(T& value)
{
  if (!m_Reading)
  {
    if (!Delta())
    {
      m_Stream.Write(value);
      m_Changed = true;
      return;
    }
    T previous;
    ReadPrevious(&previous, sizeof(T));
    if (value == previous)
    {
      m_Stream.Write0();
      Store(&previous, sizeof(T));
      return;
    }
    m_Stream.Write1();
    m_Stream.Write(value);
    Store(&value, sizeof(T));
    m_Changed = true;
    return;
  }
  if (!Delta())
  {
    if (!m_Stream.Read(value))
      m_Ok = false;
    return;
  }
  T previous;
  ReadPrevious(&previous, sizeof(T));
  bool changed = false;
  if (!m_Stream.ReadBit(changed))
    m_Ok = false;
  if (changed)
  {
    if (!m_Stream.Read(value))
      m_Ok = false;
    Store(&value, sizeof(T));
  }
  else
  {
    value = previous;
    Store(&previous, sizeof(T));
  }
}

// A bool is a single bit already, so a separate changed bit would only add cost and the value is
// sent outright. The previous byte is still consumed in delta mode to keep the read position in
// step, and the sender uses it to set HasChanged.
void StatePacker::Serialize(bool& value)
{
  std::uint8_t previous = 0;
  if (Delta())
    ReadPrevious(&previous, 1);
  if (!m_Reading)
  {
    m_Stream.WriteBit(value);
    if (Delta())
    {
      const std::uint8_t stored = value ? 1 : 0;
      Store(&stored, 1);
      m_Changed = m_Changed || stored != previous;
    }
    else
      m_Changed = true;
    return;
  }
  bool bit = value;
  if (m_Stream.ReadBit(bit))
    value = bit;
  else
    m_Ok = false;
  if (Delta())
  {
    const std::uint8_t stored = value ? 1 : 0;
    Store(&stored, 1);
  }
}

void StatePacker::Serialize(char& value) { SerializeValue(value); }
void StatePacker::Serialize(short& value) { SerializeValue(value); }
void StatePacker::Serialize(int& value) { SerializeValue(value); }

void StatePacker::Serialize(float& value, float maxDelta)
{
  // The threshold matters only to a delta sender. A reader just follows the bit the sender chose,
  // and without delta there is nothing to compare with.
  if (!Delta() || m_Reading)
  {
    SerializeValue(value);
    return;
  }
  float previous;
  ReadPrevious(&previous, sizeof(float));
  // Strictly below the delta counts as unchanged; NaN never does.
  if (std::fabs(value - previous) < maxDelta)
  {
    m_Stream.Write0();
    // The last sent value is kept, not the current one, so small steps add up until they are sent.
    // With a maxDelta of 0.1 and steps of 0.04 from 0, the values 0.04 and 0.08 are held back and
    // 0.12 goes out. Storing the current value here would let a slow drift go unsent forever.
    Store(&previous, sizeof(float));
    return;
  }
  m_Stream.Write1();
  m_Stream.Write(value);
  Store(&value, sizeof(float));
  m_Changed = true;
}

void StatePacker::Serialize(Vector3f& value, float maxDelta)
{
  // Each component is judged by itself, so in delta mode a move along x alone costs three bits and
  // one float.
  Serialize(value.x, maxDelta);
  Serialize(value.y, maxDelta);
  Serialize(value.z, maxDelta);
}

void StatePacker::Serialize(Quaternionf& value, float maxDelta)
{
  Serialize(value.x, maxDelta);
  Serialize(value.y, maxDelta);
  Serialize(value.z, maxDelta);
  Serialize(value.w, maxDelta);
}

void StatePacker::Serialize(NetworkViewID& value)
{
  // The state keeps an id as three 32-bit words, 12 bytes whatever its wire form takes, and a
  // missing previous id comes out as all zeros.
  std::uint32_t previousWords[3] = {};
  if (Delta())
    ReadPrevious(previousWords, sizeof(previousWords));
  NetworkViewID previous;
  previous.m_LevelPrefix = previousWords[0];
  previous.m_ID = previousWords[1];
  previous.m_Type = previousWords[2];
  auto store = [this](const NetworkViewID& id) {
    const std::uint32_t words[3] = {id.m_LevelPrefix, id.m_ID, id.m_Type};
    Store(words, sizeof(words));
  };
  if (!m_Reading)
  {
    if (Delta())
    {
      if (value == previous)
      {
        m_Stream.Write0();
        store(previous);
        return;
      }
      m_Stream.Write1();
    }
    if (!WriteNetworkViewID(value, m_Stream))
      m_Ok = false;
    store(value);
    m_Changed = true;
    return;
  }
  bool changed = true;
  // Without delta the stream has no changed bit; the short circuit then skips the read and leaves
  // changed true, so the id itself is read.
  if (Delta() && !m_Stream.ReadBit(changed))
  {
    m_Ok = false;
    changed = false;
  }
  if (!changed)
  {
    value = previous;
    store(previous);
    return;
  }
  if (!ReadNetworkViewID(value, m_Stream))
    m_Ok = false;
  store(value);
}

// Strings lie in the state as a 32-bit length followed by their bytes. One that does not fit in
// the previous state leaves out empty.
void StatePacker::ReadPreviousString(EngineString& out)
{
  out.clear();
  if (std::int64_t(m_ReadPosition) + 4 > m_PreviousSize)
    return;
  std::uint32_t length = 0;
  std::memcpy(&length, m_Previous + m_ReadPosition, 4);
  // Computed in 64 bits because a large stored length would overflow an int.
  const std::int64_t end = std::int64_t(m_ReadPosition) + 4 + length;
  if (end <= m_PreviousSize)
    out.assign(reinterpret_cast<const char*>(m_Previous + m_ReadPosition + 4), length);
  // Capped at the largest int, which lies past the state's end, so later lookups fall back to zero
  // or empty.
  m_ReadPosition = end > 0x7FFFFFFF ? 0x7FFFFFFF : int(end);
}

void StatePacker::StoreString(const EngineString& value)
{
  const std::uint32_t length = std::uint32_t(value.size());
  // The length is stored even for an empty string, so that the next comparison can step over it.
  Store(&length, 4);
  if (length > 0)
    Store(value.data(), int(length));
}

void StatePacker::Serialize(EngineString& value)
{
  EngineString previous;
  if (Delta())
    ReadPreviousString(previous);
  if (!m_Reading)
  {
    if (Delta())
    {
      if (value == previous)
      {
        m_Stream.Write0();
        StoreString(previous);
        return;
      }
      m_Stream.Write1();
    }
    EncodeTransportString(std::string(value.c_str(), value.size()), kMaxStringCharacters, m_Stream);
    StoreString(value);
    m_Changed = true;
    return;
  }
  bool changed = true;
  if (Delta() && !m_Stream.ReadBit(changed))
    changed = false;
  if (!changed)
  {
    value = previous;
    StoreString(value);
    return;
  }
  std::string decoded;
  if (DecodeTransportString(decoded, kMaxStringCharacters, m_Stream))
    value.assign(decoded.data(), decoded.size());
  else
    value = Delta() ? previous : EngineString();
  if (Delta())
    StoreString(value);
}

void StatePacker::Serialize(std::uint8_t* bytes, int count)
{
  // Also keeps a negative count from turning into a huge size in the casts below.
  if (count <= 0)
    return;
  if (!m_Reading)
  {
    m_Stream.WriteBytes(bytes, std::size_t(count));
    m_Changed = true;
    return;
  }
  if (!m_Stream.ReadBytes(bytes, std::size_t(count)))
    m_Ok = false;
}
