/*
 * Draws small pictures through the Direct3D 9 device with its GL executor switched on, reads the
 * pixels back and compares them with values worked out from Direct3D's own rules. The fixture sets
 * up a 64 x 32 device, two vertex layouts and one shared vertex buffer. A test sets shaders and
 * states, clears, draws a quad between BeginScene and EndScene, and calls ReadBack. States,
 * shaders and textures stay on the device from one draw to the next within a test, so each case
 * has to set whatever it depends on. DrawQuad also insists that the message log is empty, so a
 * refusal by the executor fails the test even if the pixels look plausible.
 */
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>
#include <gtest/gtest.h>
#include "Platform/D3DX9/D3DXShaderAssembler.h"
#include "Support/D3D9ReferenceLibrary.h"

namespace
{
// Turns shader text into the token words that CreateVertexShader and CreatePixelShader take. A
// failure is recorded with EXPECT, which doesn't stop the caller, and yields an empty vector when
// there is no shader buffer; callers must therefore check for empty before using data().
std::vector<uint32_t> Assemble(const char* text)
{
  ID3DXBuffer* shader = nullptr;
  ID3DXBuffer* errors = nullptr;
  HRESULT hr = D3DXAssembleShader(text, strlen(text), nullptr, nullptr, 0, &shader, &errors);
  // The text is copied out before the buffer is released, because the check below still prints it.
  std::string messages = errors != nullptr ? static_cast<const char*>(errors->GetBufferPointer()) : "";
  if (errors != nullptr)
    errors->Release();
  EXPECT_EQ(hr, D3D_OK) << messages;
  if (shader == nullptr)
    return {};
  const uint32_t* words = static_cast<const uint32_t*>(shader->GetBufferPointer());
  // GetBufferSize counts bytes and a token is four of them, hence the division.
  std::vector<uint32_t> result(words, words + shader->GetBufferSize() / 4);
  shader->Release();
  return result;
}

// 28 bytes without padding: position at 0, colour at 16, texture coordinates at 20. The element
// offsets in SetUp and the stride given to SetStreamSource rely on this layout, so a change here
// must be made there too.
struct Vertex
{
  float x, y, z, w;
  uint32_t color;
  float u, v;
};

// Every channel within `tolerance` of the other.
bool Near(uint32_t a, uint32_t b, int tolerance)
{
  // Takes the four 8-bit channels in turn. They are converted to int before subtracting, since an
  // unsigned difference such as 0x7F - 0x80 would wrap to a huge value instead of -1.
  for (int shift = 0; shift < 32; shift += 8)
    if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > tolerance)
      return false;
  return true;
}

// Owns every interface pointer it holds. Tests may replace vs and ps through UseShaders, and
// whatever is left is released in TearDown.
class GLExecutor : public D3D9ReferenceTest
{
protected:
  void SetUp() override
  {
    D3D9ReferenceTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so it has to be looked
    // for here before control is used.
    if (HasFatalFailure())
      return;
    // Chosen before the Direct3D object and the device are created, so that both come into being
    // with the executor asked for.
    control->UseGLExecutor(true, nullptr);
    d3d = create(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    device = MakeDevice(d3d, 64, 32);
    ASSERT_NE(device, nullptr);
    // A machine that can't provide the executor reports it as a message while the device is made.
    // The test is then skipped rather than failed; TearDown still runs, with the later members
    // still null.
    for (size_t i = 0; i < control->GetMessageCount(); ++i)
      if (std::string(control->GetMessage(i)).find("no GL executor") != std::string::npos)
        GTEST_SKIP() << control->GetMessage(i);
    // Position (usage 0), colour (10) and texture coordinates (5) at the offsets of Vertex. These
    // positions go through the vertex shader or the fixed-function transforms.
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, 0, 0},
                                          {0, 16, D3DDECLTYPE_D3DCOLOR, 0, 10, 0},
                                          {0, 20, D3DDECLTYPE_FLOAT2, 0, 5, 0},
                                          {kD3DDeclEndStream, 0, 0, 0, 0, 0}};
    ASSERT_EQ(device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    // The same layout with usage 9, a position already in target pixels, which skips transforms
    // and lighting.
    const D3DVERTEXELEMENT9 screen[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, 9, 0},
                                        {0, 16, D3DDECLTYPE_D3DCOLOR, 0, 10, 0},
                                        {0, 20, D3DDECLTYPE_FLOAT2, 0, 5, 0},
                                        {kD3DDeclEndStream, 0, 0, 0, 0, 0}};
    ASSERT_EQ(device->CreateVertexDeclaration(screen, &screenDeclaration), D3D_OK);
    // Room for 64 vertices, though a quad needs four. Dynamic usage is what permits the
    // D3DLOCK_DISCARD locks made before each draw.
    ASSERT_EQ(device->CreateVertexBuffer(64 * sizeof(Vertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &vb, nullptr), D3D_OK);
  }
  void TearDown() override
  {
    // Everything is unbound first, so the device no longer refers to the objects released below.
    // Any pointer may be null here, because SetUp can stop at any of its steps.
    if (device != nullptr)
    {
      device->SetStreamSource(0, nullptr, 0, 0);
      device->SetVertexDeclaration(nullptr);
      device->SetVertexShader(nullptr);
      device->SetPixelShader(nullptr);
      for (uint32_t i = 0; i < 8; ++i)
        device->SetTexture(i, nullptr);
    }
    for (IUnknownD3D* object : std::vector<IUnknownD3D*>{vb, declaration, screenDeclaration, vs, ps})
      if (object != nullptr)
        object->Release();
    // The device goes after the objects made from it, and the Direct3D object after the device.
    if (device != nullptr)
      device->Release();
    if (d3d != nullptr)
      d3d->Release();
    D3D9ReferenceTest::TearDown();
  }

  // The pair in use as UseShaders, drawn with neither the depth test nor lighting.
  void UseUnlitShaders(const char* vertexText, const char* pixelText)
  {
    UseShaders(vertexText, pixelText);
    device->SetRenderState(D3DRS_ZENABLE, 0);
    device->SetRenderState(D3DRS_LIGHTING, 0);
  }

