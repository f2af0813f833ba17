#pragma once
// An asset bundle made from bytes in memory: the header is checked at once; the
// bytes are fed to a web stream and decoded on the loading thread (so the main
// thread never waits for them), then the main thread extracts the bundle.
//
// The bytes must stay valid until they are released: either the operation copies
// them, or the caller passes an owner whose release function runs once nothing
// needs them (on whichever thread drops them). The loading thread hands them to the
// web stream, which reads them in place; a stored bundle's stream keeps them as its
// data until the bundle lets the stream go, a compressed one once it is decoded.

#include "Runtime/Loading/PreloadOperation.h"
#include "Runtime/Serialize/SerializationTypes.h"

class ZentuWebStream;

class AssetBundleCreateOperation : public PreloadOperation
{
public:
  typedef void ReleaseBytes(void* owner);

  // owner null: the bytes are copied.
  AssetBundleCreateOperation(const UInt8* bytes, size_t length, ReleaseBytes* release = nullptr, void* owner = nullptr);
  ~AssetBundleCreateOperation() override;

  void Perform() override;
  void IntegrateMainThread() override;
  float GetProgress() override;

  // False when the header was refused and the operation completed at once, and
  // after the main-thread part (the bundle then holds the stream).
  bool HasStream() const { return m_Stream != nullptr; }
  ZentuWebStream* GetWebStream() const { return m_Stream; }
  // 0 until the main-thread part ran, and when no bundle came out of it.
  int GetAssetBundleInstanceID() const { return m_AssetBundleInstanceID; }

private:
  void ReleaseSource();

  ZentuWebStream* m_Stream;
  int m_AssetBundleInstanceID;
  const UInt8* m_Bytes;
  size_t m_Length;
  ReleaseBytes* m_Release;
  void* m_Owner;
};

// Makes the operation and queues it when its header was accepted; with the
// caller's reference.
AssetBundleCreateOperation* CreateAssetBundleFromMemory(const UInt8* bytes, size_t length, AssetBundleCreateOperation::ReleaseBytes* release = nullptr, void* owner = nullptr);
