// The text, path and number helpers on arbitrary text: [selector][text].
#include <cstring>
#include "FuzzSupport.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/UTF8.h"
#include "Runtime/Utilities/Word.h"

namespace
{
void WriteSeeds(FuzzSeeds& seeds)
{
  const char* const texts[] = {"Assets/Levels/level0.asset", "C:\\Game\\Data\\mainData", "../x/./y//z.tar.gz", "",
                               "3.5.1f2", "-12345", "  1.5e3", "left shift", "joystick 1 button 3", "h\xC3\xA9llo \xF0\x9F\x98\x80",
                               "\xED\xA0\x80\xC0\xAF", "a,b,,c", "m_Array.Array.data[0]"};
  for (int selector = 0; selector < 4; ++selector)
    for (const char* text : texts)
      seeds.Add(std::string(1, char(selector)) + text);
}

// The selector picks one family of helpers. Results are mostly discarded, as running the helpers
// on odd text is the point.
void Exercise(const std::string& text, int selector)
{
  EngineString value(text.c_str(), text.size());
  switch (selector % 4)
  {
    case 0:
    {
      EngineString path = value;
      // Done first so that the helpers below see forward slashes; JoinPath still gets the
      // unconverted text as its second part. The reverse conversion comes last because it changes
      // path again.
      ConvertBackslashesToSlashes(path);
      (void)GetPathExtension(path);
      (void)StripExtension(path);
      (void)ParentPathOf(path);
      (void)PathLeafName(path);
      (void)JoinPath(path, value);
      (void)AppendExtension(path, "asset");
      (void)IsPathInsideFolder(path, ParentPathOf(path));
      ConvertSlashesToBackslashes(path);
      break;
    }
    case 1:
    {
      UTF16Array units;
      if (UTF8ToUTF16Array(value, units))
      {
        EngineString back;
        UTF16ArrayToUTF8(units, back);
      }
      // Only eight units of room, so longer texts have to stop at the bound.
      char16_t small[8];
      size_t count = 0, consumed = 0;
      ConvertUTF8ToUTF16Bounded(text.data(), text.size(), small, 8, count, &consumed);
      // The unit count rounds up but only whole units are copied and converted: five bytes make
      // three units, of which two are filled and passed on.
      std::vector<char16_t> raw((text.size() + 1) / 2);
      if (!raw.empty())
        std::memcpy(raw.data(), text.data(), text.size() / 2 * 2);
      // UTF-8 needs at most three bytes for one UTF-16 unit, so four per unit is enough, and the
      // extra four keep the buffer non-empty for empty text.
      std::vector<char> utf8(raw.size() * 4 + 4);
      size_t written = 0;
      ConvertUTF16ToUTF8(raw.data(), text.size() / 2, utf8.data(), written);
      break;
    }
    case 2:
    {
      // Helpers given this pointer see the text only up to its first zero byte.
      const char* c = value.c_str();
      (void)ParseDecimalInt(c);
      (void)IsNumericText(value);
      int consumed = 0;
      (void)ParseSimpleFloat(c, &consumed);
      (void)VersionTextToNumber(value);
      bool endsWithZero = false;
      (void)IsArrayElementZeroName(c, std::strlen(c), 1, &endsWithZero);
      (void)KeyNameToKeyCode(value);
      break;
    }
    default:
    {
      const char* c = value.c_str();
      // Measured with strlen so that both halves stay inside the terminated string: "abcde" gives
      // "ab" and "cde".
      const size_t half = std::strlen(c) / 2;
      EngineString first(c, half), second(c + half);
      (void)CompareIgnoringCase(first, second);
      (void)TextStartsWith(c, first.c_str());
      EngineString replaced = value;
      // A text of one character or none leaves first empty, and an empty search string is not
      // passed on.
      if (!first.empty())
        ReplaceAllInString(replaced, first, second);
      (void)TrimCharacters(value, " \t,");
      (void)SplitText(text.data(), text.size(), ',');
      (void)FindLineAfter(value, second.c_str());
      break;
    }
  }
}
}
ENGINE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size == 0)
    return 0;
  // The comma expression fills the key name tables once per process, before Exercise can look up a
  // key name.
  static bool keyNames = (InitializeKeyNameTables(), true);
  (void)keyNames;
  Exercise(std::string(reinterpret_cast<const char*>(data) + 1, size - 1), data[0]);
  return 0;
}