  // Replaces the pair in use (released here) with the assembled texts; null is none.
  void UseShaders(const char* vertexText, const char* pixelText)
  {
    if (vs != nullptr)
      vs->Release();
    if (ps != nullptr)
      ps->Release();
    // Cleared at once: if an assertion below returns early, TearDown would otherwise release the
    // old pair a second time.
    vs = nullptr;
    ps = nullptr;
    if (vertexText != nullptr)
    {
      std::vector<uint32_t> words = Assemble(vertexText);
      ASSERT_FALSE(words.empty());
      ASSERT_EQ(device->CreateVertexShader(words.data(), &vs), D3D_OK);
    }
    if (pixelText != nullptr)
    {
      std::vector<uint32_t> words = Assemble(pixelText);
      ASSERT_FALSE(words.empty());
      ASSERT_EQ(device->CreatePixelShader(words.data(), &ps), D3D_OK);
    }
    // Binding null selects the fixed-function pipeline for that stage, which is how the cases with
    // null texts reach it.
    device->SetVertexShader(vs);
    device->SetPixelShader(ps);
  }

  // Clears to `clear`, draws a white quad over the whole target with the states set,
  // and compares the centre pixel.
  void ExpectCentreOfAWhiteQuad(uint32_t clear, uint32_t expected)
  {
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, clear, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    DrawQuad(-1, 1, 1, -1, 0xFFFFFFFFu, false);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    // Read after EndScene, once the scene is complete. An empty result means the copy failed, so
    // it is checked before indexing.
    std::vector<uint32_t> pixels = ReadBack();
    ASSERT_FALSE(pixels.empty());
    // Row 16, column 32 of a target 64 pixels wide. The tolerance of 2 per channel absorbs
    // rounding: 0.5 x 255 is 127.5 and may come out as 0x7F or 0x80.
    EXPECT_TRUE(Near(pixels[16 * 64 + 32], expected, 2)) << std::hex << pixels[16 * 64 + 32] << " for " << expected;
  }

  // A two-triangle strip; screen positions for the fixed-function pipeline's
  // pre-transformed path, clip positions otherwise.
  void DrawQuad(float x1, float y1, float x2, float y2, uint32_t color, bool screenSpace)
  {
    // Corners in strip order: top left, top right, bottom left, bottom right. With y1 as the upper
    // edge the first triangle is clockwise on screen, which Direct3D's default culling keeps.
    // Depth 0.5 and w 1 are fixed, and the fog tests calculate with both. Texture coordinates run
    // from 0 to 1 across the quad.
    Vertex quad[4] = {{x1, y1, 0.5f, 1, color, 0, 0}, {x2, y1, 0.5f, 1, color, 1, 0}, {x1, y2, 0.5f, 1, color, 0, 1}, {x2, y2, 0.5f, 1, color, 1, 1}};
    void* data = nullptr;
    // Discard hands back fresh storage, so an earlier draw from the same buffer keeps its own
    // vertices.
    ASSERT_EQ(vb->Lock(0, sizeof(quad), &data, D3DLOCK_DISCARD), D3D_OK);
    memcpy(data, quad, sizeof(quad));
    vb->Unlock();
    device->SetVertexDeclaration(screenSpace ? screenDeclaration : declaration);
    device->SetStreamSource(0, vb, 0, sizeof(Vertex));
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    // The executor's refusals (a shader without a GLSL form, a failed link) are messages.
    ASSERT_EQ(control->GetMessageCount(), 0u) << control->GetMessage(0);
  }

  // The back buffer's pixels, ARGB, top row first.
  std::vector<uint32_t> ReadBack(D3DFORMAT format = D3DFMT_A8R8G8B8, IDirect3DSurface9* from = nullptr)
  {
    IDirect3DSurface9* target = from;
    // GetRenderTarget adds a reference, which is given back at the end only in this case; a
    // surface passed in stays the caller's.
    if (target == nullptr)
      device->GetRenderTarget(0, &target);
    D3DSURFACE_DESC desc;
    target->GetDesc(&desc);
    IDirect3DSurface9* copy = nullptr;
    std::vector<uint32_t> pixels;
    // GetRenderTargetData copies without converting or scaling, so the system-memory surface takes
    // the target's size and `format` has to be the target's own format. If either call fails, the
    // vector stays empty.
    if (device->CreateOffscreenPlainSurface(desc.Width, desc.Height, format, D3DPOOL_SYSTEMMEM, &copy, nullptr) == D3D_OK &&
        device->GetRenderTargetData(target, copy) == D3D_OK)
    {
      D3DLOCKED_RECT locked;
      copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
      for (uint32_t y = 0; y < desc.Height; ++y)
        for (uint32_t x = 0; x < desc.Width; ++x)
        {
          // Rows are found through Pitch, which may be larger than the width times the pixel size.
          const uint8_t* row = static_cast<const uint8_t*>(locked.pBits) + y * uint32_t(locked.Pitch);
          if (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8)
          {
            uint32_t value;
            memcpy(&value, row + x * 4, 4);
            pixels.push_back(value);
          }
          else
          {
            // Any other format is taken as two bytes per pixel, and its raw bits are widened
            // without being expanded to ARGB.
            uint16_t value;
            memcpy(&value, row + x * 2, 2);
            pixels.push_back(value);
          }
        }
      copy->UnlockRect();
    }
    if (copy != nullptr)
      copy->Release();
    if (from == nullptr)
      target->Release();
    return pixels;
  }

  // All start as null, which is what lets TearDown cope with a SetUp that stopped early.
  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
  IDirect3DVertexDeclaration9* declaration = nullptr;
  IDirect3DVertexDeclaration9* screenDeclaration = nullptr;
  IDirect3DVertexBuffer9* vb = nullptr;
  IDirect3DVertexShader9* vs = nullptr;
  IDirect3DPixelShader9* ps = nullptr;
};

// Pass-through pairs, one for each shader model family. The vertex half copies position and
// colour, and the pixel half returns the interpolated colour, so what reaches the target is the
// vertex colour.
const char* const kColorVS20 = "vs_2_0\ndcl_position v0\ndcl_color v1\nmov oPos, v0\nmov oD0, v1\n";
const char* const kColorPS20 = "ps_2_0\ndcl v0\nmov oC0, v0\n";
const char* const kColorVS11 = "vs_1_1\ndcl_position v0\ndcl_color v1\nmov oPos, v0\nmov oD0, v1\n";
// In ps_1_1 the colour input needs no declaration, and the result is whatever r0 holds at the end.
const char* const kColorPS11 = "ps_1_1\nmov r0, v0\n";
// Model 3 has no oPos or oD0: outputs are declared with a usage, and the pixel shader's input is
// matched to them by that usage.
const char* const kColorVS30 = "vs_3_0\ndcl_position v0\ndcl_color v1\ndcl_position o0\ndcl_color o1\nmov o0, v0\nmov o1, v1\n";
const char* const kColorPS30 = "ps_3_0\ndcl_color v0\nmov oC0, v0\n";

