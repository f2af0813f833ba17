/*
 * Collects error details, composes the final error report and ends the process, and also opens
 * checked URLs. Detail texts go to the console and to a shared store, which FormatFatalErrorText
 * reads back behind the message. ShowFatalErrorAndExit writes that report to standard error before
 * it tries a box, so a failing display cannot lose it. The silent flag and the toolkit maker are
 * file-wide state and have effect only when set before the fatal error.
 */
#include "PlatformDependent/WinPlayer/FatalError.h"
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <algorithm>
#include "Platform/Dialog/DialogToolkit.h"
#include "Platform/WinAPI/PlatformChildProcess.h"
#include "Platform/WinAPI/PlatformMessageBox.h"
#include "PlatformDependent/WinPlayer/ShellState.h"
#include "Runtime/Utilities/ErrorDetails.h"
#include "Runtime/Utilities/FatalExit.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
bool s_SilentCrashes = false;
FatalErrorDialogToolkitMaker s_DialogToolkitMaker = nullptr;

const int kErrorTextControl = 1000;
const int kErrorOkButton = 1;

class ErrorBoxHandler : public DialogEventHandler
{
public:
  explicit ErrorBoxHandler(DialogWindow& dialog) : m_Dialog(dialog) {}
  void OnDialogEvent(const DialogEvent& event) override
  {
    if (event.kind == kDialogEventClose || (event.kind == kDialogEventCommand && event.control == kErrorOkButton))
      m_Dialog.EndModal(0);
  }

private:
  DialogWindow& m_Dialog;
};

// The prefix must be given in lower case, since only the text's letters are folded. A text shorter
// than the prefix mismatches at its terminator, so nothing past it is read.
bool StartsWithIgnoringCase(const char* text, const char* prefix)
{
  for (; *prefix != '\0'; ++text, ++prefix)
  {
    char a = *text, b = *prefix;
    if (a >= 'A' && a <= 'Z')
      a = char(a - 'A' + 'a');
    if (a != b)
      return false;
  }
  return true;
}
}

void SetSilentCrashes(bool silent)
{
  s_SilentCrashes = silent;
}

bool IsSilentCrashes()
{
  return s_SilentCrashes;
}

// When the text is too long, text[maxBytes] is still inside it and tells whether the cut splits a
// character. With a two-byte character at offsets 4 and 5 and maxBytes 5, byte 5 is a continuation
// byte, so the cut moves back to 4 and the character is dropped whole.
std::size_t Utf8PrefixLength(const char* text, std::size_t length, std::size_t maxBytes)
{
  if (length <= maxBytes)
    return length;
  std::size_t cut = maxBytes;
  // Back up over continuation bytes to the lead byte of the sequence the cut splits.
  while (cut > 0 && ((unsigned char)text[cut] & 0xC0) == 0x80)
    --cut;
  return cut;
}

void LogErrorDetailText(const char* text)
{
  if (text == nullptr)
    text = "";
  std::size_t length = Utf8PrefixLength(text, std::strlen(text), 2047);
  std::string entry(text, length);
  ConsolePrintf("%s\n", entry.c_str());
  LogErrorDetail(entry.c_str());
}

void LogErrorDetailFormatted(const char* format, ...)
{
  // Larger than the 2047 bytes kept later, so an overlong text arrives there with bytes beyond the
  // limit. Were it cut to 2047 here, the later step would see a fitting length and miss a split
  // character.
  char buffer[2048 + 4];
  va_list args;
  va_start(args, format);
  int written = std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  if (written < 0)
    buffer[0] = '\0';
  LogErrorDetailText(buffer);
}

EngineString FormatFatalErrorText(const char* message)
{
  EngineString text(message != nullptr ? message : "");
  text += "\nDetails:\n";
  EngineString details = GetErrorDetails();
  while (!details.empty() && details.back() == '\n')
    details.pop_back();
  // Windows line ends inside a detail become plain ones on a terminal.
  for (std::size_t at = details.find("\r\n"); at != EngineString::npos; at = details.find("\r\n", at))
    details.erase(at, 1);
  text += details;
  return text;
}

