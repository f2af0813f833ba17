#pragma once
// Whether the user has allowed the game to use the webcam (bit 1) and the
// microphone (bit 2). A script asks with RequestUserAuthorization and waits on
// the operation; while the request is pending the GUI shows a hidden dialog
// object, and the dialog answers with ReplyToUserAuthorizationRequest.
//
// A reply counts only while a request is pending and only from inside an event
// the GUI is dispatching to the dialog the engine made; any other script could
// otherwise grant itself access. Main thread only.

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
  // False (with a warning) when refused: nothing pending, or not from the dialog.
  bool ReplyToUserAuthorizationRequest(bool granted);
  bool HasUserAuthorization(int mode) const { return (m_Granted & mode) == mode; }
  int GetRequestMode() const { return m_Requested; }
  // The dialog's script behaviour while a request is pending (made on demand); null otherwise.
  Component* GetDialog();

  // The GUI's event dispatch brackets each event it gives the dialog with these.
  void BeginDialogEvent() { ++m_DialogEventDepth; }
  void EndDialogEvent() { --m_DialogEventDepth; }

  // Back to nothing granted and nothing pending (the pending operation completes); for tests.
  void ResetForTests();

private:
  void DestroyDialog();

  int m_Granted = 0;
  int m_Requested = 0;
  AsyncOperation* m_PendingOperation = nullptr;
  int m_DialogObject = 0;
  int m_DialogEventDepth = 0;
};

UserAuthorizationManager& GetUserAuthorizationManager();
