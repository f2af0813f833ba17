// Cube and volume textures through the layer: locked faces and boxes are what
// programs declaring dcl_cube and dcl_volume sample.
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>
#include <gtest/gtest.h>
#include "GfxDevice/d3d/D3D9PictureSupport.h"
#include "Platform/D3DX9/D3DXShaderAssembler.h"
#include "Support/D3D9ReferenceLibrary.h"

namespace
{
// Vertices are copied into the buffer as raw bytes, so this layout must agree with the declaration
// built in SetUp: four position floats at offset 0, then three coordinate floats at offset 16,
// with a stride of 28 bytes.
struct DirectionVertex
{
  float x, y, z, w;
  float u, v, r;
};

class GLExecutorTextureKinds : public D3D9ReferenceTest
{
protected:
  static constexpr uint32_t kWidth = 64, kHeight = 32;
  // The executor is selected before the Direct3D object and the device are created. Any early
  // return here leaves later members null, and TearDown copes with that.
  void SetUp() override
  {
    D3D9ReferenceTest::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so the failure has to
    // be asked for here before its members are used.
    if (HasFatalFailure())
      return;
    control->UseGLExecutor(true, nullptr);
    d3d = create(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    device = MakeDevice(d3d, kWidth, kHeight);
    ASSERT_NE(device, nullptr);
    // A machine without a usable GL executor announces it in a message, which turns the test into
    // a skip instead of a failure.
    for (size_t i = 0; i < control->GetMessageCount(); ++i)
      if (std::string(control->GetMessage(i)).find("no GL executor") != std::string::npos)
        GTEST_SKIP() << control->GetMessage(i);
    // Usage 0 is the position and usage 5 a texture coordinate. The second offset, 16, is the size
    // of the four position floats before it.
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, 0, 0}, {0, 16, D3DDECLTYPE_FLOAT3, 0, 5, 0}, {kD3DDeclEndStream, 0, 0, 0, 0, 0}};
    ASSERT_EQ(device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    // DrawRect locks with the discard flag, which Direct3D 9 allows only on a dynamic buffer. Each
    // draw uses the first 4 of the 64 vertices.
    ASSERT_EQ(device->CreateVertexBuffer(64 * sizeof(DirectionVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &vb, nullptr), D3D_OK);
    // Positions pass through untouched, so DrawRect's corners are clip-space values. The shader is
    // only created here: a test that doesn't set it draws through the fixed-function vertex stage.
    vs = MakeShader<IDirect3DVertexShader9>("vs_2_0\ndcl_position v0\ndcl_texcoord v1\nmov oPos, v0\nmov oT0, v1\n");
    // All rectangles lie at depth 0.5 and their winding depends on the corners given, so neither
    // depth nor facing may reject them.
    device->SetRenderState(D3DRS_ZENABLE, 0);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  }
  // Runs after a skip or a failed SetUp too, hence the null checks. Children are released before
  // the device, and the device before the Direct3D object.
  void TearDown() override
  {
    if (device != nullptr)
    {
      // The device holds references to whatever is bound, so everything is unbound before the
      // objects themselves are released.
      device->SetStreamSource(0, nullptr, 0, 0);
      device->SetVertexDeclaration(nullptr);
      device->SetVertexShader(nullptr);
      device->SetPixelShader(nullptr);
      device->SetTexture(0, nullptr);
    }
    // The vertex shader is released here because MakeShader puts only pixel shaders on the shaders
    // list.
    for (IUnknownD3D* object : std::vector<IUnknownD3D*>{vb, declaration, vs})
      if (object != nullptr)
        object->Release();
    for (IUnknownD3D* object : shaders)
      object->Release();
    if (device != nullptr)
      device->Release();
    if (d3d != nullptr)
      d3d->Release();
    D3D9ReferenceTest::TearDown();
  }
  // Assembles the text into tokens and creates the shader from them. A pixel shader is also
  // recorded in shaders and released by TearDown, so a test must not release it; a vertex shader
  // belongs to the caller. Failures are recorded without stopping the test, and the result can
  // then be null.
  template <class Shader>
  Shader* MakeShader(const char* text)
  {
    ID3DXBuffer* words = nullptr;
    ID3DXBuffer* errors = nullptr;
    HRESULT hr = D3DXAssembleShader(text, strlen(text), nullptr, nullptr, 0, &words, &errors);
    EXPECT_EQ(hr, D3D_OK) << (errors != nullptr ? static_cast<const char*>(errors->GetBufferPointer()) : "");
    if (errors != nullptr)
      errors->Release();
    if (words == nullptr)
      return nullptr;
    Shader* made = nullptr;
    const uint32_t* tokens = static_cast<const uint32_t*>(words->GetBufferPointer());
    // The branch is chosen at compile time because made has a different type in each
    // instantiation, and only the matching create call would compile.
    if constexpr (std::is_same_v<Shader, IDirect3DVertexShader9>)
      EXPECT_EQ(device->CreateVertexShader(tokens, &made), D3D_OK);
    else
      EXPECT_EQ(device->CreatePixelShader(tokens, &made), D3D_OK);
    // The tokens point into this buffer, so it has to outlive the create call.
    words->Release();
    if constexpr (!std::is_same_v<Shader, IDirect3DVertexShader9>)
      if (made != nullptr)
        shaders.push_back(made);
    return made;
  }
  // A rectangle in clip space whose every vertex carries the same coordinate.
  void DrawRect(float x1, float y1, float x2, float y2, float u, float v, float r)
  {
    // The corners run in the zigzag order of a triangle strip, so two triangles cover the
    // rectangle. With one coordinate at all four corners, each pixel samples the same spot, and a
    // test may read any pixel well inside the rectangle.
    DirectionVertex quad[4] = {{x1, y1, 0.5f, 1, u, v, r}, {x2, y1, 0.5f, 1, u, v, r}, {x1, y2, 0.5f, 1, u, v, r}, {x2, y2, 0.5f, 1, u, v, r}};
    void* data = nullptr;
    // Several rectangles are drawn in one scene from the same offset. Discarding gives each one
    // fresh storage, so earlier draws keep their vertices.
    ASSERT_EQ(vb->Lock(0, sizeof(quad), &data, D3DLOCK_DISCARD), D3D_OK);
    memcpy(data, quad, sizeof(quad));
    vb->Unlock();
    device->SetVertexDeclaration(declaration);
    device->SetStreamSource(0, vb, 0, sizeof(DirectionVertex));
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    // A fatal assertion here leaves only this helper, and the calling test carries on. The message
    // is fetched only when the count is not zero.
    ASSERT_EQ(control->GetMessageCount(), 0u) << control->GetMessage(0);
  }
  // ARGB32 bytes bottom row first, as the back end's read-back gives them.
  // A one-texel cube map, green on its -Y face and dark red on the others.
  IDirect3DCubeTexture9* GreenBelowCube()
  {
    // The caller owns the cube and must release it. A failed creation or lock gives null, with a
    // half-filled cube released first.
    IDirect3DCubeTexture9* cube = nullptr;
    if (device->CreateCubeTexture(1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr) != D3D_OK)
      return nullptr;
    for (uint32_t face = 0; face < 6; ++face)
    {
      D3DLOCKED_RECT locked;
      if (cube->LockRect(face, 0, &locked, nullptr, 0) != D3D_OK)
      {
        cube->Release();
        return nullptr;
      }
      // Faces are numbered +X, -X, +Y, -Y, +Z, -Z, so the green one is index 3. Sampling any other
      // face gives dark red, which cannot be mistaken for the black clear colour either.
      const uint32_t color = face == D3DCUBEMAP_FACE_NEGATIVE_Y ? 0xFF00FF00u : 0xFF400000u;
      memcpy(locked.pBits, &color, 4);
      cube->UnlockRect(face, 0);
    }
    return cube;
  }
  // Copies the render target into a system-memory surface, then turns the rows over and reorders
  // the bytes to A, R, G, B. If the copy fails the bytes stay zero, which matches none of the
  // expected colours, since those are all opaque.
  std::vector<uint8_t> ReadBack()
  {
    IDirect3DSurface9* target = nullptr;
    device->GetRenderTarget(0, &target);
    IDirect3DSurface9* copy = nullptr;
    std::vector<uint8_t> argb(size_t(kWidth) * kHeight * 4);
    // GetRenderTargetData needs a system-memory surface of the same size and format as the target.
    EXPECT_EQ(device->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr), D3D_OK);
    if (copy != nullptr && device->GetRenderTargetData(target, copy) == D3D_OK)
    {
      D3DLOCKED_RECT locked;
      copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
      for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
        {
          // Rows are stepped by the pitch, which may be larger than the 256 bytes of 64 texels. An
          // A8R8G8B8 texel lies in memory as B, G, R, A.
          const uint8_t* bgra = static_cast<const uint8_t*>(locked.pBits) + y * uint32_t(locked.Pitch) + x * 4;
          // The top row, y = 0, goes to output row 31, so its first pixel starts at byte 31 * 64 *
          // 4 = 7936.
          uint8_t* out = &argb[(size_t(kHeight - 1 - y) * kWidth + x) * 4];
          out[0] = bgra[3];
          out[1] = bgra[2];
          out[2] = bgra[1];
          out[3] = bgra[0];
        }
      copy->UnlockRect();
    }
    if (copy != nullptr)
      copy->Release();
    // GetRenderTarget added a reference, which is given back here.
    target->Release();
    return argb;
  }
  // Undoes ReadBack's row order so tests can count from the top, and packs the bytes as
  // 0xAARRGGBB. For example, (16, 16) is read from stored row 15, at byte (15 * 64 + 16) * 4 =
  // 3904.
  static uint32_t PixelAt(const std::vector<uint8_t>& argb, uint32_t x, uint32_t yFromTop)
  {
    const uint8_t* p = &argb[(size_t(kHeight - 1 - yFromTop) * kWidth + x) * 4];
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
  }

  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
  IDirect3DVertexDeclaration9* declaration = nullptr;
  IDirect3DVertexBuffer9* vb = nullptr;
  IDirect3DVertexShader9* vs = nullptr;
  std::vector<IUnknownD3D*> shaders;
};

// The upper half: six columns looking along +X, -X, +Y, -Y, +Z, -Z into a cube of one
// colour a face; the lower half: four columns at depths 1/8 to 7/8 of a volume of
// one colour a slice.
TEST_F(GLExecutorTextureKinds, CubeFacesAndVolumeSlicesAreWhatIsSampled)
{
  // Indexed by face number. Opposite faces have complementary colours, such as red for +X and cyan
  // for -X, so a swapped sign shows as clearly as a wrong axis.
  const uint32_t faceColors[6] = {0xFFFF0000u, 0xFF00FFFFu, 0xFF00FF00u, 0xFFFF00FFu, 0xFF0000FFu, 0xFFFFFF00u};
  IDirect3DCubeTexture9* cube = nullptr;
  ASSERT_EQ(device->CreateCubeTexture(2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr), D3D_OK);
  for (uint32_t face = 0; face < 6; ++face)
  {
    D3DLOCKED_RECT locked;
    ASSERT_EQ(cube->LockRect(face, 0, &locked, nullptr, 0), D3D_OK);
    // All four texels of a face get its colour, so the place hit within the face does not matter.
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x)
        memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, &faceColors[face], 4);
    cube->UnlockRect(face, 0);
  }
  const uint32_t sliceColors[4] = {0xFF202020u, 0xFF606060u, 0xFFA0A0A0u, 0xFFE0E0E0u};
  IDirect3DVolumeTexture9* volume = nullptr;
  ASSERT_EQ(device->CreateVolumeTexture(1, 1, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &volume, nullptr), D3D_OK);
  D3DLOCKED_BOX box;
  ASSERT_EQ(volume->LockBox(0, &box, nullptr, 0), D3D_OK);
  // Each slice is a single texel, so stepping by the slice pitch reaches all of them.
  for (int slice = 0; slice < 4; ++slice)
    memcpy(static_cast<uint8_t*>(box.pBits) + slice * box.SlicePitch, &sliceColors[slice], 4);
  volume->UnlockBox(0);

  auto* cubeShader = MakeShader<IDirect3DPixelShader9>("ps_2_0\ndcl t0.xyz\ndcl_cube s0\ntexld r0, t0, s0\nmov oC0, r0\n");
  auto* volumeShader = MakeShader<IDirect3DPixelShader9>("ps_2_0\ndcl t0.xyz\ndcl_volume s0\ntexld r0, t0, s0\nmov oC0, r0\n");
  ASSERT_NE(cubeShader, nullptr);
  ASSERT_NE(volumeShader, nullptr);
  device->SetVertexShader(vs);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  device->SetPixelShader(cubeShader);
  device->SetTexture(0, cube);
  // The component of largest magnitude selects the face: (0.1, -1, 0.2) hits -Y. The smaller
  // components differ from each other and keep the ray off the edges between faces.
  const float directions[6][3] = {{1, 0.2f, 0.1f}, {-1, 0.2f, 0.1f}, {0.1f, 1, 0.2f}, {0.1f, -1, 0.2f}, {0.2f, 0.1f, 1}, {0.2f, 0.1f, -1}};
  for (int face = 0; face < 6; ++face)
  {
    // A column is a third of a clip unit, or 64 / 6 = 10.67 pixels wide. Face 3 starts at x = 0,
    // the middle of the target.
    const float left = -1.0f + float(face) / 3.0f;
    DrawRect(left, 0.0f, left + 1.0f / 3.0f, 1.0f, directions[face][0], directions[face][1], directions[face][2]);
  }
  device->SetPixelShader(volumeShader);
  device->SetTexture(0, volume);
  for (int slice = 0; slice < 4; ++slice)
  {
    const float left = -1.0f + float(slice) / 2.0f;
    // The depth is the centre of a slice, 0.125 for the first and 0.875 for the last, so even
    // linear filtering would return one slice's colour unmixed.
    DrawRect(left, -1.0f, left + 0.5f, 0.0f, 0.5f, 0.5f, (float(slice) + 0.5f) / 4.0f);
  }
  ASSERT_EQ(device->EndScene(), D3D_OK);
  device->SetTexture(0, nullptr);
  std::vector<uint8_t> argb = ReadBack();
  // Integer division gives x = 5, 15, 26, 37, 47 and 58, each a few pixels inside its column. Row
  // 8 is in the upper half and row 24 in the lower.
  for (int face = 0; face < 6; ++face)
    EXPECT_EQ(PixelAt(argb, uint32_t(face) * kWidth / 6 + 5, 8), faceColors[face]) << "face " << face;
  for (int slice = 0; slice < 4; ++slice)
    EXPECT_EQ(PixelAt(argb, uint32_t(slice) * 16 + 8, 24), sliceColors[slice]) << "slice " << slice;
  ExpectD3D9PictureMatches("cube_faces_volume_slices", argb, int(kWidth), int(kHeight));
  cube->Release();
  volume->Release();
}

