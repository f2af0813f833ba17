// Parsing shader text: the sample game's shader set (what a player parses at start-up)
// and a 2 MB text made mostly of program strings, beside a memchr line count over the
// same bytes (the least any pass over the text can cost).
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "Runtime/Shaders/ShaderParsing.h"

namespace
{
// Returns the full text of each .shader file directly inside the sample directory; subdirectories
// are not entered.
std::vector<std::string> SampleShaderSet()
{
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::directory_iterator(ENGINE_BENCH_SAMPLE_SHADERS))
    if (entry.path().extension() == ".shader")
      paths.push_back(entry.path());
  // Directory iteration has no specified order, so sorting keeps the parse order the same from run
  // to run.
  std::sort(paths.begin(), paths.end());
  std::vector<std::string> texts;
  for (const auto& path : paths)
  {
    // Binary mode avoids newline translation, so the text sizes equal the file sizes.
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    texts.push_back(bytes.str());
  }
  return texts;
}

// Subshaders of passes whose programs carry long texts for two APIs, about 2 MB in all.
const std::string& StringHeavyText()
{
  static const std::string text = [] {
    std::string program;
    // Ten lines of 46 bytes and fifty of 47 make a program body of 2,810 bytes.
    for (int line = 0; line < 60; ++line)
      program += "DP4 result.position.x, vertex.position, c[" + std::to_string(line) + "];\n";
    std::string out = "Shader \"Bench/Strings\" {\n  Properties { _Color (\"Color\", Color) = (1, 1, 1, 1) }\n";
    // The size is tested before a subshader is added, so the text ends a little past 2 MiB and
    // always on a whole subshader.
    while (out.size() < 2 * 1024 * 1024)
    {
      out += "  SubShader {\n    Pass {\n      ZWrite Off Blend SrcAlpha OneMinusSrcAlpha\n      Program \"vp\" {\n";
      // Both subprograms hold the same body and differ only in this prefix, so each subshader
      // carries 5,620 bytes of program lines.
      for (const char* api : {"opengl ", "d3d9 "})
      {
        out += "        SubProgram \"";
        out += api;
        out += "\" {\n          Keywords { \"SPOT\" }\n          Bind \"vertex\" Vertex\n          Vector 4 [_Color]\n          \"!!ARBvp1.0\n";
        out += program;
        out += "END\n\"\n        }\n";
      }
      out += "      }\n      SetTexture [_MainTex] { combine texture * primary }\n    }\n  }\n";
    }
    // Closes the Shader block opened before the loop; each subshader has closed its own braces.
    return out + "}\n";
  }();
  return text;
}

void BM_shaders_ParseSampleShaderSet(benchmark::State& state)
{
  // The files are read before timing starts, so disk access is not part of the result.
  const std::vector<std::string> texts = SampleShaderSet();
  size_t bytes = 0;
  for (const std::string& text : texts)
    bytes += text.size();
  for (auto _ : state)
    for (const std::string& text : texts)
    {
      // Errors and tree are new for each text, so nothing carries over between parses, and freeing
      // the tree is part of the measured time.
      ShaderErrors errors;
      std::unique_ptr<ParsedShader> tree;
      if (!ParseShaderTextTree(text.data(), text.size(), tree, errors, 0))
        state.SkipWithError("a sample shader does not parse");
      benchmark::DoNotOptimize(tree.get());
    }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
  // One iteration parses the whole set, so the reported time has to be divided by this count to
  // get the time per shader.
  state.counters["shaders"] = double(texts.size());
}
BENCHMARK(BM_shaders_ParseSampleShaderSet)->Unit(benchmark::kMicrosecond);

void BM_shaders_Parse2MBStrings(benchmark::State& state)
{
  const std::string& text = StringHeavyText();
  // The renderer number comes from the Arg values at the registration below.
  const int renderer = static_cast<int>(state.range(0));
  for (auto _ : state)
  {
    ShaderErrors errors;
    std::unique_ptr<ParsedShader> tree;
    if (!ParseShaderTextTree(text.data(), text.size(), tree, errors, renderer))
      state.SkipWithError("the text does not parse");
    benchmark::DoNotOptimize(tree.get());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
// 0: OpenGL keeps half the programs; 4: the null device keeps them all.
BENCHMARK(BM_shaders_Parse2MBStrings)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_shaders_MemchrLineCount2MB(benchmark::State& state)
{
  const std::string& text = StringHeavyText();
  for (auto _ : state)
  {
    size_t lines = 1;
    // The condition moves to the next newline and ++at steps past it. Once at equals end the
    // length is 0 and memchr returns null, which ends the loop. Since lines starts at 1, "a\nb\n"
    // counts as 3.
    for (const char* at = text.data(), *end = at + text.size(); (at = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)))) != nullptr; ++at)
      ++lines;
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_shaders_MemchrLineCount2MB)->Unit(benchmark::kMillisecond);
}
