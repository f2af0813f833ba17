#pragma once
// The six transfer entries of a class, all running its one transfer routine.
//
// In the class body:   DECLARE_OBJECT_SERIALIZE()
// In the class's .cpp: IMPLEMENT_OBJECT_SERIALIZE(Type) after the definition of
//   template<class TransferFunction> void Type::Transfer(TransferFunction& transfer)
//   {
//     Super::Transfer(transfer);   // base-class fields first
//     TRANSFER(m_Field);
//   }
// The type tree and the safe reader open the root "Base" typed with the class
// name; the direct kinds and the reference visitor run the routine with no root
// field. The routine is instantiated for each archive kind, so derived classes in
// other files can call it.

#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryReadSwapped.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryWrite.h"
#include "Runtime/Serialize/TransferFunctions/PPtrVisitor.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeGenerator.h"

// A field named as the member without its prefix-free spelling: TRANSFER(m_Name).
#define TRANSFER(x) transfer.Transfer(x, #x)
#define TRANSFER_WITH_FLAGS(x, flags) transfer.Transfer(x, #x, flags)

#define DECLARE_OBJECT_SERIALIZE() \
public: \
  template<class TransferFunction> void Transfer(TransferFunction& transfer); \
  void TransferTypeTree(TypeTreeGenerator& transfer) override; \
  void TransferDirectBinaryRead(DirectBinaryRead& transfer) override; \
  void TransferDirectBinaryReadSwapped(DirectBinaryReadSwapped& transfer) override; \
  void TransferDirectBinaryWrite(DirectBinaryWrite& transfer) override; \
  void TransferPPtrVisit(PPtrVisitor& transfer) override; \
  void TransferSafeBinaryRead(SafeBinaryRead& transfer) override;

#define IMPLEMENT_OBJECT_SERIALIZE(TYPE) \
  template void TYPE::Transfer<TypeTreeGenerator>(TypeTreeGenerator&); \
  template void TYPE::Transfer<DirectBinaryRead>(DirectBinaryRead&); \
  template void TYPE::Transfer<DirectBinaryReadSwapped>(DirectBinaryReadSwapped&); \
  template void TYPE::Transfer<DirectBinaryWrite>(DirectBinaryWrite&); \
  template void TYPE::Transfer<PPtrVisitor>(PPtrVisitor&); \
  template void TYPE::Transfer<SafeBinaryRead>(SafeBinaryRead&); \
  void TYPE::TransferTypeTree(TypeTreeGenerator& transfer) \
  { \
    transfer.EnterField("Base", TYPE::GetClassStringStatic(), this, kNoTransferFlags); \
    Transfer(transfer); \
    transfer.LeaveField(); \
  } \
  void TYPE::TransferDirectBinaryRead(DirectBinaryRead& transfer) { Transfer(transfer); } \
  void TYPE::TransferDirectBinaryReadSwapped(DirectBinaryReadSwapped& transfer) { Transfer(transfer); } \
  void TYPE::TransferDirectBinaryWrite(DirectBinaryWrite& transfer) { Transfer(transfer); } \
  void TYPE::TransferPPtrVisit(PPtrVisitor& transfer) { Transfer(transfer); } \
  void TYPE::TransferSafeBinaryRead(SafeBinaryRead& transfer) \
  { \
    transfer.EnterField("Base", TYPE::GetClassStringStatic(), nullptr); \
    Transfer(transfer); \
    transfer.LeaveField(); \
  }
