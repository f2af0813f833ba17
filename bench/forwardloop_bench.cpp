// The forward render loop drawing 1000 equal boxes lit by a directional light on the
// OpenGL device over EGL (llvmpipe) into a 256x256 render texture, beside the same
// draws and state changes issued by hand through GL in the same run: one program with
// its light and SH uniforms set once, then per box its model-view matrix, its
// _Object2World and the indexed draw from one buffer pair. Each frame is finished on
// the device so that the rasteriser's work counts on both sides.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>
#include "Runtime/Camera/Culling/BaseRenderer.h"
#include "Runtime/Camera/RenderLoops/ForwardLightSetup.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/GfxDevice/ChannelAssignments.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/opengl/ClientArraysGL.h"
#include "Runtime/GfxDevice/opengl/GLEntryPoints.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "bench/GLCallCount.h"
#include "bench/LitSceneBench.h"

namespace
{
constexpr int kSize = 256;
constexpr int kObjects = 1000;

// The program's text, shared by the engine's shader and the hand-made program.
const char* const kProgram = R"(uniform mat4 _Object2World;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
uniform vec4 zentu_SHAr; uniform vec4 zentu_SHAg; uniform vec4 zentu_SHAb;
varying vec3 normal;
#ifdef VERTEX
void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; normal = (_Object2World * vec4(gl_Normal, 0.0)).xyz; }
#endif
#ifdef FRAGMENT
void main() {
  vec3 n = normalize(normal);
  vec4 n1 = vec4(n, 1.0);
  vec3 sh = vec3(dot(zentu_SHAr, n1), dot(zentu_SHAg, n1), dot(zentu_SHAb, n1));
  vec3 light = _LightColor0.rgb * max(0.0, dot(n, _WorldSpaceLightPos0.xyz)) + sh;
  gl_FragColor = vec4(vec3(1.0, 0.55, 0.2) * light * 0.5, 1.0);
}
#endif
)";

std::string ShaderText()
{
  return std::string("Shader \"Bench/ForwardBox\" { SubShader { Pass { Tags { \"LightMode\" = \"ForwardBase\" } BindChannels { Bind \"vertex\", vertex Bind \"normal\", normal } "
                     "Program \"vp\" { SubProgram \"opengl \" { \"!!GLSL\n#version 120\n") +
         kProgram + "\" } } } } }";
}

// A box of 24 vertices (flat normals) and 36 indices, 0.3 units a side.
struct BoxMesh
{
  BoxMesh()
  {
    const float axes[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int f = 0; f < 6; ++f)
    {
      const float* a = axes[f];
      const float u[3] = {a[1] != 0 ? 1.0f : 0.0f, a[1] != 0 ? 0.0f : 1.0f, 0.0f};
      const float w[3] = {a[1] * u[2] - a[2] * u[1], a[2] * u[0] - a[0] * u[2], a[0] * u[1] - a[1] * u[0]};
      const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
      for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 3; ++k)
        {
          positions[f * 4 + c][k] = 0.15f * (a[k] + u[k] * corners[c][0] + w[k] * corners[c][1]);
          normals[f * 4 + c][k] = a[k];
        }
      const int quad[6] = {0, 1, 2, 0, 2, 3};
      for (int i = 0; i < 6; ++i)
        indices[f * 6 + i] = uint16_t(f * 4 + quad[i]);
    }
  }
  float positions[24][3];
  float normals[24][3];
  uint16_t indices[36];
};

class BoxRenderer : public BaseRenderer
{
public:
  BoxRenderer(Material* material, VBO* vbo, int index, std::vector<int>*& drawOrder)
    : BaseRenderer(kRendererMesh), m_Material(material), m_VBO(vbo), m_Index(index), m_DrawOrder(drawOrder) {}
  void Render(int, const ChannelAssignments& channels) override
  {
    if (m_DrawOrder != nullptr)
      m_DrawOrder->push_back(m_Index);
    m_VBO->DrawVBO(channels, 0, 36, kPrimitiveTriangles, 0, 24, 0, 0, 0);
  }
  int GetLayer() const override { return 0; }
  int GetMaterialCount() const override { return 1; }
  PPtr<Material> GetMaterial(int) const override { return PPtr<Material>(m_Material); }

private:
  Material* m_Material;
  VBO* m_VBO;
  int m_Index;
  std::vector<int>*& m_DrawOrder;  // where the boxes note the order they are drawn in, when set
};

