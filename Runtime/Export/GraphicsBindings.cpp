// Script access to drawing (ZentuEngine.Graphics): meshes queued for this frame's
// cameras, meshes drawn at once with the pass the script set last, screen-space
// textures and the render target. Argument records cross by address in the field
// order of their managed structs.
#include <vector>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageEffects/ImageFilters.h"
#include "Runtime/Camera/Culling/IntermediateRenderer.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/RenderSettings.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Export/ScriptPropertyBlocks.h"
#include "Runtime/Export/ScriptRenderBuffers.h"
#include "Runtime/Export/ScriptSetPassState.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/MeshRenderers/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptBindingSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderChannelAssigns.h"
#include "Runtime/Text/DrawGUITexture.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  // Backs the Graphics script calls registered at the end of the file. A queued mesh travels from
  // its argument record through QueueMesh into an IntermediateRenderer, while an immediate one
  // goes through DrawMeshNow with the shader channels of the script's last SetPass, so that pass
  // has to come first. Blits and target changes resolve their managed objects and hand them to
  // ImageFilters, RenderTexture or the surface call. What a missing object means is settled per
  // call: an exception, a logged error, or a null passed on. The records mirror managed structs,
  // so their fields cannot be reordered on one side alone.
  struct DrawMeshHeader
  {
    MonoObject* properties;
    MonoObject* material;
    MonoObject* mesh;
    MonoObject* camera;
    int layer;
    int submeshIndex;
  };
  // Rotation lies before position here, although MakeTR takes them the other way round. The header
  // comes first in both mesh records, which lets QueueMesh serve either.
  struct DrawMeshTRArguments
  {
    DrawMeshHeader header;
    Quaternionf rotation;
    Vector3f position;
  };
  // Takes a whole matrix from the script, so it can carry scale, which the position and rotation
  // record cannot.
  struct DrawMeshMatrixArguments
  {
    DrawMeshHeader header;
    Matrix4x4f matrix;
  };
  // The borders run left, right, top, bottom, and DrawTexture passes them on in that same order.
  struct DrawTextureArguments
  {
    Rectf screenRect;
    MonoObject* texture;
    Rectf sourceRect;
    int leftBorder, rightBorder, topBorder, bottomBorder;
    ColorRGBA32 color;
    MonoObject* material;
  };

  // The common end of both queued paths. Only the mesh is required: a camera that does not resolve
  // is passed on as null, and the property block may be absent.
  void QueueMesh(const DrawMeshHeader& header, const Matrix4x4f& matrix, bool castShadows, bool receiveShadows)
  {
    Camera* camera = ResolveScriptObject<Camera>(header.camera);
    Mesh* mesh = ResolveScriptObject<Mesh>(header.mesh);
    // Raised before the renderer is allocated, so the exception leaves nothing behind to free.
    if (mesh == nullptr)
      RaiseNullReferenceException();
    // The material goes in as the instance ID its wrapper holds and is not resolved to a Material
    // here, unlike the mesh and the camera.
    IntermediateRenderer* renderer = new IntermediateRenderer(matrix, mesh, GetWrapperInstanceID(header.material), header.layer,
                                                              castShadows, receiveShadows, header.submeshIndex);
    // The block is applied before the renderer is queued. Without one the renderer goes in with no
    // overrides.
    if (MaterialPropertyBlock* block = GetScriptPropertyBlock(header.properties))
      renderer->SetPropertyBlock(*block);
    // Hands the renderer over: nothing here keeps the pointer or deletes it afterwards.
    AddIntermediateRenderer(renderer, camera);
  }

  // Builds the matrix from translation and rotation alone, so a mesh queued this way is drawn at
  // unit scale.
  void DrawMeshTR(const DrawMeshTRArguments* arguments, bool castShadows, bool receiveShadows)
  {
    Matrix4x4f matrix;
    matrix.MakeTR(arguments->position, arguments->rotation);
    QueueMesh(arguments->header, matrix, castShadows, receiveShadows);
  }
  void DrawMeshMatrix(const DrawMeshMatrixArguments* arguments, bool castShadows, bool receiveShadows)
  {
    QueueMesh(arguments->header, arguments->matrix, castShadows, receiveShadows);
  }

  // Submesh -1 draws every submesh; other indices past the mesh draw nothing.
  void DrawMeshNow(MonoObject* mesh, const Matrix4x4f& matrix, int submesh)
  {
    // Tested before the mesh is resolved, so a script that forgot SetPass gets the logged error
    // even when its mesh is null as well.
    const ShaderChannelAssigns* channels = GetLiveScriptSetPassChannels();
    if (channels == nullptr)
    {
      ErrorString("DrawMesh requires material.SetPass before!");
      return;
    }
    // A null or destroyed mesh raises here, whereas a missing pass above only logs and returns.
    Mesh& native = *ResolveScriptObjectOrRaise<Mesh>(mesh);
    // With 3 submeshes, -1, 0, 1 and 2 go on to draw, while -2 and 3 return without a message. The
    // cast to unsigned is reached only for values of 0 or more, so -1 is never turned into a huge
    // index.
    if (submesh < -1 || (submesh >= 0 && uint32_t(submesh) >= native.GetSubMeshCount()) || !HasGfxDevice())
      return;
    DrawMeshNowMatrix(channels->ToDeviceChannels(), native, matrix, submesh, 0);
  }
  // The script gives no submesh in this form, so it passes -1 and the whole mesh is drawn.
  void DrawMeshNow1(MonoObject* mesh, const Vector3f* position, const Quaternionf* rotation)
  {
    Matrix4x4f matrix;
    matrix.MakeTR(*position, *rotation);
    DrawMeshNow(mesh, matrix, -1);
  }
  void DrawMeshNow2(MonoObject* mesh, const Matrix4x4f* matrix, int submesh) { DrawMeshNow(mesh, *matrix, submesh); }

  // A missing texture is logged and skipped, not raised. A material that does not resolve is no
  // error: DrawGUITexture receives null for it.
  void DrawTexture(const DrawTextureArguments* arguments)
  {
    Texture* texture = ResolveScriptObject<Texture>(arguments->texture);
    if (texture == nullptr)
    {
      ErrorString("DrawGUITexture: texture is null");
      return;
    }
    DrawGUITexture(arguments->screenRect, texture, arguments->sourceRect, arguments->leftBorder, arguments->rightBorder,
                   arguments->topBorder, arguments->bottomBorder, arguments->color, ResolveScriptObject<Material>(arguments->material));
  }

  // A null or destroyed texture ends in SetActive(nullptr), the same call SetRenderBuffers makes
  // to return to the screen.
  void SetRenderTarget(MonoObject* texture) { RenderTexture::SetActive(ResolveScriptObject<RenderTexture>(texture)); }

  // Colour and depth must both come from render textures, or both from the screen.
  void SetRenderBuffers(int count, const ScriptRenderBuffer* colors, const ScriptRenderBuffer* depth)
  {
    // Reads the first colour entry with no check of count, so callers must pass at least one.
    // SetRTBuffer passes 1 and SetRTBuffers turns away anything lower.
    RenderTexture* colorTexture = ResolveScriptObject<RenderTexture>(colors[0].renderTexture);
    RenderTexture* depthTexture = ResolveScriptObject<RenderTexture>(depth->renderTexture);
    if (colorTexture != nullptr && depthTexture == nullptr)
    {
      ErrorString("SetRenderTarget can only mix color & depth buffers from RenderTextures. You're trying to set depth buffer from the screen.");
      return;
    }
    if (colorTexture == nullptr && depthTexture != nullptr)
    {
      ErrorString("SetRenderTarget can only mix color & depth buffers from RenderTextures. You're trying to set color buffer from the screen.");
      return;
    }
    // The two mixed cases have returned by now, so colour and depth are both null or both set, and
    // testing one is enough.
    if (colorTexture == nullptr)
    {
      RenderTexture::SetActive(nullptr);
      return;
    }
    // Four slots match the upper limit checked in SetRTBuffers; raising that limit means enlarging
    // this array too. With a count of 2 only slots 0 and 1 are filled, and count is passed along
    // with them.
    RenderSurfaceHandle surfaces[4];
    for (int i = 0; i < count; ++i)
      surfaces[i] = colors[i].surface;
    // The first colour texture supplies the texture, width and height for the whole set; later
    // colour entries contribute only their surfaces.
    SetActiveRenderSurfaces(count, surfaces, depth->surface, colorTexture, colorTexture->GetWidth(), colorTexture->GetHeight(), -1, 0);
  }
  void SetRTBuffer(const ScriptRenderBuffer* color, const ScriptRenderBuffer* depth) { SetRenderBuffers(1, color, depth); }
  // A null array counts as length 0, so it gets the same logged error as an empty one or one of 5,
  // and the current target stays as it was.
  void SetRTBuffers(MonoArray* colors, const ScriptRenderBuffer* depth)
  {
    const int count = GetMonoArrayLengthOrZero(colors);
    if (count < 1 || count > 4)
    {
      ErrorString("Invalid color buffer count for SetRenderTarget");
      return;
    }
    SetRenderBuffers(count, GetMonoArrayElements<ScriptRenderBuffer>(colors), depth);
  }

  // Writes the whole record with a null surface first and fills the surface in afterwards. With no
  // active render texture, or no device, the script therefore reads null and not leftover memory.
  // For colour only surface 0 is reported, even when several are bound.
  void GetActiveBuffer(ScriptRenderBuffer* out, bool color)
  {
    RenderTexture* active = RenderTexture::GetActive();
    *out = ScriptRenderBuffer{GetOrCreateScriptWrapper(active), nullptr};
    if (active != nullptr && HasGfxDevice())
      out->surface = color ? GetGfxDevice().GetActiveRenderColorSurface(0) : GetGfxDevice().GetActiveRenderDepthSurface();
  }
  void GetActiveColorBuffer(ScriptRenderBuffer* out) { GetActiveBuffer(out, true); }

  // Elements that are no Light are left out; the device lights past the count go off.
  void SetupVertexLightsCall(MonoArray* lights)
  {
    if (!HasGfxDevice())
      return;
    // Ambient is set up whatever the array holds, so a call with no lights still applies it.
    if (RenderSettings* settings = GetRenderSettingsPtr())
      settings->SetupAmbient();
    // Packs the lights that resolve without gaps: an array of light, null, light passes a count of
    // 2.
    std::vector<Light*> resolved;
    const int count = lights != nullptr ? int(GetMonoArrayLength(lights)) : 0;
    for (int i = 0; i < count; ++i)
      if (Light* light = ResolveScriptObject<Light>(GetMonoArrayElements<MonoObject*>(lights)[i]))
        resolved.push_back(light);
    // Also reached with a count of 0, which is how a null or empty array switches the device
    // lights off.
    SetupVertexLights(int(resolved.size()), resolved.data());
  }
  void GetActiveDepthBuffer(ScriptRenderBuffer* out) { GetActiveBuffer(out, false); }

  // Null destinations are the screen.
  void BlitCopy(MonoObject* source, MonoObject* destination)
  {
    ImageFilters::BlitCopy(ResolveScriptObject<Texture>(source), ResolveScriptObject<RenderTexture>(destination));
  }
  // The material is the one argument that must resolve. Source and destination may be passed on as
  // null, and pass and setTarget go through unchecked.
  void BlitMaterial(MonoObject* source, MonoObject* destination, MonoObject* material, int pass, bool setTarget)
  {
    Material* native = ResolveScriptObject<Material>(material);
    if (native == nullptr)
    {
      ErrorString("Graphics.Blit: material is null");
      return;
    }
    ImageFilters::Blit(ResolveScriptObject<Texture>(source), ResolveScriptObject<RenderTexture>(destination), native, pass, setTarget);
  }
  void BlitMultiTap(MonoObject* source, MonoObject* destination, MonoObject* material, MonoArray* offsets)
  {
    Material* native = ResolveScriptObject<Material>(material);
    if (native == nullptr)
    {
      ErrorString("Graphics.BlitMultiTap: material is null");
      return;
    }
    const int count = GetMonoArrayLengthOrZero(offsets);
    // The elements are fetched only when there are some, so a null array is never dereferenced.
    // The blit is still issued then, with a count of 0 and no offsets.
    ImageFilters::BlitMultiTap(ResolveScriptObject<Texture>(source), ResolveScriptObject<RenderTexture>(destination), native, count,
                               count > 0 ? GetMonoArrayElements<Vector2f>(offsets) : nullptr);
  }
}

