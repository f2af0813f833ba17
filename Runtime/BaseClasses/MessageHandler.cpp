/*
 * Collects message handlers per class, spreads them down the class hierarchy and delivers engine
 * messages through the result. Message IDs must be assigned first, because a registration with a
 * negative ID is dropped. Registrations then gather in a temporary table set, which
 * BuildMessageHandlerTables completes by inheritance and hands to the MessageHandler singleton.
 * That singleton derives one support bit per message and class, and SendEngineMessage tests the
 * bit before it calls a handler.
 */
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Utilities/RuntimeInitializeRegistry.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  constexpr LogSite kParameterMismatchSite = {"Runtime/BaseClasses/MessageHandler", 153};

  // Filled by the class initialisation callbacks, consumed by BuildMessageHandlerTables.
  ClassMessageTables* g_RegistrationTables = nullptr;
  int g_HighestComponentClassID = -1;

  ClassMessageTables& RegistrationTables()
  {
    if (g_RegistrationTables == nullptr)
      g_RegistrationTables = ENGINE_NEW(ClassMessageTables, kMemPermanent);
    return *g_RegistrationTables;
  }

  // The highest ID is searched for once per registration round, so the class registry must be
  // filled before the first handler is registered. The resize only ever grows the set, which keeps
  // handlers already entered.
  void GrowForComponentClasses(ClassMessageTables& tables)
  {
    if (g_HighestComponentClassID < 0)
    {
      // Only Component classes register handlers; abstract ones count.
      GetClassRegistry().ForEachClass([](const ClassInfo& info) {
        if (ClassDerivesFrom(info.classID, 2) && info.classID > g_HighestComponentClassID)
          g_HighestComponentClassID = info.classID;
      });
    }
    if (tables.size() < std::size_t(g_HighestComponentClassID + 1))
      tables.resize(std::size_t(g_HighestComponentClassID + 1));
  }

  void InheritMessageHandlers(ClassMessageTables& tables)
  {
    int highestConcrete = -1;
    GetClassRegistry().ForEachClass([&](const ClassInfo& info) {
      if (!info.isAbstract && info.classID > highestConcrete)
        highestConcrete = info.classID;
    });
    tables.resize(std::size_t(highestConcrete + 1));
    // The order of class IDs does not affect the result. If a base was completed earlier, its
    // table already holds what its own ancestors offer, and the later steps up the chain find
    // those entries filled.
    for (std::size_t classID = 0; classID < tables.size(); ++classID)
    {
      if (GetClassInfo(int(classID)) == nullptr)
        continue;
      // Nearest definition first, so a class's own and its parent's handlers win.
      for (int base = GetBaseClassID(int(classID)); base > 0; base = GetBaseClassID(base))
      {
        if (std::size_t(base) < tables.size())
          tables[classID].InheritFrom(tables[std::size_t(base)]);
      }
    }
  }
}

// Both vectors keep the same length, so one message ID indexes either. A parameter class of 0
// means none was declared, and a second registration for the same message replaces the first.
void ClassMessageTable::SetHandler(int messageID, MessageHandlerFn handler, int parameterClassID)
{
  if (messageID < 0)
    return;
  if (handlers.size() < std::size_t(messageID) + 1)
  {
    handlers.resize(std::size_t(messageID) + 1, nullptr);
    parameterClassIDs.resize(std::size_t(messageID) + 1, 0);
  }
  handlers[std::size_t(messageID)] = handler;
  parameterClassIDs[std::size_t(messageID)] = parameterClassID;
}

void ClassMessageTable::SetGeneralHandler(MessageHandlerFn handler, CanHandleMessageFn canHandleTest)
{
  generalHandler = handler;
  canHandle = canHandleTest;
}