// A null vertex and pixel text stand for the fixed-function pipeline, and the tests also take them
// as the sign to draw in screen coordinates.
struct QuadCase
{
  const char* name;
  const char* vertex;
  const char* pixel;
};

TEST_F(GLExecutor, ClearThenARedQuadCoversExactlyItsPixels)
{
  const QuadCase cases[] = {
    {"vs_2_0 + ps_2_0", kColorVS20, kColorPS20},
    {"vs_1_1 + ps_1_1", kColorVS11, kColorPS11},
    {"vs_3_0 + ps_3_0", kColorVS30, kColorPS30},
    {"fixed function", nullptr, nullptr},
  };
  // The four pipelines must all agree on the same pixels. The clip coordinates are the inverse of
  // the viewport mapping, x / 32 - 1 and 1 - y / 16, so 15.5 becomes -0.515625 and lands on 15.5
  // again.
  for (const QuadCase& test : cases)
  {
    SCOPED_TRACE(test.name);
    UseUnlitShaders(test.vertex, test.pixel);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF203040u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    // Edges half a pixel before whole coordinates: Direct3D covers pixels 16-47 and 8-23.
    if (test.vertex == nullptr)
      DrawQuad(15.5f, 7.5f, 47.5f, 23.5f, 0xFFFF0000u, true);
    else
      DrawQuad(15.5f / 32.0f - 1.0f, 1.0f - 7.5f / 16.0f, 47.5f / 32.0f - 1.0f, 1.0f - 23.5f / 16.0f, 0xFFFF0000u, false);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    std::vector<uint32_t> pixels = ReadBack();
    ASSERT_EQ(pixels.size(), 64u * 32u);
    auto at = [&](int x, int y) { return pixels[size_t(y) * 64 + x]; };
    // The first two are opposite corner pixels of the covered area. The checks after the middle
    // one look one pixel outside on each side, so a shift of one pixel or a flipped picture shows
    // up. They are exact, as full red and the clear colour need no rounding.
    EXPECT_EQ(at(16, 8), 0xFFFF0000u);
    EXPECT_EQ(at(47, 23), 0xFFFF0000u);
    EXPECT_EQ(at(30, 15), 0xFFFF0000u);
    EXPECT_EQ(at(15, 8), 0xFF203040u);
    EXPECT_EQ(at(48, 23), 0xFF203040u);
    EXPECT_EQ(at(16, 7), 0xFF203040u);
    EXPECT_EQ(at(47, 24), 0xFF203040u);
    EXPECT_EQ(at(0, 0), 0xFF203040u);
  }
}

// The vertex colour is white, and the shader under test replaces it with the result of its own
// arithmetic.
struct ColorCase
{
  const char* name;
  const char* vertex;
  const char* pixel;
  // Each channel is the result times 255. The cmp, lrp and dp2add case goes so: cmp picks c2 where
  // c0 >= 0, giving (0.25, 1, 1, 1); lrp takes half of that and half of c1, giving (0.25, 0.625,
  // 0.625, 1); dp2add gives 0.25 + 0.25 + 0.25 = 0.75 for blue. The pixel is FF 40 9F BF.
  uint32_t expected;   // ARGB
};

// Each case colours the whole target; the pixel says whether the instructions ran
// as Direct3D runs them.
TEST_F(GLExecutor, ShaderInstructionsKeepTheirDirect3DMeaning)
{
  // The constants are chosen so that a wrong reading gives another colour. In the co-issue case
  // alpha takes the old blue, 0.75 (BF); reading after the write would give 0. Unclamped, 1 + 1 -
  // 0.5 would be 1.5 and show as FF instead of 80. With 1.6 in the address register, mova rounds
  // to 2 and reads c22, while vs_1_1's mov truncates to 1 and reads c21. The loop visits c20, c21
  // and c22 and adds them up. c9 is never set, so the sums rely on constants starting at zero.
  const ColorCase cases[] = {
    {"ps_1_1 co-issue reads the values before either write", kColorVS20,
     "ps_1_1\ndef c0, 0.25, 0.5, 0.75, 1\ndef c1, 0, 0, 0, 0\nmov r0, c0\nmov r0.rgb, c1\n+mov r0.a, r0.b\n", 0xBF000000u},
    {"ps_1_1 results stay within -1..1", kColorVS20,
     "ps_1_1\ndef c1, 1, 1, 1, 1\ndef c2, 0.5, 0.5, 0.5, 0.5\nadd r1, c1, c1\nsub r0, r1, c2\n", 0x80808080u},
    {"ps_1_1 constants are read within -1..1", kColorVS20, "ps_1_1\ndef c0, 2, 2, 2, 2\ndef c1, 0.5, 0.5, 0.5, 0.5\nmul r0, c0, c1\n", 0x80808080u},
    {"ps_1_1 result shift and saturation", kColorVS20, "ps_1_1\ndef c0, 0.25, 0.125, 0.75, 1\nmov_x2 r0, c0\n", 0xFF8040FFu},
    {"vs_2_0 loop walks aL through the constants",
     "vs_2_0\ndcl_position v0\ndefi i0, 3, 20, 1, 0\ndef c20, 0.25, 0, 0, 0\ndef c21, 0, 0.5, 0, 0\ndef c22, 0, 0, 0.75, 1\n"
     "mov oPos, v0\nmov r0, c9\nloop aL, i0\nadd r0, r0, c[aL]\nendloop\nmov oD0, r0\n",
     kColorPS20, 0xFF4080BFu},
    {"vs_2_0 address register",
     "vs_2_0\ndcl_position v0\ndef c5, 1.6, 0, 0, 0\ndef c21, 0, 0.5, 0, 1\ndef c22, 0, 0, 0.75, 1\nmov oPos, v0\nmova a0.x, c5.x\nmov oD0, c[a0.x + 20]\n",
     kColorPS20, 0xFF0000BFu},
    {"vs_1_1 address register truncates",
     "vs_1_1\ndcl_position v0\ndef c5, 1.6, 0, 0, 0\ndef c21, 0, 0.5, 0, 1\ndef c22, 0, 0, 0.75, 1\nmov oPos, v0\nmov a0.x, c5.x\nmov oD0, c[a0.x + 20]\n",
     kColorPS20, 0xFF008000u},
    {"vs_2_0 rep and a subroutine",
     "vs_2_0\ndcl_position v0\ndefi i1, 4, 0, 0, 0\ndef c23, 0.125, 0.0625, 0, 0.25\nmov oPos, v0\nmov r1, c9\nrep i1\ncall l0\nendrep\nmov oD0, r1\nret\n"
     "label l0\nadd r1, r1, c23\nret\n",
     kColorPS20, 0xFF804000u},
    {"vs_2_0 m4x4, dp3, rsq, sincos and lit", "vs_2_0\ndcl_position v0\ndef c0, 1, 0, 0, 0\ndef c1, 0, 1, 0, 0\ndef c2, 0, 0, 1, 0\ndef c3, 0, 0, 0, 1\n"
     "def c4, 0, 0.5, 0.25, 0\ndef c6, 4, 0, 0, 0\ndef c7, 0.6, 0.5, 0, 2\nm4x4 oPos, v0, c0\nrsq r0.x, c6.x\nlit r2, c7\nmul r3.y, r2.z, c1.y\nmov r1, c9\nmov r1.x, r0.x\nmov r1.y, r3.y\nmov r1.w, c3.w\nmov oD0, r1\n",
     kColorPS20, 0xFF804000u},
    {"ps_2_0 cmp, lrp and dp2add", kColorVS20,
     "ps_2_0\ndef c0, -1, 1, 0.5, 0\ndef c1, 0.25, 0.25, 0.25, 1\ndef c2, 1, 1, 1, 1\ncmp r0, c0, c2, c1\nlrp r1, c0.z, r0, c1\ndp2add r2, c1, c2, c1.x\nmov r1.z, r2.x\nmov r1.w, c2.w\nmov oC0, r1\n",
     0xFF409FBFu},
    {"ps_3_0 if on a comparison", kColorVS30,
     "ps_3_0\ndcl_color v0\ndef c0, 0.5, 0.25, 0, 1\nmov r0, c0.w\nif_gt c0.x, c0.y\nmov r0.g, c0.y\nelse\nmov r0.b, c0.y\nendif\nmov oC0, r0\n", 0xFFFF40FFu},
  };
  for (const ColorCase& test : cases)
  {
    SCOPED_TRACE(test.name);
    UseShaders(test.vertex, test.pixel);
    device->SetRenderState(D3DRS_ZENABLE, 0);
    // Clearing to transparent black means a draw that produces nothing can't match an expected
    // colour, as each has a nonzero alpha.
    ExpectCentreOfAWhiteQuad(0x00000000u, test.expected);
  }
}

