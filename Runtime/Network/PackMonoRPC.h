#pragma once
// Remote procedure call arguments between scripts and the wire: the sending side
// checks an argument array against the RPC method of the view's scripts and packs
// it; the receiving side reads the arguments back by the method's declaration and
// invokes it. Also the script state serializer (OnSerializeNetworkView with a
// BitStream over the packer). Main thread only.

#include <cstdint>
#include "Platform/Transport/TransportTypes.h"
#include "Runtime/Mono/Binding/MonoTypes.h"
#include "Runtime/Network/NetworkViewID.h"

class BitStream;
class GameObject;
class MonoBehaviour;
class NetworkView;
class StatePacker;
struct NetworkMessageInfo;

// 1 with the method, 0 when the script has none of that name, -1 after an error.
int FindRPCMethod(MonoBehaviour* behaviour, const char* name, MonoMethod*& method, NetworkView* view);
bool PackRPCArguments(MonoMethod* method, BitStream& stream, MonoArray* arguments, NetworkView* view, bool write);
bool PackRPC(GameObject& go, const char* name, BitStream& stream, MonoArray* arguments, NetworkView* view);
bool UnpackAndInvokeRPC(MonoBehaviour& behaviour, MonoMethod* method, BitStream& stream, const TransportAddress& sender, const NetworkViewID& viewID,
                        std::uint64_t timestamp, NetworkView* view);
void InvokeRPC(GameObject& go, const char* name, BitStream& stream, const TransportAddress& sender, const NetworkViewID& viewID, std::uint64_t timestamp,
               NetworkView* view);
void SerializeScriptState(MonoBehaviour& behaviour, StatePacker& packer, const NetworkMessageInfo& info);
