#pragma once
// GameObjects with audio components over the test audio manager, and clips
// made from plain samples.
#include <cstdarg>
#include "AudioTestSupport.h"
#include "BaseClasses/MessageTestSupport.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameObjects/AddComponent.h"
#include "Runtime/GameObjects/ObjectDestruction.h"
#include "Runtime/Graphics/Transform/Transform.h"

class AudioComponentTest : public AudioManagerTest
{
protected:
  void SetUp() override
  {
    // The components' class initialisation: their message handlers and the sources' roll-off.
    EnsureMessageSystemReady();
    AudioManagerTest::SetUp();
  }
  void TearDown() override
  {
    for (GameObject* gameObject : m_Objects)
      DestroyObjectImmediate(gameObject);
    m_Objects.clear();
    for (AudioClip* clip : m_Clips)
      DeleteObject(clip);
    m_Clips.clear();
    AudioManagerTest::TearDown();
  }
  // An active GameObject with a Transform and the named components at a place.
  GameObject& Make(const char* name, Vector3f position, const char* first, ...)
  {
    GameObject* gameObject = CreateGameObjectWithComponents(EngineString(name), "Transform", nullptr);
    gameObject->QueryComponent<Transform>()->SetLocalPosition(position);
    va_list names;
    va_start(names, first);
    for (const char* component = first; component != nullptr; component = va_arg(names, const char*))
      EXPECT_NE(AddComponentByName(*gameObject, component, nullptr), nullptr) << component;
    va_end(names);
    m_Objects.push_back(gameObject);
    return *gameObject;
  }
  // A mono 48 kHz clip of the samples (2D unless asked).
  AudioClip* Clip(const std::vector<float>& samples, bool is3D = false)
  {
    AudioClip* clip = static_cast<AudioClip*>(CreateObjectOfClass(AudioClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    std::vector<std::uint8_t> wav = MakeWav(samples, 1, 48000, 5);
    clip->m_AudioData.assign(wav.data(), wav.data() + wav.size());
    clip->m_Type = AudioKit::kSoundTypeWAV;
    clip->m_3D = is3D;
    clip->Awake(kAwakeInstantiateOrCreate);
    m_Clips.push_back(clip);
    return clip;
  }
  AudioSource& SourceOf(GameObject& gameObject) { return *gameObject.QueryComponent<AudioSource>(); }
  void MoveTo(GameObject& gameObject, Vector3f position) { gameObject.QueryComponent<Transform>()->SetLocalPosition(position); }

private:
  std::vector<GameObject*> m_Objects;
  std::vector<AudioClip*> m_Clips;
};
