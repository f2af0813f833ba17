/*
 * Answers the download interface straight from public fields, with no network or thread, so a
 * change made by the test shows on the very next call.
 */
#pragma once
// A download the test fills by hand: its bytes, progress and time left are fields;
// references are counted, locks do nothing.
#include <string>
#include <vector>
#include "Runtime/WebStream/WWW.h"

class FakeDownload : public WWW
{
public:
  explicit FakeDownload(const char* url) : WWW(false, 0), m_Url(url) {}
  std::vector<UInt8> bytes;
  float progress = 0;
  double secondsLeft = 0.0;
  // Starts at 1 for the creator. Release only counts down and never deletes, so the object may
  // live on the stack and the count can still be checked afterwards.
  int refs = 1;
  void AddRef() override { ++refs; }
  void Release() override { --refs; }
  const UInt8* GetData() override { return bytes.data(); }
  const UInt8* GetDataNoWait() override { return bytes.data(); }
  UInt64 GetSize() override { return bytes.size(); }
  UInt64 GetSizeNoWait() override { return bytes.size(); }
  double GetSecondsLeft() override { return secondsLeft; }
  void LockData() override {}
  void UnlockData() override {}
  void Cancel() override {}
  // Done means exactly 1.0f; at 0.99f the download is still running, though CheckDataReady says
  // true at any progress.
  bool IsDone() override { return progress == 1.0f; }
  float GetProgress() override { return progress; }
  float GetUploadProgress() override { return 0; }
  EngineString GetError() override { return EngineString(); }
  const char* GetUrl() override { return m_Url.c_str(); }
  bool CheckDataReady() override { return true; }
  void WaitUntilDone() override {}
  int GetKind() override { return 0; }

private:
  std::string m_Url;
};
