/*
 * Implements a device that keeps matrices and hands out inert objects, so callers get usable
 * results without a graphics API. CreateNullGfxDevice fills the global capability record and then
 * constructs the device. State objects are shared statics, whereas vertex buffers are allocated
 * per call and the dynamic buffer once per device.
 */
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/GfxDevice/null/NullDynamicVBO.h"
#include "Runtime/GfxDevice/null/NullVBO.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// One state object per kind for the whole process, whatever the description.
constinit DeviceBlendState s_BlendState = {GfxBlendState()};
constinit DeviceDepthState s_DepthState = {GfxDepthState()};
constinit DeviceStencilState s_StencilState = {GfxStencilState()};
constinit DeviceRasterState s_RasterState = {GfxRasterState()};
}

// Starts from a default record, so no capability of an earlier device survives, then logs what it
// reports.
void FillNullGraphicsCaps()
{
  GraphicsCaps& caps = gGraphicsCaps;
  caps = GraphicsCaps();
  caps.rendererString = "Null Device";
  caps.vendorString = "Zentu Technologies";
  caps.driverVersionString = "1.0";
  caps.fixedVersionString = "(null)";
  caps.apiVersionString = "NULL 1.0 [1.0]";
  caps.videoMemoryMB = 64.0f;
  caps.shaderLevel = 5;
  caps.maxLights = 8;
  caps.maxTexImageUnits = 2;
  caps.maxTexCoords = 2;
  caps.maxTexUnits = 2;
  caps.maxTextureSize = 1024;
  // Zero sizes here and below: no cube map or render texture fits the reported limits.
  caps.maxCubeMapSize = 0;
  caps.maxRenderTextureSize = 0;
  ConsolePrintf("NullGfxDevice:\n");
  ConsolePrintf("    Version:  %s\n", caps.apiVersionString.c_str());
  ConsolePrintf("    Renderer: %s\n", caps.rendererString.c_str());
  ConsolePrintf("    Vendor:   %s\n", caps.vendorString.c_str());
}

GfxDevice* CreateNullGfxDevice()
{
  // Filled first, so the record is already valid while the constructor runs.
  FillNullGraphicsCaps();
  return new NullGfxDevice();
}

NullGfxDevice::NullGfxDevice() : m_DynamicVBO(nullptr)
{
  ResetFrameStats();
  m_Renderer = kGfxRendererNull;
  m_UsesOpenGLConventions = false;
  m_UsesHalfTexelOffset = false;
  m_MaxBufferedFrames = -1;
  m_World.ResetToIdentity();
  m_View.ResetToIdentity();
  m_Projection.ResetToIdentity();
}

NullGfxDevice::~NullGfxDevice()
{
  delete m_DynamicVBO;
}

// The four create calls ignore the description and return the same static object each time.
// Callers must not delete it, and two different descriptions cannot be told apart by pointer.
DeviceBlendState* NullGfxDevice::CreateBlendState(const GfxBlendState&) { return &s_BlendState; }
DeviceDepthState* NullGfxDevice::CreateDepthState(const GfxDepthState&) { return &s_DepthState; }
DeviceStencilState* NullGfxDevice::CreateStencilState(const GfxStencilState&) { return &s_StencilState; }
DeviceRasterState* NullGfxDevice::CreateRasterState(const GfxRasterState&) { return &s_RasterState; }

void NullGfxDevice::SetWorldMatrix(const Matrix4x4f& matrix) { m_World = matrix; }

void NullGfxDevice::SetViewMatrix(const Matrix4x4f& matrix)
{
  // A new view resets the world matrix, so the view has to be set first; a world matrix set before
  // it is lost.
  m_View = matrix;
  m_World.ResetToIdentity();
}

// The flag is ignored and the matrix is kept unchanged, which is why GetProjectionMatrix and
// GetDeviceProjectionMatrix return the same one.
void NullGfxDevice::SetProjectionMatrix(const Matrix4x4f& matrix, bool) { m_Projection = matrix; }

void NullGfxDevice::GetWorldViewMatrix(Matrix4x4f& out) { Matrix4x4fProduct(m_View, m_World, out); }
const Matrix4x4f& NullGfxDevice::GetWorldMatrix() { return m_World; }
const Matrix4x4f& NullGfxDevice::GetViewMatrix() { return m_View; }
const Matrix4x4f& NullGfxDevice::GetProjectionMatrix() { return m_Projection; }
const Matrix4x4f& NullGfxDevice::GetDeviceProjectionMatrix() { return m_Projection; }

// A fixed rectangle of 1 by 1 at the origin; its size is not zero, so an aspect ratio computed
// from it is 1.
void NullGfxDevice::GetViewport(int out[4])
{
  out[0] = 0;
  out[1] = 0;
  out[2] = 1;
  out[3] = 1;
}

void NullGfxDevice::GetScissorRect(int out[4])
{
  GetViewport(out);
}

TextureCombinersHandle NullGfxDevice::CreateTextureCombiners(int, const TexEnvBinding*, const PropertySheet*, bool, bool)
{
  // Non-null, so passes are set up as if supported; never dereferenced.
  return reinterpret_cast<TextureCombinersHandle>(this);
}

void NullGfxDevice::DeleteTextureCombiners(TextureCombinersHandle& combiners)
{
  // Only the handle is cleared. It holds the address of the device itself, so there is nothing to
  // free.
  combiners = nullptr;
}

void NullGfxDevice::DestroySubProgram(SubProgram* subProgram)
{
  delete subProgram;
}

VBO* NullGfxDevice::CreateVBO()
{
  VBO* vbo = new NullVBO();
  RegisterVBO(*vbo);
  return vbo;
}

DynamicVBO& NullGfxDevice::GetDynamicVBO()
{
  // Made on first use and kept, so the returned reference holds until the device is destroyed.
  if (m_DynamicVBO == nullptr)
    m_DynamicVBO = new NullDynamicVBO();
  return *m_DynamicVBO;
}
