#pragma once
// A fontconfig configuration of its own for a test: only the DejaVu and
// Liberation folders, with the metric-compatible aliases, and a cache folder in
// a temporary directory. FONTCONFIG_FILE points at it while an engine is made
// and is put back at once.

#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include "Platform/FreeType/FreeTypeFontEngine.h"

constexpr const char* kDejaVuSansPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

inline std::vector<char> ReadFontFile(const char* path)
{
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class TestFontConfig
{
public:
  TestFontConfig()
  {
    char pattern[] = "/tmp/engine-fontconfig-XXXXXX";
    const char* made = mkdtemp(pattern);
    m_Folder = made != nullptr ? made : "";
    std::ofstream conf(m_Folder + "/fonts.conf");
    conf << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
         << "  <dir>/usr/share/fonts/truetype/dejavu</dir>\n"
         << "  <dir>/usr/share/fonts/truetype/liberation2</dir>\n"
         << "  <cachedir>" << m_Folder << "/cache</cachedir>\n"
         << "  <include ignore_missing=\"yes\">/usr/share/fontconfig/conf.avail/30-metric-aliases.conf</include>\n"
         << "</fontconfig>\n";
  }
  ~TestFontConfig()
  {
    std::error_code ignored;
    if (!m_Folder.empty())
      std::filesystem::remove_all(m_Folder, ignored);
  }
  std::unique_ptr<FontEngine> MakeEngine() const
  {
    const char* old = std::getenv("FONTCONFIG_FILE");
    std::string saved = old != nullptr ? old : "";
    setenv("FONTCONFIG_FILE", (m_Folder + "/fonts.conf").c_str(), 1);
    std::unique_ptr<FontEngine> engine = CreateFreeTypeFontEngine();
    // The configuration is read on the first search.
    engine->FindFace("DejaVu Sans", 0);
    if (old != nullptr)
      setenv("FONTCONFIG_FILE", saved.c_str(), 1);
    else
      unsetenv("FONTCONFIG_FILE");
    return engine;
  }
  static bool HaveDejaVu() { return std::filesystem::exists(kDejaVuSansPath); }

private:
  std::string m_Folder;
};
