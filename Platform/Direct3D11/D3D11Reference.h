#pragma once
// What tests steer and read of the in-memory Direct3D 11 library: the feature level
// and adapter of the next device, failures on request, the draws it validated, the
// misuse messages and the census of live objects. The library exports
//   D3D11ReferenceControl* D3D11ReferenceGetControl()
// beside D3D11CreateDevice; the back end never calls it.

#include <cstddef>
#include <cstdint>

struct D3D11ReferenceDraw
{
  uint32_t topology = 0, indexCount = 0, startIndex = 0;
  int32_t baseVertex = 0;
  uint32_t stride = 0, layoutElements = 0;
  // The first 1024 bytes of vertex shader constant buffer 0 at the draw (zeros past
  // a shorter buffer).
  uint8_t constants[1024] = {};
};

class D3D11ReferenceControl
{
public:
  // The level the next device reports (0: the first level asked for, else 11.0).
  // A level outside the ones asked for makes device creation fail.
  virtual void SetFeatureLevel(uint32_t level) = 0;
  // The default adapter's description (UTF-8), PCI vendor id and dedicated memory.
  virtual void SetAdapter(const char* description, uint32_t vendorId, uint64_t dedicatedVideoMemory) = 0;
  // D3D11CreateDevice answers E_FAIL while set.
  virtual void SetDeviceCreationFails(bool fails) = 0;
  // The next count CreateBuffer calls answer E_OUTOFMEMORY.
  virtual void FailBufferCreations(int count) = 0;

  // Draws that passed validation (refused ones leave a message instead).
  virtual size_t GetDrawCount() const = 0;
  virtual const D3D11ReferenceDraw* GetLastDraw() const = 0;
  virtual int GetPresentCount() const = 0;

  // Misuse refused (E_INVALIDARG, or ignored for calls without a result) leaves one
  // message each ("d3d11ref: ...").
  virtual size_t GetMessageCount() const = 0;
  virtual const char* GetMessage(size_t index) const = 0;
  virtual void ClearMessages() = 0;

  // Objects alive: factories, adapters, devices, swap chains, resources, views,
  // shaders, layouts and state objects.
  virtual int GetLiveObjectCount() const = 0;

  // Level 0, the default adapter ("Reference Adapter", vendor 0, 256 MB), no
  // failures, no draws or presents, no messages.
  virtual void Restore() = 0;

protected:
  virtual ~D3D11ReferenceControl() = default;
};

typedef D3D11ReferenceControl* (*PFN_D3D11ReferenceGetControl)();
