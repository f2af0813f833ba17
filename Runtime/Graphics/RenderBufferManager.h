#pragma once
// The pool of temporary render textures: image effects, grab passes, shadow maps
// and script temporaries borrow a texture of a description and give it back.
// Given-back textures wait in a free list, oldest first, and are destroyed at the
// 16th upkeep after their release unless asked for again. One manager for the
// process, made and destroyed by the engine's start-up and shutdown. Main thread.

#include <cstdint>
#include <list>
#include <set>

class RenderTexture;

class RenderBufferManager
{
public:
  RenderBufferManager() = default;
  ~RenderBufferManager();
  RenderBufferManager(const RenderBufferManager&) = delete;
  RenderBufferManager& operator=(const RenderBufferManager&) = delete;

  // readWrite: 0 default (sRGB in linear colour space), 1 linear, 2 sRGB. A size of
  // -1 means the current camera's pixel size. Null for a request that cannot be met.
  RenderTexture* GetTempBuffer(int width, int height, int depthFormat, int colorFormat, bool cube, bool discardHint, int readWrite);
  void ReleaseTempBuffer(RenderTexture* texture);
  // Once a frame: ages the free textures.
  void GarbageCollect();
  // Destroys every texture the pool made.
  void Cleanup();

  int GetFreeCount() const { return int(m_Free.size()); }
  int GetTakenCount() const { return int(m_Taken.size()); }

private:
  struct FreeEntry
  {
    int frame;
    int instanceID;
  };
  std::list<FreeEntry> m_Free;
  std::set<int> m_Taken;
  int m_NameCounter = 0;
  int m_Frame = 0;
};

void InitializeRenderBufferManager();
void CleanupRenderBufferManager();
// Null before InitializeRenderBufferManager and after the cleanup.
RenderBufferManager* GetRenderBufferManagerPointer();
// The frame's upkeep and the shutdown step (nothing without a manager).
void GarbageCollectRenderBuffers();
void DestroyAllRenderBuffers();