struct BoxScene : LitSceneBench
{
  BoxScene() : LitSceneBench(ShaderText().c_str(), kSize)
  {
    if (!Ready())
      return;
    AddCamera(Vector3f(0, 12, -14), Vector3f(40, 0, 0))->SetRenderingPath(1);
    GameObject* sunObject = AddObject(Vector3f(0, 10, 0), Vector3f(50, 30, 0));
    sun = AddBenchComponent<Light>(*sunObject);
    sun->SetType(kLightDirectional);
    sunObject->Activate();

    VertexUploadData vertices;
    vertices.channelData[kShaderChannelVertex] = mesh.positions;
    vertices.channelData[kShaderChannelNormal] = mesh.normals;
    vertices.vertexCount = 24;
    IndexUploadData index;
    index.indices = mesh.indices;
    index.indexCount = 36;
    vbo = device->CreateVBO();
    vbo->UpdateVertexData(vertices);
    vbo->UpdateIndexData(index);

    // 40 x 25 boxes over the ground in front of the camera.
    for (int i = 0; i < kObjects; ++i)
    {
      renderers.emplace_back(new BoxRenderer(material, vbo, i, drawOrder));
      VisibleNode node{};
      const Vector3f centre(-9.75f + 0.5f * float(i % 40), 0.15f, -2.0f + 0.8f * float(i / 40));
      node.transformInfo.worldMatrix = Matrix4x4f::Identity();
      node.transformInfo.worldMatrix.SetPosition(centre);
      node.transformInfo.worldAABB = AABB(centre, Vector3f(0.15f, 0.15f, 0.15f));
      node.transformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.15f, 0.15f, 0.15f));
      node.transformInfo.invScale = 1.0f;
      node.renderer = renderers.back().get();
      node.lodFade = 0.999f;
      visible.push_back(node);
    }
    ready = true;
  }
  ~BoxScene()
  {
    renderers.clear();
    delete vbo;
  }

  // Out of line, as the hand frame, so that callgrind's --toggle-collect can name each side.
  [[gnu::noinline]] void Frame()
  {
    BeginFrame();
    camera->GetRenderLoop().Run(camera->GetRenderingPath(), visible, true);
    gGL.glFinish();
  }

  Light* sun = nullptr;
  BoxMesh mesh;
  VBO* vbo = nullptr;
  std::vector<std::unique_ptr<BoxRenderer> > renderers;
  std::vector<int>* drawOrder = nullptr;
  VisibleNodes visible = VisibleNodes(kMemDynamicArray);
  bool ready = false;
};


// The GL calls of one frame; FORWARDLOOP_GL_LOG=<folder> writes them to <folder>/<side>.txt.
template<class Frame>
double CountGLCalls(const char* side, Frame&& frame)
{
  std::FILE* log = nullptr;
  if (const char* folder = std::getenv("FORWARDLOOP_GL_LOG"))
    log = std::fopen((std::string(folder) + "/" + side + ".txt").c_str(), "w");
  double calls = 0;
  {
    GLCallCount count(log);
    frame();
    calls = double(count.Calls());
  }
  if (log != nullptr)
    std::fclose(log);
  return calls;
}

void BM_forwardloop_1000Boxes_Engine(benchmark::State& state)
{
  BoxScene scene;
  if (!scene.ready)
    return state.SkipWithError("no OpenGL over EGL");
  scene.Frame();
  if (scene.camera->GetRenderingPath() != 1)
    return state.SkipWithError("the device cannot run the forward path");
  scene.device->GetFrameStats().ResetCounters();
  scene.device->GetFrameStats().collecting = true;
  scene.Frame();
  state.counters["draws"] = scene.device->GetFrameStats().drawCalls;
  scene.device->GetFrameStats().collecting = false;
  state.counters["glCalls"] = CountGLCalls("engine", [&] { scene.Frame(); });
  const BenchThreadClock clock;
  for (auto _ : state)
    scene.Frame();
  clock.Report(state);
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_forwardloop_1000Boxes_Engine)->Unit(benchmark::kMillisecond);