// One set of register values and the pixel it should give. repCount goes to i0.x, loop to i1.x,
// i1.y and i1.z, and branch to b0.
struct RegisterCase
{
  const char* name;
  int32_t repCount;
  int32_t loop[3];   // count, start, step
  // Any nonzero value counts as true; the last case passes 7 to show it.
  int32_t branch;
  uint32_t expected;   // ARGB
};

// Counters and branches set on the device (not defined in the shader) steer rep,
// loop and if in either stage; new values reuse the translated program.
TEST_F(GLExecutor, IntegerAndBooleanRegistersFromTheDeviceSteerTheShader)
{
  // Each construct writes to its own channel: rep adds 0.25 to red per turn, loop adds one of the
  // greens 0.1 to 0.4 from c2 to c5, and the branch adds full blue. A loop of {2, 3, 2} reads c3
  // and c5, so green is 0.2 + 0.4 = 0.6, or 99. In the last case red is 0.25 (40), green 0.1 (19)
  // and blue 1 (FF).
  const std::string body = "def c0, 0.25, 0, 0, 0\ndef c1, 0, 0, 0, 1\ndef c2, 0, 0.1, 0, 0\ndef c3, 0, 0.2, 0, 0\n"
                           "def c4, 0, 0.3, 0, 0\ndef c5, 0, 0.4, 0, 0\ndef c6, 0, 0, 1, 0\n"
                           "mov r0, c1\nrep i0\nadd r0, r0, c0\nendrep\nloop aL, i1\nadd r0, r0, c[aL]\nendloop\n"
                           "if b0\nadd r0, r0, c6\nendif\n";
  using SetRegisters = HRESULT (IDirect3DDevice9::*)(uint32_t, const int32_t*, uint32_t);
  struct Stage
  {
    const char* name;
    std::string vertex, pixel;
    SetRegisters setI, setB;
  };
  const Stage stages[] = {
    {"vertex", "vs_2_0\ndcl_position v0\n" + body + "mov oPos, v0\nmov oD0, r0\n", kColorPS20, &IDirect3DDevice9::SetVertexShaderConstantI,
     &IDirect3DDevice9::SetVertexShaderConstantB},
    {"pixel", kColorVS30, "ps_3_0\ndcl_color v0\n" + body + "mov oC0, r0\n", &IDirect3DDevice9::SetPixelShaderConstantI,
     &IDirect3DDevice9::SetPixelShaderConstantB},
  };
  const RegisterCase cases[] = {
    {"nothing set", 0, {0, 0, 0}, 0, 0xFF000000u},
    {"rep runs i0.x times", 3, {0, 0, 0}, 0, 0xFFBF0000u},
    {"loop starts at i1.y and steps by i1.z", 0, {2, 3, 2}, 0, 0xFF009900u},
    {"if b0", 0, {0, 0, 0}, 1, 0xFF0000FFu},
    {"all three", 1, {1, 2, 1}, 7, 0xFF4019FFu},
  };
  for (const Stage& stage : stages)
  {
    SCOPED_TRACE(stage.name);
    UseShaders(stage.vertex.c_str(), stage.pixel.c_str());
    size_t programs = 0;
    for (const RegisterCase& test : cases)
    {
      SCOPED_TRACE(test.name);
      // An integer register is four values wide: the first four are i0 and the rest i1. The count
      // passed below is therefore 2 registers, not 8 values.
      const int32_t counters[8] = {test.repCount, 0, 0, 0, test.loop[0], test.loop[1], test.loop[2], 0};
      ASSERT_EQ((device->*stage.setI)(0, counters, 2), D3D_OK);
      ASSERT_EQ((device->*stage.setB)(0, &test.branch, 1), D3D_OK);
      device->SetRenderState(D3DRS_ZENABLE, 0);
      ExpectCentreOfAWhiteQuad(0x00000000u, test.expected);
      // The count is noted after the first draw, when the program must exist. Later cases change
      // only register values, so a higher count would mean that the values had been built into the
      // program.
      if (programs == 0)
        programs = control->GetGLProgramCount(device);
      EXPECT_EQ(control->GetGLProgramCount(device), programs);
    }
    // Puts i0, i1 and b0 of this stage back to zero before the refusals are tried.
    const int32_t zero[8] = {};
    (device->*stage.setI)(0, zero, 2);
    (device->*stage.setB)(0, zero, 1);
    const int32_t tooMany[8] = {};
    // There are 16 registers of each kind, 0 to 15. Two booleans from 15 run past the end, 16 is
    // no longer a valid start, and null data is refused even with a valid range.
    EXPECT_EQ((device->*stage.setB)(15, tooMany, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ((device->*stage.setI)(16, tooMany, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ((device->*stage.setI)(0, nullptr, 1), D3DERR_INVALIDCALL);
    // The refused calls may leave messages, and DrawQuad in the next stage demands an empty log.
    control->ClearMessages();
  }
}

struct FogCase
{
  const char* name;
  bool shaders;       // vs_2_0/ps_2_0, else the fixed-function pipeline
  bool perspective;
  // When this isn't 0, table fog is used and the vertex mode stays 0; the cases set one or the
  // other.
  uint32_t table;     // D3DFOG_EXP 1, D3DFOG_LINEAR 3
  uint32_t vertex;    // the vertex fog mode (with table mode 0)
  bool range;
  uint32_t expected;
};

// Fog on a white quad at depth 0.5 with w 1, its corners at x, y = +-1, fog black,
// linear from 0 to 1 (table) or 2 (vertex), density 2. Table fog runs on depth under
// an orthographic projection (w 1 for every vertex), on w under a perspective one, and
// ignores range fog; vertex fog runs on camera-space depth, or with range fog on the
// distance from the eye (1.5 at every corner).
TEST_F(GLExecutor, FogTakesDirect3DsDistance)
{
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // The last column makes w equal to z, which marks the projection as a perspective one. The
  // shader cases don't transform by it, so their vertices keep w 1; the matrix only decides
  // whether fog reads depth or w.
  const float perspective[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, -0.1f, 0};
  // The fog factor is the share of white left over black fog. exp(-1) is 0.368, or 5E, and exp(-2)
  // is 0.135, or 22. With range fog a corner at (1, 1, 0.5) is sqrt(2.25) = 1.5 away, so the
  // factor is 0.25, or 40. All four corners agree, so the centre gets that value too, although the
  // centre itself is only 0.5 away.
  const FogCase cases[] = {
    {"table linear, orthographic: (1 - 0.5) / 1", true, false, 3, 0, false, 0xFF808080u},
    {"table linear, perspective: (1 - 1) / 1", true, true, 3, 0, false, 0xFF000000u},
    {"table exp, orthographic: exp(-2 x 0.5)", true, false, 1, 0, false, 0xFF5E5E5Eu},
    {"table exp, perspective: exp(-2 x 1)", true, true, 1, 0, false, 0xFF222222u},
    {"table linear ignores range fog", false, false, 3, 0, true, 0xFF808080u},
    {"vertex linear on depth: (2 - 0.5) / 2", false, false, 0, 3, false, 0xFFBFBFBFu},
    {"vertex linear on range: (2 - 1.5) / 2", false, false, 0, 3, true, 0xFF404040u},
  };
  for (const FogCase& test : cases)
  {
    SCOPED_TRACE(test.name);
    // The pair is assembled once, for the first case that needs it. Later cases only bind or
    // unbind it, so vs and ps remain owned by the fixture.
    if (test.shaders && vs == nullptr)
      UseShaders(kColorVS20, kColorPS20);
    device->SetVertexShader(test.shaders ? vs : nullptr);
    device->SetPixelShader(test.shaders ? ps : nullptr);
    device->SetRenderState(D3DRS_LIGHTING, 0);
    const float start = 0.0f, end = test.vertex != 0 ? 2.0f : 1.0f, density = 2.0f;
    uint32_t bits;
    device->SetRenderState(D3DRS_FOGENABLE, 1);
    device->SetRenderState(D3DRS_FOGCOLOR, 0xFF000000u);
    // Render states are 32-bit integers, and the fog distances and density are passed as the bits
    // of a float. memcpy copies the bits; a plain conversion would turn 2.0f into the integer 2.
    memcpy(&bits, &start, 4);
    device->SetRenderState(D3DRS_FOGSTART, bits);
    memcpy(&bits, &end, 4);
    device->SetRenderState(D3DRS_FOGEND, bits);
    memcpy(&bits, &density, 4);
    device->SetRenderState(D3DRS_FOGDENSITY, bits);
    device->SetTransform(D3DTS_PROJECTION, test.perspective ? perspective : identity);
    device->SetRenderState(D3DRS_FOGTABLEMODE, test.table);
    device->SetRenderState(D3DRS_FOGVERTEXMODE, test.vertex);
    device->SetRenderState(D3DRS_RANGEFOGENABLE, test.range ? 1 : 0);
    device->SetRenderState(D3DRS_ZENABLE, 0);
    // The blue clear appears in no expected value, so a quad that was not drawn can't pass.
    ExpectCentreOfAWhiteQuad(0xFF0000FFu, test.expected);
  }
  device->SetRenderState(D3DRS_FOGENABLE, 0);
}

struct SwitchStep
{
  const char* name;
  bool fog;
  // A D3DCMP value compared as vertex alpha 255 against the reference 128. 0 is no comparison
  // function, so it is free to mean that the test is off.
  uint32_t alphaFunc;   // 0: alpha test off
  uint32_t expected;
};

// Fog and the alpha test switched on and off between draws of the same shaders: each
// draw takes effect as its own states say, whatever the draw before it had.
TEST_F(GLExecutor, FogAndAlphaTestFollowEachDrawsStates)
{
  // The order matters: each feature is switched on alone, then both together, then both off, so
  // state left over from the previous draw would show. Fog changes colour but not alpha, so the
  // alpha test gives the same answer with it. A failing test leaves the blue clear colour.
  const SwitchStep steps[] = {
    {"neither", false, 0, 0xFFFFFFFFu},
    {"fog, linear (1 - 0.5) / 1", true, 0, 0xFF808080u},
    {"alpha test 255 < 128 fails", false, D3DCMP_LESS, 0xFF0000FFu},
    {"alpha test 255 > 128 passes", false, D3DCMP_GREATER, 0xFFFFFFFFu},
    {"both", true, D3DCMP_GREATER, 0xFF808080u},
    {"fog, failing alpha test", true, D3DCMP_LESS, 0xFF0000FFu},
    {"neither again", false, 0, 0xFFFFFFFFu},
  };
  const float start = 0.0f, end = 1.0f;
  uint32_t bits;
  memcpy(&bits, &start, 4);
  device->SetRenderState(D3DRS_FOGSTART, bits);
  memcpy(&bits, &end, 4);
  device->SetRenderState(D3DRS_FOGEND, bits);
  device->SetRenderState(D3DRS_FOGCOLOR, 0xFF000000u);
  device->SetRenderState(D3DRS_FOGTABLEMODE, 3);   // linear
  device->SetRenderState(D3DRS_ALPHAREF, 0x80);
  device->SetRenderState(D3DRS_LIGHTING, 0);
  device->SetRenderState(D3DRS_ZENABLE, 0);
  // The whole sequence runs on each pipeline, and the fixed-function round begins right after
  // shader draws on the same device.
  for (bool shaders : {true, false})
  {
    SCOPED_TRACE(shaders ? "vs_2_0 + ps_2_0" : "fixed function");
    if (shaders && vs == nullptr)
      UseShaders(kColorVS20, kColorPS20);
    device->SetVertexShader(shaders ? vs : nullptr);
    device->SetPixelShader(shaders ? ps : nullptr);
    for (const SwitchStep& step : steps)
    {
      SCOPED_TRACE(step.name);
      device->SetRenderState(D3DRS_FOGENABLE, step.fog ? 1 : 0);
      device->SetRenderState(D3DRS_ALPHATESTENABLE, step.alphaFunc != 0 ? 1 : 0);
      device->SetRenderState(D3DRS_ALPHAFUNC, step.alphaFunc != 0 ? step.alphaFunc : D3DCMP_ALWAYS);
      ExpectCentreOfAWhiteQuad(0xFF0000FFu, step.expected);
    }
  }
  device->SetRenderState(D3DRS_FOGENABLE, 0);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
}

// Geometry reaching past a viewport smaller than the target covers the viewport's
// pixels and no row or column beyond it, on every side.
TEST_F(GLExecutor, GeometryPastTheViewportStopsAtItsEdges)
{
  const QuadCase cases[] = {
    {"vs_2_0 + ps_2_0", kColorVS20, kColorPS20},
    {"fixed function", nullptr, nullptr},
  };
  for (const QuadCase& test : cases)
  {
    SCOPED_TRACE(test.name);
    UseUnlitShaders(test.vertex, test.pixel);
    // Clear is confined to the viewport, so the full one has to be set first. Otherwise the second
    // round would clear only the part left from the first, and the pixels around it would be
    // stale.
    D3DVIEWPORT9 whole = {0, 0, 64, 32, 0.0f, 1.0f};
    ASSERT_EQ(device->SetViewport(&whole), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF203040u, 1.0f, 0), D3D_OK);
    // Covers columns 8 to 39 and rows 4 to 19. No side touches the target's edge, so spilling over
    // any of them can be seen.
    D3DVIEWPORT9 part = {8, 4, 32, 16, 0.0f, 1.0f};
    ASSERT_EQ(device->SetViewport(&part), D3D_OK);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    // Screen positions are measured from the target's corner and not from the viewport's, so -10
    // to 80 by -10 to 50 overshoots every side. In clip space anything beyond 1 does, hence 3.
    if (test.vertex == nullptr)
      DrawQuad(-10.0f, -10.0f, 80.0f, 50.0f, 0xFFFF0000u, true);
    else
      DrawQuad(-3.0f, 3.0f, 3.0f, -3.0f, 0xFFFF0000u, false);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    ASSERT_EQ(device->SetViewport(&whole), D3D_OK);
    std::vector<uint32_t> pixels = ReadBack();
    ASSERT_EQ(pixels.size(), 64u * 32u);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 64; ++x)
      {
        const bool inside = x >= 8 && x < 40 && y >= 4 && y < 20;
        // Stops at the first wrong pixel; EXPECT could report all 2048.
        ASSERT_EQ(pixels[size_t(y) * 64 + x], inside ? 0xFFFF0000u : 0xFF203040u) << x << ", " << y;
      }
  }
}

// The material, light and render states of one draw. colorVertex and specular are the raw values
// of their render states, 0 or 1.
struct LightCase
{
  const char* name;
  D3DLIGHT9 light;
  bool lightOn;
  D3DMATERIAL9 material;
  uint32_t ambient, colorVertex, specular, vertexColor;
  uint32_t expected;   // RGB
};

// Diffuse and specular share one colour. theta and phi are full cone angles in radians, inner and
// outer, and matter only to spot lights.
D3DLIGHT9 Light(uint32_t type, float r, float g, float b, D3DVECTOR position, D3DVECTOR direction, float range, float a0, float a1, float falloff = 0,
                float theta = 0, float phi = 0)
{
  D3DLIGHT9 light;
  light.Type = type;
  light.Diffuse = light.Specular = {r, g, b, 1};
  light.Position = position;
  light.Direction = direction;
  light.Range = range;
  light.Attenuation0 = a0;
  light.Attenuation1 = a1;
  light.Falloff = falloff;
  light.Theta = theta;
  light.Phi = phi;
  return light;
}

D3DMATERIAL9 Material(D3DCOLORVALUE diffuse, D3DCOLORVALUE ambient = {}, D3DCOLORVALUE specular = {}, D3DCOLORVALUE emissive = {}, float power = 0)
{
  D3DMATERIAL9 material;
  material.Diffuse = diffuse;
  material.Ambient = ambient;
  material.Specular = specular;
  material.Emissive = emissive;
  material.Power = power;
  return material;
}

// Direct3D's own lighting, per vertex, on a quad at z 0.5 facing the viewer at the
// origin: its corners are 1.5 from the origin, where N.L is 1/3 for a light there.
TEST_F(GLExecutor, FixedFunctionLightingFollowsDirect3DsTerms)
{
  const D3DCOLORVALUE white = {1, 1, 1, 1};
  // The quad's normals are (0, 0, -1), so a light shining ahead along +z meets it head on and N.L
  // is 1.
  const D3DVECTOR origin = {0, 0, 0}, ahead = {0, 0, 1};
  // Doubled because the light takes whole cone angles: the half angles have cosines 0.6 and 0.2. A
  // corner seen from the origin has cosine 0.5 / 1.5 = 1/3, which lies between them.
  const float inner = 2 * std::acos(0.6f), outer = 2 * std::acos(0.2f);
  // Point: 1/3 x 1 / 1.5 = 0.222, or 39. Spot: (1/3 - 0.2) / (0.6 - 0.2) = 1/3; a light of
  // strength 3 cancels the N.L of 1/3, which leaves 55, and falloff 2 squares it to 1/9, or 1C.
  // Specular: at a corner the directions to the light and to the eye add up to (0.667, 0.667,
  // -1.333), whose cosine with the normal is 0.816; with power 1 that is D0.
  const LightCase cases[] = {
    {"directional: N.L 1", Light(D3DLIGHT_DIRECTIONAL, 0.5f, 0, 0, origin, ahead, 0, 0, 0), true, Material(white), 0, 0, 0, 0, 0x800000},
    {"point: N.L 1/3 times 1 / (a1 d)", Light(D3DLIGHT_POINT, 1, 1, 1, origin, ahead, 100, 0, 1), true, Material(white), 0, 0, 0, 0, 0x393939},
    {"point beyond its range", Light(D3DLIGHT_POINT, 1, 1, 1, origin, ahead, 1.0f, 1, 0), true, Material(white), 0, 0, 0, 0, 0x000000},
    {"spot between the cones, falloff 1", Light(D3DLIGHT_SPOT, 3, 3, 3, origin, ahead, 100, 1, 0, 1, inner, outer), true, Material(white), 0, 0, 0, 0,
     0x555555},
    {"spot between the cones, falloff 2", Light(D3DLIGHT_SPOT, 3, 3, 3, origin, ahead, 100, 1, 0, 2, inner, outer), true, Material(white), 0, 0, 0, 0,
     0x1C1C1C},
    {"spot outside the outer cone", Light(D3DLIGHT_SPOT, 3, 3, 3, origin, ahead, 100, 1, 0, 1, inner, 2 * std::acos(0.5f)), true, Material(white), 0, 0, 0,
     0, 0x000000},
    {"ambient times the material's, plus emission", D3DLIGHT9(), false, Material(white, {1, 0.5f, 0, 1}, {}, {0, 0, 0.5f, 1}), 0x00404040u, 0, 0, 0,
     0x402080},
    {"vertex colour as diffuse", Light(D3DLIGHT_DIRECTIONAL, 1, 1, 1, origin, ahead, 0, 0, 0), true, Material(white), 0, 1, 0, 0xFF00FF00u, 0x00FF00},
    {"colour vertex off keeps the material", Light(D3DLIGHT_DIRECTIONAL, 1, 1, 1, origin, ahead, 0, 0, 0), true, Material(white), 0, 0, 0, 0xFF00FF00u,
     0xFFFFFF},
    {"specular of the half vector, added after the stages", Light(D3DLIGHT_DIRECTIONAL, 1, 1, 1, origin, ahead, 0, 0, 0), true,
     Material({0, 0, 0, 1}, {}, {0, 0, 1, 1}, {}, 1), 0, 0, 1, 0, 0x0000D0},
  };
  const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, 0, 0},
                                        {0, 12, D3DDECLTYPE_FLOAT3, 0, 3, 0},
                                        {0, 24, D3DDECLTYPE_D3DCOLOR, 0, 10, 0},
                                        {kD3DDeclEndStream, 0, 0, 0, 0, 0}};
  IDirect3DVertexDeclaration9* lit = nullptr;
  ASSERT_EQ(device->CreateVertexDeclaration(elements, &lit), D3D_OK);
  for (const LightCase& test : cases)
  {
    SCOPED_TRACE(test.name);
    // 12 bytes of position, 12 of normal and 4 of colour. It has its own declaration and stride,
    // but uses the fixture's vertex buffer.
    struct LitVertex
    {
      float x, y, z, nx, ny, nz;
      uint32_t color;
    };
    // The corners are equally far from the origin, so they all get the same colour and the centre
    // pixel shows it unchanged. Lighting worked out per pixel would give the centre N.L 1 instead
    // of 1/3.
    const LitVertex quad[4] = {{-1, 1, 0.5f, 0, 0, -1, test.vertexColor}, {1, 1, 0.5f, 0, 0, -1, test.vertexColor},
                               {-1, -1, 0.5f, 0, 0, -1, test.vertexColor}, {1, -1, 0.5f, 0, 0, -1, test.vertexColor}};
    void* data = nullptr;
    ASSERT_EQ(vb->Lock(0, sizeof(quad), &data, D3DLOCK_DISCARD), D3D_OK);
    memcpy(data, quad, sizeof(quad));
    vb->Unlock();
    device->SetRenderState(D3DRS_ZENABLE, 0);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_LIGHTING, 1);
    device->SetRenderState(D3DRS_AMBIENT, test.ambient);
    device->SetRenderState(D3DRS_COLORVERTEX, test.colorVertex);
    device->SetRenderState(D3DRS_SPECULARENABLE, test.specular);
    device->SetLight(0, &test.light);
    device->LightEnable(0, test.lightOn);
    device->SetMaterial(&test.material);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    device->SetVertexDeclaration(lit);
    device->SetStreamSource(0, vb, 0, sizeof(LitVertex));
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    ASSERT_EQ(control->GetMessageCount(), 0u) << control->GetMessage(0);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    std::vector<uint32_t> pixels = ReadBack();
    ASSERT_FALSE(pixels.empty());
    // Alpha is masked off, since the expected values hold only RGB.
    EXPECT_TRUE(Near(pixels[16 * 64 + 32] & 0xFFFFFF, test.expected, 2)) << std::hex << pixels[16 * 64 + 32] << " for " << test.expected;
  }
  // Unbound before the release, as TearDown doesn't know this local declaration.
  device->SetVertexDeclaration(nullptr);
  lit->Release();
}

