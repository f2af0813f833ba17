/*
 * Runs the reference Direct3D 11 library through its device and context and checks three things:
 * misuse is refused with a message, clears write the right bytes, and objects outlive their device
 * in a defined way. The fixture creates the device and context for each test, and its helpers
 * register what they create in one list that TearDown releases. Void calls such as DrawIndexed
 * return no result, so those refusals are read from the message and draw counts of the control
 * object.
 */
#include <cstring>
#include <functional>
#include <vector>
#include "Support/D3D11ReferenceLibrary.h"

namespace
{
class D3D11Reference : public D3D11ReferenceTest
{
public:   // the misuse table's cases reach the helpers
  // A fatal assertion leaves only the function it stands in, so a failed base SetUp has to be
  // detected here before create is used.
  void SetUp() override
  {
    D3D11ReferenceTest::SetUp();
    if (HasFatalFailure())
      return;
    ASSERT_EQ(create(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION, &device, &level, &context), S_OK);
  }
  // Releases the kept objects first, then the context, then the device. The null checks cover a
  // SetUp that stopped early and a test that has released the device itself.
  void TearDown() override
  {
    for (IUnknownD3D11* object : held)
      object->Release();
    if (context != nullptr)
      context->Release();
    if (device != nullptr)
      device->Release();
    D3D11ReferenceTest::TearDown();
  }
  // Hands the caller's one reference to the held list and returns the object, so it can wrap a
  // call argument. A null goes back unlisted, which lets a test check for a refused creation. Do
  // not release a kept object by hand, as TearDown will do it.
  template <class T>
  T* Keep(T* object)
  {
    if (object != nullptr)
      held.push_back(object);
    return object;
  }
  // Ignores the result of CreateBuffer: a refusal shows as a null return and a message, which is
  // what the misuse cases look for.
  ID3D11Buffer* Buffer(uint32_t size, uint32_t usage, uint32_t bind, uint32_t cpu, const void* data = nullptr)
  {
    D3D11_BUFFER_DESC desc;
    desc.ByteWidth = size;
    desc.Usage = usage;
    desc.BindFlags = bind;
    desc.CPUAccessFlags = cpu;
    D3D11_SUBRESOURCE_DATA initial;
    initial.pSysMem = data;
    ID3D11Buffer* buffer = nullptr;
    device->CreateBuffer(&desc, data != nullptr ? &initial : nullptr, &buffer);
    return Keep(buffer);
  }
  // As with Buffer, a refused description comes back as null. The texture is created without
  // initial data.
  ID3D11Texture2D* Texture(uint32_t width, uint32_t height, DXGI_FORMAT format, uint32_t usage, uint32_t bind, uint32_t cpu)
  {
    D3D11_TEXTURE2D_DESC desc;
    desc.Width = width;
    desc.Height = height;
    desc.Format = format;
    desc.Usage = usage;
    desc.BindFlags = bind;
    desc.CPUAccessFlags = cpu;
    ID3D11Texture2D* texture = nullptr;
    device->CreateTexture2D(&desc, nullptr, &texture);
    return Keep(texture);
  }
  // The bytes of a texture, read back through a staging copy.
  std::vector<uint8_t> ReadBack(ID3D11Texture2D* texture)
  {
    D3D11_TEXTURE2D_DESC desc;
    texture->GetDesc(&desc);
    // A staging texture has no bind flags and can be mapped for reading. It takes the size and
    // format of the source because CopyResource needs both to match.
    ID3D11Texture2D* staging = Texture(desc.Width, desc.Height, desc.Format, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ);
    EXPECT_NE(staging, nullptr);
    // ASSERT cannot be used in a function that returns a value, so the helper leaves by hand. The
    // empty result then fails the caller's size check.
    if (staging == nullptr)
      return {};
    context->CopyResource(staging, texture);
    D3D11_MAPPED_SUBRESOURCE mapped;
    EXPECT_EQ(context->Map(staging, 0, D3D11_MAP_READ, 0, &mapped), S_OK);
    // Takes four bytes per texel and rows that follow each other directly, so use it only for such
    // textures; a 2x2 one gives 16 bytes. The copy is made before Unmap, which ends the life of
    // the pointer.
    std::vector<uint8_t> bytes(static_cast<uint8_t*>(mapped.pData), static_cast<uint8_t*>(mapped.pData) + size_t(desc.Width) * desc.Height * 4);
    context->Unmap(staging, 0);
    return bytes;
  }
  // A bound target, layout (position only), shader, 4-vertex buffer and 6 indices.
  void BindDrawable()
  {
    ID3D11Texture2D* target = Texture(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET, 0);
    ID3D11RenderTargetView* view = nullptr;
    ASSERT_EQ(device->CreateRenderTargetView(target, nullptr, &view), S_OK);
    Keep(view);
    context->OMSetRenderTargets(1, &view, nullptr);
    // The library accepts these three bytes as shader code, so no compiled shader is needed. The
    // input layout is created against the same bytes.
    const uint8_t code[] = {1, 2, 3};
    ID3D11VertexShader* shader = nullptr;
    ASSERT_EQ(device->CreateVertexShader(code, sizeof(code), nullptr, &shader), S_OK);
    context->VSSetShader(Keep(shader));
    D3D11_INPUT_ELEMENT_DESC element;
    element.SemanticName = "POSITION";
    element.Format = DXGI_FORMAT_R32G32B32_FLOAT;
    ID3D11InputLayout* layout = nullptr;
    ASSERT_EQ(device->CreateInputLayout(&element, 1, code, sizeof(code), &layout), S_OK);
    context->IASetInputLayout(Keep(layout));
    // Four positions of three floats, 12 bytes each, so vertices 0 to 3 are valid.
    ID3D11Buffer* vertices = Buffer(4 * 12, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0);
    const uint32_t stride = 12, offset = 0;
    context->IASetVertexBuffers(0, 1, &vertices, &stride, &offset);
    // Two triangles that use the whole vertex buffer: the highest index is 3. Six 16-bit indices
    // take 12 bytes, the figure in the message about drawing past the indices.
    const uint16_t indices[] = {0, 1, 2, 2, 1, 3};
    context->IASetIndexBuffer(Buffer(sizeof(indices), D3D11_USAGE_IMMUTABLE, D3D11_BIND_INDEX_BUFFER, 0, indices), DXGI_FORMAT_R16_UINT, 0);
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
  }

