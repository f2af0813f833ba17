#pragma once
// The project's virtual axes and the live input state (manager slot 1). The
// player loop updates the axes once per frame and ends the frame's input.

#include <vector>
#include "Runtime/BaseClasses/GlobalGameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputAxis.h"
#include "Runtime/Input/InputState.h"
#include "Runtime/Serialize/SerializeMacros.h"

class InputManager : public GlobalGameManager
{
  DECLARE_ENGINE_CLASS(InputManager, GlobalGameManager, 13)
  DECLARE_OBJECT_SERIALIZE()
public:
  typedef std::vector<InputAxis, STLAllocator<InputAxis, kMemDefault> > Axes;

  InputManager(MemoryLabel label, CreationKind kind);

  void Reset() override;
  void CheckConsistency() override;

  // The 17 axes a project without its own settings gets, appended.
  void MakeDefaultAxes();

  // Combines the joysticks, then updates every axis with the frame's delta time.
  void UpdateAxes();
  void UpdateAxes(float deltaTime);

  // Queries by exact axis name; an unknown name answers 0 or false.
  float GetAxis(const EngineString& name) const;
  float GetAxisRaw(const EngineString& name) const;
  bool GetButton(const EngineString& name) const;
  bool GetButtonDown(const EngineString& name) const;
  bool GetButtonUp(const EngineString& name) const;

  // For the input settings dialog.
  int GetAxisCount() const { return int(m_Axes.size()); }
  InputAxis& GetAxisAt(int index) { return m_Axes[size_t(index)]; }
  Axes& GetAxes() { return m_Axes; }

  // Keys and buttons. A keyboard key reported while a text field has the focus
  // (and key presses are eaten) is left out; mouse and joystick buttons are not.
  void SetKeyState(int code, bool down);
  bool GetKey(int code) const { return m_State.GetKey(code); }
  bool GetKeyDown(int code) const { return m_State.GetKeyDown(code); }
  bool GetKeyUp(int code) const { return m_State.GetKeyUp(code); }
  bool GetMouseButton(int button) const { return m_State.GetKey(kMouseButtonKeyCode + button); }
  bool GetMouseButtonDown(int button) const { return m_State.GetKeyDown(kMouseButtonKeyCode + button); }
  bool GetMouseButtonUp(int button) const { return m_State.GetKeyUp(kMouseButtonKeyCode + button); }
  bool GetAnyKey() const { return m_State.GetAnyKey(); }
  bool GetAnyKeyDown() const { return m_State.GetAnyKeyDown(); }
  bool GetFirstKeyDown(int& code) const { return m_State.GetFirstKeyDown(code); }

  void SetJoystickPosition(int row, int axis, float value) { m_State.SetJoystickPosition(row, axis, value); }
  float GetJoystickPosition(int row, int axis) const { return m_State.GetJoystickPosition(row, axis); }
  void SetMousePosition(const Vector2f& position) { m_State.SetMousePosition(position); }
  const Vector2f& GetMousePosition() const { return m_State.GetMousePosition(); }
  void SetMouseDelta(float x, float y, float wheel) { m_State.SetMouseDelta(x, y, wheel); }
  const Vector3f& GetMouseDelta() const { return m_State.GetMouseDelta(); }
  void AppendInputString(const EngineString& text) { m_State.AppendInputString(text); }
  const EngineString& GetInputString() const { return m_State.GetInputString(); }
  void SetCompositionString(const EngineString& text) { m_State.SetCompositionString(text); }
  const EngineString& GetCompositionString() const { return m_State.GetCompositionString(); }
  void SetCompositionCursorPos(const Vector2f& position) { m_State.SetCompositionCursorPos(position); }
  const Vector2f& GetCompositionCursorPos() const { return m_State.GetCompositionCursorPos(); }
  void SetIMEIsSelected(bool selected) { m_State.SetIMEIsSelected(selected); }
  bool GetIMEIsSelected() const { return m_State.GetIMEIsSelected(); }
  void SetIMECompositionMode(int mode) { m_State.SetIMECompositionMode(mode); }
  int GetIMECompositionMode() const { return m_State.GetIMECompositionMode(); }
  bool ShouldEnableIME() const { return m_State.ShouldEnableIME(); }
  void SetTextFieldInput(bool value) { m_State.SetTextFieldInput(value); }
  bool GetTextFieldInput() const { return m_State.GetTextFieldInput(); }
  void SetEatKeyPressOnTextFieldFocus(bool value) { m_State.SetEatKeyPressOnTextFieldFocus(value); }
  bool GetEatKeyPressOnTextFieldFocus() const { return m_State.GetEatKeyPressOnTextFieldFocus(); }
  void SetShouldQuit(bool quit) { m_State.SetShouldQuit(quit); }
  bool GetShouldQuit() const { return m_State.GetShouldQuit(); }

  InputState& GetInputState() { return m_State; }
  const InputState& GetInputState() const { return m_State; }

  // The end of a frame: went-down, went-up, deltas and typed text are cleared.
  void EndFrame() { m_State.EndFrame(); }
  // Releases all input and zeroes every axis.
  void ResetInputState();

private:
  Axes m_Axes;
  InputState m_State;
};

// The manager of slot 1, or null before it is loaded.
// Inline: the input front asks for it on every window event.
inline InputManager* GetInputManagerPtr()
{
  Object* manager = GetManagerBySlot(kInputManager);
  if (manager == nullptr || manager->GetClassID() != InputManager::kClassID)
    return nullptr;
  return static_cast<InputManager*>(manager);
}
InputManager& GetInputManager();
