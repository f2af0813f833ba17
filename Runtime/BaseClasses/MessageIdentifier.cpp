/*
 * Builds the engine's set of message kinds from records that register themselves. The constructor
 * of each named record adds the record's address to one process-wide list, and
 * CollectMessageIdentifiers later reduces that list to one sorted copy per name, logging
 * definitions that disagree. The list points to the records and does not own them, so a registered
 * record must stay at its address for as long as the list is used. Registration has to come before
 * collection. The built-in records pass through the same constructor as any other named record.
 */
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  // Made on the first registration, which runs during static initialisation.
  MessageIdentifierList* g_RegisteredMessages = nullptr;

  // Where conflicting definitions are reported from.
  constexpr const char* kMessageIdentifierSource = "Runtime/BaseClasses/MessageIdentifier";
  constexpr LogSite kConflictingParameterSite = {kMessageIdentifierSource, 55};
  constexpr LogSite kConflictingScriptParameterSite = {kMessageIdentifierSource, 63};
  constexpr LogSite kConflictingOptionsSite = {kMessageIdentifierSource, 70};

  bool SameText(const char* a, const char* b)
  {
    // Null matches only null, which also keeps null away from strcmp. A null text and an empty one
    // count as different.
    if (a == nullptr || b == nullptr)
      return a == b;
    return std::strcmp(a, b) == 0;
  }
}

MessageIdentifier::MessageIdentifier(const char* name, int parameterClass, int inOptions, const char* scriptParameter)
  : messageName(name), scriptParameterName(scriptParameter), messageID(-1), parameterClassID(parameterClass), options(inOptions)
{
  // Registers the address of this very object. The defaulted copy constructor skips this body, so
  // the copies CollectMessageIdentifiers makes do not grow the list while it is being walked.
  RegisterMessageIdentifier(*this);
}

void RegisterMessageIdentifier(MessageIdentifier& message)
{
  // The pointer is set to null before any constructor runs, so a record in any source file can be
  // the first to register, whatever order the files are initialised in.
  if (g_RegisteredMessages == nullptr)
    g_RegisteredMessages = ENGINE_NEW(MessageIdentifierList, kMemPermanent);
  g_RegisteredMessages->push_back(&message);
}

MessageIdentifierList* GetRegisteredMessageIdentifiers()
{
  return g_RegisteredMessages;
}

// Walks the list in registration order and keeps the first record of each name. The entries are
// copies: an ID written to one does not reach the registered record, which is why the
// NotificationManager constructor goes back to the list and matches by name.
SortedMessageIdentifiers CollectMessageIdentifiers(bool notificationMessages)
{
  SortedMessageIdentifiers sorted;
  // Before the first registration, and again after cleanup, the result is an empty map.
  if (g_RegisteredMessages == nullptr)
    return sorted;
  for (MessageIdentifier* message : *g_RegisteredMessages)
  {
    bool viaNotifications = (message->options & MessageIdentifier::kViaNotificationManager) != 0;
    // kDestroyedComponent has options 2, and 2 & 2 is non-zero, so it is collected for true only;
    // kTriggerEnter has options 1 and is collected for false only. Two records of one name that
    // differ in this bit land in separate sets and are not compared here.
    if (viaNotifications != notificationMessages || message->messageName == nullptr)
      continue;
    EngineString name = MakeEngineString(message->messageName);
    SortedMessageIdentifiers::iterator found = sorted.find(name);
    if (found == sorted.end())
    {
      sorted.insert(std::make_pair(name, *message));
      continue;
    }
    // The first definition stays in force.
    const MessageIdentifier& first = found->second;
    // The three checks are independent, so one duplicate can log up to three errors. A conflict
    // does not stop the collection.
    if (first.parameterClassID != message->parameterClassID)
    {
      EngineString text = MakeEngineString("There are conflicting definitions of the message: ") + name +
                          ". The parameter of one message has to be the same across all definitions of that message.";
      ENGINE_LOG_AT(kConflictingParameterSite, text, kLogModeError, 0);
    }
    // Logs the same text as the check above; only the log site tells the two apart.
    if (!SameText(first.scriptParameterName, message->scriptParameterName))
    {
      EngineString text = MakeEngineString("There are conflicting definitions of the message: ") + name +
                          ". The parameter of one message has to be the same across all definitions of that message.";
      ENGINE_LOG_AT(kConflictingScriptParameterSite, text, kLogModeError, 0);
    }
    // The filter has already matched the notification bit, so a difference here lies in the other
    // bits, such as kDeliverToScripts (1) against kDeliverToEnabledScripts (1 | 4 = 5).
    if (first.options != message->options)
    {
      EngineString text = MakeEngineString("There are conflicting options of the message: ") + name;
      ENGINE_LOG_AT(kConflictingOptionsSite, text, kLogModeError, 0);
    }
  }
  return sorted;
}