// The fixed-function stages sample the same kinds with three coordinates.
TEST_F(GLExecutorTextureKinds, FixedFunctionStagesSampleCubeAndVolumeTextures)
{
  IDirect3DCubeTexture9* cube = GreenBelowCube();
  ASSERT_NE(cube, nullptr);
  IDirect3DVolumeTexture9* volume = nullptr;
  ASSERT_EQ(device->CreateVolumeTexture(1, 1, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &volume, nullptr), D3D_OK);
  D3DLOCKED_BOX box;
  ASSERT_EQ(volume->LockBox(0, &box, nullptr, 0), D3D_OK);
  // The near slice is a darker blue, so a lost third coordinate would show as 0xFF000040.
  const uint32_t slices[2] = {0xFF000040u, 0xFF0000FFu};
  memcpy(box.pBits, &slices[0], 4);
  memcpy(static_cast<uint8_t*>(box.pBits) + box.SlicePitch, &slices[1], 4);
  volume->UnlockBox(0);
  // Clip-space positions through identity transforms.
  device->SetRenderState(D3DRS_LIGHTING, 0);
  device->SetTextureStageState(0, D3DTSS_COLOROP, 2);     // select argument 1
  device->SetTextureStageState(0, D3DTSS_COLORARG1, 2);   // the texture
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  device->SetTexture(0, cube);
  DrawRect(-1.0f, -1.0f, 0.0f, 1.0f, 0.1f, -1.0f, 0.2f);
  device->SetTexture(0, volume);
  // The second of two slices is centred at (1 + 0.5) / 2 = 0.75.
  DrawRect(0.0f, -1.0f, 1.0f, 1.0f, 0.5f, 0.5f, 0.75f);
  ASSERT_EQ(device->EndScene(), D3D_OK);
  device->SetTexture(0, nullptr);
  std::vector<uint8_t> argb = ReadBack();
  // Each draw fills half the width, so x = 16 and x = 48 are the middles of the two halves.
  EXPECT_EQ(PixelAt(argb, 16, 16), 0xFF00FF00u) << "the -Y face";
  EXPECT_EQ(PixelAt(argb, 48, 16), 0xFF0000FFu) << "the far slice";
  cube->Release();
  volume->Release();
}

