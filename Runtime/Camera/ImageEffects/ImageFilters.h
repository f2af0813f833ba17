#pragma once
// A camera's image effects: the behaviours whose OnRenderImage processes the
// camera's picture, in the order of their components, in two stages (the opaque
// effects after the opaque queues, the others after everything). Temporary render
// textures carry the picture from the scene to the first effect and from one effect
// to the next; they come from the pool and go back within one render. The blits the
// effects call draw a full-screen quad through a material. Main thread only.

#include <vector>
#include "Runtime/Utilities/DestructionWatch.h"

class Material;
class Object;
class RenderTexture;
class Texture;
struct Vector2f;

typedef void (*ImageFilterCallback)(Object& behaviour, RenderTexture* source, RenderTexture* destination);

struct ImageFilter
{
  Object* behaviour = nullptr;   // not owned
  ImageFilterCallback callback = nullptr;
  bool transformsToLDR = false;
  bool opaque = false;
};

class ImageFilters
{
public:
  ImageFilters() = default;
  ~ImageFilters();
  ImageFilters(const ImageFilters&) = delete;
  ImageFilters& operator=(const ImageFilters&) = delete;

  // Inserted after the last entry whose component comes no later, so the effects
  // run in component order and a later one of equal index after the earlier.
  void AddImageFilter(const ImageFilter& filter);
  // Every entry of that behaviour and callback, from both lists.
  void RemoveImageFilter(const ImageFilter& filter);
  // Drops the entries of a behaviour that goes away.
  void RemoveBehaviour(const Object& behaviour);

  // The two targets for this render (nothing without effects unless the camera
  // renders into an image-effect texture anyway).
  void Prepare(bool usesImageEffectTexture, bool hdr);
  // The texture the rest of the scene renders into.
  RenderTexture* GetSceneTarget(bool usesImageEffectTexture, bool screenGrab) const;
  // One stage into the final destination (null: the screen). False when an effect's
  // script destroyed these filters (their camera went): the stage stopped there.
  bool DoRender(RenderTexture* finalDestination, bool usesImageEffectTexture, bool opaqueStage, bool screenGrab, bool hdr);
  // A new LDR temporary in place of the texture (released); null for null.
  RenderTexture* ReplaceTempTexture(RenderTexture* texture, bool linear);
  // Both targets back to the pool; the slots are emptied.
  void ReleaseTargets();

  bool HasAny() const { return !m_Opaque.empty() || !m_Regular.empty(); }
  const std::vector<ImageFilter>& GetOpaqueFilters() const { return m_Opaque; }
  const std::vector<ImageFilter>& GetRegularFilters() const { return m_Regular; }
  RenderTexture* GetFirstTarget() const { return m_FirstTarget; }
  RenderTexture* GetSecondTarget() const { return m_SecondTarget; }
  RenderTexture* GetCurrentTarget() const { return m_CurrentTarget; }

  // Blits. pass -1 draws every pass of the material; a pass outside the material's
  // logs "Invalid pass number for Graphics.Blit" and draws nothing.
  static void Blit(Texture* source, RenderTexture* destination, Material* material, int pass, bool setTarget);
  static void BlitCopy(Texture* source, RenderTexture* destination);
  static void BlitMultiTap(Texture* source, RenderTexture* destination, Material* material, int count, const Vector2f* offsets);

private:
  void ReleaseFromPool(RenderTexture* texture);

  std::vector<ImageFilter> m_Opaque;
  std::vector<ImageFilter> m_Regular;
  RenderTexture* m_FirstTarget = nullptr;
  RenderTexture* m_SecondTarget = nullptr;
  RenderTexture* m_CurrentTarget = nullptr;
  DestructionWatch* m_Watches = nullptr;
};

RenderTexture* GetImageFilterTempTexture(bool withDepth, bool hdr, bool linear);
// Inside an effect, the stage's destination of the source's size is drawn with the
// scene's depth buffer; anything else is simply made the target.
void SetRenderTargetForImageFilter(RenderTexture* texture, int face);
void DrawFullscreenQuad(bool flip, float uExtent, float vExtent);
void SetMultiTapTexCoords(float scaleU, float scaleV, float baseU, float baseV, bool flip, int count, const Vector2f* offsets);
// The behaviour's position in its game object's component list; -1 when absent.
int GetComponentIndex(const Object& behaviour);
// The built-in copy material's objects, made on first use, go at shutdown (and in tests).
void CleanupImageFilterMaterials();
