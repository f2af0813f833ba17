// The conformance scenes: small scenes of our own drawn through every device the
// machine has (OpenGL, OpenGL ES 1.1 and ES 2.0 on EGL, Direct3D 9 on its reference
// library's GL executor), each compared with one OpenGL reference picture. A scene a
// device cannot draw is a listed exception with its reason; another device is one more
// row of the table. The scene's fog is checked against the colours each fog mode gives.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include "BaseClasses/MessageTestSupport.h"
#include "Filters/Mesh/MeshTestSupport.h"
#include "GfxDevice/d3d/D3D9TestSupport.h"
#include "GfxDevice/opengl/GLTestSupport.h"
#include "SampleGame/SampleShaderFiles.h"
#include "Platform/Window/HeadlessWindowBackend.h"
#include "Runtime/Camera/ImageEffects/ImageFilters.h"
#include "Runtime/Filters/MeshRenderers/MeshRenderer.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/BuiltinShaderParamValues.h"
#include "Runtime/GfxDevice/DeviceUtil.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/ImageView.h"
#include "Runtime/GfxDevice/PropertySheet.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/GfxDevice/d3d/CombinerD3D.h"
#include "Runtime/GfxDevice/d3d/FixedFunctionShadersD3D9.h"
#include "Runtime/GfxDevice/gles20/ContextGLES20.h"
#include "Runtime/GfxDevice/gles20/GLES20EntryPoints.h"
#include "Runtime/GfxDevice/gles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/opengles/CapsGLES.h"
#include "Runtime/GfxDevice/opengles/ContextGLES.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GlobalManagerTable.h"
#include "Runtime/Camera/Lighting/RenderSettings.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderChannelAssigns.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/Shader.h"
#include "Support/GlobalStateGuard.h"