void ClassMessageTable::InheritFrom(const ClassMessageTable& parent)
{
  std::size_t size = handlers.size() > parent.handlers.size() ? handlers.size() : parent.handlers.size();
  handlers.resize(size, nullptr);
  parameterClassIDs.resize(size, 0);
  for (std::size_t i = 0; i < parent.handlers.size(); ++i)
  {
    if (handlers[i] == nullptr)
    {
      handlers[i] = parent.handlers[i];
      parameterClassIDs[i] = parent.parameterClassIDs[i];
    }
  }
  // The handler and its test move as a pair; a class with its own general handler never picks up a
  // parent's test.
  if (generalHandler == nullptr)
  {
    generalHandler = parent.generalHandler;
    canHandle = parent.canHandle;
  }
}

// Numbers the collected messages from 0 in iteration order, so a message's ID is also its index in
// m_MessagesByID. The IDs are then written back into the registered identifiers, since
// registration and sending both read the ID from the identifier they are given.
void MessageHandler::InitializeMessageIdentifiers()
{
  SortedMessageIdentifiers sorted = CollectMessageIdentifiers(false);
  m_MessagesByID.clear();
  m_NameToID.clear();
  m_MessagesByID.resize(sorted.size());
  int id = 0;
  for (SortedMessageIdentifiers::iterator it = sorted.begin(); it != sorted.end(); ++it, ++id)
  {
    m_NameToID[EngineString(it->first.c_str(), STLAllocator<char>(kMemPermanent))] = id;
    m_MessagesByID[std::size_t(id)] = it->second;
    m_MessagesByID[std::size_t(id)].messageID = id;
  }
  // Every definition of a name gets the ID.
  if (MessageIdentifierList* registered = GetRegisteredMessageIdentifiers())
  {
    for (MessageIdentifier* message : *registered)
    {
      if ((message->options & MessageIdentifier::kViaNotificationManager) != 0 || message->messageName == nullptr)
        continue;
      int found = MessageIDForName(message->messageName);
      if (found >= 0)
        message->messageID = found;
    }
  }
  m_MessageCount = int(sorted.size());
}

// Walks the map and compares each key with the C string, so the cost grows with the number of
// messages.
int MessageHandler::MessageIDForName(const char* name) const
{
  if (name == nullptr)
    return -1;
  for (auto it = m_NameToID.begin(); it != m_NameToID.end(); ++it)
  {
    if (it->first == name)
      return it->second;
  }
  return -1;
}

void MessageHandler::Initialize(const ClassMessageTables& classTables)
{
  // A full copy, which lets BuildMessageHandlerTables clear its own set afterwards.
  m_ClassTables = classTables;
  m_ClassCount = int(m_ClassTables.size());
  m_MessageCount = int(m_MessagesByID.size());
  std::size_t bits = std::size_t(m_MessageCount) * std::size_t(m_ClassCount);
  // Rounds up to whole 32-bit words: 100 messages and 50 classes make 5000 bits, held in 157
  // words.
  m_SupportBits.assign((bits + 31) / 32, 0u);
  for (int c = 0; c < m_ClassCount; ++c)
  {
    const ClassMessageTable& table = m_ClassTables[std::size_t(c)];
    for (int m = 0; m < m_MessageCount; ++m)
    {
      const MessageIdentifier& message = m_MessagesByID[std::size_t(m)];
      bool supported = table.HasOwnHandler(m) ||
                       (table.generalHandler != nullptr && (message.options & MessageIdentifier::kDeliverToScripts) != 0);
      if (supported)
      {
        // A declared class that differs from the message's own is logged and its bit stays clear,
        // so SendEngineMessage skips that handler instead of passing it an argument of another
        // type. A declaration of 0 is not checked.
        int declared = table.DeclaredParameterClass(m);
        if (declared != 0 && declared != message.parameterClassID)
        {
          EngineString text = FormatToString("The message: %s in the class with classID: %d uses a parameter type that is different from the message's parameter type: %d != %d.",
                                             message.messageName, c, declared, message.parameterClassID);
          ENGINE_LOG_AT(kParameterMismatchSite, text, kLogModeError, 0);
          supported = false;
        }
      }
      SetMessageSupported(m, c, supported);
    }
  }
}

