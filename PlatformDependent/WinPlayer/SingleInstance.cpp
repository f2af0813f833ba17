/*
 * Turns an executable path into a lock name and drives the platform's instance guard under it.
 * CheckAlreadyRunning has to come first, since its result gates the rest: a later copy goes on to
 * FindFirstInstanceWindow and ActivateFirstInstance, while the first copy calls StartAnswering and
 * then polls TakeHandedOverText.
 */
#include "PlatformDependent/WinPlayer/SingleInstance.h"
#include <cstring>
#include <string>
#include "Platform/WinAPI/PlatformInstanceGuard.h"

EngineString MakeSingleInstanceName(const char* typedExecutablePath)
{
  std::string path = typedExecutablePath != nullptr ? typedExecutablePath : "";
  for (char& c : path)
    if (c == '\\')
      c = '/';
  // Paths that agree in their last 30 bytes share one name. "C:\Games\My Game.exe" is short enough
  // to stay whole and becomes "C--Games-My-Game-exe".
  if (path.size() > 30)
    path = path.substr(path.size() - 30);
  for (char& c : path)
  {
    bool keep = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!keep)
      c = '-';
  }
  return EngineString(path.c_str(), path.size());
}

SingleInstance::SingleInstance(const EngineString& name)
  : m_Name(name), m_Guard(new PlatformInstanceGuard())
{
}

SingleInstance::~SingleInstance()
{
  PlatformInstanceGuardClose(*m_Guard);
}

bool SingleInstance::CheckAlreadyRunning()
{
  m_AlreadyRunning = PlatformInstanceGuardAcquire(*m_Guard, std::string(m_Name.c_str(), m_Name.size()));
  return m_AlreadyRunning;
}

bool SingleInstance::FindFirstInstanceWindow()
{
  m_FoundFirstInstance = m_AlreadyRunning && PlatformInstanceGuardConnect(*m_Guard);
  return m_FoundFirstInstance;
}

bool SingleInstance::ActivateFirstInstance(const char* text)
{
  if (!m_FoundFirstInstance)
    return false;
  // The same 200 ms a hung first instance gets to answer.
  return PlatformInstanceGuardSend(*m_Guard, text != nullptr ? text : "", 200);
}

bool SingleInstance::StartAnswering()
{
  return !m_AlreadyRunning && PlatformInstanceGuardListen(*m_Guard);
}

bool SingleInstance::TakeHandedOverText(EngineString& text)
{
  // Received into a local first, so the caller's text stays unchanged when nothing was waiting.
  std::string received;
  if (!PlatformInstanceGuardReceive(*m_Guard, received))
    return false;
  text.assign(received.c_str(), received.size());
  return true;
}
