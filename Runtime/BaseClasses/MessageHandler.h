/*
 * Declares the tables through which an engine message reaches the function that handles it for a
 * given class. Each ClassMessageTable maps message IDs to functions, with an optional general
 * handler as fallback. MessageHandler keeps one table per class ID and condenses them into a bit
 * matrix, so a sender can ask HasMessageCallback cheaply before calling HandleMessage. The matrix
 * is a snapshot taken by Initialize; later changes to it go through SetMessageSupported.
 */
#pragma once
// Per-class handler tables and the class-by-message support matrix: whether a
// class handles a message is one bit, delivery one indexed call.

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"

class Object;

typedef void (*MessageHandlerFn)(Object* receiver, int messageID, MessageArgument& argument);
// Asked per object, so two objects of one class may answer differently for the same message.
typedef bool (*CanHandleMessageFn)(Object* receiver, int messageID, MessageArgument& argument);

class ClassMessageTable
{
public:
  ClassMessageTable() : generalHandler(nullptr), canHandle(nullptr) {}

  void SetHandler(int messageID, MessageHandlerFn handler, int parameterClassID);
  void SetGeneralHandler(MessageHandlerFn handler, CanHandleMessageFn canHandleTest);
  void InheritFrom(const ClassMessageTable& parent);
  void HandleMessage(Object* object, int messageID, MessageArgument& argument) const
  {
    // A negative ID turns into a huge unsigned value, fails the range test and goes to the general
    // handler, as does an ID without an entry.
    MessageHandlerFn fn = std::size_t(messageID) < handlers.size() ? handlers[std::size_t(messageID)] : nullptr;
    if (fn == nullptr)
      fn = generalHandler;
    if (fn != nullptr)
      fn(object, messageID, argument);
  }
  // True for inherited entries as well once InheritFrom has run, because they are copied into the
  // same vector. The general handler does not count.
  bool HasOwnHandler(int messageID) const
  {
    return std::size_t(messageID) < handlers.size() && handlers[std::size_t(messageID)] != nullptr;
  }
  int DeclaredParameterClass(int messageID) const
  {
    return std::size_t(messageID) < parameterClassIDs.size() ? parameterClassIDs[std::size_t(messageID)] : 0;
  }

  // Indexed by message ID, with null where the class has no specific handler. It may be shorter
  // than the message count, so readers check the size first.
  std::vector<MessageHandlerFn, STLAllocator<MessageHandlerFn, kMemPermanent> > handlers;
  std::vector<int, STLAllocator<int, kMemPermanent> > parameterClassIDs;
  MessageHandlerFn generalHandler;
  CanHandleMessageFn canHandle;
};

typedef std::vector<ClassMessageTable, STLAllocator<ClassMessageTable, kMemPermanent> > ClassMessageTables;

class MessageHandler
{
public:
  MessageHandler() : m_ClassCount(0), m_MessageCount(0) {}

  void InitializeMessageIdentifiers();
  void Initialize(const ClassMessageTables& classTables);

  // The delivery test: one bit. Out-of-range IDs (an unassigned message, a class
  // without a table) answer false.
  bool HasMessageCallback(int messageID, int classID) const
  {
    if (unsigned(messageID) >= unsigned(m_MessageCount) || unsigned(classID) >= unsigned(m_ClassCount))
      return false;
    std::size_t bit = std::size_t(messageID) * std::size_t(m_ClassCount) + std::size_t(classID);
    return (m_SupportBits[bit >> 5] >> (bit & 31)) & 1u;
  }
  // The class ID is not checked here; call it only after HasMessageCallback has answered true for
  // the same pair.
  void HandleMessage(Object* object, int classID, int messageID, MessageArgument& argument) const
  {
    m_ClassTables[std::size_t(classID)].HandleMessage(object, messageID, argument);
  }
  bool ClassHandlesMessage(Object* object, int classID, int messageID) const;
  void SetMessageSupported(int messageID, int classID, bool supported);

  // This and the next two lookups index directly, so the ID must lie between 0 and
  // GetMessageCount() - 1.
  const char* NameOfMessage(int messageID) const { return m_MessagesByID[std::size_t(messageID)].messageName; }
  int ParameterClassOfMessage(int messageID) const { return m_MessagesByID[std::size_t(messageID)].parameterClassID; }
  MessageIdentifier GetMessageForID(int messageID) const { return m_MessagesByID[std::size_t(messageID)]; }
  // -1 for a name that is not a handler-table message.
  int MessageIDForName(const char* name) const;

  int GetClassCount() const { return m_ClassCount; }
  int GetMessageCount() const { return m_MessageCount; }

private:
  // Bit messageID * m_ClassCount + classID. The layout depends on the class count, so a change of
  // either count requires a new Initialize.
  std::vector<std::uint32_t, STLAllocator<std::uint32_t, kMemPermanent> > m_SupportBits;
  ClassMessageTables m_ClassTables;
  int m_ClassCount;
  int m_MessageCount;
  std::vector<MessageIdentifier, STLAllocator<MessageIdentifier, kMemPermanent> > m_MessagesByID;
  std::map<EngineString, int, std::less<EngineString>, STLAllocator<std::pair<const EngineString, int>, kMemPermanent> > m_NameToID;
};

MessageHandler& GetMessageHandler();

// Run from class initialisation callbacks, after the IDs are assigned.
void RegisterMessageHandler(int classID, const MessageIdentifier& message, MessageHandlerFn handler, int parameterClassID);
// Sets the fallback for messages that lack a handler of their own; it gets support bits only for
// messages marked kDeliverToScripts.
void RegisterGeneralMessageHandler(int classID, MessageHandlerFn handler, CanHandleMessageFn canHandleTest);
// After every class initialisation callback: inheritance, then the support bits.
void BuildMessageHandlerTables();
