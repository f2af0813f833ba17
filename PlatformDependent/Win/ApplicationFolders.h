#pragma once
// The folders scripts ask for, and the rules that make folder names of the company
// and product names.
#include "Runtime/Utilities/EngineString.h"

// Bytes that are neither ASCII letters/digits nor white space become '_'.
void SanitizeFolderName(EngineString& text);
// The older rule: each such byte turns the byte after it into '_'.
void SanitizeFolderNameLegacy(EngineString& text);

// Where the folders come from: the player's data folder and settings, and the user's
// folders from the shell, installed as one table the installer keeps alive. Until
// one is installed (and for a null entry) a source gives the empty text.
struct ApplicationFolderSources
{
  EngineString (*getDataFolderPath)();
  // False while the player settings have not been loaded.
  bool (*getCompanyAndProductName)(EngineString& company, EngineString& product);
  EngineString (*getUserLocalLowFolder)();
  EngineString (*getUserTempFolder)();
};
// Returns the table installed before; null uninstalls.
const ApplicationFolderSources* SetApplicationFolderSources(const ApplicationFolderSources* sources);

EngineString GetApplicationDataPath();
EngineString GetStreamingAssetsPath();
EngineString GetCompanyProductSubfolder(bool legacy);
EngineString GetPersistentDataPath();
EngineString GetTemporaryCachePath();