struct TargetCase
{
  D3DFORMAT format;
  uint32_t clear;
  // The clear colour after a round trip through the format's precision. For R5G6B5, 0x33 becomes 6
  // of 31 and returns as 0x31, 0x66 becomes 25 of 63 and returns as 0x65, and 0xCC becomes 25 of
  // 31 and returns as 0xCE. Channels that a format lacks read as 1, so R32F gives FF for green,
  // blue and alpha.
  uint32_t sampled;   // ARGB as the fixed-function stage returns it
};

// A render texture cleared and drawn into, then sampled onto the back buffer.
TEST_F(GLExecutor, RenderTextureRoundTripKeepsTheFormatsChannels)
{
  const TargetCase cases[] = {
    {D3DFMT_A8R8G8B8, 0x803366CCu, 0x803366CCu},
    {D3DFMT_X8R8G8B8, 0x803366CCu, 0xFF3366CCu},
    {D3DFMT_R5G6B5, 0x803366CCu, 0xFF3165CEu},
    {D3DFMT_A1R5G5B5, 0x003366CCu, 0x003163CEu},
    {D3DFMT_A16B16G16R16F, 0x803366CCu, 0x803366CCu},
    {D3DFMT_R32F, 0x803366CCu, 0xFF33FFFFu},
  };
  // Holds a reference to the original target so that every case can switch back to it; it is
  // released after the loop.
  IDirect3DSurface9* backBuffer = nullptr;
  ASSERT_EQ(device->GetRenderTarget(0, &backBuffer), D3D_OK);
  for (const TargetCase& test : cases)
  {
    SCOPED_TRACE(test.format);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, test.format, D3DPOOL_DEFAULT, &texture, nullptr), D3D_OK);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &surface), D3D_OK);
    ASSERT_EQ(device->SetRenderTarget(0, surface), D3D_OK);
    device->SetRenderState(D3DRS_ZENABLE, 0);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, test.clear, 1.0f, 0), D3D_OK);
    // The texture can't be sampled while it is the target. Setting target 0 also resets the
    // viewport to the size of the new target, so the quad below isn't cut down to 16 x 16.
    ASSERT_EQ(device->SetRenderTarget(0, backBuffer), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
    device->SetTexture(0, texture);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    DrawQuad(-0.5f, -0.5f, 64.5f, 32.5f, 0xFFFFFFFFu, true);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    // Unbound before the texture is released and before the next case renders into a new one.
    device->SetTexture(0, nullptr);
    std::vector<uint32_t> pixels = ReadBack();
    ASSERT_FALSE(pixels.empty());
    EXPECT_TRUE(Near(pixels[16 * 64 + 32], test.sampled, 2)) << std::hex << pixels[16 * 64 + 32] << " for " << test.sampled;
    surface->Release();
    texture->Release();
  }
  backBuffer->Release();
}

