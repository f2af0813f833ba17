#pragma once
// The name of one network view on every peer: a level prefix (scene ids only; not
// stored), a number and a kind (0 allocated at run time from the server's batches,
// 1 placed in a level). All zero is the unassigned id. On the wire it takes 16 or 32
// bits (WriteNetworkViewID).

#include <cstdint>
#include "Runtime/Serialize/SerializeMacros.h"
#include "Runtime/Utilities/EngineString.h"

class BitStream;

struct NetworkViewID
{
  std::uint32_t m_LevelPrefix = 0;
  std::uint32_t m_ID = 0;
  std::uint32_t m_Type = 0;

  static const char* GetTypeString() { return "NetworkViewID"; }
  template<class TransferFunction> void Transfer(TransferFunction& transfer)
  {
    TRANSFER(m_ID);
    TRANSFER(m_Type);
  }

  void SetSceneID(std::uint32_t number) { m_Type = 1; m_ID = number; m_LevelPrefix = 0; }
  void SetAllocatedID(std::uint32_t number) { m_Type = 0; m_ID = number; m_LevelPrefix = 0; }
  void SetLevelPrefix(std::uint32_t prefix) { m_LevelPrefix = prefix; }
  bool IsSceneID() const { return m_Type != 0; }

  bool operator==(const NetworkViewID& o) const { return m_LevelPrefix == o.m_LevelPrefix && m_ID == o.m_ID && m_Type == o.m_Type; }
  bool operator!=(const NetworkViewID& o) const { return !(*this == o); }

  // "SceneID: %lu Level Prefix: %lu" or "AllocatedID: %ld".
  EngineString ToString() const;
  static NetworkViewID Unassigned() { return NetworkViewID(); }
};

// False (nothing written) for an id no form can carry: a scene id of number 16384
// or prefix 32768 and above, an allocated id of 2^29 and above.
bool WriteNetworkViewID(const NetworkViewID& id, BitStream& stream);
// False when the stream runs short, or for the 64-bit form, which no writer makes
// (its bits are not defined); the id is then all zero.
bool ReadNetworkViewID(NetworkViewID& id, BitStream& stream);
