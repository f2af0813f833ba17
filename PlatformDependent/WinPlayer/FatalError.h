#pragma once
// Fatal errors of the shell: the collected details, the error box and the exit, and
// the other small services the shell's parts share.
#include <memory>
#include <string>
#include "Runtime/Utilities/EngineString.h"

class DialogToolkit;

void SetSilentCrashes(bool silent);
bool IsSilentCrashes();

// Formats into 2048 bytes (longer text is cut, never inside a UTF-8 sequence), writes
// it with "%s\n" to the console and appends it as one line of the error details
// (Runtime/Utilities/ErrorDetails).
void LogErrorDetailFormatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same for a text used as it stands, never as a format.
void LogErrorDetailText(const char* text);
// The longest prefix of at most maxBytes that ends on a whole UTF-8 sequence.
std::size_t Utf8PrefixLength(const char* text, std::size_t length, std::size_t maxBytes);

// The message and its details always go to standard error; with a display, and neither
// silent nor in batch mode, an error box shows them too (drawn by the dialog toolkit
// the maker gives, else the plain message box). Then the log is flushed and
// the process ends with code 1 at once: no shutdown step or static destructor runs
// while other threads may still be working.
[[noreturn]] void ShowFatalErrorAndExit(const char* message);
// The dialog toolkit the error box is drawn with (the shell's, over the display);
// null, or a maker that gives none, leaves the plain message box.
typedef std::unique_ptr<DialogToolkit> (*FatalErrorDialogToolkitMaker)(std::string& error);
void SetFatalErrorDialogToolkitMaker(FatalErrorDialogToolkitMaker maker);
// The error box over a toolkit: the text and an OK button, run until OK or a close.
// False when the dialog could not be made.
bool ShowErrorBoxWithDialogs(DialogToolkit& toolkit, const char* title, const char* text);
// What the error box and standard error show.
EngineString FormatFatalErrorText(const char* message);

// Only http, https and mailto URLs are handed to the desktop's URL opener; anything
// else (file:, javascript:, a bare path, an option-looking text) is refused with a
// console line, as is a failure to start the opener. The game never sees an error.
bool IsOpenableURL(const char* url);
void OpenURL(const char* url);