// A ps_1_x shader declares no samplers: its tex samples each texture as the kind bound
// (the texture stages' generated shaders over a cube map), with three coordinates.
TEST_F(GLExecutorTextureKinds, Ps1ShadersSampleTheKindOfTextureBound)
{
  IDirect3DCubeTexture9* cube = GreenBelowCube();
  ASSERT_NE(cube, nullptr);
  IDirect3DTexture9* flat = nullptr;
  ASSERT_EQ(device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &flat, nullptr), D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(flat->LockRect(0, &locked, nullptr, 0), D3D_OK);
  const uint32_t blue = 0xFF0000FFu;
  memcpy(locked.pBits, &blue, 4);
  flat->UnlockRect(0);
  auto* shader = MakeShader<IDirect3DPixelShader9>("ps_1_1\ntex t0\nmov r0, t0\n");
  ASSERT_NE(shader, nullptr);
  device->SetRenderState(D3DRS_LIGHTING, 0);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  device->SetPixelShader(shader);
  device->SetTexture(0, cube);
  DrawRect(-1.0f, -1.0f, 0.0f, 1.0f, 0.1f, -1.0f, 0.2f);
  // The shader stays bound while the texture changes from a cube to a flat one, so the kind
  // sampled has to follow the texture at each draw.
  device->SetTexture(0, flat);
  DrawRect(0.0f, -1.0f, 1.0f, 1.0f, 0.5f, 0.5f, 0.0f);
  ASSERT_EQ(device->EndScene(), D3D_OK);
  device->SetPixelShader(nullptr);
  device->SetTexture(0, nullptr);
  std::vector<uint8_t> argb = ReadBack();
  EXPECT_EQ(PixelAt(argb, 16, 16), 0xFF00FF00u) << "the -Y face";
  EXPECT_EQ(PixelAt(argb, 48, 16), 0xFF0000FFu) << "the 2D texture";
  cube->Release();
  flat->Release();
}