void CleanupMessageIdentifiers()
{
  if (g_RegisteredMessages == nullptr)
    return;
  // Frees the list alone; the records and the IDs written to them remain. Resetting the pointer
  // makes a second call harmless and lets a later registration start a new list.
  ENGINE_DELETE(g_RegisteredMessages, kMemPermanent);
  g_RegisteredMessages = nullptr;
}

// ---------------------------------------------------------------- built-in set

typedef MessageIdentifier MI;

// Records in one source file are constructed from top to bottom, so this order is the registration
// order, and GetBuiltinMessageIdentifiers has to repeat it. The order relative to records in other
// source files is not fixed by the language.
MessageIdentifier kTriggerEnter("OnTriggerEnter", 56, MI::kDeliverToScripts);
MessageIdentifier kTriggerExit("OnTriggerExit", 56, MI::kDeliverToScripts);
MessageIdentifier kTriggerStay("OnTriggerStay", 56, MI::kDeliverToScripts);
MessageIdentifier kEnterContact("OnCollisionEnter", kMessageParameterCollision, MI::kDeliverToScripts);
MessageIdentifier kExitContact("OnCollisionExit", kMessageParameterCollision, MI::kDeliverToScripts);
MessageIdentifier kStayContact("OnCollisionStay", kMessageParameterCollision, MI::kDeliverToScripts);
MessageIdentifier kJointBreak("OnJointBreak", kMessageParameterFloat, MI::kDeliverToScripts);
MessageIdentifier kTransformChanged("OnTransformChanged", kMessageParameterInt, MI::kNoOptions);
MessageIdentifier kParticleCollisionEvent("OnParticleCollision", 1, MI::kDeliverToScripts);
MessageIdentifier kDidModifyMeshValidity("OnDidModifyMeshValidity", 0, MI::kNoOptions);
// Sorting and duplicate checks use the string, not the variable name, so this record goes by
// OnDidModifyMeshDelete.
MessageIdentifier kDidDeleteMesh("OnDidModifyMeshDelete", 0, MI::kNoOptions);
MessageIdentifier kDidModifyBounds("OnDidModifyMeshBounds", 0, MI::kNoOptions);
MessageIdentifier kDidModifyMesh("OnDidModifyMesh", 0, MI::kNoOptions);
MessageIdentifier kLayersChanged("OnLayersChanged", 0, MI::kNoOptions);
// The one built-in record with the notification bit, and so the only one that
// CollectMessageIdentifiers(true) finds among them.
MessageIdentifier kDestroyedComponent("OnDestroyedComponent", 0, MI::kViaNotificationManager);
MessageIdentifier kDidAddComponent("OnDidAddComponent", 2, MI::kNoOptions);
MessageIdentifier kBecameVisible("OnBecameVisible", 0, MI::kDeliverToScripts);
MessageIdentifier kBecameInvisible("OnBecameInvisible", 0, MI::kDeliverToScripts);
MessageIdentifier kOnWillRenderObject("OnWillRenderObject", 0, MI::kDeliverToEnabledScripts);
MessageIdentifier kPreCull("OnPreCull", 0, MI::kDeliverToEnabledScripts);
MessageIdentifier kPostRender("OnPostRender", 0, MI::kDeliverToEnabledScripts);
MessageIdentifier kPreRender("OnPreRender", 0, MI::kDeliverToEnabledScripts);
MessageIdentifier kControllerColliderHit("OnControllerColliderHit", kMessageParameterControllerHit, MI::kDeliverToScripts);
MessageIdentifier kForceRecreateCollider("ForceRecreateCollider", 0, MI::kNoOptions);
MessageIdentifier kShiftLightmapIndex("ShiftLightmapIndex", kMessageParameterInt, MI::kDeliverToScripts);
// The argument is declared as an int, while the last text names the type the script side sees.
// Another definition of this message must repeat both to avoid a conflict report.
MessageIdentifier kServerInitialized("OnServerInitialized", kMessageParameterInt, MI::kDeliverToScripts, "NetworkPlayer");
MessageIdentifier kPlayerConnected("OnPlayerConnected", kMessageParameterInt, MI::kDeliverToScripts, "NetworkPlayer");
MessageIdentifier kConnectedToServer("OnConnectedToServer", 0, MI::kDeliverToScripts);
MessageIdentifier kPlayerDisconnected("OnPlayerDisconnected", kMessageParameterInt, MI::kDeliverToScripts, "NetworkPlayer");
MessageIdentifier kDisconnectedFromServer("OnDisconnectedFromServer", kMessageParameterInt, MI::kDeliverToScripts, "NetworkDisconnection");
MessageIdentifier kFailedToConnect("OnFailedToConnect", kMessageParameterInt, MI::kDeliverToScripts, "NetworkConnectionError");
MessageIdentifier kFailedToConnectToMasterServer("OnFailedToConnectToMasterServer", kMessageParameterInt, MI::kDeliverToScripts, "NetworkConnectionError");
MessageIdentifier kDisconnectedFromMasterServer("OnDisconnectedFromMasterServer", kMessageParameterInt, MI::kDeliverToScripts, "NetworkDisconnection");
MessageIdentifier kMasterServerEvent("OnMasterServerEvent", kMessageParameterInt, MI::kDeliverToScripts, "MasterServerEvent");
MessageIdentifier kLevelWasLoaded("OnLevelWasLoaded", kMessageParameterInt, MI::kDeliverToScripts);
MessageIdentifier kApplicationPause("OnApplicationPause", kMessageParameterBool, MI::kDeliverToScripts);
MessageIdentifier kApplicationFocus("OnApplicationFocus", kMessageParameterBool, MI::kDeliverToScripts);
MessageIdentifier kApplicationQuit("OnApplicationQuit", 0, MI::kDeliverToScripts);
MessageIdentifier kTerrainChanged("OnTerrainChanged", kMessageParameterInt, MI::kDeliverToScripts, "TerrainChangedFlags");
MessageIdentifier kSetLightmapIndex("SetLightmapIndex", kMessageParameterInt, MI::kDeliverToScripts);

