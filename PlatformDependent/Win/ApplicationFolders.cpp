/*
 * Builds the folders scripts ask for from an installed table of source callbacks. The persistent
 * and temporary paths take a user folder, append a company/product subfolder made of cleaned
 * names, and create it on disk, so asking for them has a side effect. An empty text stands for
 * failure along the whole chain.
 */
#include "PlatformDependent/Win/ApplicationFolders.h"
#include "Runtime/Utilities/ServiceSlot.h"
#include "PlatformDependent/Win/File.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
bool IsAlphanumeric(unsigned char c)
{
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool IsWhiteSpace(unsigned char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsKept(unsigned char c)
{
  return IsAlphanumeric(c) || IsWhiteSpace(c);
}

constinit ServiceSlot<const ApplicationFolderSources> g_Sources;

const ApplicationFolderSources& Sources()
{
  static constexpr ApplicationFolderSources kNone = {nullptr, nullptr, nullptr, nullptr};
  const ApplicationFolderSources* sources = g_Sources.Get();
  return sources != nullptr ? *sources : kNone;
}

EngineString Call(EngineString (*source)())
{
  return source ? source() : EngineString();
}

// An existing folder named by the older rule wins, so data already stored there stays reachable;
// otherwise the newer name is used and created.
EngineString FolderBelow(const EngineString& base)
{
  if (base.empty())
    return EngineString();
  EngineString legacy = JoinPath(base, GetCompanyProductSubfolder(true));
  EngineString chosen = DirectoryExists(legacy) ? legacy : JoinPath(base, GetCompanyProductSubfolder(false));
  if (!CreateDirectoryRecursive(chosen))
    return EngineString();
  return chosen;
}
}

void SanitizeFolderName(EngineString& text)
{
  for (char& c : text)
    if (!IsKept((unsigned char)c))
      c = '_';
}

// The last byte has no successor, so "A.B" becomes "A._" (SanitizeFolderName gives "A_B") while
// "Inc." stays as it is.
void SanitizeFolderNameLegacy(EngineString& text)
{
  // From the end, so each test sees a byte not yet changed.
  for (std::size_t i = text.size(); i >= 1; --i)
    if (!IsKept((unsigned char)text[i - 1]) && i != text.size())
      text[i] = '_';
}

const ApplicationFolderSources* SetApplicationFolderSources(const ApplicationFolderSources* sources)
{
  return g_Sources.Install(sources);
}

EngineString GetApplicationDataPath()
{
  return Call(Sources().getDataFolderPath);
}

EngineString GetStreamingAssetsPath()
{
  return JoinPath(GetApplicationDataPath(), EngineString("StreamingAssets"));
}

EngineString GetCompanyProductSubfolder(bool legacy)
{
  EngineString company, product;
  // The null test must come first, since an uninstalled table yields null callbacks.
  if (Sources().getCompanyAndProductName == nullptr || !Sources().getCompanyAndProductName(company, product))
    return EngineString();
  if (legacy)
  {
    SanitizeFolderNameLegacy(company);
    SanitizeFolderNameLegacy(product);
  }
  else
  {
    SanitizeFolderName(company);
    SanitizeFolderName(product);
  }
  return JoinPath(company, product);
}

EngineString GetPersistentDataPath()
{
  return FolderBelow(Call(Sources().getUserLocalLowFolder));
}

EngineString GetTemporaryCachePath()
{
  return FolderBelow(Call(Sources().getUserTempFolder));
}