namespace
{
constexpr int kSize = 64;

// ---------------------------------------------------------------- the devices

// The screen as RGBA rows bottom up.
std::vector<uint8_t> ReadScreen(GfxDevice& device)
{
  std::vector<uint8_t> rgba(size_t(kSize) * kSize * 4);
  device.CaptureScreenshot(0, 0, kSize, kSize, rgba.data());
  return rgba;
}

// One device made current as the real device on a kSize x kSize surface.
class DeviceRow
{
public:
  virtual ~DeviceRow() = default;
  virtual const char* Name() const = 0;
  // Null with the reason when this machine cannot make it.
  virtual GfxDevice* Start(std::string& reason) = 0;
  // RGBA, bottom row first.
  virtual std::vector<uint8_t> Read() = 0;
  virtual void Stop() = 0;
};

class GLRow : public DeviceRow
{
public:
  const char* Name() const override { return "OpenGL"; }
  GfxDevice* Start(std::string& reason) override
  {
    m_System = MakeTestGLContextSystem(reason);
    if (m_System == nullptr)
      return nullptr;
    m_Previous = SetGLContextSystem(m_System.get());
    testing::internal::CaptureStdout();
    m_Device = static_cast<GfxDeviceGL*>(CreateGfxDeviceGL());
    testing::internal::GetCapturedStdout();
    if (m_Device == nullptr)
    {
      reason = "no OpenGL device";
      return nullptr;
    }
    SetGfxDevice(m_Device);
    WindowCreateParams params;
    params.width = params.height = kSize;
    params.openGL = true;
    m_Window = m_Windows.CreateWindow(params);
    int samples = -1;
    if (m_Window == nullptr || CreateGraphicsContextForWindow(m_Window.get(), kSize, kSize, 0, samples) == nullptr)
    {
      reason = "no window context";
      return m_Device;
    }
    m_Device->SetViewport(0, 0, kSize, kSize);
    return m_Device;
  }
  std::vector<uint8_t> Read() override { return ReadScreen(*m_Device); }
  void Stop() override
  {
    if (m_Device != nullptr)
    {
      ResetMainGraphicsContextToMaster();
      SetGfxDevice(nullptr);
      delete m_Device;
      m_Device = nullptr;
    }
    m_Window.reset();
    if (m_System != nullptr)
      SetGLContextSystem(m_Previous);
    m_System.reset();
  }

private:
  std::unique_ptr<GLContextSystem> m_System;
  GLContextSystem* m_Previous = nullptr;
  GfxDeviceGL* m_Device = nullptr;
  HeadlessWindowBackend m_Windows;
  std::unique_ptr<PlatformWindow> m_Window;
};

class GLES11Row : public DeviceRow
{
public:
  const char* Name() const override { return "OpenGL ES 1.1"; }
  GfxDevice* Start(std::string& reason) override
  {
    testing::internal::CaptureStdout();
    const bool loaded = LoadGLESLibrary() && HasGLESEntryPoints();
    GLESNativeWindow window;
    window.width = window.height = kSize;
    m_Context = loaded && CreateContextGLES(window);
    if (m_Context)
      ApplyGLESCaps(gGraphicsCaps, ReadGLESDriverFacts());
    reason = testing::internal::GetCapturedStdout();
    if (!m_Context)
      return nullptr;
    m_Device = new GfxDeviceGLES();
    m_Device->SetViewport(0, 0, kSize, kSize);
    SetGfxDevice(m_Device);
    return m_Device;
  }
  std::vector<uint8_t> Read() override { return ReadScreen(*m_Device); }
  void Stop() override
  {
    SetGfxDevice(nullptr);
    delete m_Device;
    m_Device = nullptr;
    if (m_Context)
      DestroyContextGLES();
    m_Context = false;
  }

private:
  GfxDeviceGLES* m_Device = nullptr;
  bool m_Context = false;
};

class GLES20Row : public DeviceRow
{
public:
  const char* Name() const override { return "OpenGL ES 2.0"; }
  GfxDevice* Start(std::string& reason) override
  {
    testing::internal::CaptureStdout();
    const bool loaded = LoadGLES20Libraries();
    testing::internal::GetCapturedStdout();
    if (!loaded)
    {
      reason = "no ES 2.0 libraries";
      return nullptr;
    }
    WindowCreateParams params;
    params.width = params.height = kSize;
    m_Window = m_Windows.CreateWindow(params);
    s_Window = m_Window.get();
    static const GLES20WindowSources kSources = {[] { return s_Window; }, [] { return s_Closing; }, [](bool closing) { s_Closing = closing; }};
    m_Previous = SetGLES20WindowSources(&kSources);
    testing::internal::CaptureStdout();
    m_Device = static_cast<GfxDeviceGLES20*>(CreateGfxDeviceGLES20Backend(false));
    reason = testing::internal::GetCapturedStdout();
    if (m_Device != nullptr)
      SetGfxDevice(m_Device);
    return m_Device;
  }
  std::vector<uint8_t> Read() override { return ReadScreen(*m_Device); }
  void Stop() override
  {
    if (m_Device != nullptr)
    {
      ClearFixedFunctionCachesGLES20();
      SetGfxDevice(nullptr);
      delete m_Device;
      m_Device = nullptr;
    }
    if (m_Window != nullptr)
      SetGLES20WindowSources(m_Previous);
    s_Window = nullptr;
    m_Window.reset();
  }

private:
  static inline PlatformWindow* s_Window = nullptr;
  static inline bool s_Closing = false;
  HeadlessWindowBackend m_Windows;
  std::unique_ptr<PlatformWindow> m_Window;
  const GLES20WindowSources* m_Previous = nullptr;
  GfxDeviceGLES20* m_Device = nullptr;
};

// A row whose making and reading the fixture gives (the Direct3D 9 back end needs the
// reference library's fixture).
class FunctionRow : public DeviceRow
{
public:
  FunctionRow(const char* name, std::function<GfxDevice*(std::string&)> start, std::function<std::vector<uint8_t>()> read, std::function<void()> stop)
    : m_Name(name), m_Start(std::move(start)), m_Read(std::move(read)), m_Stop(std::move(stop))
  {
  }
  const char* Name() const override { return m_Name; }
  GfxDevice* Start(std::string& reason) override { return m_Start(reason); }
  std::vector<uint8_t> Read() override { return m_Read(); }
  void Stop() override { m_Stop(); }

private:
  const char* m_Name;
  std::function<GfxDevice*(std::string&)> m_Start;
  std::function<std::vector<uint8_t>()> m_Read;
  std::function<void()> m_Stop;
};

// ---------------------------------------------------------------- scene pieces

// Shader texts: every pass draws over what is there, without depth or culling.
const char* kFlatState = "ZTest Always ZWrite Off Cull Off Lighting Off Fog { Mode Off } ";

std::string TextureShader()
{
  return std::string("Shader \"Conformance/Texture\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} } SubShader { Pass { ") + kFlatState +
         "SetTexture [_MainTex] { combine texture } } } }";
}

const char* kArbProgram =
  "Program \"vp\" { SubProgram \"opengl \" { Bind \"vertex\" Vertex Bind \"texcoord\" TexCoord0\n"
  "\"!!ARBvp1.0\nPARAM c[4] = { state.matrix.mvp };\nMOV result.texcoord[0], vertex.texcoord[0];\n"
  "DP4 result.position.x, vertex.position, c[0];\nDP4 result.position.y, vertex.position, c[1];\n"
  "DP4 result.position.z, vertex.position, c[2];\nDP4 result.position.w, vertex.position, c[3];\nEND\n\" } }\n"
  "Program \"fp\" { SubProgram \"opengl \" { Vector 0 [_Tint] SetTexture 0 [_MainTex] 2D\n"
  "\"!!ARBfp1.0\nTEMP r;\nTEX r, fragment.texcoord[0], texture[0], 2D;\nMUL result.color, r, program.local[0];\nEND\n\" } }\n";

const char* kGlslProgram =
  "Program \"vp\" { SubProgram \"opengl \" { Bind \"vertex\" Vertex Bind \"texcoord\" TexCoord0\n"
  "\"!!GLSL\n#ifdef VERTEX\nvarying vec2 uv;\nvoid main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; uv = gl_MultiTexCoord0.xy; }\n#endif\n"
  "#ifdef FRAGMENT\nvarying vec2 uv;\nuniform sampler2D _MainTex;\nuniform vec4 _Tint;\n"
  "void main() { gl_FragColor = texture2D(_MainTex, uv) * _Tint; }\n#endif\n\" } }\n";

const char* kGlesProgram =
  "Program \"vp\" { SubProgram \"gles \" { Bind \"vertex\" Vertex Bind \"texcoord\" TexCoord0\n"
  "\"!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nattribute vec4 _glesMultiTexCoord0;\nuniform mat4 glstate_matrix_mvp;\n"
  "varying highp vec2 uv;\nvoid main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }\n#endif\n"
  "#ifdef FRAGMENT\nvarying highp vec2 uv;\nuniform sampler2D _MainTex;\nuniform lowp vec4 _Tint;\n"
  "void main() { gl_FragColor = texture2D(_MainTex, uv) * _Tint; }\n#endif\n\" } }\n";

const char* kD3D9Program =
  "Program \"vp\" { SubProgram \"d3d9 \" { Bind \"vertex\" Vertex Bind \"texcoord\" TexCoord0 Matrix 0 [glstate_matrix_mvp]\n"
  "\"vs_2_0\ndcl_position v0\ndcl_texcoord0 v1\ndp4 oPos.x, v0, c0\ndp4 oPos.y, v0, c1\ndp4 oPos.z, v0, c2\ndp4 oPos.w, v0, c3\nmov oT0, v1\n\" } }\n"
  "Program \"fp\" { SubProgram \"d3d9 \" { Vector 0 [_Tint] SetTexture 0 [_MainTex] 2D\n"
  "\"ps_2_0\ndcl_2d s0\ndcl t0.xy\ntexld r0, t0, s0\nmul r0, r0, c0\nmov oC0, r0\n\" } }\n";

// A textured program pass of one kind for OpenGL with the "!!GLES" twin for ES 2.0 and,
// behind it, the fixed-function subshader of the same picture for ES 1.1.
std::string ProgramShader(const char* name, const char* openglProgram)
{
  std::string text = std::string("Shader \"Conformance/") + name + "\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} _Tint (\"Tint\", Color) = (1, 0.5, 0.25, 1) } ";
  text += std::string("SubShader { Pass { ") + kFlatState + openglProgram + " } } ";
  text += std::string("SubShader { Pass { ") + kFlatState + kGlesProgram + " } } ";
  text += std::string("SubShader { Pass { ") + kFlatState + "SetTexture [_MainTex] { constantColor [_Tint] combine texture * constant } } } }";
  return text;
}

// Light along the object's x axis reaches a normal map whose texel points along the
// tangent: lit only where the tangents arrive.
std::string NormalMappedShader()
{
  return std::string(
           "Shader \"Conformance/NormalMapped\" { Properties { _BumpMap (\"Normals\", 2D) = \"bump\" {} } SubShader { Pass { ") +
         kFlatState +
         "Program \"vp\" { SubProgram \"opengl \" { Bind \"vertex\" Vertex Bind \"normal\" Normal Bind \"texcoord\" TexCoord0\n"
         "\"!!GLSL\n#ifdef VERTEX\nattribute vec4 TANGENT;\nvarying vec2 uv;\nvarying vec3 lightInTangentSpace;\nuniform vec4 _LightDir;\n"
         "void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; uv = gl_MultiTexCoord0.xy;\n"
         "  vec3 binormal = cross(gl_Normal, TANGENT.xyz) * TANGENT.w;\n"
         "  lightInTangentSpace = vec3(dot(_LightDir.xyz, TANGENT.xyz), dot(_LightDir.xyz, binormal), dot(_LightDir.xyz, gl_Normal)); }\n#endif\n"
         "#ifdef FRAGMENT\nvarying vec2 uv;\nvarying vec3 lightInTangentSpace;\nuniform sampler2D _BumpMap;\n"
         "void main() { vec3 n = texture2D(_BumpMap, uv).xyz * 2.0 - 1.0; float d = max(dot(n, lightInTangentSpace), 0.0);\n"
         "  gl_FragColor = vec4(d, d * 0.5, 0.2, 1.0); }\n#endif\n\" } } } } "
         "SubShader { Pass { " +
         kFlatState +
         "Program \"vp\" { SubProgram \"gles \" { Bind \"vertex\" Vertex Bind \"normal\" Normal Bind \"texcoord\" TexCoord0\n"
         "\"!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nattribute vec3 _glesNormal;\nattribute vec4 _glesMultiTexCoord0;\nattribute vec4 _glesTANGENT;\n"
         "uniform mat4 glstate_matrix_mvp;\nuniform vec4 _LightDir;\nvarying highp vec2 uv;\nvarying highp vec3 lightInTangentSpace;\n"
         "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy;\n"
         "  vec3 binormal = cross(_glesNormal, _glesTANGENT.xyz) * _glesTANGENT.w;\n"
         "  lightInTangentSpace = vec3(dot(_LightDir.xyz, _glesTANGENT.xyz), dot(_LightDir.xyz, binormal), dot(_LightDir.xyz, _glesNormal)); }\n#endif\n"
         "#ifdef FRAGMENT\nvarying highp vec2 uv;\nvarying highp vec3 lightInTangentSpace;\nuniform sampler2D _BumpMap;\n"
         "void main() { highp vec3 n = texture2D(_BumpMap, uv).xyz * 2.0 - 1.0; highp float d = max(dot(n, lightInTangentSpace), 0.0);\n"
         "  gl_FragColor = vec4(d, d * 0.5, 0.2, 1.0); }\n#endif\n\" } } } } "
         "SubShader { Pass { " +
         kFlatState +
         "Program \"vp\" { SubProgram \"d3d9 \" { Bind \"vertex\" Vertex Bind \"normal\" Normal Bind \"texcoord\" TexCoord0 Bind \"tangent\" Attr4 "
         "Matrix 0 [glstate_matrix_mvp] Vector 4 [_LightDir]\n"
         "\"vs_2_0\ndcl_position v0\ndcl_normal v1\ndcl_texcoord0 v2\ndcl_tangent v3\n"
         "dp4 oPos.x, v0, c0\ndp4 oPos.y, v0, c1\ndp4 oPos.z, v0, c2\ndp4 oPos.w, v0, c3\nmov oT0.xy, v2\n"
         "mul r1.xyz, v1.zxyw, v3.yzxw\nmad r1.xyz, v1.yzxw, v3.zxyw, -r1\nmul r1.xyz, r1, v3.w\n"
         "dp3 oT1.x, c4, v3\ndp3 oT1.y, c4, r1\ndp3 oT1.z, c4, v1\n\" } }\n"
         "Program \"fp\" { SubProgram \"d3d9 \" { SetTexture 0 [_BumpMap] 2D\n"
         "\"ps_2_0\ndef c0, 2, -1, 0.5, 0.2\ndef c1, 1, 0, 0, 0\ndcl t0.xy\ndcl t1.xyz\ndcl_2d s0\ntexld r0, t0, s0\n"
         "mad r0.xyz, r0, c0.x, c0.y\ndp3_sat r1.x, r0, t1\nmul r1.y, r1.x, c0.z\nmov r1.z, c0.w\nmov r1.w, c1.x\nmov oC0, r1\n\" } } } } }";
}

std::string ProjectorShader()
{
  return std::string("Shader \"Conformance/Blob\" { Properties { _ShadowTex (\"Cookie\", 2D) = \"white\" { TexGen ObjectLinear } } SubShader { Pass { ") +
         kFlatState + "SetTexture [_ShadowTex] { Matrix [_Projector] combine texture } } } }";
}

// A vertex-lit white surface, lit by the two lights the scene sets.
std::string VertexLitShader()
{
  return "Shader \"Conformance/VertexLit\" { SubShader { Pass { ZTest Always ZWrite Off Cull Off Fog { Mode Off } "
         "Material { Diffuse (1, 1, 1, 1) Ambient (0, 0, 0, 1) } Lighting On } } }";
}

// A texture stage left at its default "white": the white texture, not a unit turned off.
std::string DefaultWhiteShader()
{
  return std::string("Shader \"Conformance/DefaultWhite\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} } SubShader { Pass { ") + kFlatState +
         "Color (0, 0, 0, 1) SetTexture [_MainTex] { combine texture * constant constantColor (0.25, 0.75, 0.5, 1) } } } }";
}

// Identity view and projection, moved by the half texel the engine's pixel-exact drawing
// takes on a device whose pixel centres lie on whole coordinates (Direct3D 9): shown
// render textures then sample their texels' centres as on OpenGL.
void SetFlatMatrices(GfxDevice& device, int size)
{
  Matrix4x4f pixels = MakePixelOrthoMatrix(Rectf(0, 0, float(size), float(size)));
  const Matrix4x4f plain = pixels;
  ApplyHalfTexelOffset(false, pixels);
  Matrix4x4f projection = Matrix4x4f::Identity();
  projection(0, 3) = pixels(0, 3) - plain(0, 3);
  projection(1, 3) = pixels(1, 3) - plain(1, 3);
  device.SetViewMatrix(Matrix4x4f::Identity());
  device.SetProjectionMatrix(projection, false);
}

// What the scenes share: the quad mesh with every channel, made textures and materials
// destroyed at the end.
class SceneKit
{
public:
  SceneKit()
  {
    quad = NewTestMesh();
    quad->Reset();
    const Vector3f vertices[4] = {Vector3f(-0.8f, -0.8f, 0), Vector3f(0.8f, -0.8f, 0), Vector3f(0.8f, 0.8f, 0), Vector3f(-0.8f, 0.8f, 0)};
    const Vector3f normals[4] = {Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1)};
    const Vector4f tangents[4] = {Vector4f(1, 0, 0, 1), Vector4f(1, 0, 0, 1), Vector4f(1, 0, 0, 1), Vector4f(1, 0, 0, 1)};
    const Vector2f uv[4] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)};
    const uint32_t triangles[6] = {0, 1, 2, 0, 2, 3};
    quad->SetVertices(vertices, 4);
    quad->SetNormals(normals, 4);
    quad->SetTangents(tangents, 4);
    quad->SetUv(0, uv, 4);
    quad->SetTrianglesOrStrip(triangles, 6, 0, false);
    quad->Awake(kAwakeInstantiateOrCreate);
  }
  ~SceneKit()
  {
    RenderTexture::SetActive(nullptr);
    for (Material* m : m_Materials)
    {
      Shader* shader = m->GetShader();
      DeleteObject(m);
      DeleteObject(shader);
    }
    for (Object* o : m_Objects)
      DeleteObject(o);
    DeleteObject(quad);
  }

  Material* MakeMaterial(const std::string& text)
  {
    Material* m = Material::CreateWithShaderText(EngineString(text.c_str()), 0);
    m_Materials.push_back(m);
    return m;
  }
  // A texture of width x height RGBA texels from the function, nearest-filtered and clamped.
  Texture2D* MakeTexture(int width, int height, const std::function<void(int, int, uint8_t*)>& texel)
  {
    Texture2D* t = static_cast<Texture2D*>(CreateObjectOfClass(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    t->Reset();
    t->InitTexture(width, height, kTexFormatRGBA32, 0, 1);
    t->SetFilterMode(kTexFilterNearest);
    t->SetWrapMode(kTexWrapClamp);
    uint8_t* data = t->GetRawImageData();
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        texel(x, y, data + (size_t(y) * width + x) * 4);
    t->UploadTexture(false);
    m_Objects.push_back(t);
    return t;
  }
  Texture2D* Checker(int width, int height)
  {
    return MakeTexture(width, height, [](int x, int y, uint8_t* p) {
      const bool odd = ((x + y) & 1) != 0;
      p[0] = odd ? 230 : 40;
      p[1] = uint8_t(40 + 50 * x);
      p[2] = uint8_t(200 - 40 * y);
      p[3] = 255;
    });
  }
  RenderTexture* MakeTarget(int width, int height, int depthFormat, int colorFormat = 0)
  {
    RenderTexture* t = static_cast<RenderTexture*>(CreateObjectOfClass(RenderTexture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    t->Reset();
    t->SetWidth(width);
    t->SetHeight(height);
    t->SetDepthFormat(depthFormat);
    t->SetColorFormat(colorFormat);
    t->Awake(kAwakeInstantiateOrCreate);
    t->Create();
    m_Objects.push_back(t);
    return t;
  }

  // The screen cleared to a dark blue, identity view and projection.
  static void BeginFrame(GfxDevice& device)
  {
    RenderTexture::SetActive(nullptr);
    device.SetViewport(0, 0, kSize, kSize);
    const float color[4] = {0.1f, 0.15f, 0.3f, 1.0f};
    device.Clear(kGfxClearAll, color, 1.0f, 0);
    SetFlatMatrices(device, kSize);
  }
  // The quad through the material's first pass, moved and scaled in x and y.
  void Draw(Material& material, float x = 0.0f, float y = 0.0f, float scale = 1.0f)
  {
    Matrix4x4f matrix = Matrix4x4f::Identity();
    matrix(0, 0) = matrix(1, 1) = scale;
    matrix(0, 3) = x;
    matrix(1, 3) = y;
    const ShaderChannelAssigns* channels = material.SetPass(0, 0, false);
    ASSERT_NE(channels, nullptr);
    DrawMeshNowMatrix(channels->ToDeviceChannels(), *quad, matrix, 0, 0);
  }

  Mesh* quad = nullptr;

private:
  std::vector<Material*> m_Materials;
  std::vector<Object*> m_Objects;
};

int Property(const char* name) { return FastPropertyName(name).index; }

// ---------------------------------------------------------------- the scenes

struct Scene
{
  const char* name;
  std::function<void(GfxDevice&, SceneKit&)> draw;
};

void FixedFunctionTexture(GfxDevice& device, SceneKit& kit)
{
  Material* m = kit.MakeMaterial(TextureShader());
  m->SetTexture(Property("_MainTex"), kit.Checker(4, 4));
  SceneKit::BeginFrame(device);
  kit.Draw(*m);
}

void NotAPowerOfTwoTexture(GfxDevice& device, SceneKit& kit)
{
  Material* m = kit.MakeMaterial(TextureShader());
  m->SetTexture(Property("_MainTex"), kit.Checker(3, 5));
  SceneKit::BeginFrame(device);
  kit.Draw(*m);
}

void ProgramTexture(GfxDevice& device, SceneKit& kit, const char* name, const char* program)
{
  Material* m = kit.MakeMaterial(ProgramShader(name, program));
  m->SetTexture(Property("_MainTex"), kit.Checker(4, 4));
  // Another texture bound on unit 0 before: the program must bind its own.
  Texture2D* other = kit.MakeTexture(1, 1, [](int, int, uint8_t* p) { p[0] = p[1] = p[2] = p[3] = 255; });
  device.SetTexture(0, other->GetTextureID(), kTexDim2D);
  SceneKit::BeginFrame(device);
  kit.Draw(*m);
}

void NormalMappedQuad(GfxDevice& device, SceneKit& kit)
{
  Material* m = kit.MakeMaterial(NormalMappedShader());
  // The texel's normal points along the tangent.
  m->SetTexture(Property("_BumpMap"), kit.MakeTexture(1, 1, [](int, int, uint8_t* p) { p[0] = 255, p[1] = 128, p[2] = 128, p[3] = 255; }));
  m->SetColor(Property("_LightDir"), ColorRGBAf(1, 0, 0, 0));
  SceneKit::BeginFrame(device);
  kit.Draw(*m);
}

// Two Blits in a row through one material, each from its own source into its own target;
// the targets side by side on the screen.
void TwoBlitsWithOneMaterial(GfxDevice& device, SceneKit& kit)
{
  Material* m = kit.MakeMaterial(TextureShader());
  Texture2D* red = kit.MakeTexture(2, 2, [](int, int, uint8_t* p) { p[0] = 220, p[1] = 40, p[2] = 30, p[3] = 255; });
  Texture2D* green = kit.MakeTexture(2, 2, [](int, int, uint8_t* p) { p[0] = 30, p[1] = 200, p[2] = 60, p[3] = 255; });
  RenderTexture* first = kit.MakeTarget(16, 16, 0);
  RenderTexture* second = kit.MakeTarget(16, 16, 0);
  ImageFilters::Blit(red, first, m, -1, true);
  ImageFilters::Blit(green, second, m, -1, true);
  SceneKit::BeginFrame(device);
  Material* show = kit.MakeMaterial(TextureShader());
  show->SetTexture(Property("_MainTex"), first);
  kit.Draw(*show, -0.45f, 0.0f, 0.5f);
  show->SetTexture(Property("_MainTex"), second);
  kit.Draw(*show, 0.45f, 0.0f, 0.5f);
}

// A projector's material drawn on two frames with its matrix moved in between, as a
// projector following a moving object does: the second frame shows the moved blob.
void ProjectorFollowsItsObject(GfxDevice& device, SceneKit& kit)
{
  Material* m = kit.MakeMaterial(ProjectorShader());
  m->SetTexture(Property("_ShadowTex"), kit.MakeTexture(8, 8, [](int x, int y, uint8_t* p) {
    const bool border = x == 0 || y == 0 || x == 7 || y == 7;
    p[0] = p[1] = p[2] = border ? 255 : 60;
    p[3] = 255;
  }));
  auto projector = [](float x) {
    Matrix4x4f matrix = Matrix4x4f::Identity();
    matrix(0, 0) = matrix(1, 1) = 1.25f;
    matrix(0, 3) = x;
    matrix(1, 3) = 0.5f;
    return matrix;
  };
  // A projector sets its matrix among the device's built-in values before each receiver.
  int matrix = -1;
  ASSERT_TRUE(FindBuiltinMatrixParam("_Projector", &matrix));
  device.GetBuiltinParamValues().SetMatrixParam(matrix, projector(0.2f));
  SceneKit::BeginFrame(device);
  kit.Draw(*m);
  device.GetBuiltinParamValues().SetMatrixParam(matrix, projector(0.75f));
  SceneKit::BeginFrame(device);
  kit.Draw(*m);
  device.GetBuiltinParamValues().SetMatrixParam(matrix, Matrix4x4f::Identity());
}

// A target with depth and stencil, cleared and drawn into with the depth test, then shown.
void RenderTextureWithDepthAndStencil(GfxDevice& device, SceneKit& kit)
{
  RenderTexture* target = kit.MakeTarget(kSize, kSize, 2);
  RenderTexture::SetActive(target);
  device.SetViewport(0, 0, kSize, kSize);
  const float clear[4] = {0.3f, 0.1f, 0.4f, 1.0f};
  device.Clear(kGfxClearAll, clear, 1.0f, 0);
  SetFlatMatrices(device, kSize);
  const char* depthTested = "Shader \"Conformance/DepthColor\" { Properties { _Color (\"Color\", Color) = (1, 1, 1, 1) } SubShader { Pass { "
                            "ZTest LEqual ZWrite On Cull Off Lighting Off Fog { Mode Off } Color [_Color] } } }";
  Material* m = kit.MakeMaterial(depthTested);
  // Near first, then a far quad over it that the depth test keeps behind.
  m->SetColor(Property("_Color"), ColorRGBAf(0.9f, 0.5f, 0.1f, 1));
  Matrix4x4f near = Matrix4x4f::Identity();
  near(2, 3) = -0.5f;
  const ShaderChannelAssigns* channels = m->SetPass(0, 0, false);
  DrawMeshNowMatrix(channels->ToDeviceChannels(), *kit.quad, near, 0, 0);
  Material* far = kit.MakeMaterial(depthTested);
  far->SetColor(Property("_Color"), ColorRGBAf(0.1f, 0.8f, 0.3f, 1));
  Matrix4x4f behind = Matrix4x4f::Identity();
  behind(0, 0) = behind(1, 1) = 0.6f;
  behind(0, 3) = 0.4f;
  behind(2, 3) = 0.5f;
  channels = far->SetPass(0, 0, false);
  DrawMeshNowMatrix(channels->ToDeviceChannels(), *kit.quad, behind, 0, 0);
  SceneKit::BeginFrame(device);
  Material* show = kit.MakeMaterial(TextureShader());
  show->SetTexture(Property("_MainTex"), target);
  kit.Draw(*show, 0.0f, 0.0f, 1.25f);
}

// A camera's HDR target on the device's default HDR format: drawn into and shown.
void HDRTargetOnTheDefaultFormat(GfxDevice& device, SceneKit& kit)
{
  const int format = device.GetDefaultHDRRTFormat();
  EXPECT_TRUE(format >= 0 && format < GraphicsCaps::kRenderTextureFormatFlags && gGraphicsCaps.supportsRenderTextureFormat[format]) << format;
  RenderTexture* target = GetRenderBufferManagerPointer()->GetTempBuffer(kSize, kSize, 2, kRTFormatDefaultHDR, false, false, 0);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->GetColorFormat(), format);
  RenderTexture::SetActive(target);
  device.SetViewport(0, 0, kSize, kSize);
  const float clear[4] = {0.2f, 0.3f, 0.1f, 1.0f};
  device.Clear(kGfxClearAll, clear, 1.0f, 0);
  SetFlatMatrices(device, kSize);
  Material* m = kit.MakeMaterial(TextureShader());
  m->SetTexture(Property("_MainTex"), kit.Checker(4, 4));
  kit.Draw(*m, 0.0f, 0.0f, 0.7f);
  SceneKit::BeginFrame(device);
  Material* show = kit.MakeMaterial(TextureShader());
  show->SetTexture(Property("_MainTex"), target);
  kit.Draw(*show, 0.0f, 0.0f, 1.25f);
  RenderTexture::SetActive(nullptr);
  GetRenderBufferManagerPointer()->ReleaseTempBuffer(target);
}

// The screen grabbed into a target, the screen cleared, the grab drawn smaller.
void ScreenGrab(GfxDevice& device, SceneKit& kit)
{
  Material* m = kit.MakeMaterial(TextureShader());
  m->SetTexture(Property("_MainTex"), kit.Checker(4, 4));
  SceneKit::BeginFrame(device);
  kit.Draw(*m);
  RenderTexture* grab = kit.MakeTarget(kSize, kSize, 0);
  grab->GrabPixels(0, 0, kSize, kSize);
  SceneKit::BeginFrame(device);
  Material* show = kit.MakeMaterial(TextureShader());
  show->SetTexture(Property("_MainTex"), grab);
  kit.Draw(*show, 0.2f, 0.2f, 0.6f);
}

// Two coloured directional lights on a vertex-lit quad, set on the device directly.
void VertexLitTwoLights(GfxDevice& device, SceneKit& kit)
{
  Material* m = kit.MakeMaterial(VertexLitShader());
  SceneKit::BeginFrame(device);
  const float none[4] = {0, 0, 0, 0};
  device.SetAmbient(none);
  GfxVertexLight a = {};
  a.position = Vector4f(0, 0, 1, 0);
  a.color = Vector4f(0.6f, 0.2f, 0, 1);
  a.spotAngle = -1.0f;
  a.type = 1;
  GfxVertexLight b = a;
  b.position = Vector4f(0.70710678f, 0, 0.70710678f, 0);
  b.color = Vector4f(0, 0.3f, 0.7f, 1);
  device.SetLight(0, a);
  device.SetLight(1, b);
  device.DisableLights(2);
  kit.Draw(*m);
  device.DisableLights(0);
}

void DefaultWhiteStage(GfxDevice& device, SceneKit& kit)
{
  Material* m = kit.MakeMaterial(DefaultWhiteShader());
  SceneKit::BeginFrame(device);
  kit.Draw(*m);
}

// The sample's unlit texture shader (an ARB program pair on OpenGL, its fixed-function
// subshader elsewhere): the texture as it is, tiled twice across and moved a quarter.
void SampleUnlitTexture(GfxDevice& device, SceneKit& kit)
{
  const std::string text = ReadSampleShader("UnlitTexture.shader");
  ASSERT_FALSE(text.empty());
  Material* m = kit.MakeMaterial(text);
  Texture2D* checker = kit.Checker(4, 4);
  checker->SetWrapMode(kTexWrapRepeat);
  const int id = Property("_MainTex");
  m->SetTexture(id, checker);
  m->SetTextureScale(id, Vector2f(2, 1));
  m->SetTextureOffset(id, Vector2f(0.25f, 0));
  SceneKit::BeginFrame(device);
  // Its pass culls back faces: the quad turned over in x so that its corners run
  // clockwise on the screen, as a front face's do.
  Matrix4x4f matrix = Matrix4x4f::Identity();
  matrix(0, 0) = -1;
  const ShaderChannelAssigns* channels = m->SetPass(0, 0, false);
  ASSERT_NE(channels, nullptr);
  DrawMeshNowMatrix(channels->ToDeviceChannels(), *kit.quad, matrix, 0, 0);
}

// Fog as the scene's RenderSettings gives it, the settings awoken in their slot as a
// loaded level's are: colour (0.1, 0.3, 0.9), linear from 1 m to 8 m, density 0.2.
// Three quads across, 2, 4 and 7 m away under a perspective projection, in three rows:
// a fixed-function pass and a program pass without a fog mode of their own (the scene's
// applies), and a fixed-function pass whose own mode is off.
const float kFogDistances[3] = {2.0f, 4.0f, 7.0f};
const float kFogColor[3] = {0.1f, 0.3f, 0.9f};
const float kFogRows[3] = {0.6f, 0.0f, -0.6f};   // rows' middles in clip space, top down

float FogFactor(int mode, float distance)
{
  if (mode == kFogLinear)
    return std::clamp((8.0f - distance) / 7.0f, 0.0f, 1.0f);
  const float d = 0.2f * distance;
  return mode == kFogExp ? std::exp(-d) : mode == kFogExp2 ? std::exp(-d * d) : 1.0f;
}

std::string FogShaders(int row)
{
  if (row == 2)
    return "Shader \"Conformance/FogOff\" { SubShader { Pass { ZTest Always ZWrite Off Cull Off Lighting Off Fog { Mode Off } Color (1, 1, 1, 1) } } }";
  const char* state = "ZTest Always ZWrite Off Cull Off Lighting Off ";
  if (row == 0)
    return std::string("Shader \"Conformance/FogFixed\" { SubShader { Pass { ") + state + "Color (1, 1, 1, 1) } } }";
  std::string text = "Shader \"Conformance/FogProgram\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} _Tint (\"Tint\", Color) = (1, 1, 1, 1) } ";
  for (const char* program : {kArbProgram, kGlesProgram, kD3D9Program})
    text += std::string("SubShader { Pass { ") + state + program + " } } ";
  return text + "SubShader { Pass { " + state + "SetTexture [_MainTex] { constantColor [_Tint] combine texture * constant } } } }";
}

void FogScene(GfxDevice& device, SceneKit& kit, int mode)
{
  RenderSettings* settings = static_cast<RenderSettings*>(CreateObjectOfClass(ClassID::RenderSettings, 0, kMemBaseObject, kCreateObjectDefault));
  settings->Reset();
  settings->SetFogColor(ColorRGBAf(kFogColor[0], kFogColor[1], kFogColor[2], 1));
  settings->SetLinearFogStart(1.0f);
  settings->SetLinearFogEnd(8.0f);
  settings->SetFogDensity(0.2f);
  settings->SetFogMode(mode);
  settings->SetUseFog(true);
  {
    ScopedManagerSlot slot(kRenderSettingsManager, settings);
    settings->Awake(kAwakeDidLoad);
    EXPECT_EQ(GetAppliedFogMode(), mode);
    SceneKit::BeginFrame(device);
    Matrix4x4f projection;
    projection.MakePerspective(90.0f, 1.0f, 0.01f, 100.0f);
    device.SetProjectionMatrix(projection, false);
    for (int row = 0; row < 3; ++row)
    {
      Material* m = kit.MakeMaterial(FogShaders(row));
      for (int column = 0; column < 3; ++column)
      {
        // At distance d a clip-space point x lies at x d: each quad covers its cell.
        const float d = kFogDistances[column];
        Matrix4x4f matrix = Matrix4x4f::Identity();
        matrix(0, 0) = matrix(1, 1) = 0.25f * d / 0.8f;
        matrix(0, 3) = (column - 1) * 0.6f * d;
        matrix(1, 3) = kFogRows[row] * d;
        matrix(2, 3) = -d;
        const ShaderChannelAssigns* channels = m->SetPass(0, 0, false);
        ASSERT_NE(channels, nullptr);
        DrawMeshNowMatrix(channels->ToDeviceChannels(), *kit.quad, matrix, 0, 0);
      }
    }
  }
  settings->SetUseFog(false);
  DeleteObject(settings);
}

const std::vector<Scene>& Scenes()
{
  static const std::vector<Scene> scenes = {
    {"conformance_default_white_stage", DefaultWhiteStage},
    {"conformance_fixed_function_texture", FixedFunctionTexture},
    {"conformance_npot_texture", NotAPowerOfTwoTexture},
    {"conformance_arb_program", [](GfxDevice& d, SceneKit& k) { ProgramTexture(d, k, "Arb", kArbProgram); }},
    {"conformance_glsl_program", [](GfxDevice& d, SceneKit& k) { ProgramTexture(d, k, "Glsl", kGlslProgram); }},
    {"conformance_d3d9_program", [](GfxDevice& d, SceneKit& k) { ProgramTexture(d, k, "D3D9", kD3D9Program); }},
    {"conformance_normal_mapped_glsl", NormalMappedQuad},
    {"conformance_two_blits", TwoBlitsWithOneMaterial},
    {"conformance_projector_follows", ProjectorFollowsItsObject},
    {"conformance_render_texture_depth_stencil", RenderTextureWithDepthAndStencil},
    {"conformance_hdr_default_format", HDRTargetOnTheDefaultFormat},
    {"conformance_screen_grab", ScreenGrab},
    {"conformance_vertex_lit_two_lights", VertexLitTwoLights},
    {"conformance_sample_unlit_texture", SampleUnlitTexture},
  };
  return scenes;
}

// Another device's picture against the OpenGL reference: a pixel matches when a pixel of
// the reference within one pixel of it is within tolerance in red, green and blue (an edge
// may fall a pixel over: Direct3D 9 puts pixel centres half a pixel away); all but one
// pixel in a hundred must match.
void ExpectNearReferenceAllowingEdges(const std::string& key, const std::string& name, const std::vector<uint8_t>& rgba, int tolerance = 3)
{
  std::vector<uint8_t> expected;
  if (!LoadGLReference(key, name, kSize, kSize, expected))
    GTEST_SKIP() << "no reference image " << name << " for " << key;
  int unmatched = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
    {
      const uint8_t* got = &rgba[(size_t(y) * kSize + x) * 4];
      bool matched = false;
      for (int dy = -1; dy <= 1 && !matched; ++dy)
        for (int dx = -1; dx <= 1 && !matched; ++dx)
        {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= kSize || ny >= kSize)
            continue;
          const uint8_t* want = &expected[(size_t(kSize - 1 - ny) * kSize + nx) * 4];
          matched = std::abs(int(got[0]) - int(want[0])) <= tolerance && std::abs(int(got[1]) - int(want[1])) <= tolerance &&
                    std::abs(int(got[2]) - int(want[2])) <= tolerance;
        }
      unmatched += matched ? 0 : 1;
    }
  EXPECT_LE(unmatched, kSize * kSize / 100) << name << ": " << unmatched << " of " << kSize * kSize << " pixels match no reference pixel near them";
}

// What a device cannot draw, by device and scene, with the reason.
struct Exception
{
  const char* device;
  const char* scene;
  const char* reason;
};
const Exception kExceptions[] = {
  {"OpenGL ES 1.1", "conformance_normal_mapped_glsl", "ES 1.1 has no programmable shaders: a normal map needs a program"},
  {"Direct3D 9", "conformance_screen_grab",
   "a grab copies the back buffer's top-down rows as they are (StretchRect cannot turn them over): the grabbed texture is upside down"},
};

const char* ExceptionFor(const std::string& device, const std::string& scene)
{
  for (const Exception& e : kExceptions)
    if (device == e.device && scene == e.scene)
      return e.reason;
  return nullptr;
}

class ConformanceScenes : public D3D9BackEndTest
{
protected:
  void SetUp() override
  {
    EnsureMessageSystemReady();
    D3D9BackEndTest::SetUp();
    if (HasFatalFailure())
      return;
    m_SavedCaps = gGraphicsCaps;
    m_SavedDevice = GetGfxDevicePointer();
    m_SavedReal = GetRealGfxDevicePointer();
  }
  void TearDown() override
  {
    SetGfxDevice(m_SavedDevice);
    SetRealGfxDevice(m_SavedReal);
    gGraphicsCaps = m_SavedCaps;
    D3D9BackEndTest::TearDown();
  }

  FunctionRow D3D9Row()
  {
    return FunctionRow(
      "Direct3D 9",
      [this](std::string& reason) -> GfxDevice* {
        control->UseGLExecutor(true, nullptr);
        ConsoleCapture console;
        GfxDevice* made = MakeBackEnd("sm3", kSize, kSize);
        reason = console.Text();
        return made;
      },
      [this]() {
        std::vector<uint8_t> argb(size_t(kSize) * kSize * 4);
        ImageView image(kSize, kSize, kSize * 4, kTexFormatARGB32, argb.data());
        EXPECT_TRUE(device->ReadbackImage(image, 0, 0, kSize, kSize, 0, 0));
        return ArgbToRgba(argb);
      },
      [this]() {
        ReleaseCombinerShaderCache();
        ReleaseFixedFunctionShaders();
        DestroyDevice();
      });
  }

  // Every scene on the row's device: the pictures by scene name (empty when the device
  // could not be made).
  std::vector<std::pair<std::string, std::vector<uint8_t> > > DrawAll(DeviceRow& row, std::string& reason, const std::vector<Scene>& scenes)
  {
    std::vector<std::pair<std::string, std::vector<uint8_t> > > pictures;
    GfxDevice* device = row.Start(reason);
    if (device == nullptr)
    {
      row.Stop();
      gGraphicsCaps = m_SavedCaps;
      return pictures;
    }
    SetRealGfxDevice(device);
    InitializeShaderSystem();
    CreateDefaultShader();
    InitializeRenderBufferManager();
    ObjectList before;
    FindObjectsOfClass(Texture::kClassID, &before, false);
    InitializeBuiltinTextures();
    for (const Scene& scene : scenes)
    {
      SCOPED_TRACE(std::string(row.Name()) + ": " + scene.name);
      {
        SceneKit kit;
        device->BeginFrame();
        scene.draw(*device, kit);
        device->EndFrame();
        pictures.emplace_back(scene.name, row.Read());
      }
    }
    RenderTexture::SetActive(nullptr);
    // The built-in textures go with their device.
    ObjectList textures;
    FindObjectsOfClass(Texture::kClassID, &textures, false);
    for (Object* texture : textures)
      if (std::find(before.begin(), before.end(), texture) == before.end())
        DeleteObject(texture);
    CleanupBuiltinTextures();
    CleanupRenderBufferManager();
    CleanupShaderSystem();
    SetRealGfxDevice(m_SavedReal);
    row.Stop();
    gGraphicsCaps = m_SavedCaps;
    return pictures;
  }

  typedef std::vector<std::pair<std::string, std::vector<uint8_t> > > Pictures;
  // The scenes drawn on every device the machine has, then checked; reference is true
  // for the OpenGL device, which must be there.
  void OnEveryDevice(const std::vector<Scene>& scenes, const std::function<void(DeviceRow&, bool reference, const Pictures&)>& check)
  {
    GLRow gl;
    GLES11Row gles11;
    GLES20Row gles20;
    FunctionRow d3d9 = D3D9Row();
    DeviceRow* rows[] = {&gl, &gles11, &gles20, &d3d9};
    for (DeviceRow* row : rows)
    {
      std::string reason;
      const Pictures pictures = DrawAll(*row, reason, scenes);
      if (pictures.empty())
      {
        ASSERT_NE(row, &gl) << "the OpenGL device is the reference: " << reason;
        std::printf("conformance: no %s device here: %s\n", row->Name(), reason.c_str());
        continue;
      }
      check(*row, row == &gl, pictures);
    }
  }

  GraphicsCaps m_SavedCaps;
  GfxDevice* m_SavedDevice = nullptr;
  GfxDevice* m_SavedReal = nullptr;
};

TEST_F(ConformanceScenes, EveryDeviceDrawsEverySceneAsOpenGLDoes)
{
  const std::string key = GLReferenceKeyOfEGLDriver();
  if (key.empty())
    GTEST_SKIP() << "no desktop GL through EGL";
  OnEveryDevice(Scenes(), [&](DeviceRow& row, bool reference, const Pictures& pictures) {
    for (const auto& [scene, rgba] : pictures)
    {
      SCOPED_TRACE(std::string(row.Name()) + ": " + scene);
      if (reference)
        ExpectMatchesReferenceIn("GfxDevice/opengl/references", key, scene, rgba, kSize, kSize);
      else if (ExceptionFor(row.Name(), scene) == nullptr)
        ExpectNearReferenceAllowingEdges(key, scene, rgba);
    }
  });
}

// Each fog mode of the scene's settings on every device: the two rows that take the
// scene's fog blend white towards the fog colour by the mode's factor at each distance,
// the row whose pass turns fog off stays white.
TEST_F(ConformanceScenes, EveryDeviceFogsPassesWithTheScenesFogMode)
{
  if (GLReferenceKeyOfEGLDriver().empty())
    GTEST_SKIP() << "no desktop GL through EGL";
  const std::vector<Scene> scenes = {
    {"linear", [](GfxDevice& d, SceneKit& k) { FogScene(d, k, kFogLinear); }},
    {"exp", [](GfxDevice& d, SceneKit& k) { FogScene(d, k, kFogExp); }},
    {"exp2", [](GfxDevice& d, SceneKit& k) { FogScene(d, k, kFogExp2); }},
  };
  OnEveryDevice(scenes, [&](DeviceRow& row, bool, const Pictures& pictures) {
    for (size_t i = 0; i < pictures.size(); ++i)
      for (int r = 0; r < 3; ++r)
        for (int column = 0; column < 3; ++column)
        {
          const int mode = int(i) + kFogLinear;
          const float d = kFogDistances[column];
          float f = r == 2 ? 1.0f : FogFactor(mode, d);
          if (r == 0 && std::string(row.Name()) == "OpenGL ES 2.0")
          {
            // ES 2.0's fixed-function programs fog each vertex by its distance from the
            // eye; the middle of the quad lies on the diagonal of corners 0 and 2.
            const float cx = (column - 1) * 0.6f, cy = kFogRows[r];
            const float corner0 = d * std::sqrt((cx - 0.25f) * (cx - 0.25f) + (cy - 0.25f) * (cy - 0.25f) + 1.0f);
            const float corner2 = d * std::sqrt((cx + 0.25f) * (cx + 0.25f) + (cy + 0.25f) * (cy + 0.25f) + 1.0f);
            f = 0.5f * (FogFactor(mode, corner0) + FogFactor(mode, corner2));
          }
          const int x = int((0.5f + (column - 1) * 0.3f) * kSize), y = int((0.5f + kFogRows[r] * 0.5f) * kSize);
          const uint8_t* got = &pictures[i].second[(size_t(y) * kSize + x) * 4];
          for (int c = 0; c < 3; ++c)
          {
            const float want = 255.0f * (f + (1.0f - f) * kFogColor[c]);
            EXPECT_NEAR(got[c], want, 6.0f) << row.Name() << ", " << pictures[i].first << ": row " << r << ", " << kFogDistances[column]
                                            << " m, channel " << c;
          }
        }
  });
}
}
