#pragma once
// The engine classes of the player: class ID (part of the file format), name,
// base class ID and whether the class is abstract.

#define ENGINE_CLASS_TABLE(X) \
  X(0, Object, -1, true) \
  X(1, GameObject, 18, false) \
  X(2, Component, 18, false) \
  X(3, LevelGameManager, 9, true) \
  X(4, Transform, 2, false) \
  X(5, TimeManager, 6, false) \
  X(6, GlobalGameManager, 9, true) \
  X(8, Behaviour, 2, true) \
  X(9, GameManager, 0, true) \
  X(11, AudioManager, 6, false) \
  X(12, ParticleAnimator, 2, false) \
  X(13, InputManager, 6, false) \
  X(15, EllipsoidParticleEmitter, 88, false) \
  X(17, Pipeline, 2, false) \
  X(18, EditorExtension, 0, false) \
  X(20, Camera, 8, false) \
  X(21, Material, 130, false) \
  X(23, MeshRenderer, 25, false) \
  X(25, Renderer, 2, true) \
  X(26, ParticleRenderer, 25, false) \
  X(27, Texture, 130, true) \
  X(28, Texture2D, 27, false) \
  X(29, Scene, 3, false) \
  X(30, RenderManager, 6, false) \
  X(33, MeshFilter, 2, false) \
  X(41, OcclusionPortal, 2, false) \
  X(43, Mesh, 130, false) \
  X(45, Skybox, 8, false) \
  X(47, QualitySettings, 6, false) \
  X(48, Shader, 49, false) \
  X(49, TextAsset, 130, false) \
  X(52, NotificationManager, 6, false) \
  X(54, Rigidbody, 2, false) \
  X(55, PhysicsManager, 6, false) \
  X(56, Collider, 2, true) \
  X(57, Joint, 2, true) \
  X(59, HingeJoint, 57, false) \
  X(64, MeshCollider, 56, false) \
  X(65, BoxCollider, 56, false) \
  X(71, AnimationManager, 6, false) \
  X(74, AnimationClip, 130, false) \
  X(75, ConstantForce, 8, false) \
  X(76, WorldParticleCollider, 2, false) \
  X(78, TagManager, 6, false) \
  X(81, AudioListener, 180, false) \
  X(82, AudioSource, 180, false) \
  X(83, AudioClip, 130, false) \
  X(84, RenderTexture, 27, false) \
  X(87, MeshParticleEmitter, 88, false) \
  X(88, ParticleEmitter, 2, true) \
  X(89, Cubemap, 28, false) \
  X(92, GUILayer, 8, false) \
  X(94, ScriptMapper, 6, false) \
  X(96, TrailRenderer, 25, false) \
  X(98, DelayedCallManager, 6, false) \
  X(102, TextMesh, 2, false) \
  X(104, RenderSettings, 3, false) \
  X(108, Light, 8, false) \
  X(109, CGProgram, 49, false) \
  X(111, Animation, 8, false) \
  X(114, MonoBehaviour, 8, false) \
  X(115, MonoScript, 49, false) \
  X(116, MonoManager, 6, false) \
  X(117, Texture3D, 28, false) \
  X(119, Projector, 8, false) \
  X(120, LineRenderer, 25, false) \
  X(121, Flare, 130, false) \
  X(122, Halo, 8, false) \
  X(123, LensFlare, 8, false) \
  X(124, FlareLayer, 8, false) \
  X(125, HaloLayer, 8, false) \
  X(126, NavMeshLayers, 6, false) \
  X(127, HaloManager, 3, false) \
  X(128, Font, 130, false) \
  X(129, PlayerSettings, 6, false) \
  X(130, NamedObject, 18, true) \
  X(131, GUITexture, 133, false) \
  X(132, GUIText, 133, false) \
  X(133, GUIElement, 8, true) \
  X(134, PhysicMaterial, 130, false) \
  X(135, SphereCollider, 56, false) \
  X(136, CapsuleCollider, 56, false) \
  X(137, SkinnedMeshRenderer, 25, false) \
  X(138, FixedJoint, 57, false) \
  X(140, RaycastCollider, 56, false) \
  X(141, BuildSettings, 6, false) \
  X(142, AssetBundle, 130, false) \
  X(143, CharacterController, 56, false) \
  X(144, CharacterJoint, 57, false) \
  X(145, SpringJoint, 57, false) \
  X(146, WheelCollider, 56, false) \
  X(147, ResourceManager, 6, false) \
  X(148, NetworkView, 8, false) \
  X(149, NetworkManager, 6, false) \
  X(150, PreloadData, 130, false) \
  X(152, MovieTexture, 27, false) \
  X(153, ConfigurableJoint, 57, false) \
  X(154, TerrainCollider, 56, false) \
  X(155, MasterServerInterface, 6, false) \
  X(156, TerrainData, 130, false) \
  X(157, LightmapSettings, 3, false) \
  X(158, WebCamTexture, 27, false) \
  X(160, InteractiveCloth, 183, false) \
  X(161, ClothRenderer, 25, false) \
  X(163, SkinnedCloth, 183, false) \
  X(164, AudioReverbFilter, 181, false) \
  X(165, AudioHighPassFilter, 181, false) \
  X(166, AudioChorusFilter, 181, false) \
  X(167, AudioReverbZone, 8, false) \
  X(168, AudioEchoFilter, 181, false) \
  X(169, AudioLowPassFilter, 181, false) \
  X(170, AudioDistortionFilter, 181, false) \
  X(180, AudioBehaviour, 8, true) \
  X(181, AudioFilter, 8, true) \
  X(182, WindZone, 8, false) \
  X(183, Cloth, 8, true) \
  X(184, SubstanceArchive, 130, false) \
  X(185, ProceduralMaterial, 21, false) \
  X(186, ProceduralTexture, 27, false) \
  X(191, OffMeshLink, 2, false) \
  X(192, OcclusionArea, 2, false) \
  X(193, Tree, 2, false) \
  X(194, NavMesh, 130, false) \
  X(195, NavMeshAgent, 8, false) \
  X(196, NavMeshSettings, 3, false) \
  X(197, LightProbes, 130, false) \
  X(198, ParticleSystem, 2, false) \
  X(199, ParticleSystemRenderer, 25, false) \
  X(205, LODGroup, 2, false) \
  X(220, LightProbeGroup, 2, false)

// Class ID constants: ClassID::Transform is 4.
namespace ClassID
{
  enum : int
  {
#define ENGINE_CLASS_ID_ENUM(id, name, base, isAbstract) name = id,
    ENGINE_CLASS_TABLE(ENGINE_CLASS_ID_ENUM)
#undef ENGINE_CLASS_ID_ENUM
  };
}

constexpr int kEngineClassCount = 130;
constexpr int kMaximumEngineClassID = 221;   // highest class ID used + 1

struct EngineClassRow
{
  int classID;
  const char* name;
  int baseClassID;   // -1: none
  bool isAbstract;
};

// The rows in ascending class ID order.
const EngineClassRow* GetEngineClassTable();
const EngineClassRow* FindEngineClassRow(int classID);

// Registers the callbacks of every class of the table: the class's own when its
// code is linked in (IMPLEMENT_ENGINE_CLASS), else a placeholder registration.
void RegisterAllClasses();
