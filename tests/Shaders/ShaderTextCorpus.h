/*
 * Loads test shader files from the ENGINE_TEST_SHADER_TEXTS directory; a file that cannot be
 * opened reads as an empty string, so test for its existence separately.
 */
#pragma once
// The shader texts of tests/Shaders/ShaderTexts, read as bytes.

#include <fstream>
#include <sstream>
#include <string>

inline std::string ReadShaderText(const std::string& name)
{
  std::ifstream file(std::string(ENGINE_TEST_SHADER_TEXTS) + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

inline bool ShaderTextExists(const std::string& name)
{
  return std::ifstream(std::string(ENGINE_TEST_SHADER_TEXTS) + "/" + name).good();
}
