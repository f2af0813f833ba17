#pragma once
// Standard output and error of the process, their redirection into a file, and
// the few other C runtime services the log needs.

#include <cstdio>

struct StandardStreamRedirection
{
  int savedOutput = -1;   // descriptor copies of the original streams, -1 when none
  int savedError = -1;
  bool active = false;
};

// Appends standard output and standard error to the file at path (both unbuffered,
// error sharing output's descriptor); with truncate the file is emptied first. On
// failure everything is restored and false is returned.
bool RedirectStandardStreamsToFile(const char* path, StandardStreamRedirection& state, bool truncate = false);
// Puts the saved descriptors back as standard output and error; safe to call twice.
void RestoreStandardStreams(StandardStreamRedirection& state);

FILE* GetStandardOutputStream();
// Writes all of the bytes to a descriptor (a saved standard stream), retrying short writes.
void WriteToDescriptor(int descriptor, const char* bytes, size_t length);
// Null when the variable is not set.
const char* GetEnvironmentValue(const char* name);
// Sets (value non-null) or removes the variable for this process.
void SetEnvironmentValue(const char* name, const char* value);
// True when another running process writes its log into the file at path (two copies of
// a game in one folder): a redirected log holds a lock on its file until it is closed.
bool IsLogFileInUse(const char* path);
// True when the file is gone afterwards (also when it never existed).
bool RemoveFileIfExists(const char* path);
