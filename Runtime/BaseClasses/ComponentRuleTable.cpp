/*
 * Hands out two constant tables, each as a pointer to its first element with the element count
 * written to `count`. The arrays have static storage, so callers may keep the pointers and must
 * not free them.
 */
#include "Runtime/BaseClasses/ComponentRuleTable.h"
#include "Runtime/BaseClasses/ClassTable.h"

namespace
{
  // Rows chain: ConstantForce needs Rigidbody, whose own row asks for Transform, so that need is
  // not repeated. A required class may also be a base, as AudioBehaviour is for the audio filters,
  // so one derived component meets it.
  const ComponentRequirementRow kRequirements[] = {
    { ClassID::Renderer, ClassID::Transform }, { ClassID::MeshFilter, ClassID::Transform },
    { ClassID::ParticleAnimator, ClassID::Transform }, { ClassID::EllipsoidParticleEmitter, ClassID::Transform },
    { ClassID::WorldParticleCollider, ClassID::Transform }, { ClassID::ParticleSystem, ClassID::Transform },
    { ClassID::ParticleSystemRenderer, ClassID::Transform }, { ClassID::Camera, ClassID::Transform },
    { ClassID::Light, ClassID::Transform }, { ClassID::Rigidbody, ClassID::Transform },
    { ClassID::GUIElement, ClassID::Transform }, { ClassID::AudioSource, ClassID::Transform },
    { ClassID::AudioListener, ClassID::Transform }, { ClassID::AudioReverbZone, ClassID::Transform },
    { ClassID::AudioLowPassFilter, ClassID::AudioBehaviour }, { ClassID::AudioEchoFilter, ClassID::AudioBehaviour },
    { ClassID::AudioDistortionFilter, ClassID::AudioBehaviour }, { ClassID::AudioReverbFilter, ClassID::AudioBehaviour },
    { ClassID::AudioHighPassFilter, ClassID::AudioBehaviour }, { ClassID::AudioChorusFilter, ClassID::AudioBehaviour },
    { ClassID::TextMesh, ClassID::Transform }, { ClassID::Collider, ClassID::Transform },
    { ClassID::Joint, ClassID::Rigidbody }, { ClassID::ConstantForce, ClassID::Rigidbody },
    { ClassID::FlareLayer, ClassID::Camera }, { ClassID::GUILayer, ClassID::Camera },
    { ClassID::Halo, ClassID::Transform }, { ClassID::Cloth, ClassID::Transform },
    { ClassID::ClothRenderer, ClassID::InteractiveCloth }, { ClassID::SkinnedCloth, ClassID::SkinnedMeshRenderer },
  };

  // The joint classes are named one by one here, not through their base Joint as in the
  // requirements above.
  const int kMultiple[] = {
    ClassID::HingeJoint, ClassID::FixedJoint, ClassID::CharacterJoint, ClassID::ConfigurableJoint,
    ClassID::AudioSource, ClassID::Skybox, ClassID::MonoBehaviour, ClassID::NetworkView,
  };
}

const ComponentRequirementRow* GetComponentRequirementRows(int& count)
{
  // Taken from the array, so a new row needs no other edit: 30 rows of two ints give 30.
  count = int(sizeof(kRequirements) / sizeof(kRequirements[0]));
  return kRequirements;
}

const int* GetMultipleComponentClassIDs(int& count)
{
  count = int(sizeof(kMultiple) / sizeof(kMultiple[0]));
  return kMultiple;
}
