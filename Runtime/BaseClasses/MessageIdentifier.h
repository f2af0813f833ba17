#pragma once
// Engine messages: one static record per message, given a dense ID at start-up,
// and the argument every handler receives.

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Utilities/EngineString.h"

struct MessageIdentifier
{
  enum Options
  {
    kNoOptions = 0,
    kDeliverToScripts = 1 << 0,
    kViaNotificationManager = 1 << 1,
    kSkipDisabledScripts = 1 << 2,
    kDeliverToEnabledScripts = kDeliverToScripts | kSkipDisabledScripts
  };

  const char* messageName;
  const char* scriptParameterName;   // script-side type of a value parameter, or null
  int messageID;                     // -1 until start-up assigns it
  int parameterClassID;              // 0 none, an engine class ID, or a pseudo class ID
  int options;

  // Registers itself in the process-wide list.
  MessageIdentifier(const char* name, int parameterClassID, int options = kNoOptions, const char* scriptParameterName = nullptr);
  // A plain copy; not registered.
  MessageIdentifier(const MessageIdentifier&) = default;
  MessageIdentifier& operator=(const MessageIdentifier&) = default;
  MessageIdentifier() : messageName(nullptr), scriptParameterName(nullptr), messageID(-1), parameterClassID(0), options(0) {}
};

// Parameter class IDs that name a value rather than an engine class.
enum
{
  kMessageParameterInt = 100000,
  kMessageParameterBool = 100001,
  kMessageParameterFloat = 100002,
  kMessageParameterControllerHit = 100003,
  kMessageParameterCollision = 100004
};

struct MessageArgument
{
  int type;              // 0 no parameter, else the parameter class ID
  std::uint64_t value;   // int, bool or float in the low bytes; else a pointer

  MessageArgument() : type(0), value(0) {}
  MessageArgument(int inType, std::uint64_t inValue) : type(inType), value(inValue) {}

  static MessageArgument FromInt(int v) { return MessageArgument(kMessageParameterInt, std::uint64_t(std::uint32_t(v))); }
  static MessageArgument FromBool(bool v) { return MessageArgument(kMessageParameterBool, v ? 1u : 0u); }
  static MessageArgument FromFloat(float v)
  {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return MessageArgument(kMessageParameterFloat, bits);
  }
  static MessageArgument FromPointer(int classID, const void* p) { return MessageArgument(classID, std::uint64_t(reinterpret_cast<std::uintptr_t>(p))); }

  int GetInt() const { return int(std::uint32_t(value)); }
  bool GetBool() const { return (value & 0xFFu) != 0; }
  float GetFloat() const
  {
    std::uint32_t bits = std::uint32_t(value);
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
  }
  template<class T> T* GetPointer() const { return reinterpret_cast<T*>(std::uintptr_t(value)); }
};

typedef std::vector<MessageIdentifier*, STLAllocator<MessageIdentifier*, kMemPermanent> > MessageIdentifierList;
typedef std::map<EngineString, MessageIdentifier, std::less<EngineString>,
                 STLAllocator<std::pair<const EngineString, MessageIdentifier> > > SortedMessageIdentifiers;

void RegisterMessageIdentifier(MessageIdentifier& message);
// Null before the first registration.
MessageIdentifierList* GetRegisteredMessageIdentifiers();
// One entry per distinct name whose ViaNotificationManager bit equals the
// argument, in byte-wise name order; conflicting definitions are reported.
SortedMessageIdentifiers CollectMessageIdentifiers(bool notificationMessages);
void CleanupMessageIdentifiers();

// The built-in messages, in registration order.
extern MessageIdentifier kTriggerEnter;
extern MessageIdentifier kTriggerExit;
extern MessageIdentifier kTriggerStay;
extern MessageIdentifier kEnterContact;
extern MessageIdentifier kExitContact;
extern MessageIdentifier kStayContact;
extern MessageIdentifier kJointBreak;
extern MessageIdentifier kTransformChanged;
extern MessageIdentifier kParticleCollisionEvent;
extern MessageIdentifier kDidModifyMeshValidity;
extern MessageIdentifier kDidDeleteMesh;
extern MessageIdentifier kDidModifyBounds;
extern MessageIdentifier kDidModifyMesh;
extern MessageIdentifier kLayersChanged;
extern MessageIdentifier kDestroyedComponent;
extern MessageIdentifier kDidAddComponent;
extern MessageIdentifier kBecameVisible;
extern MessageIdentifier kBecameInvisible;
extern MessageIdentifier kOnWillRenderObject;
extern MessageIdentifier kPreCull;
extern MessageIdentifier kPostRender;
extern MessageIdentifier kPreRender;
extern MessageIdentifier kControllerColliderHit;
extern MessageIdentifier kForceRecreateCollider;
extern MessageIdentifier kShiftLightmapIndex;
extern MessageIdentifier kServerInitialized;
extern MessageIdentifier kPlayerConnected;
extern MessageIdentifier kConnectedToServer;
extern MessageIdentifier kPlayerDisconnected;
extern MessageIdentifier kDisconnectedFromServer;
extern MessageIdentifier kFailedToConnect;
extern MessageIdentifier kFailedToConnectToMasterServer;
extern MessageIdentifier kDisconnectedFromMasterServer;
extern MessageIdentifier kMasterServerEvent;
extern MessageIdentifier kLevelWasLoaded;
extern MessageIdentifier kApplicationPause;
extern MessageIdentifier kApplicationFocus;
extern MessageIdentifier kApplicationQuit;
extern MessageIdentifier kTerrainChanged;
extern MessageIdentifier kSetLightmapIndex;

constexpr int kBuiltinMessageCount = 40;
// The built-in records in registration order.
MessageIdentifier* const* GetBuiltinMessageIdentifiers();