// Stricter than the support bit for general handlers: the bit is set for any message with the
// script option, while this asks the object itself through canHandle. Without such a test the
// answer is false.
bool MessageHandler::ClassHandlesMessage(Object* object, int classID, int messageID) const
{
  if (unsigned(classID) >= unsigned(m_ClassCount) || unsigned(messageID) >= unsigned(m_MessageCount))
    return false;
  const ClassMessageTable& table = m_ClassTables[std::size_t(classID)];
  if (table.HasOwnHandler(messageID))
    return true;
  if (table.generalHandler != nullptr && (m_MessagesByID[std::size_t(messageID)].options & MessageIdentifier::kDeliverToScripts) != 0)
  {
    if (table.canHandle == nullptr)
      return false;
    MessageArgument empty;
    return table.canHandle(object, messageID, empty);
  }
  return false;
}

void MessageHandler::SetMessageSupported(int messageID, int classID, bool supported)
{
  // Callers pass IDs of their own; one outside the matrix would write past it.
  if (unsigned(messageID) >= unsigned(m_MessageCount) || unsigned(classID) >= unsigned(m_ClassCount))
    return;
  // One row of class bits per message. With 50 classes, message 3 and class 7 give bit 157, which
  // is bit 29 of word 4. HasMessageCallback must use the same formula.
  std::size_t bit = std::size_t(messageID) * std::size_t(m_ClassCount) + std::size_t(classID);
  if (supported)
    m_SupportBits[bit >> 5] |= 1u << (bit & 31);
  else
    m_SupportBits[bit >> 5] &= ~(1u << (bit & 31));
}

MessageHandler& GetMessageHandler()
{
  static MessageHandler* s_Handler = ENGINE_NEW(MessageHandler, kMemPermanent);   // lives to process exit
  return *s_Handler;
}

namespace
{
  // Made empty at start-up; the tables are built by engine initialisation.
  bool InitializeMessageHandler()
  {
    GetMessageHandler();
    return true;
  }
  REGISTER_RUNTIME_INITIALIZE_AND_CLEANUP(MessageHandler, kRuntimeInitializeMessageHandlers, InitializeMessageHandler, nullptr);
}

void RegisterMessageHandler(int classID, const MessageIdentifier& message, MessageHandlerFn handler, int parameterClassID)
{
  ClassMessageTables& tables = RegistrationTables();
  GrowForComponentClasses(tables);
  // Also ignores classes beyond the highest Component class, for which the set has no table.
  if (classID < 0 || std::size_t(classID) >= tables.size() || message.messageID < 0)
    return;
  tables[std::size_t(classID)].SetHandler(message.messageID, handler, parameterClassID);
}

void RegisterGeneralMessageHandler(int classID, MessageHandlerFn handler, CanHandleMessageFn canHandleTest)
{
  ClassMessageTables& tables = RegistrationTables();
  GrowForComponentClasses(tables);
  if (classID < 0 || std::size_t(classID) >= tables.size())
    return;
  tables[std::size_t(classID)].SetGeneralHandler(handler, canHandleTest);
}

// Ends a registration round. The set is emptied and the highest ID forgotten, so a further call
// replaces the handler's tables with whatever was registered since; earlier handlers have to be
// registered again.
void BuildMessageHandlerTables()
{
  ClassMessageTables& tables = RegistrationTables();
  InheritMessageHandlers(tables);
  GetMessageHandler().Initialize(tables);
  tables.clear();
  g_HighestComponentClassID = -1;
}

void Object::SendEngineMessage(const MessageIdentifier& message, MessageArgument& argument)
{
  MessageHandler& handler = GetMessageHandler();
  int classID = GetClassID();
  // The test also proves both IDs in range, which HandleMessage relies on. An unsupported message
  // does nothing and leaves the argument untouched.
  if (handler.HasMessageCallback(message.messageID, classID))
    handler.HandleMessage(this, classID, message.messageID, argument);
}
