// Build tool: turns a game description into its data files.
//   zentu_build_game_data <description file> <data folder> [<shader folder>]
// A broken shader text in the shader folder stops the build before anything is written.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "SampleGame/Builder/BuiltinResourcesFile.h"
#include "SampleGame/Builder/GameDescription.h"
#include "SampleGame/Builder/OggMovieWriter.h"
#include "SampleGame/Builder/SampleBanner.h"
#include "SampleGame/Builder/SampleBundleFile.h"
#include "SampleGame/Builder/ShaderTextCheck.h"

namespace
{
  bool WriteSampleMovie(const std::string& path, std::string& error)
  {
    OggMovieSettings settings;
    settings.width = 160;
    settings.height = 120;
    settings.frames = 15;
    settings.framesPerSecond = 10;
    settings.audioChannels = 2;
    settings.durationComment = "1.5";
    const std::vector<uint8_t> movie = WriteOggMovie(settings);
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(movie.data()), std::streamsize(movie.size()));
    if (movie.empty() || !out)
    {
      error = "Cannot write the sample movie " + path;
      return false;
    }
    return true;
  }
}

int main(int argumentCount, char** arguments)
{
  if (argumentCount != 3 && argumentCount != 4)
  {
    std::fprintf(stderr, "usage: %s <description file> <data folder> [<shader folder>]\n", arguments[0]);
    return 2;
  }
  std::string error;
  if (argumentCount == 4 && !CheckShaderTexts(arguments[3], error))
  {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::ifstream file(arguments[1], std::ios::binary);
  if (!file)
  {
    std::fprintf(stderr, "%s: cannot be read\n", arguments[1]);
    return 1;
  }
  std::stringstream text;
  text << file.rdbuf();
  GameDescription game;
  if (argumentCount == 4)
    game.shaderFolder = arguments[3];
  if (!ParseGameDescription(text.str(), game, error))
  {
    std::fprintf(stderr, "%s:%s\n", arguments[1], error.c_str());
    return 1;
  }
  std::error_code ignored;
  std::filesystem::create_directories(arguments[2], ignored);
  if (!WriteGameData(game, arguments[2], error))
  {
    std::fprintf(stderr, "%s: %s\n", arguments[1], error.c_str());
    return 1;
  }
  // The player looks for its built-in objects in the data folder's "Resources".
  if (!WriteBuiltinResourcesFile(std::string(arguments[2]) + "/Resources/zentu default resources", game.shaderFolder, error))
  {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  // The configuration dialog's banner.
  if (!WriteBannerBMP(std::string(arguments[2]) + "/ScreenSelector.bmp", error))
  {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  // Asked for by the game through the download cache, with a file:// URL.
  if (!WriteSampleBundleFile(std::string(arguments[2]) + "/Bundles/postcard.zentu3d", error))
  {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  // A short movie with sound, streamed by the game from its StreamingAssets.
  if (!WriteSampleMovie(std::string(arguments[2]) + "/StreamingAssets/clip.ogv", error))
  {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return 0;
}
