#pragma once
// At most one running player per executable name ("-single-instance"): a later copy
// hands the first one a text and exits. The lock and the hand-over channel come from
// the platform's instance guard.
#include <memory>
#include "Runtime/Utilities/EngineString.h"

struct PlatformInstanceGuard;

// The executable path as typed, '\' turned into '/', its last 30 bytes kept, every
// byte that is no ASCII letter or digit turned into '-'.
EngineString MakeSingleInstanceName(const char* typedExecutablePath);

class SingleInstance
{
public:
  explicit SingleInstance(const EngineString& name);
  ~SingleInstance();

  const EngineString& GetName() const { return m_Name; }
  // True when another process holds the name.
  bool CheckAlreadyRunning();
  // True when the first instance answers (it does once its loop runs).
  bool FindFirstInstanceWindow();
  // Hands the text over and waits for the first instance to take it.
  bool ActivateFirstInstance(const char* text);
  // The first instance: starts answering, then takes waiting texts one by one.
  bool StartAnswering();
  bool TakeHandedOverText(EngineString& text);

private:
  EngineString m_Name;
  bool m_AlreadyRunning = false;
  bool m_FoundFirstInstance = false;
  std::unique_ptr<PlatformInstanceGuard> m_Guard;
};
