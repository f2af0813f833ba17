#pragma once
// IMPLEMENT_OBJECT_SERIALIZE(Type): the six transfer entries DECLARE_OBJECT_SERIALIZE
// declared, each running the class's one transfer routine (see SerializeMacros.h).
// Included by the .cpp that defines the routine, never by a header: it brings in
// every archive kind.

#include "Runtime/Serialize/SerializeMacros.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryReadSwapped.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryWrite.h"
#include "Runtime/Serialize/TransferFunctions/PPtrVisitor.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeGenerator.h"

// A class without fields of its own that still stores an empty "Base" root typed
// ROOT_TYPE (the manager base classes).
#define IMPLEMENT_EMPTY_ROOT_SERIALIZE(TYPE, ROOT_TYPE) \
  void TYPE::TransferTypeTree(TypeTreeGenerator& transfer) \
  { \
    transfer.EnterField("Base", GetTransferRootType(ROOT_TYPE), this, kNoTransferFlags); \
    transfer.LeaveField(); \
  } \
  void TYPE::TransferSafeBinaryRead(SafeBinaryRead& transfer) \
  { \
    transfer.EnterField("Base", GetTransferRootType(ROOT_TYPE), nullptr); \
    transfer.LeaveField(); \
  }

#define IMPLEMENT_OBJECT_SERIALIZE(TYPE) \
  template void TYPE::Transfer<TypeTreeGenerator>(TypeTreeGenerator&); \
  template void TYPE::Transfer<DirectBinaryRead>(DirectBinaryRead&); \
  template void TYPE::Transfer<DirectBinaryReadSwapped>(DirectBinaryReadSwapped&); \
  template void TYPE::Transfer<DirectBinaryWrite>(DirectBinaryWrite&); \
  template void TYPE::Transfer<PPtrVisitor>(PPtrVisitor&); \
  template void TYPE::Transfer<SafeBinaryRead>(SafeBinaryRead&); \
  void TYPE::TransferTypeTree(TypeTreeGenerator& transfer) \
  { \
    transfer.EnterField("Base", GetTransferRootType(TYPE::GetClassStringStatic()), this, kNoTransferFlags); \
    Transfer(transfer); \
    transfer.LeaveField(); \
  } \
  void TYPE::TransferDirectBinaryRead(DirectBinaryRead& transfer) { Transfer(transfer); } \
  void TYPE::TransferDirectBinaryReadSwapped(DirectBinaryReadSwapped& transfer) { Transfer(transfer); } \
  void TYPE::TransferDirectBinaryWrite(DirectBinaryWrite& transfer) { Transfer(transfer); } \
  void TYPE::TransferPPtrVisit(PPtrVisitor& transfer) { Transfer(transfer); } \
  void TYPE::TransferSafeBinaryRead(SafeBinaryRead& transfer) \
  { \
    transfer.EnterField("Base", GetTransferRootType(TYPE::GetClassStringStatic()), nullptr); \
    Transfer(transfer); \
    transfer.LeaveField(); \
  }