MessageIdentifier* const* GetBuiltinMessageIdentifiers()
{
  // A new built-in message needs its definition, an entry here at the same position and a higher
  // kBuiltinMessageCount. Too many entries fail to compile, but too few leave null pointers at the
  // end.
  static MessageIdentifier* const s_Builtin[kBuiltinMessageCount] = {
    &kTriggerEnter, &kTriggerExit, &kTriggerStay, &kEnterContact, &kExitContact, &kStayContact, &kJointBreak,
    &kTransformChanged, &kParticleCollisionEvent, &kDidModifyMeshValidity, &kDidDeleteMesh, &kDidModifyBounds,
    &kDidModifyMesh, &kLayersChanged, &kDestroyedComponent, &kDidAddComponent, &kBecameVisible, &kBecameInvisible,
    &kOnWillRenderObject, &kPreCull, &kPostRender, &kPreRender, &kControllerColliderHit, &kForceRecreateCollider,
    &kShiftLightmapIndex, &kServerInitialized, &kPlayerConnected, &kConnectedToServer, &kPlayerDisconnected,
    &kDisconnectedFromServer, &kFailedToConnect, &kFailedToConnectToMasterServer, &kDisconnectedFromMasterServer,
    &kMasterServerEvent, &kLevelWasLoaded, &kApplicationPause, &kApplicationFocus, &kApplicationQuit,
    &kTerrainChanged, &kSetLightmapIndex};
  return s_Builtin;
}
