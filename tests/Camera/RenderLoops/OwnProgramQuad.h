#pragma once
// A user's own programs on the lit scene's MeshRenderer, for the picture tests of the
// vertex attributes on each device: a normal-mapped quad whose GLSL program names its
// tangent attribute itself, and an assembly pass that binds every channel to a generic
// attribute. Drawn on whatever device is current.

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "Camera/RenderLoops/LitSceneSupport.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace OwnPrograms
{
constexpr int kSize = 64;
inline const char* const kFlatState = "ZTest Always ZWrite Off Cull Off Lighting Off Fog { Mode Off }\n";

// The normal map's texel m (its normal along the tangent) taken into object space as
// m.x * t + m.y * cross(n, t) + m.z * n and shown as w * 0.5 + 0.5: the tangent (1, 0, 0)
// gives (255, 127, 127), a tangent that never arrives (128, 128, 128). The program calls
// the tangent attribute by the given name.
inline std::string NormalMappedShader(const std::string& tangent)
{
  const std::string shade = "vec3 w = m.x * t + m.y * cross(n, t) + m.z * n; gl_FragColor = vec4(w * 0.5 + 0.5, 1.0); }\n#endif\n";
  return std::string("Shader \"Test/OwnTangentName\" { Properties { _BumpMap (\"Normals\", 2D) = \"bump\" {} }\n") +
         // OpenGL
         "SubShader { Pass { " + kFlatState +
         "Program \"vp\" { SubProgram \"opengl \" { Bind \"vertex\" Vertex Bind \"normal\" Normal Bind \"texcoord\" TexCoord0\n"
         "\"!!GLSL\n#ifdef VERTEX\nattribute vec4 " + tangent + ";\nvarying vec2 uv;\nvarying vec3 t;\nvarying vec3 n;\n"
         "void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; uv = gl_MultiTexCoord0.xy; t = " + tangent + ".xyz; n = gl_Normal; }\n#endif\n"
         "#ifdef FRAGMENT\nvarying vec2 uv;\nvarying vec3 t;\nvarying vec3 n;\nuniform sampler2D _BumpMap;\n"
         "void main() { vec3 m = texture2D(_BumpMap, uv).xyz * 2.0 - 1.0; " + shade + "\" } } } }\n" +
         // OpenGL ES 2.0
         "SubShader { Pass { " + kFlatState +
         "Program \"vp\" { SubProgram \"gles \" { Bind \"vertex\" Vertex Bind \"normal\" Normal Bind \"texcoord\" TexCoord0\n"
         "\"!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nattribute vec3 _glesNormal;\nattribute vec4 _glesMultiTexCoord0;\n"
         "attribute highp vec4 " + tangent + ";\nuniform mat4 glstate_matrix_mvp;\nvarying highp vec2 uv;\nvarying highp vec3 t;\nvarying highp vec3 n;\n"
         "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; t = " + tangent + ".xyz; n = _glesNormal; }\n#endif\n"
         "#ifdef FRAGMENT\nvarying highp vec2 uv;\nvarying highp vec3 t;\nvarying highp vec3 n;\nuniform sampler2D _BumpMap;\n"
         "void main() { highp vec3 m = texture2D(_BumpMap, uv).xyz * 2.0 - 1.0; highp " + shade + "\" } } } } }";
}

// Every channel through a generic attribute: position from 0, colour from 3, normal from
// 5, uv0 from 8; shown as (colour red, -normal.z / 2, uv0 y).
inline std::string GenericTargetsShader()
{
  return std::string("Shader \"Test/GenericTargets\" { SubShader { Pass { ") + kFlatState +
         "Program \"vp\" { SubProgram \"opengl \" { Bind \"vertex\" Attr0 Bind \"color\" Attr3 Bind \"normal\" Attr5 Bind \"texcoord\" Attr8\n"
         "\"!!ARBvp1.0\nPARAM c[4] = { state.matrix.mvp };\n"
         "DP4 result.position.x, vertex.attrib[0], c[0];\nDP4 result.position.y, vertex.attrib[0], c[1];\n"
         "DP4 result.position.z, vertex.attrib[0], c[2];\nDP4 result.position.w, vertex.attrib[0], c[3];\n"
         "MOV result.color, vertex.attrib[3];\nMOV result.texcoord[1], vertex.attrib[5];\nMOV result.texcoord[0], vertex.attrib[8];\nEND\n\" } }\n"
         "Program \"fp\" { SubProgram \"opengl \" {\n"
         "\"!!ARBfp1.0\nPARAM k = { -0.5, 1, 0, 0 };\nTEMP r;\nMOV r.x, fragment.color.x;\nMUL r.y, fragment.texcoord[1].z, k.x;\n"
         "MOV r.z, fragment.texcoord[0].y;\nMOV r.w, k.y;\nMOV result.color, r;\nEND\n\" } } } } }";
}

// The lit scene's renderer showing a quad facing the camera, with tangents (1, 0, 0, 1),
// normals (0, 0, -1), colour red 0.2 and uv0 (0.5, 0.75) at every corner, drawn by the
// shader with a 1 x 1 normal map of (255, 128, 128).
class OwnProgramQuad
{
public:
  explicit OwnProgramQuad(const std::string& shader)
  {
    m_Scene.Build(kSize, shader.c_str());
    Mesh& quad = *m_Scene.mesh;
    quad.Clear();
    const Vector3f vertices[4] = {Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(1, 1, 0), Vector3f(-1, 1, 0)};
    const Vector3f normals[4] = {Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1)};
    const Vector4f tangents[4] = {Vector4f(1, 0, 0, 1), Vector4f(1, 0, 0, 1), Vector4f(1, 0, 0, 1), Vector4f(1, 0, 0, 1)};
    const ColorRGBAf colors[4] = {ColorRGBAf(0.2f, 0.9f, 0.9f, 1), ColorRGBAf(0.2f, 0.9f, 0.9f, 1), ColorRGBAf(0.2f, 0.9f, 0.9f, 1),
                                  ColorRGBAf(0.2f, 0.9f, 0.9f, 1)};
    const Vector2f uv[4] = {Vector2f(0.5f, 0.75f), Vector2f(0.5f, 0.75f), Vector2f(0.5f, 0.75f), Vector2f(0.5f, 0.75f)};
    const uint32_t triangles[6] = {0, 1, 2, 0, 2, 3};
    quad.SetVertices(vertices, 4);
    quad.SetNormals(normals, 4);
    quad.SetTangents(tangents, 4);
    quad.SetColors(colors, 4);
    quad.SetUv(0, uv, 4);
    quad.SetTrianglesOrStrip(triangles, 6, 0, false);
    TransformOf(m_Scene.renderer->GetGameObjectPtr())->SetLocalEulerAngles(Vector3f(0, 0, 0));
    m_Bump = static_cast<Texture2D*>(CreateObjectOfClass(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Bump->Reset();
    m_Bump->InitTexture(1, 1, kTexFormatRGBA32, 0, 1);
    uint8_t* texel = m_Bump->GetRawImageData();
    texel[0] = 255, texel[1] = 128, texel[2] = 128, texel[3] = 255;
    m_Bump->UploadTexture(false);
    static const FastPropertyName bump("_BumpMap");
    m_Scene.material->SetTexture(bump.index, m_Bump);
  }
  ~OwnProgramQuad() { DeleteObject(m_Bump); }
  void Render()
  {
    m_Scene.RenderFrame();
    RenderTexture::SetActive(nullptr);
  }

private:
  LitScene m_Scene;
  Texture2D* m_Bump = nullptr;
};

// The quad covers the middle of the picture: every pixel there has the colour.
inline void ExpectMiddleIs(const std::vector<uint8_t>& rgba, int r, int g, int b, const std::string& what)
{
  int wrong = 0;
  for (int y = kSize / 2 - 6; y < kSize / 2 + 6; ++y)
    for (int x = kSize / 2 - 6; x < kSize / 2 + 6; ++x)
    {
      const uint8_t* p = &rgba[(size_t(y) * kSize + x) * 4];
      wrong += std::abs(p[0] - r) > 2 || std::abs(p[1] - g) > 2 || std::abs(p[2] - b) > 2;
    }
  const uint8_t* middle = &rgba[(size_t(kSize / 2) * kSize + kSize / 2) * 4];
  EXPECT_EQ(wrong, 0) << what << ": the middle shows " << int(middle[0]) << ", " << int(middle[1]) << ", " << int(middle[2]);
}

// The normal-mapped quad drawn with its tangent attribute called TANGENT in three cases:
// the tangents arrive in each.
inline void ExpectEveryTangentNameCarriesTheTangents(const std::function<std::vector<uint8_t>()>& readPixels)
{
  for (const char* name : {"TANGENT", "tangent", "Tangent"})
  {
    OwnProgramQuad quad(NormalMappedShader(name));
    quad.Render();
    ExpectMiddleIs(readPixels(), 255, 127, 127, name);
  }
}
} // namespace OwnPrograms
