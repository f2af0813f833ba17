/*
 * Checks a GL context system built on EGL: the pixel formats it offers, object sharing between
 * contexts, and the rule that a drawable takes one format. Each test makes its own hidden
 * drawable, which needs no window, and releases it at the end. Contexts are created against a
 * drawable, made current together with it, and deleted before it. GL functions are looked up
 * through the system under test once a context is current. Where no context system can be created,
 * the tests are skipped with the reason it gave.
 */
#include "Platform/EGL/EGLContextSystem.h"

#include <GL/gl.h>
#include <algorithm>
#include <gtest/gtest.h>
#include <thread>

namespace
{
typedef const GLubyte* (*GetStringProc)(GLenum);
typedef void (*GenTexturesProc)(GLsizei, GLuint*);
typedef GLboolean (*IsTextureProc)(GLuint);
typedef void (*BindTextureProc)(GLenum, GLuint);

class EGLContextSystemTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string reason;
    m_System = CreateEGLContextSystem(reason);
    if (m_System == nullptr)
      GTEST_SKIP() << reason;
  }

  std::unique_ptr<GLContextSystem> m_System;
};

TEST_F(EGLContextSystemTest, OffersTheEngineFramebufferWithAndWithoutSamples)
{
  GLDrawable* hidden = m_System->CreateHiddenDrawable(32, 32);
  ASSERT_NE(hidden, nullptr);
  std::vector<GLPixelFormat> formats = m_System->ChoosePixelFormats(*hidden, true);
  ASSERT_FALSE(formats.empty());
  bool plain = false;
  for (const GLPixelFormat& format : formats)
  {
    EXPECT_NE(format.id, 0);
    // One format without samples is enough; multisampled ones may or may not be present.
    plain |= format.samples == 0;
  }
  EXPECT_TRUE(plain);
  EXPECT_EQ(m_System->ChooseDefaultPixelFormat(*hidden, true).samples, 0);
  const bool multisampled = std::any_of(formats.begin(), formats.end(), [](const GLPixelFormat& f) { return f.samples > 0; });
  // The extension must be advertised exactly when a multisampled format is offered, so the two
  // answers cannot contradict each other.
  EXPECT_EQ(m_System->GetExtensionsString().find("WGL_ARB_multisample") != std::string::npos, multisampled);
  m_System->ReleaseDrawable(hidden);
}

TEST_F(EGLContextSystemTest, SharedContextsSeeEachOthersObjectsOnAnyThread)
{
  GLDrawable* master = m_System->CreateHiddenDrawable(32, 32);
  ASSERT_NE(master, nullptr);
  GLNativeContext first = m_System->CreateContext(*master, nullptr);
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(m_System->MakeCurrent(master, first));
  EXPECT_EQ(m_System->GetCurrentDrawable(), master);
  auto genTextures = reinterpret_cast<GenTexturesProc>(m_System->GetProcAddress("glGenTextures"));
  auto bindTexture = reinterpret_cast<BindTextureProc>(m_System->GetProcAddress("glBindTexture"));
  auto isTexture = reinterpret_cast<IsTextureProc>(m_System->GetProcAddress("glIsTexture"));
  auto getString = reinterpret_cast<GetStringProc>(m_System->GetProcAddress("glGetString"));
  GLuint texture = 0;
  genTextures(1, &texture);
  // glIsTexture is true only for a name that has been bound at least once, so generating it would
  // not be enough.
  bindTexture(GL_TEXTURE_2D, texture);
  ASSERT_TRUE(m_System->MakeCurrent(nullptr, nullptr));
  EXPECT_EQ(m_System->GetCurrentContext(), nullptr);

  // A second context made and used on another thread: desktop OpenGL there too.
  std::string version;
  bool shared = false;
  // The thread only records its results, and they are checked after join, when nothing else is
  // writing them.
  std::thread other([&] {
    GLDrawable* surface = m_System->CreateHiddenDrawable(16, 16);
    GLNativeContext second = m_System->CreateContext(*surface, first);
    if (second != nullptr && m_System->MakeCurrent(surface, second))
    {
      version = reinterpret_cast<const char*>(getString(GL_VERSION));
      shared = isTexture(texture) == GL_TRUE;
      // The context is detached from this thread before it is deleted.
      m_System->MakeCurrent(nullptr, nullptr);
    }
    m_System->DeleteContext(second);
    m_System->ReleaseDrawable(surface);
  });
  other.join();
  EXPECT_TRUE(shared);
  // OpenGL ES contexts name themselves in the version string. An empty string would pass this
  // check, so the next one rules it out.
  EXPECT_EQ(version.find("OpenGL ES"), std::string::npos) << version;
  EXPECT_FALSE(version.empty());
  m_System->DeleteContext(first);
  m_System->ReleaseDrawable(master);
}

TEST_F(EGLContextSystemTest, AFormatIsGivenOnce)
{
  GLDrawable* hidden = m_System->CreateHiddenDrawable(8, 8);
  GLPixelFormat format = m_System->ChooseDefaultPixelFormat(*hidden, false);
  EXPECT_TRUE(m_System->SetPixelFormat(*hidden, format));
  // Starts equal to the chosen format. If the loop finds no other id, the refusal cannot be tried
  // and the check is left out.
  GLPixelFormat other = format;
  for (const GLPixelFormat& f : m_System->ChoosePixelFormats(*hidden, false))
    if (f.id != format.id)
      other = f;
  if (other.id != format.id)
  {
    EXPECT_FALSE(m_System->SetPixelFormat(*hidden, other));
  }
  m_System->ReleaseDrawable(hidden);
}
}
