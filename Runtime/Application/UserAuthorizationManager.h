#pragma once
// Whether the user has allowed the game to use the webcam (bit 1) and the
// microphone (bit 2). A script asks with RequestUserAuthorization and waits on
// the operation; while the request is pending the GUI shows a hidden dialog
// object. Any script may answer with ReplyToUserAuthorizationRequest, whether the
// dialog was shown or not: a game that draws its own question must be able to end
// the wait. Main thread only.

class AsyncOperation;
class Component;

enum UserAuthorization
{
  kUserAuthorizationWebCam = 1,
  kUserAuthorizationMicrophone = 2
};

class UserAuthorizationManager
{
public:
  UserAuthorizationManager() = default;
  UserAuthorizationManager(const UserAuthorizationManager&) = delete;
  UserAuthorizationManager& operator=(const UserAuthorizationManager&) = delete;

  // The caller gets a reference to the operation.
  AsyncOperation* RequestUserAuthorization(int mode);
  // Grants (or not) what is pending, removes the dialog and resumes the waiter.
  void ReplyToUserAuthorizationRequest(bool granted);
  bool HasUserAuthorization(int mode) const { return (m_Granted & mode) == mode; }
  int GetRequestMode() const { return m_Requested; }
  // The dialog's script behaviour while a request is pending (made on demand); null otherwise.
  Component* GetDialog();

  // Back to nothing granted and nothing pending (the pending operation completes); for tests.
  void ResetForTests();

private:
  void DestroyDialog();

  int m_Granted = 0;
  int m_Requested = 0;
  AsyncOperation* m_PendingOperation = nullptr;
  int m_DialogObject = 0;
};

UserAuthorizationManager& GetUserAuthorizationManager();