// What the layer refuses of the two kinds.
TEST_F(GLExecutorTextureKinds, MisuseOfCubeAndVolumeTexturesIsRefused)
{
  IDirect3DCubeTexture9* cube = nullptr;
  ASSERT_EQ(device->CreateCubeTexture(4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr), D3D_OK);
  // Zero levels asks for the full chain: edges of 4, 2 and 1 make three.
  EXPECT_EQ(cube->GetLevelCount(), 3u);
  IDirect3DVolumeTexture9* volume = nullptr;
  ASSERT_EQ(device->CreateVolumeTexture(4, 2, 2, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &volume, nullptr), D3D_OK);
  // Halving stops at 1 in each dimension: 4 x 2 x 2, 2 x 1 x 1, 1 x 1 x 1.
  EXPECT_EQ(volume->GetLevelCount(), 3u);
  D3DLOCKED_RECT rect;
  D3DLOCKED_BOX box;
  // The fields are left, top, right, bottom, front, back, with the far sides exclusive. A right
  // side of 5 passes the width of 4.
  const D3DBOX outside{0, 0, 5, 1, 0, 1};
  // Fits level 0 but not level 1, so the same box serves a refused lock and, further down, an
  // accepted one.
  D3DBOX inner{1, 1, 3, 2, 1, 2};
  struct Case
  {
    const char* name;
    std::function<HRESULT()> call;
  };
  const Case cases[] = {
    {"face 6", [&] { return cube->LockRect(6, 0, &rect, nullptr, 0); }},
    {"level past the chain", [&] { return cube->LockRect(0, 3, &rect, nullptr, 0); }},
    {"box outside the level", [&] { return volume->LockBox(0, &box, &outside, 0); }},
    {"box of level 1 past its 2 x 1 x 1", [&] { return volume->LockBox(1, &box, &inner, 0); }},
    {"more levels than the chain", [&] {
       // An edge of 4 has only three levels, so asking for four is refused. No texture is expected
       // back, so there is nothing to release.
       IDirect3DVolumeTexture9* made = nullptr;
       return device->CreateVolumeTexture(4, 4, 4, 4, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &made, nullptr);
     }},
    {"a cube render target outside the default pool", [&] {
       IDirect3DCubeTexture9* made = nullptr;
       return device->CreateCubeTexture(4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &made, nullptr);
     }},
    {"a cube depth texture", [&] {
       IDirect3DCubeTexture9* made = nullptr;
       return device->CreateCubeTexture(4, 1, D3DUSAGE_DEPTHSTENCIL, D3DFMT_D16, D3DPOOL_DEFAULT, &made, nullptr);
     }},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.name);
    // Clearing first makes the count below belong to this case alone: each refusal must report
    // exactly one message.
    control->ClearMessages();
    EXPECT_EQ(test.call(), D3DERR_INVALIDCALL);
    EXPECT_EQ(control->GetMessageCount(), 1u);
  }
  // A box locks at its first texel: rows and slices keep the level's pitches.
  control->ClearMessages();
  ASSERT_EQ(volume->LockBox(0, &box, &inner, 0), D3D_OK);
  // Level 0 has rows of 4 texels * 4 bytes = 16, and slices of 2 rows = 32, whatever the size of
  // the box.
  EXPECT_EQ(box.RowPitch, 16);
  EXPECT_EQ(box.SlicePitch, 32);
  D3DLOCKED_BOX whole;
  EXPECT_EQ(volume->LockBox(0, &whole, nullptr, 0), D3DERR_INVALIDCALL) << "a second lock";
  volume->UnlockBox(0);
  ASSERT_EQ(volume->LockBox(0, &whole, nullptr, 0), D3D_OK);
  // The box starts one slice, one row and one texel in: 32 + 16 + 4 = 52 bytes. The pointer from
  // the earlier lock is only compared here, not read through.
  EXPECT_EQ(static_cast<uint8_t*>(box.pBits) - static_cast<uint8_t*>(whole.pBits), 32 + 16 + 4);
  volume->UnlockBox(0);
  cube->Release();
  volume->Release();
}
}