  ID3D11Device* device = nullptr;
  ID3D11DeviceContext* context = nullptr;
  uint32_t level = 0;
  // Holds one reference per entry, released in TearDown.
  std::vector<IUnknownD3D11*> held;
};

// Each case must leave exactly one message containing its text and must not count as a draw. A
// case that makes valid calls on the way relies on those staying silent.
TEST_F(D3D11Reference, MisuseIsRefusedWithOneMessage)
{
  struct Case
  {
    const char* name;
    std::function<void(D3D11Reference&)> misuse;
    const char* message;
  };
  const Case cases[] = {
    {"map a default buffer", [](D3D11Reference& t) {
       D3D11_MAPPED_SUBRESOURCE mapped;
       // WRITE_DISCARD has the value 4, which is the number the message quotes.
       EXPECT_EQ(t.context->Map(t.Buffer(16, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped), E_INVALIDARG);
     }, "Map type 4"},
    {"map twice", [](D3D11Reference& t) {
       ID3D11Buffer* buffer = t.Buffer(16, D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER, D3D11_CPU_ACCESS_WRITE);
       D3D11_MAPPED_SUBRESOURCE mapped;
       EXPECT_EQ(t.context->Map(buffer, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped), S_OK);
       // The first Map is still open here. The Unmap that follows closes it and must add no second
       // message.
       EXPECT_EQ(t.context->Map(buffer, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped), E_INVALIDARG);
       t.context->Unmap(buffer, 0);
     }, "is mapped"},
    {"constant buffer of 20 bytes", [](D3D11Reference& t) {
       EXPECT_EQ(t.Buffer(20, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE), nullptr);
     }, "multiple of 16"},
    {"colour factor for alpha", [](D3D11Reference& t) {
       D3D11_BLEND_DESC desc;
       // A colour factor has no single value to scale alpha with, so it is refused in the alpha
       // slot.
       desc.RenderTarget[0].SrcBlendAlpha = D3D11_BLEND_SRC_COLOR;
       ID3D11BlendState* state = nullptr;
       EXPECT_EQ(t.device->CreateBlendState(&desc, &state), E_INVALIDARG);
     }, "colour factor for alpha"},
    {"draw without index buffer", [](D3D11Reference& t) {
       t.BindDrawable();
       // Everything else stays bound, so the missing index buffer is the only reason left to
       // refuse the draw.
       t.context->IASetIndexBuffer(nullptr, DXGI_FORMAT_R16_UINT, 0);
       t.context->DrawIndexed(3, 0, 0);
     }, "without an index buffer"},
    {"draw past the indices", [](D3D11Reference& t) {
       t.BindDrawable();
       // Six indices from position 1 end at index 7, which is byte 14 of a 12-byte buffer.
       t.context->DrawIndexed(6, 1, 0);
     }, "reads indices to byte 14 of 12"},
    {"draw past the vertices", [](D3D11Reference& t) {
       t.BindDrawable();
       // Positions 3 to 5 hold the indices 2, 1, 3. The base of 1 turns them into vertices 3, 2,
       // 4, and vertex 4 does not exist.
       t.context->DrawIndexed(3, 3, 1);
     }, "reads vertex 4 past"},
    {"texture past the level's size", [](D3D11Reference& t) {
       // One texel wider than the limit, with a height that is in range.
       EXPECT_EQ(t.Texture(16385, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET, 0), nullptr);
     }, "this level takes 1 to 16384"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Clears the messages of the case before, so the count of one belongs to this case.
    control->ClearMessages();
    c.misuse(*this);
    EXPECT_EQ(control->GetMessageCount(), 1u);
    EXPECT_NE(LastMessage().find(c.message), std::string::npos) << LastMessage();
    EXPECT_EQ(control->GetDrawCount(), 0u);
  }
  control->ClearMessages();
  // The same setup with a draw that fits exactly. It shows that BindDrawable itself is valid and
  // that the refusals above came from the misuse.
  BindDrawable();
  context->DrawIndexed(6, 0, 0);
  EXPECT_EQ(control->GetMessageCount(), 0u) << LastMessage();
  ASSERT_EQ(control->GetDrawCount(), 1u);
  EXPECT_EQ(control->GetLastDraw()->indexCount, 6u);
  EXPECT_EQ(control->GetLastDraw()->stride, 12u);
}

TEST_F(D3D11Reference, ClearsWriteTheViewedBytes)
{
  ID3D11Texture2D* color = Texture(2, 2, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET, 0);
  ID3D11RenderTargetView* colorView = nullptr;
  ASSERT_EQ(device->CreateRenderTargetView(color, nullptr, &colorView), S_OK);
  Keep(colorView);
  // Covers rounding and clamping: 0.5 becomes 127.5 and rounds to 128, -1 clamps to 0 and 2 clamps
  // to 255.
  const float rgba[4] = {1.0f, 0.5f, -1.0f, 2.0f};
  context->ClearRenderTargetView(colorView, rgba);
  std::vector<uint8_t> bytes = ReadBack(color);
  ASSERT_EQ(bytes.size(), 16u);
  // Bytes 12 to 15 are the last texel, so the clear must have covered the whole 2x2 texture.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 12, bytes.end()), (std::vector<uint8_t>{255, 128, 0, 255}));

  ID3D11Texture2D* depth = Texture(2, 2, DXGI_FORMAT_D24_UNORM_S8_UINT, D3D11_USAGE_DEFAULT, D3D11_BIND_DEPTH_STENCIL, 0);
  ID3D11DepthStencilView* depthView = nullptr;
  ASSERT_EQ(device->CreateDepthStencilView(depth, nullptr, &depthView), S_OK);
  Keep(depthView);
  struct Case
  {
    uint32_t flags;
    float depth;
    uint8_t stencil;
    uint32_t texel;   // from a texel of depth 1.0, stencil 0x11
  };
  // Stencil is the top byte and depth the low 24 bits. A depth-only clear keeps stencil 0x11, a
  // stencil-only clear keeps depth 0xFFFFFF, and a depth of 0.5 is stored as 0x800000.
  const Case cases[] = {
    {D3D11_CLEAR_DEPTH, 0.0f, 0x77, 0x11000000u},
    {D3D11_CLEAR_STENCIL, 0.0f, 0x77, 0x77FFFFFFu},
    {D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL, 0.5f, 0x77, 0x77800000u},
  };
  for (const Case& c : cases)
  {
    // Puts every texel back to 0x11FFFFFF, so a part the next clear should leave alone can be
    // recognised.
    context->ClearDepthStencilView(depthView, D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL, 1.0f, 0x11);
    context->ClearDepthStencilView(depthView, c.flags, c.depth, c.stencil);
    std::vector<uint8_t> texels = ReadBack(depth);
    ASSERT_EQ(texels.size(), 16u);
    uint32_t texel;
    memcpy(&texel, texels.data() + 4, 4);
    EXPECT_EQ(texel, c.texel) << "flags " << c.flags;
  }
  EXPECT_EQ(control->GetMessageCount(), 0u) << LastMessage();
}

TEST_F(D3D11Reference, LastDeviceReleaseOrphansWhatCallersHold)
{
  IDXGIDevice* dxgi = nullptr;
  IDXGIAdapter* adapter = nullptr;
  IDXGIFactory* factory = nullptr;
  // Walks from the device to the factory. Each getter hands out a reference, so the two steps in
  // between are released at once while the factory is kept to the end.
  ASSERT_EQ(device->GetDXGIDevice(&dxgi), S_OK);
  ASSERT_EQ(dxgi->GetAdapter(&adapter), S_OK);
  ASSERT_EQ(adapter->GetFactory(&factory), S_OK);
  dxgi->Release();
  adapter->Release();
  DXGI_SWAP_CHAIN_DESC desc;
  desc.BufferDesc.Width = 8;
  desc.BufferDesc.Height = 8;
  desc.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
  desc.BufferCount = 1;
  // The window is only an identity here. Using the same value twice is what makes the second swap
  // chain a refusal.
  desc.OutputWindow = reinterpret_cast<void*>(7);
  IDXGISwapChain* swapChain = nullptr;
  ASSERT_EQ(factory->CreateSwapChain(device, &desc, &swapChain), S_OK);
  IDXGISwapChain* second = nullptr;
  EXPECT_EQ(factory->CreateSwapChain(device, &desc, &second), E_INVALIDARG);
  EXPECT_NE(LastMessage().find("window that has a swap chain"), std::string::npos);
  EXPECT_EQ(swapChain->Present(0, 0), S_OK);

  // Context and device are released here and set to null so that TearDown does not release them
  // again.
  context->Release();
  context = nullptr;
  device->Release();
  device = nullptr;
  // The caller's reference keeps the swap chain object callable, but presenting through it is now
  // refused.
  EXPECT_EQ(swapChain->Present(0, 0), E_INVALIDARG);
  EXPECT_NE(LastMessage().find("after the device went"), std::string::npos);
  // Only the Present made while the device lived is counted.
  EXPECT_EQ(control->GetPresentCount(), 1);
  // Orphaned objects still have to be released by whoever holds them.
  swapChain->Release();
  factory->Release();
}
}
