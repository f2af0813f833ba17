#pragma once
// The process-wide Direct3D 11 objects: the library (loaded at run time), the
// device and its immediate context, the DXGI factory of its adapter, the swap chain
// with the back buffer's render-target view and the depth-stencil view. One device
// per process, on the thread that made it.

#include "Platform/Direct3D11/D3D11Interfaces.h"

// Where "d3d11.dll" is looked for: the folder of the running executable unless a
// folder is given (tests). Null: the default.
void SetD3D11LibraryFolder(const char* folder);

// Loads the library and makes the device; on failure prints why, releases what was
// made and unloads the library.
bool InitializeD3D11();
void ShutdownD3D11();

// The screen manager's mode switch: a swap chain for the window, its back buffer's
// view, a depth texture of that size and its view, both bound. The outputs are the
// per-pixel sizes and sample count (4, 4, 4, 0). The previous swap chain and views
// are released first; false when one of the new objects cannot be made.
bool CreateD3D11SwapChain(void* window, int width, int height, int refreshRate, bool fullscreen, int qualityA, int qualityB,
                          int& colorBytes, int& desktopBytes, int& depthBytes, int& sampleCount);

ID3D11Device* GetD3D11Device();
ID3D11DeviceContext* GetD3D11Context();
IDXGISwapChain* GetD3D11SwapChain();
ID3D11RenderTargetView* GetD3D11BackBufferView();
ID3D11DepthStencilView* GetD3D11DepthView();
uint32_t GetD3D11FeatureLevel();
const DXGI_ADAPTER_DESC& GetD3D11AdapterDesc();

// The capability record from the feature level and the adapter, with its summary
// lines on the console.
void FillGraphicsCapsD3D11();