// Each name pairs a managed method with its native function, so a change to a parameter list here
// has to be made in the managed declaration too.
REGISTER_INTERNAL_CALL("ZentuEngine.Graphics::Internal_DrawMeshTR", &DrawMeshTR);
REGISTER_INTERNAL_CALL("ZentuEngine.Graphics::Internal_DrawMeshMatrix", &DrawMeshMatrix);
REGISTER_INTERNAL_CALL("ZentuEngine.Graphics::INTERNAL_CALL_Internal_DrawMeshNow1", &DrawMeshNow1);
REGISTER_INTERNAL_CALL("ZentuEngine.Graphics::INTERNAL_CALL_Internal_DrawMeshNow2", &DrawMeshNow2);
REGISTER_INTERNAL_CALL("ZentuEngine.Graphics::DrawTexture", &DrawTexture);
REGISTER_INTERNAL_CALL("ZentuEngine.Graphics::Blit", &BlitCopy);
REGISTER_INTERNAL_CALL("ZentuEngine.Graphics::Internal_BlitMaterial", &BlitMaterial);
REGISTER_INTERNAL_CALL("ZentuEngine.Graphics::Internal_BlitMultiTap", &BlitMultiTap);
REGISTER_INTERNAL_CALL("ZentuEngine.Graphics::Internal_SetRT", &SetRenderTarget);
REGISTER_INTERNAL_CALL("ZentuEngine.Graphics::Internal_SetRTBuffer", &SetRTBuffer);
REGISTER_INTERNAL_CALL("ZentuEngine.Graphics::Internal_SetRTBuffers", &SetRTBuffers);
REGISTER_INTERNAL_CALL("ZentuEngine.Graphics::GetActiveColorBuffer", &GetActiveColorBuffer);
REGISTER_INTERNAL_CALL("ZentuEngine.Graphics::GetActiveDepthBuffer", &GetActiveDepthBuffer);
REGISTER_INTERNAL_CALL("ZentuEngine.Graphics::SetupVertexLights", &SetupVertexLightsCall);
