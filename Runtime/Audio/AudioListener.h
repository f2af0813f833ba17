#pragma once
// The component that places the kit's one 3D listener (listener 0) at its
// GameObject every frame or fixed step, and hangs the filters and script
// filters of its GameObject on the master group so they process all sound.
// The first enabled listener is where sources measure their distance curves
// from; with several, each updates the kit's listener in turn (the last wins).
#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Audio/AudioSourceLink.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeMacros.h"

class AudioListener : public AudioBehaviour, public AudioUpdateLink
{
  DECLARE_ENGINE_CLASS(AudioListener, AudioBehaviour, 81)
  DECLARE_OBJECT_SERIALIZE()
public:
  AudioListener(MemoryLabel label, CreationKind kind) : AudioBehaviour(label, kind) {}
  ~AudioListener() override;

  static void InitializeClass();

  void AddToUpdateLists() override;
  void RemoveFromUpdateLists() override;
  void Update() override;
  void FixedUpdate() override;
  void AudioUpdate() override { Update(); }
  void AudioFixedUpdate() override { FixedUpdate(); }

  void Update3D();
  // The number of filter DSPs hung on the master group.
  int ApplyFilters();
  void ReleaseFilterDSPs();
  const Vector3f& GetLastPosition() const { return m_LastPosition; }
  int GetVelocityUpdateMode() const { return m_VelocityUpdateMode; }
  void SetVelocityUpdateMode(int mode) { m_VelocityUpdateMode = mode; }

  static void HandleDidAddComponent(Object* receiver, int messageID, MessageArgument& argument);

private:
  Vector3f m_LastPosition = Vector3f(0, 0, 0);
  int m_VelocityUpdateMode = 0;
};

template<class TransferFunction>
void AudioListener::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
}