// The render texture's pixels (it is the active target after a frame).
std::vector<uint8_t> ReadFrame()
{
  std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
  gGL.glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

GLhandleARB CompileStage(GLenum type, const char* define)
{
  const std::string text = std::string("#version 120\n") + define + "\n" + kProgram;
  const char* source = text.c_str();
  GLhandleARB shader = gGL.glCreateShaderObjectARB(type);
  gGL.glShaderSourceARB(shader, 1, &source, nullptr);
  gGL.glCompileShaderARB(shader);
  return shader;
}

// The same frame without the engine between: the loop's one pass set-up (program,
// light and SH uniforms, the arrays of the shared buffers) and per box what the device
// sends for a draw (model-view matrix, _Object2World, the indexed draw). The boxes go in
// the order the loop drew them (nearest first, as opaque objects are sorted), or in the
// scene's array order: llvmpipe bins and rasterises the same triangles at a cost that
// depends on their order.
void RunByHand(benchmark::State& state, bool loopOrder)
{
  BoxScene scene;
  if (!scene.ready)
    return state.SkipWithError("no OpenGL over EGL");
  std::vector<int> drawn;
  scene.drawOrder = &drawn;
  scene.Frame();
  scene.drawOrder = nullptr;
  std::vector<int> each = drawn;
  std::sort(each.begin(), each.end());
  for (size_t i = 0; i < scene.visible.size(); ++i)
    if (each.size() != scene.visible.size() || each[i] != int(i))
      return state.SkipWithError("the loop did not draw every box once");
  const std::vector<uint8_t> engineFrame = ReadFrame();
  // The light and SH values the engine sent, read back from its built-in values.
  ForwardLightsBlock block{};
  const ColorRGBAf ambient = scene.settings->GetAmbientForLighting();
  block.sh[0] = ambient.r * 3.5449078f;
  block.sh[1] = ambient.g * 3.5449078f;
  block.sh[2] = ambient.b * 3.5449078f;
  float sh[7][4];
  ComputeSHShaderConstants(block.sh, sh);
  const Vector3f toLight = -scene.sun->GetForward();
  const ColorRGBAf color = scene.sun->GetColor() * scene.sun->GetIntensity();
  const float lightPosValue[4] = {toLight.x, toLight.y, toLight.z, 0.0f};
  const float lightColorValue[4] = {color.r, color.g, color.b, color.a};

  GLhandleARB program = gGL.glCreateProgramObjectARB();
  GLhandleARB vs = CompileStage(GL_VERTEX_SHADER_ARB, "#define VERTEX");
  GLhandleARB fs = CompileStage(GL_FRAGMENT_SHADER_ARB, "#define FRAGMENT");
  gGL.glAttachObjectARB(program, vs);
  gGL.glAttachObjectARB(program, fs);
  gGL.glLinkProgramARB(program);
  const GLint object2World = gGL.glGetUniformLocationARB(program, "_Object2World");
  const GLint lightPos = gGL.glGetUniformLocationARB(program, "_WorldSpaceLightPos0");
  const GLint lightColor = gGL.glGetUniformLocationARB(program, "_LightColor0");
  const GLint shr = gGL.glGetUniformLocationARB(program, "zentu_SHAr");
  const GLint shg = gGL.glGetUniformLocationARB(program, "zentu_SHAg");
  const GLint shb = gGL.glGetUniformLocationARB(program, "zentu_SHAb");

  GLuint buffers[2];
  gGL.glGenBuffersARB(2, buffers);
  gGL.glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffers[0]);
  std::vector<float> interleaved;
  for (int v = 0; v < 24; ++v)
  {
    interleaved.insert(interleaved.end(), scene.mesh.positions[v], scene.mesh.positions[v] + 3);
    interleaved.insert(interleaved.end(), scene.mesh.normals[v], scene.mesh.normals[v] + 3);
  }
  gGL.glBufferDataARB(GL_ARRAY_BUFFER_ARB, GLsizeiptr(interleaved.size() * sizeof(float)), interleaved.data(), GL_STATIC_DRAW_ARB);
  gGL.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, buffers[1]);
  gGL.glBufferDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, sizeof(scene.mesh.indices), scene.mesh.indices, GL_STATIC_DRAW_ARB);

  const Matrix4x4f view = scene.camera->GetWorldToCameraMatrix();
  std::vector<Matrix4x4f> modelViews;
  std::vector<const Matrix4x4f*> worlds;
  for (size_t i = 0; i < scene.visible.size(); ++i)
  {
    const Matrix4x4f& world = scene.visible[loopOrder ? size_t(drawn[i]) : i].transformInfo.worldMatrix;
    modelViews.push_back(view * world);
    worlds.push_back(&world);
  }
  auto frame = [&]() __attribute__((noinline))
  {
    scene.BeginFrame();
    // The device's state for an opaque pass: depth test and writes on, no blending.
    gGL.glEnable(GL_DEPTH_TEST);
    gGL.glDepthFunc(GL_LEQUAL);
    gGL.glDepthMask(GL_TRUE);
    gGL.glDisable(GL_BLEND);
    gGL.glEnable(GL_CULL_FACE);
    gGL.glCullFace(GL_BACK);
    gGL.glUseProgramObjectARB(program);
    gGL.glUniform4fvARB(lightPos, 1, lightPosValue);
    gGL.glUniform4fvARB(lightColor, 1, lightColorValue);
    gGL.glUniform4fvARB(shr, 1, sh[0]);
    gGL.glUniform4fvARB(shg, 1, sh[1]);
    gGL.glUniform4fvARB(shb, 1, sh[2]);
    gGL.glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffers[0]);
    gGL.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, buffers[1]);
    gGL.glEnableClientState(GL_VERTEX_ARRAY);
    gGL.glEnableClientState(GL_NORMAL_ARRAY);
    gGL.glVertexPointer(3, GL_FLOAT, 24, nullptr);
    gGL.glNormalPointer(GL_FLOAT, 24, reinterpret_cast<const void*>(12));
    gGL.glMatrixMode(GL_MODELVIEW);
    for (size_t i = 0; i < modelViews.size(); ++i)
    {
      gGL.glLoadMatrixf(modelViews[i].GetPtr());
      gGL.glUniformMatrix4fvARB(object2World, 1, GL_FALSE, worlds[i]->GetPtr());
      gGL.glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, nullptr);
    }
    gGL.glFinish();
  };
  state.counters["glCalls"] = CountGLCalls(loopOrder ? "hand" : "hand-array-order", frame);
  const BenchThreadClock clock;
  for (auto _ : state)
    frame();
  clock.Report(state);
  // Both sides must draw the same picture, or the comparison means nothing.
  if (ReadFrame() != engineFrame)
    state.SkipWithError("the hand-made frame differs from the engine's");
  state.counters["draws"] = double(modelViews.size());
  gGL.glDisableClientState(GL_NORMAL_ARRAY);
  gGL.glUseProgramObjectARB(0);
  gGL.glDeleteObjectARB(vs);
  gGL.glDeleteObjectARB(fs);
  gGL.glDeleteObjectARB(program);
  gGL.glDeleteBuffersARB(2, buffers);
  UnbindBufferObjectsGL();
  scene.device->InvalidateState();
  state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_forwardloop_1000Boxes_ByHand(benchmark::State& state)
{
  RunByHand(state, true);
}
BENCHMARK(BM_forwardloop_1000Boxes_ByHand)->Unit(benchmark::kMillisecond);

void BM_forwardloop_1000Boxes_ByHandArrayOrder(benchmark::State& state)
{
  RunByHand(state, false);
}
BENCHMARK(BM_forwardloop_1000Boxes_ByHandArrayOrder)->Unit(benchmark::kMillisecond);
}
