/*
 * Tracks one permission request at a time and lets a script wait for its answer. A request records
 * the wanted bits and hands out an operation that stays unfinished while those bits are set; the
 * reply merges them into the granted ones, removes the dialog and resumes the waiter. Requests
 * that need no answer get an operation that is already complete.
 */
#include "Runtime/Application/UserAuthorizationManager.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
constexpr const char kLogFile[] = "Runtime/Utilities/UserAuthorizationManager";
constexpr LogSite kRequestPendingSite = {kLogFile, 69};

// Done once the request it stands for has been answered.
class PendingAuthorizationOperation : public AsyncOperation
{
public:
  explicit PendingAuthorizationOperation(const UserAuthorizationManager& manager) : m_Manager(manager) {}
  bool IsDone() override { return m_Manager.GetRequestMode() == 0; }
  float GetProgress() override { return 0.0f; }

private:
  const UserAuthorizationManager& m_Manager;
};

class CompletedOperation : public AsyncOperation
{
public:
  bool IsDone() override { return true; }
  float GetProgress() override { return 0.0f; }
};
}

AsyncOperation* UserAuthorizationManager::RequestUserAuthorization(int mode)
{
  if (m_PendingOperation != nullptr)
  {
    ENGINE_LOG_AT(kRequestPendingSite, "A RequestUserAuthorization is already pending.", kLogModeError, 0);
    return new CompletedOperation();
  }
  // Pending if even one wanted bit is missing: with mode 3 and granted 1, 3 & ~1 leaves 2. The
  // full mode is then recorded, not just the missing bit.
  if ((mode & ~m_Granted) != 0)
  {
    m_Requested = mode;
    m_PendingOperation = new PendingAuthorizationOperation(*this);
    m_PendingOperation->AddReference();   // the record's own
    return m_PendingOperation;
  }
  return new CompletedOperation();
}

Component* UserAuthorizationManager::GetDialog()
{
  if (m_Requested == 0)
    return nullptr;
  // Looked up by ID, so a dialog destroyed elsewhere is simply made again.
  Object* existing = FindObjectByInstanceID(m_DialogObject);
  GameObject* dialog = existing != nullptr && existing->GetClassID() == ClassID::GameObject ? static_cast<GameObject*>(existing) : nullptr;
  if (dialog == nullptr)
  {
    dialog = CreateGameObjectWithComponents(EngineString(), "Transform", "UserAuthorizationDialog", static_cast<const char*>(nullptr));
    if (dialog == nullptr)
      return nullptr;
    m_DialogObject = dialog->GetInstanceID();
    dialog->SetHideFlags(kHideInHierarchy);
  }
  return dialog->FindComponentByClass(ClassID::MonoBehaviour);
}

void UserAuthorizationManager::ReplyToUserAuthorizationRequest(bool granted)
{
  if (granted)
    m_Granted |= m_Requested;
  // Cleared before the waiter resumes, because the operation's IsDone reads it.
  m_Requested = 0;
  DestroyDialog();
  if (AsyncOperation* operation = m_PendingOperation)
  {
    // Detached first, so a script resumed by the next call can start a new request.
    m_PendingOperation = nullptr;
    operation->InvokeCoroutine();
    operation->RemoveReference();
  }
}

void UserAuthorizationManager::DestroyDialog()
{
  if (Object* dialog = FindObjectByInstanceID(m_DialogObject))
    DestroyObjectImmediate(dialog, true);
  m_DialogObject = 0;
}

void UserAuthorizationManager::ResetForTests()
{
  m_Granted = 0;
  m_Requested = 0;
  DestroyDialog();
  if (AsyncOperation* operation = m_PendingOperation)
  {
    m_PendingOperation = nullptr;
    // Drops the record's reference without resuming the waiting coroutine.
    operation->RemoveReference();
  }
}

UserAuthorizationManager& GetUserAuthorizationManager()
{
  static UserAuthorizationManager* manager = new UserAuthorizationManager();   // lives to the end of the process
  return *manager;
}