void SetFatalErrorDialogToolkitMaker(FatalErrorDialogToolkitMaker maker)
{
  s_DialogToolkitMaker = maker;
}

bool ShowErrorBoxWithDialogs(DialogToolkit& toolkit, const char* title, const char* text)
{
  // Sized in dialog units from the text: its longest line and its line count, within
  // what a screen holds.
  int lines = 1, longest = 0, current = 0;
  // Continuation bytes are left out of the count, so the width follows characters, not bytes.
  for (const char* c = text; *c != '\0'; ++c)
  {
    if (*c == '\n')
    {
      ++lines;
      current = 0;
    }
    else if (((unsigned char)*c & 0xC0) != 0x80)
      longest = std::max(longest, ++current);
  }
  // For a longest line of 50 characters and 3 lines, the text is 200 by 27 units, the button
  // starts at (157, 41) and the whole dialog is 214 by 62.
  DialogRect textUnits = {7, 7, std::clamp(longest * 4, 160, 440), std::clamp(lines * 9, 18, 300)};
  DialogRect okUnits = {textUnits.x + textUnits.width - 50, textUnits.y + textUnits.height + 7, 50, 14};
  DialogRect textRect = DialogUnitsToPixels(textUnits);
  DialogRect okRect = DialogUnitsToPixels(okUnits);
  DialogRect whole = DialogUnitsToPixels({0, 0, textUnits.width + 14, okUnits.y + okUnits.height + 7});
  std::unique_ptr<DialogWindow> dialog = toolkit.CreateDialog(title, whole.width, whole.height, nullptr);
  if (dialog == nullptr)
    return false;
  if (!dialog->AddControl(kErrorTextControl, kDialogLabel, 0, textRect, text) ||
      !dialog->AddControl(kErrorOkButton, kDialogDefaultButton, 0, okRect, "OK"))
    return false;
  dialog->CenterOnOwner();
  dialog->BringToFront();
  ErrorBoxHandler handler(*dialog);
  dialog->RunModal(handler);
  return true;
}

void ShowFatalErrorAndExit(const char* message)
{
  EngineString text = FormatFatalErrorText(message);
  FlushLogStreams();
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
  if (!s_SilentCrashes && !gBatchMode && PlatformHasDisplay())
  {
    bool shown = false;
    if (s_DialogToolkitMaker != nullptr)
    {
      std::string error;
      std::unique_ptr<DialogToolkit> toolkit = s_DialogToolkitMaker(error);
      shown = toolkit != nullptr && ShowErrorBoxWithDialogs(*toolkit, "Error", text.c_str());
    }
    // Reached with no maker, no toolkit or a dialog that could not be built, so the text still
    // goes to a box.
    if (!shown)
      PlatformShowErrorMessageBox("Error", text.c_str());
  }
  FatalExit(1);
}

bool IsOpenableURL(const char* url)
{
  if (url == nullptr)
    return false;
  for (const char* c = url; *c != '\0'; ++c)
    if ((unsigned char)*c < 0x20 || *c == 0x7F)
      return false;
  return StartsWithIgnoringCase(url, "http://") || StartsWithIgnoringCase(url, "https://") || StartsWithIgnoringCase(url, "mailto:");
}

void OpenURL(const char* url)
{
  if (!IsOpenableURL(url))
  {
    ConsolePrintf("OpenURL refused a URL that is not http, https or mailto\n");
    return;
  }
  // The check above requires a known scheme at the start, so the opener cannot take the text for
  // an option.
  std::vector<std::string> arguments = {"xdg-open", url};
  if (!StartDetachedProcess(arguments))
    ConsolePrintf("OpenURL failed with error %i\n", 127);
}
