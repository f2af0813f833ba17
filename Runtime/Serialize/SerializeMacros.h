#pragma once
// The six transfer entries of a class, all running its one transfer routine.
// Declaring them needs only the archive kinds' names; the archives themselves
// come in with ImplementObjectSerialize.h, which only the implementing .cpp includes.
//
// In the class body:   DECLARE_OBJECT_SERIALIZE()
// In the class's .cpp: #include "Runtime/Serialize/ImplementObjectSerialize.h" and
//   IMPLEMENT_OBJECT_SERIALIZE(Type) after the definition of
//   template<class TransferFunction> void Type::Transfer(TransferFunction& transfer)
//   {
//     Super::Transfer(transfer);   // base-class fields first
//     TRANSFER(m_Field);
//   }
// The type tree and the safe reader open the root "Base" typed with the class
// name; the direct kinds and the reference visitor run the routine with no root
// field. The routine is instantiated for each archive kind, so derived classes in
// other files can call it.

#include "Runtime/Serialize/TransferFunctions/ArchiveKinds.h"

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