// A target without alpha reads back with alpha 255 whatever was written to it.
TEST_F(GLExecutor, X8R8G8B8ReadsBackOpaque)
{
  IDirect3DSurface9* target = nullptr;
  ASSERT_EQ(device->CreateRenderTarget(8, 8, D3DFMT_X8R8G8B8, 0, 0, 0, &target, nullptr), D3D_OK);
  ASSERT_EQ(device->SetRenderTarget(0, target), D3D_OK);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x12345678u, 1.0f, 0), D3D_OK);
  // Read in the target's own format, so the alpha byte comes from the read itself and not from a
  // conversion. The clear wrote 0x12 there.
  std::vector<uint32_t> pixels = ReadBack(D3DFMT_X8R8G8B8, target);
  ASSERT_EQ(pixels.size(), 64u);
  EXPECT_EQ(pixels[0], 0xFF345678u);
  EXPECT_EQ(pixels[63], 0xFF345678u);
  target->Release();
}

// Bytes written through a lock reach the GL copy, and pixels drawn reach the bytes.
TEST_F(GLExecutor, LockedTextureBytesAreWhatIsSampled)
{
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  const uint32_t texels[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
  // Two texels, 8 bytes, per row; the next row starts at Pitch, which may be more than 8.
  for (int y = 0; y < 2; ++y)
    memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, &texels[y * 2], 8);
  texture->UnlockRect(0);
  device->SetTexture(0, texture);
  device->SetRenderState(D3DRS_ZENABLE, 0);
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  // Starting half a pixel early puts pixel centres evenly inside the texels: each texel fills a
  // block of 32 x 16 pixels. Pixel (8, 4) has u = 8.5 / 64 = 0.13, which is the left texel, and
  // (56, 4) has 0.88, the right one. The four checks below take one pixel from each block.
  DrawQuad(-0.5f, -0.5f, 63.5f, 31.5f, 0xFFFFFFFFu, true);
  ASSERT_EQ(device->EndScene(), D3D_OK);
  device->SetTexture(0, nullptr);
  std::vector<uint32_t> pixels = ReadBack();
  ASSERT_FALSE(pixels.empty());
  // Row 0 of the texture is the top of the picture.
  EXPECT_EQ(pixels[4 * 64 + 8], 0xFFFF0000u);
  EXPECT_EQ(pixels[4 * 64 + 56], 0xFF00FF00u);
  EXPECT_EQ(pixels[28 * 64 + 8], 0xFF0000FFu);
  EXPECT_EQ(pixels[28 * 64 + 56], 0xFFFFFFFFu);
  texture->Release();
}

// The device is used from one thread at a time, but not always the same one: the
// executor's context follows the calling thread.
TEST_F(GLExecutor, DrawsFromAnotherThreadLandInTheSameTarget)
{
  UseShaders(kColorVS20, kColorPS20);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
  std::thread worker([&] {
    device->BeginScene();
    // The left half in green, from the worker; the main thread adds the right half in blue without
    // clearing again, so both must be in the same target for the two checks to hold.
    DrawQuad(-1, 1, 0, -1, 0xFF00FF00u, false);
    device->EndScene();
  });
  // The join comes before the main thread touches the device again, which keeps the use to one
  // thread at a time.
  worker.join();
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  DrawQuad(0, 1, 1, -1, 0xFF0000FFu, false);
  ASSERT_EQ(device->EndScene(), D3D_OK);
  std::vector<uint32_t> pixels = ReadBack();
  ASSERT_FALSE(pixels.empty());
  EXPECT_EQ(pixels[16 * 64 + 10], 0xFF00FF00u);
  EXPECT_EQ(pixels[16 * 64 + 50], 0xFF0000FFu);
  // Both draws use the same shader pair, so changing threads must not cause a second program to be
  // made.
  EXPECT_EQ(control->GetGLProgramCount(device), 1u);
}
}
