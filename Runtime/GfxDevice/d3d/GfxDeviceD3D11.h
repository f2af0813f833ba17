#pragma once
// The partial Direct3D 11 device (renderer 2, made only when forced, never behind
// the threaded client): matrices, state objects, programs with their input layouts,
// the built-in matrices through a constant buffer, clears, the viewport, indexed
// mesh draws and presents. Everything else keeps the null device's answers: no
// texture uploads, render textures, fixed-function lighting or fog, immediate mode,
// blending or raster state application, and no dynamic geometry.

#include <map>
#include <utility>
#include <vector>
#include "Platform/Direct3D11/D3D11Interfaces.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"

struct DeviceBlendStateD3D11 : DeviceBlendState
{
  ID3D11BlendState* object = nullptr;
};
struct DeviceDepthStateD3D11 : DeviceDepthState
{
  ID3D11DepthStencilState* object = nullptr;
};
struct DeviceRasterStateD3D11 : DeviceRasterState
{
  ID3D11RasterizerState* object = nullptr;
};

class GfxDeviceD3D11 : public NullGfxDevice
{
public:
  GfxDeviceD3D11();
  ~GfxDeviceD3D11() override;

  void InvalidateState() override;
  void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil) override;
  DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
  DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
  DeviceStencilState* CreateStencilState(const GfxStencilState&) override { return nullptr; }
  DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
  void SetDepthState(const DeviceDepthState* state) override;
  void SetWorldMatrix(const Matrix4x4f& matrix) override;
  void SetViewMatrix(const Matrix4x4f& matrix) override;
  void SetProjectionMatrix(const Matrix4x4f& matrix, bool flag) override;
  void GetWorldViewMatrix(Matrix4x4f& out) override;
  const Matrix4x4f& GetWorldMatrix() override { return m_World; }
  const Matrix4x4f& GetViewMatrix() override { return m_View; }
  const Matrix4x4f& GetProjectionMatrix() override { return m_Projection; }
  const Matrix4x4f& GetDeviceProjectionMatrix() override { return m_DeviceProjection; }
  void SetViewport(int x, int y, int width, int height) override;
  void GetViewport(int out[4]) override;
  void SetShaders(const SubProgram* vertex, const SubProgram* fragment, const PropertySheet* props) override;
  void DestroySubProgram(SubProgram* subProgram) override;
  VBO* CreateVBO() override;
  DynamicVBO& GetDynamicVBO() override;
  void PresentFrame() override;
  void BeforeDrawCall(bool immediateMode) override;
  void* GetNativeDevicePointer() override;
  TextureCombinersHandle CreateTextureCombiners(int, const TexEnvBinding*, const PropertySheet*, bool, bool) override
  {
    return reinterpret_cast<TextureCombinersHandle>(this);
  }

  // The bytecode input layouts are made for (the applied vertex program's; null: none).
  void SetInputBytecode(const std::vector<uint8_t>* bytecode) { m_InputBytecode = bytecode; }
  void ForgetInputBytecode(const std::vector<uint8_t>* bytecode)
  {
    if (m_InputBytecode == bytecode)
      m_InputBytecode = nullptr;
  }
  // The layout of the present channels for the current bytecode, made on first use;
  // null without a vertex program or when it cannot be made.
  ID3D11InputLayout* GetInputLayout(uint32_t channelMask);
  size_t GetInputLayoutCount() const { return m_InputLayouts.size(); }

private:
  ID3D11Buffer* GetConstantBuffer(int slot);
  void UpdateWorldView();

  Matrix4x4f m_World, m_View, m_Projection, m_DeviceProjection, m_WorldView;
  uint32_t m_MatrixDirty = 0;   // bit 0 world, 1 view, 2 projection
  int m_FogMode = -1;
  int m_Viewport[4] = {};
  // Slots of 0, 1024 and 256 bytes; only slot 1 carries values.
  ID3D11Buffer* m_ConstantBuffers[3] = {};
  const std::vector<uint8_t>* m_InputBytecode = nullptr;
  std::map<std::pair<uint32_t, std::vector<uint8_t>>, ID3D11InputLayout*> m_InputLayouts;
  std::map<GfxBlendState, DeviceBlendStateD3D11> m_BlendStates;
  std::map<GfxDepthState, DeviceDepthStateD3D11> m_DepthStates;
  std::map<GfxRasterState, DeviceRasterStateD3D11> m_RasterStates;
  DynamicVBO* m_DynamicVBOD3D11 = nullptr;
  GpuProgramFactory m_PreviousFactories[2] = {};
};

// The creator the device selection calls for kind 2: null when Direct3D 11 cannot start.
GfxDevice* CreateGfxDeviceD3D11(bool reference);
// The real device when it is a Direct3D 11 device, else null.
GfxDeviceD3D11* GetRealGfxDeviceD3D11();
