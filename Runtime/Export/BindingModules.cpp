/*
 * Holds a constant catalogue of the calls scripts can make into the engine, and gives indexed
 * access to it. The data has three levels: a module row points to an array of classes, and a class
 * row may point to a list of full call names. Counts are written by hand at the class and module
 * levels, so a change to one call has to be carried upwards through both. Callers ask for the
 * number of modules first and then fetch each by index. Nothing here is modified at run time, so
 * the returned references stay valid.
 */
#include "Runtime/Export/BindingModules.h"

namespace
{
  // Pattern for the name lists: a closing nullptr marks the end, so a reader can walk the list
  // without its length. The class row counts names without that marker, here 2 for an array of 3
  // slots.
  const char* const kLayerMaskMembers[] = {
    "ZentuEngine.LayerMask::LayerToName",
    "ZentuEngine.LayerMask::NameToLayer",
    nullptr};
  // Ten names, matching the 10 in the PlayerPrefs row. The three writing calls carry a TrySet
  // prefix, while the reading calls use plain Get.
  const char* const kPlayerPrefsMembers[] = {
    "ZentuEngine.PlayerPrefs::TrySetInt",
    "ZentuEngine.PlayerPrefs::TrySetFloat",
    "ZentuEngine.PlayerPrefs::TrySetSetString",
    "ZentuEngine.PlayerPrefs::GetInt",
    "ZentuEngine.PlayerPrefs::GetFloat",
    "ZentuEngine.PlayerPrefs::GetString",
    "ZentuEngine.PlayerPrefs::HasKey",
    "ZentuEngine.PlayerPrefs::DeleteKey",
    "ZentuEngine.PlayerPrefs::DeleteAll",
    "ZentuEngine.PlayerPrefs::Save",
    nullptr};
  // Of the 26 names, 25 are property getters and none is a setter. SupportsRenderTextureFormat is
  // the one listed as a method.
  const char* const kSystemInfoMembers[] = {
    "ZentuEngine.SystemInfo::get_operatingSystem",
    "ZentuEngine.SystemInfo::get_processorType",
    "ZentuEngine.SystemInfo::get_processorCount",
    "ZentuEngine.SystemInfo::get_systemMemorySize",
    "ZentuEngine.SystemInfo::get_graphicsMemorySize",
    "ZentuEngine.SystemInfo::get_graphicsDeviceName",
    "ZentuEngine.SystemInfo::get_graphicsDeviceVendor",
    "ZentuEngine.SystemInfo::get_graphicsDeviceID",
    "ZentuEngine.SystemInfo::get_graphicsDeviceVendorID",
    "ZentuEngine.SystemInfo::get_graphicsDeviceVersion",
    "ZentuEngine.SystemInfo::get_graphicsShaderLevel",
    "ZentuEngine.SystemInfo::get_graphicsPixelFillrate",
    "ZentuEngine.SystemInfo::get_supportsShadows",
    "ZentuEngine.SystemInfo::get_supportsRenderTextures",
    "ZentuEngine.SystemInfo::get_supportsImageEffects",
    "ZentuEngine.SystemInfo::get_supportedRenderTargetCount",
    "ZentuEngine.SystemInfo::get_supportsVertexPrograms",
    "ZentuEngine.SystemInfo::SupportsRenderTextureFormat",
    "ZentuEngine.SystemInfo::get_deviceUniqueIdentifier",
    "ZentuEngine.SystemInfo::get_deviceName",
    "ZentuEngine.SystemInfo::get_deviceModel",
    "ZentuEngine.SystemInfo::get_supportsAccelerometer",
    "ZentuEngine.SystemInfo::get_supportsGyroscope",
    "ZentuEngine.SystemInfo::get_supportsLocationService",
    "ZentuEngine.SystemInfo::get_supportsVibration",
    "ZentuEngine.SystemInfo::get_deviceType",
    nullptr};
  // A single name still needs the closing nullptr, or a walk would run past the array.
  const char* const kCoroutineMembers[] = {
    "ZentuEngine.Coroutine::ReleaseCoroutine",
    nullptr};
  // In .ctor the dot belongs to the runtime's name for a constructor, so the text after the double
  // colon starts with a dot.
  const char* const kScriptableObjectMembers[] = {
    "ZentuEngine.ScriptableObject::.ctor",
    "ZentuEngine.ScriptableObject::INTERNAL_CALL_SetDirty",
    "ZentuEngine.ScriptableObject::CreateInstance",
    "ZentuEngine.ScriptableObject::CreateInstanceFromType",
    nullptr};
  // Three properties have both accessors, which gives 6 names. Two more getters and five methods
  // bring the list to 13.
  const char* const kProfilerMembers[] = {
    "ZentuEngine.Profiler::get_supported",
    "ZentuEngine.Profiler::get_logFile",
    "ZentuEngine.Profiler::set_logFile",
    "ZentuEngine.Profiler::get_enableBinaryLog",
    "ZentuEngine.Profiler::set_enableBinaryLog",
    "ZentuEngine.Profiler::get_enabled",
    "ZentuEngine.Profiler::set_enabled",
    "ZentuEngine.Profiler::AddFramesFromFile",
    "ZentuEngine.Profiler::BeginSample",
    "ZentuEngine.Profiler::BeginSampleOnly",
    "ZentuEngine.Profiler::EndSample",
    "ZentuEngine.Profiler::get_usedHeapSize",
    "ZentuEngine.Profiler::GetRuntimeMemorySize",
    nullptr};
  // The one class in this catalogue whose names start with ZentuEngineInternal instead of
  // ZentuEngine. The prefix of a member has to repeat the class name of its row.
  const char* const kInternalReproductionMembers[] = {
    "ZentuEngineInternal.Reproduction::CaptureScreenshot",
    nullptr};
  // Each row gives the class, its number of calls and its name list or nullptr. A null list does
  // not mean an empty class: AudioSettings has 7 calls but no names here, so test the pointer
  // before walking. Seven of the 22 rows have lists, with 57 names together, and the other 15 rows
  // add 196 calls, which makes the module's 253.
  const BindingClassEntries kModule1Classes[] = {
    {"ZentuEngine.LayerMask", 2, kLayerMaskMembers},
    {"ZentuEngine.AudioSettings", 7, nullptr},
    {"ZentuEngine.AudioClip", 9, nullptr},
    {"ZentuEngine.AudioListener", 8, nullptr},
    {"ZentuEngine.Microphone", 6, nullptr},
    {"ZentuEngine.AudioSource", 51, nullptr},
    {"ZentuEngine.AudioReverbZone", 34, nullptr},
    {"ZentuEngine.AudioLowPassFilter", 4, nullptr},
    {"ZentuEngine.AudioHighPassFilter", 4, nullptr},
    {"ZentuEngine.AudioDistortionFilter", 2, nullptr},
    {"ZentuEngine.AudioEchoFilter", 8, nullptr},
    {"ZentuEngine.AudioChorusFilter", 16, nullptr},
    {"ZentuEngine.AudioReverbFilter", 32, nullptr},
    {"ZentuEngine.PlayerPrefs", 10, kPlayerPrefsMembers},
    {"ZentuEngine.SystemInfo", 26, kSystemInfoMembers},
    {"ZentuEngine.Coroutine", 1, kCoroutineMembers},
    {"ZentuEngine.ScriptableObject", 4, kScriptableObjectMembers},
    {"ZentuEngine.Resources", 6, nullptr},
    {"ZentuEngine.AssetBundleCreateRequest", 1, nullptr},
    {"ZentuEngine.AssetBundle", 8, nullptr},
    {"ZentuEngine.Profiler", 13, kProfilerMembers},
    {"ZentuEngineInternal.Reproduction", 1, kInternalReproductionMembers}};
  // No class here has a name list, so the counts are the sole record of its size: 19 + 11 + 16 +
  // 35 + 24 gives the 105 in the module row.
  const BindingClassEntries kModule2Classes[] = {
    {"ZentuEngine.AnimationEvent", 19, nullptr},
    {"ZentuEngine.AnimationClip", 11, nullptr},
    {"ZentuEngine.AnimationCurve", 16, nullptr},
    {"ZentuEngine.Animation", 35, nullptr},
    {"ZentuEngine.AnimationState", 24, nullptr}};
  // The largest module, with 37 classes and 525 calls. Adding one call to Mesh, for example, means
  // changing 34 to 35 here and 525 to 526 in the module row.
  const BindingClassEntries kModule3Classes[] = {
    {"ZentuEngine.OcclusionArea", 4, nullptr},
    {"ZentuEngine.OcclusionPortal", 2, nullptr},
    {"ZentuEngine.RenderSettings", 20, nullptr},
    {"ZentuEngine.QualitySettings", 35, nullptr},
    {"ZentuEngine.Shader", 18, nullptr},
    {"ZentuEngine.Texture", 16, nullptr},
    {"ZentuEngine.Texture2D", 18, nullptr},
    {"ZentuEngine.Cubemap", 7, nullptr},
    {"ZentuEngine.MeshFilter", 4, nullptr},
    {"ZentuEngine.Mesh", 34, nullptr},
    {"ZentuEngine.SkinnedMeshRenderer", 10, nullptr},
    {"ZentuEngine.Material", 26, nullptr},
    {"ZentuEngine.LensFlare", 6, nullptr},
    {"ZentuEngine.Renderer", 33, nullptr},
    {"ZentuEngine.Projector", 16, nullptr},
    {"ZentuEngine.Skybox", 2, nullptr},
    {"ZentuEngine.TextMesh", 20, nullptr},
    {"ZentuEngine.ParticleEmitter", 39, nullptr},
    {"ZentuEngine.ParticleAnimator", 18, nullptr},
    {"ZentuEngine.TrailRenderer", 8, nullptr},
    {"ZentuEngine.ParticleRenderer", 18, nullptr},
    {"ZentuEngine.LineRenderer", 6, nullptr},
    {"ZentuEngine.MaterialPropertyBlock", 7, nullptr},
    {"ZentuEngine.Graphics", 14, nullptr},
    {"ZentuEngine.LightProbes", 6, nullptr},
    {"ZentuEngine.LightmapSettings", 8, nullptr},
    {"ZentuEngine.GeometryUtility", 2, nullptr},
    {"ZentuEngine.Screen", 24, nullptr},
    {"ZentuEngine.RenderTexture", 31, nullptr},
    {"ZentuEngine.MovieTexture", 9, nullptr},
    {"ZentuEngine.GL", 28, nullptr},
    {"ZentuEngine.GUIElement", 2, nullptr},
    {"ZentuEngine.GUITexture", 6, nullptr},
    {"ZentuEngine.GUIText", 20, nullptr},
    {"ZentuEngine.Font", 5, nullptr},
    {"ZentuEngine.GUILayer", 1, nullptr},
    {"ZentuEngine.StaticBatchingUtility", 2, nullptr}};
  // One class alone, so its 9 calls are also the module's total. The other GUI classes in
  // kModule5Classes are counted separately.
  const BindingClassEntries kModule4Classes[] = {
    {"ZentuEngine.GUI", 9, nullptr}};
  // The counts 3 + 16 + 15 + 1 + 20 make the 55 of the GUI utilities row.
  const BindingClassEntries kModule5Classes[] = {
    {"ZentuEngine.IDList", 3, nullptr},
    {"ZentuEngine.GUIUtility", 16, nullptr},
    {"ZentuEngine.GUIStyle", 15, nullptr},
    {"ZentuEngine.GUISettings", 1, nullptr},
    {"ZentuEngine.GUIClip", 20, nullptr}};
  // Two classes with 12 and 3 calls, which gives 15 for the module.
  const BindingClassEntries kModule6Classes[] = {
    {"ZentuEngine.Gizmos", 12, nullptr},
    {"ZentuEngine.Event", 3, nullptr}};
  // The number at the end of the two OrthoNormalize names keeps them apart, since a name in these
  // lists carries no parameter types.
  const char* const kVector3Members[] = {
    "ZentuEngine.Vector3::INTERNAL_CALL_Slerp",
    "ZentuEngine.Vector3::INTERNAL_CALL_Internal_OrthoNormalize2",
    "ZentuEngine.Vector3::INTERNAL_CALL_Internal_OrthoNormalize3",
    "ZentuEngine.Vector3::INTERNAL_CALL_RotateTowards",
    nullptr};
  // All 11 names carry the INTERNAL_CALL_ prefix. Slerp and UnclampedSlerp are separate calls and
  // count separately.
  const char* const kQuaternionMembers[] = {
    "ZentuEngine.Quaternion::INTERNAL_CALL_AngleAxis",
    "ZentuEngine.Quaternion::INTERNAL_CALL_FromToRotation",
    "ZentuEngine.Quaternion::INTERNAL_CALL_LookRotation",
    "ZentuEngine.Quaternion::INTERNAL_CALL_Slerp",
    "ZentuEngine.Quaternion::INTERNAL_CALL_Lerp",
    "ZentuEngine.Quaternion::INTERNAL_CALL_UnclampedSlerp",
    "ZentuEngine.Quaternion::INTERNAL_CALL_Inverse",
    "ZentuEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad",
    "ZentuEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad",
    "ZentuEngine.Quaternion::INTERNAL_CALL_Internal_ToAxisAngleRad",
    "ZentuEngine.Quaternion::INTERNAL_CALL_AxisAngle",
    nullptr};
  // Four names have the INTERNAL_CALL_ prefix, and get_isIdentity, Ortho and Perspective do not.
  // Inverse and Invert are two different entries, not a repeated one.
  const char* const kMatrix4x4Members[] = {
    "ZentuEngine.Matrix4x4::INTERNAL_CALL_Inverse",
    "ZentuEngine.Matrix4x4::INTERNAL_CALL_Transpose",
    "ZentuEngine.Matrix4x4::INTERNAL_CALL_Invert",
    "ZentuEngine.Matrix4x4::get_isIdentity",
    "ZentuEngine.Matrix4x4::INTERNAL_CALL_TRS",
    "ZentuEngine.Matrix4x4::Ortho",
    "ZentuEngine.Matrix4x4::Perspective",
    nullptr};
  // Here Internal_ follows INTERNAL_CALL_, and both parts belong to the name.
  const char* const kBoundsMembers[] = {
    "ZentuEngine.Bounds::INTERNAL_CALL_Internal_Contains",
    "ZentuEngine.Bounds::INTERNAL_CALL_Internal_SqrDistance",
    "ZentuEngine.Bounds::INTERNAL_CALL_Internal_IntersectRay",
    nullptr};
  // None of these six names has a prefix, so the form used for Vector3 or Quaternion cannot be
  // assumed for a whole module.
  const char* const kMathfMembers[] = {
    "ZentuEngine.Mathf::ClosestPowerOfTwo",
    "ZentuEngine.Mathf::GammaToLinearSpace",
    "ZentuEngine.Mathf::LinearToGammaSpace",
    "ZentuEngine.Mathf::IsPowerOfTwo",
    "ZentuEngine.Mathf::NextPowerOfTwo",
    "ZentuEngine.Mathf::PerlinNoise",
    nullptr};
  // Every class in this module has a name list, so its counts can be compared with the names: 4 +
  // 11 + 7 + 3 + 6 gives 31.
  const BindingClassEntries kModule7Classes[] = {
    {"ZentuEngine.Vector3", 4, kVector3Members},
    {"ZentuEngine.Quaternion", 11, kQuaternionMembers},
    {"ZentuEngine.Matrix4x4", 7, kMatrix4x4Members},
    {"ZentuEngine.Bounds", 3, kBoundsMembers},
    {"ZentuEngine.Mathf", 6, kMathfMembers}};
  // The particle system and its renderer have 38 and 12 calls, 50 together. The older emitter,
  // animator and renderer rows are counted under Graphics.
  const BindingClassEntries kModule8Classes[] = {
    {"ZentuEngine.ParticleSystem", 38, nullptr},
    {"ZentuEngine.ParticleSystemRenderer", 12, nullptr}};
  // Three classes with 1 + 7 + 5 calls give 13. NavMeshPath and NavMeshAgent are not part of that
  // sum, because each has a module of its own.
  const BindingClassEntries kModule9Classes[] = {
    {"ZentuEngine.OffMeshLinkData", 1, nullptr},
    {"ZentuEngine.NavMesh", 7, nullptr},
    {"ZentuEngine.OffMeshLink", 5, nullptr}};
  // Kept as a one-class module, and unlike its two navigation neighbours its module row carries a
  // path.
  const BindingClassEntries kModule10Classes[] = {
    {"ZentuEngine.NavMeshPath", 4, nullptr}};
  // 57 calls for one class and no name list, so the names cannot be read from this table.
  const BindingClassEntries kModule11Classes[] = {
    {"ZentuEngine.NavMeshAgent", 57, nullptr}};
  // Covers AsyncOperation alone. AssetBundleCreateRequest has its own row in the first module and
  // is not counted here.
  const BindingClassEntries kModule12Classes[] = {
    {"ZentuEngine.AsyncOperation", 5, nullptr}};
  // Destroy, DestroyImmediate and DestroyObject are three entries, as are the three Find calls.
  // With the accessors of name and hideFlags and the remaining five methods, that makes 15.
  const char* const kObjectMembers[] = {
    "ZentuEngine.Object::CompareBaseObjects",
    "ZentuEngine.Object::Internal_CloneSingle",
    "ZentuEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle",
    "ZentuEngine.Object::Destroy",
    "ZentuEngine.Object::DestroyImmediate",
    "ZentuEngine.Object::FindObjectsOfType",
    "ZentuEngine.Object::get_name",
    "ZentuEngine.Object::set_name",
    "ZentuEngine.Object::DontDestroyOnLoad",
    "ZentuEngine.Object::get_hideFlags",
    "ZentuEngine.Object::set_hideFlags",
    "ZentuEngine.Object::DestroyObject",
    "ZentuEngine.Object::FindSceneObjectsOfType",
    "ZentuEngine.Object::FindObjectsOfTypeIncludingAssets",
    "ZentuEngine.Object::ToString",
    nullptr};
  // In a one-class module the class count and the module total must be equal, here 15 in both
  // places.
  const BindingClassEntries kModule13Classes[] = {
    {"ZentuEngine.Object", 15, kObjectMembers}};
  // No name list is given for the camera, so 74 has to be kept in step with its registrations by
  // hand.
  const BindingClassEntries kModule14Classes[] = {
    {"ZentuEngine.Camera", 74, nullptr}};
  // The first 17 names are getters, from get_transform to get_gameObject. Three component lookups,
  // the accessors of active and tag and four further calls bring the list to 28.
  const char* const kComponentMembers[] = {
    "ZentuEngine.Component::get_transform",
    "ZentuEngine.Component::get_rigidbody",
    "ZentuEngine.Component::get_camera",
    "ZentuEngine.Component::get_light",
    "ZentuEngine.Component::get_animation",
    "ZentuEngine.Component::get_constantForce",
    "ZentuEngine.Component::get_renderer",
    "ZentuEngine.Component::get_audio",
    "ZentuEngine.Component::get_guiText",
    "ZentuEngine.Component::get_networkView",
    "ZentuEngine.Component::get_guiElement",
    "ZentuEngine.Component::get_guiTexture",
    "ZentuEngine.Component::get_collider",
    "ZentuEngine.Component::get_hingeJoint",
    "ZentuEngine.Component::get_particleEmitter",
    "ZentuEngine.Component::get_particleSystem",
    "ZentuEngine.Component::get_gameObject",
    "ZentuEngine.Component::GetComponent",
    "ZentuEngine.Component::GetComponents",
    "ZentuEngine.Component::GetComponentsWithCorrectReturnType",
    "ZentuEngine.Component::get_active",
    "ZentuEngine.Component::set_active",
    "ZentuEngine.Component::get_tag",
    "ZentuEngine.Component::set_tag",
    "ZentuEngine.Component::CompareTag",
    "ZentuEngine.Component::SendMessageUpwards",
    "ZentuEngine.Component::SendMessage",
    "ZentuEngine.Component::BroadcastMessage",
    nullptr};
  // The same 28 stands in the module row, so a name added to the list above changes two numbers.
  const BindingClassEntries kModule15Classes[] = {
    {"ZentuEngine.Component", 28, kComponentMembers}};
  // Resembles the Component list but does not mirror it: get_particleSystem and get_gameObject are
  // absent here, while creation, layer and animation calls are added. A call offered on both
  // classes needs an entry in each list, because the class name is part of the string.
  const char* const kGameObjectMembers[] = {
    "ZentuEngine.GameObject::CreatePrimitive",
    "ZentuEngine.GameObject::GetComponent",
    "ZentuEngine.GameObject::GetComponentByName",
    "ZentuEngine.GameObject::get_isStatic",
    "ZentuEngine.GameObject::set_isStatic",
    "ZentuEngine.GameObject::get_isStaticBatchable",
    "ZentuEngine.GameObject::GetComponentsInternal",
    "ZentuEngine.GameObject::get_transform",
    "ZentuEngine.GameObject::get_rigidbody",
    "ZentuEngine.GameObject::get_camera",
    "ZentuEngine.GameObject::get_light",
    "ZentuEngine.GameObject::get_animation",
    "ZentuEngine.GameObject::get_constantForce",
    "ZentuEngine.GameObject::get_renderer",
    "ZentuEngine.GameObject::get_audio",
    "ZentuEngine.GameObject::get_guiText",
    "ZentuEngine.GameObject::get_networkView",
    "ZentuEngine.GameObject::get_guiElement",
    "ZentuEngine.GameObject::get_guiTexture",
    "ZentuEngine.GameObject::get_collider",
    "ZentuEngine.GameObject::get_hingeJoint",
    "ZentuEngine.GameObject::get_particleEmitter",
    "ZentuEngine.GameObject::get_layer",
    "ZentuEngine.GameObject::set_layer",
    "ZentuEngine.GameObject::get_active",
    "ZentuEngine.GameObject::set_active",
    "ZentuEngine.GameObject::SetActiveRecursively",
    "ZentuEngine.GameObject::get_tag",
    "ZentuEngine.GameObject::set_tag",
    "ZentuEngine.GameObject::CompareTag",
    "ZentuEngine.GameObject::FindGameObjectWithTag",
    "ZentuEngine.GameObject::FindGameObjectsWithTag",
    "ZentuEngine.GameObject::SendMessageUpwards",
    "ZentuEngine.GameObject::SendMessage",
    "ZentuEngine.GameObject::BroadcastMessage",
    "ZentuEngine.GameObject::AddComponent",
    "ZentuEngine.GameObject::Internal_AddComponentWithType",
    "ZentuEngine.GameObject::Internal_CreateGameObject",
    "ZentuEngine.GameObject::SampleAnimation",
    "ZentuEngine.GameObject::PlayAnimation",
    "ZentuEngine.GameObject::StopAnimation",
    "ZentuEngine.GameObject::Find",
    nullptr};
  // 42 names in the list, 42 here and 42 in the module row.
  const BindingClassEntries kModule16Classes[] = {
    {"ZentuEngine.GameObject", 42, kGameObjectMembers}};
  // CancelInvoke and Internal_CancelInvokeAll are separate calls, and so are StartCoroutine and
  // StartCoroutine_Auto. Each counts as one of the 13.
  const char* const kMonoBehaviourMembers[] = {
    "ZentuEngine.MonoBehaviour::.ctor",
    "ZentuEngine.MonoBehaviour::Internal_CancelInvokeAll",
    "ZentuEngine.MonoBehaviour::Internal_IsInvokingAll",
    "ZentuEngine.MonoBehaviour::Invoke",
    "ZentuEngine.MonoBehaviour::InvokeRepeating",
    "ZentuEngine.MonoBehaviour::CancelInvoke",
    "ZentuEngine.MonoBehaviour::IsInvoking",
    "ZentuEngine.MonoBehaviour::StartCoroutine_Auto",
    "ZentuEngine.MonoBehaviour::StartCoroutine",
    "ZentuEngine.MonoBehaviour::StopCoroutine",
    "ZentuEngine.MonoBehaviour::StopAllCoroutines",
    "ZentuEngine.MonoBehaviour::get_useGUILayout",
    "ZentuEngine.MonoBehaviour::set_useGUILayout",
    nullptr};
  // The enabled flag of a behaviour is not among these 13, since it is listed under
  // ZentuEngine.Behaviour.
  const BindingClassEntries kModule17Classes[] = {
    {"ZentuEngine.MonoBehaviour", 13, kMonoBehaviourMembers}};
  // The list opens with six properties whose accessors are named INTERNAL_get_ and INTERNAL_set_,
  // which gives 12 names. The parent property uses plain get_ and set_ instead. get_childCount and
  // GetChildCount are both present and count as two.
  const char* const kTransformMembers[] = {
    "ZentuEngine.Transform::INTERNAL_get_position",
    "ZentuEngine.Transform::INTERNAL_set_position",
    "ZentuEngine.Transform::INTERNAL_get_localPosition",
    "ZentuEngine.Transform::INTERNAL_set_localPosition",
    "ZentuEngine.Transform::INTERNAL_get_localEulerAngles",
    "ZentuEngine.Transform::INTERNAL_set_localEulerAngles",
    "ZentuEngine.Transform::INTERNAL_get_rotation",
    "ZentuEngine.Transform::INTERNAL_set_rotation",
    "ZentuEngine.Transform::INTERNAL_get_localRotation",
    "ZentuEngine.Transform::INTERNAL_set_localRotation",
    "ZentuEngine.Transform::INTERNAL_get_localScale",
    "ZentuEngine.Transform::INTERNAL_set_localScale",
    "ZentuEngine.Transform::get_parent",
    "ZentuEngine.Transform::set_parent",
    "ZentuEngine.Transform::INTERNAL_get_worldToLocalMatrix",
    "ZentuEngine.Transform::INTERNAL_get_localToWorldMatrix",
    "ZentuEngine.Transform::INTERNAL_CALL_LookAt",
    "ZentuEngine.Transform::INTERNAL_CALL_TransformDirection",
    "ZentuEngine.Transform::INTERNAL_CALL_InverseTransformDirection",
    "ZentuEngine.Transform::INTERNAL_CALL_TransformPoint",
    "ZentuEngine.Transform::INTERNAL_CALL_InverseTransformPoint",
    "ZentuEngine.Transform::get_root",
    "ZentuEngine.Transform::get_childCount",
    "ZentuEngine.Transform::DetachChildren",
    "ZentuEngine.Transform::Find",
    "ZentuEngine.Transform::INTERNAL_get_lossyScale",
    "ZentuEngine.Transform::IsChildOf",
    "ZentuEngine.Transform::INTERNAL_CALL_RotateAround",
    "ZentuEngine.Transform::INTERNAL_CALL_RotateAroundLocal",
    "ZentuEngine.Transform::GetChild",
    "ZentuEngine.Transform::GetChildCount",
    nullptr};
  // All 31 names come from the list above, the accessors with the INTERNAL_ prefix included.
  const BindingClassEntries kModule18Classes[] = {
    {"ZentuEngine.Transform", 31, kTransformMembers}};
  // Five calls without a list. The total in the module row repeats the same 5.
  const BindingClassEntries kModule19Classes[] = {
    {"ZentuEngine.LODGroup", 5, nullptr}};
  // Twelve getters and four setters make 16. Only fixedDeltaTime, maximumDeltaTime, timeScale and
  // captureFramerate can be written, and the other times and frame counts have no setter.
  const char* const kTimeMembers[] = {
    "ZentuEngine.Time::get_time",
    "ZentuEngine.Time::get_timeSinceLevelLoad",
    "ZentuEngine.Time::get_deltaTime",
    "ZentuEngine.Time::get_fixedTime",
    "ZentuEngine.Time::get_fixedDeltaTime",
    "ZentuEngine.Time::set_fixedDeltaTime",
    "ZentuEngine.Time::get_maximumDeltaTime",
    "ZentuEngine.Time::set_maximumDeltaTime",
    "ZentuEngine.Time::get_smoothDeltaTime",
    "ZentuEngine.Time::get_timeScale",
    "ZentuEngine.Time::set_timeScale",
    "ZentuEngine.Time::get_frameCount",
    "ZentuEngine.Time::get_renderedFrameCount",
    "ZentuEngine.Time::get_realtimeSinceStartup",
    "ZentuEngine.Time::get_captureFramerate",
    "ZentuEngine.Time::set_captureFramerate",
    nullptr};
  // A property that gains a setter raises this count by one even though the property was already
  // listed through its getter.
  const BindingClassEntries kModule20Classes[] = {
    {"ZentuEngine.Time", 16, kTimeMembers}};
  // These two strings are the ones registered at the end of BehaviourBindings.cpp, letter for
  // letter. A rename there has to be repeated here.
  const char* const kBehaviourMembers[] = {
    "ZentuEngine.Behaviour::get_enabled",
    "ZentuEngine.Behaviour::set_enabled",
    nullptr};
  // A getter and a setter count as two calls, not as one property.
  const BindingClassEntries kModule21Classes[] = {
    {"ZentuEngine.Behaviour", 2, kBehaviourMembers}};
  // Break and DebugBreak are different entries. DrawLine is the one name of the five with the
  // INTERNAL_CALL_ prefix.
  const char* const kDebugMembers[] = {
    "ZentuEngine.Debug::INTERNAL_CALL_DrawLine",
    "ZentuEngine.Debug::Break",
    "ZentuEngine.Debug::DebugBreak",
    "ZentuEngine.Debug::Internal_Log",
    "ZentuEngine.Debug::get_isDebugBuild",
    nullptr};
  // Five names, so both this count and the module total are 5.
  const BindingClassEntries kModule22Classes[] = {
    {"ZentuEngine.Debug", 5, kDebugMembers}};
  // Light has 31 calls by count alone. Transform also has 31, but the two rows are unrelated.
  const BindingClassEntries kModule23Classes[] = {
    {"ZentuEngine.Light", 31, nullptr}};
  // The seed has a getter and a setter, four more getters return values, and three methods
  // complete the 9. Range and RandomRangeInt are told apart by name, as the list holds no
  // parameter types.
  const char* const kRandomMembers[] = {
    "ZentuEngine.Random::get_seed",
    "ZentuEngine.Random::set_seed",
    "ZentuEngine.Random::Range",
    "ZentuEngine.Random::RandomRangeInt",
    "ZentuEngine.Random::get_value",
    "ZentuEngine.Random::get_insideUnitSphere",
    "ZentuEngine.Random::GetRandomUnitCircle",
    "ZentuEngine.Random::get_onUnitSphere",
    "ZentuEngine.Random::get_rotation",
    nullptr};
  // Its 9 covers methods and accessors alike, as in the other rows.
  const BindingClassEntries kModule24Classes[] = {
    {"ZentuEngine.Random", 9, kRandomMembers}};
  // The nine names end in _Internal and do not use the get_ form, so a search for get_ finds
  // nothing in this list.
  const char* const kGyroscopeMembers[] = {
    "ZentuEngine.Gyroscope::rotationRate_Internal",
    "ZentuEngine.Gyroscope::rotationRateUnbiased_Internal",
    "ZentuEngine.Gyroscope::gravity_Internal",
    "ZentuEngine.Gyroscope::userAcceleration_Internal",
    "ZentuEngine.Gyroscope::attitude_Internal",
    "ZentuEngine.Gyroscope::getEnabled_Internal",
    "ZentuEngine.Gyroscope::setEnabled_Internal",
    "ZentuEngine.Gyroscope::getUpdateInterval_Internal",
    "ZentuEngine.Gyroscope::setUpdateInterval_Internal",
    nullptr};
  // Three getters plus Start and Stop. No property of the location service has a setter here.
  const char* const kLocationServiceMembers[] = {
    "ZentuEngine.LocationService::get_isEnabledByUser",
    "ZentuEngine.LocationService::get_status",
    "ZentuEngine.LocationService::get_lastData",
    "ZentuEngine.LocationService::Start",
    "ZentuEngine.LocationService::Stop",
    nullptr};
  // Only enabled has a setter. With its getter and the four readings the list comes to 6.
  const char* const kCompassMembers[] = {
    "ZentuEngine.Compass::get_magneticHeading",
    "ZentuEngine.Compass::get_trueHeading",
    "ZentuEngine.Compass::get_rawVector",
    "ZentuEngine.Compass::get_timestamp",
    "ZentuEngine.Compass::get_enabled",
    "ZentuEngine.Compass::set_enabled",
    nullptr};
  // Each of the three key queries exists in an Int and a String form, which gives six names. The
  // gyroscope's availability and main index are asked through Input, so they count among these 38
  // and not among the 9 of Gyroscope.
  const char* const kInputMembers[] = {
    "ZentuEngine.Input::mainGyroIndex_Internal",
    "ZentuEngine.Input::GetKeyInt",
    "ZentuEngine.Input::GetKeyString",
    "ZentuEngine.Input::GetKeyUpInt",
    "ZentuEngine.Input::GetKeyUpString",
    "ZentuEngine.Input::GetKeyDownInt",
    "ZentuEngine.Input::GetKeyDownString",
    "ZentuEngine.Input::GetAxis",
    "ZentuEngine.Input::GetAxisRaw",
    "ZentuEngine.Input::GetButton",
    "ZentuEngine.Input::get_isGyroAvailable",
    "ZentuEngine.Input::GetButtonDown",
    "ZentuEngine.Input::GetButtonUp",
    "ZentuEngine.Input::GetJoystickNames",
    "ZentuEngine.Input::GetMouseButton",
    "ZentuEngine.Input::GetMouseButtonDown",
    "ZentuEngine.Input::GetMouseButtonUp",
    "ZentuEngine.Input::ResetInputAxes",
    "ZentuEngine.Input::get_mousePosition",
    "ZentuEngine.Input::get_anyKey",
    "ZentuEngine.Input::get_anyKeyDown",
    "ZentuEngine.Input::get_inputString",
    "ZentuEngine.Input::get_acceleration",
    "ZentuEngine.Input::GetAccelerationEvent",
    "ZentuEngine.Input::get_accelerationEventCount",
    "ZentuEngine.Input::GetTouch",
    "ZentuEngine.Input::get_touchCount",
    "ZentuEngine.Input::get_eatKeyPressOnTextFieldFocus",
    "ZentuEngine.Input::set_eatKeyPressOnTextFieldFocus",
    "ZentuEngine.Input::get_multiTouchEnabled",
    "ZentuEngine.Input::set_multiTouchEnabled",
    "ZentuEngine.Input::get_deviceOrientation",
    "ZentuEngine.Input::get_imeCompositionMode",
    "ZentuEngine.Input::set_imeCompositionMode",
    "ZentuEngine.Input::get_compositionString",
    "ZentuEngine.Input::INTERNAL_get_compositionCursorPos",
    "ZentuEngine.Input::INTERNAL_set_compositionCursorPos",
    "ZentuEngine.Input::get_imeIsSelected",
    nullptr};
  // Four classes form one module: 9 + 5 + 6 + 38 gives 58. The row order follows the order of the
  // lists above.
  const BindingClassEntries kModule25Classes[] = {
    {"ZentuEngine.Gyroscope", 9, kGyroscopeMembers},
    {"ZentuEngine.LocationService", 5, kLocationServiceMembers},
    {"ZentuEngine.Compass", 6, kCompassMembers},
    {"ZentuEngine.Input", 38, kInputMembers}};
  // Several calls come in two forms, one of them ending in ByName, and each form is a separate
  // entry. DontDestroyOnLoad appears here and in the Object list under a different class name, so
  // the full strings still differ.
  const char* const kApplicationMembers[] = {
    "ZentuEngine.Application::Quit",
    "ZentuEngine.Application::CancelQuit",
    "ZentuEngine.Application::get_loadedLevel",
    "ZentuEngine.Application::get_loadedLevelName",
    "ZentuEngine.Application::LoadLevelAsync",
    "ZentuEngine.Application::get_isLoadingLevel",
    "ZentuEngine.Application::get_levelCount",
    "ZentuEngine.Application::GetStreamProgressForLevelByName",
    "ZentuEngine.Application::GetStreamProgressForLevel",
    "ZentuEngine.Application::get_streamedBytes",
    "ZentuEngine.Application::CanStreamedLevelBeLoadedByName",
    "ZentuEngine.Application::CanStreamedLevelBeLoaded",
    "ZentuEngine.Application::get_isPlaying",
    "ZentuEngine.Application::get_isEditor",
    "ZentuEngine.Application::get_isPellux",
    "ZentuEngine.Application::get_platform",
    "ZentuEngine.Application::CaptureScreenshot",
    "ZentuEngine.Application::get_runInBackground",
    "ZentuEngine.Application::set_runInBackground",
    "ZentuEngine.Application::DontDestroyOnLoad",
    "ZentuEngine.Application::get_dataPath",
    "ZentuEngine.Application::get_streamingAssetsPath",
    "ZentuEngine.Application::get_persistentDataPath",
    "ZentuEngine.Application::get_temporaryCachePath",
    "ZentuEngine.Application::get_srcValue",
    "ZentuEngine.Application::get_absoluteURL",
    "ZentuEngine.Application::Internal_ExternalCall",
    "ZentuEngine.Application::get_zentuVersion",
    "ZentuEngine.Application::GetBuildZentuVersion",
    "ZentuEngine.Application::GetNumericZentuVersion",
    "ZentuEngine.Application::get_webSecurityEnabled",
    "ZentuEngine.Application::get_webSecurityHostUrl",
    "ZentuEngine.Application::OpenURL",
    "ZentuEngine.Application::CommitSuicide",
    "ZentuEngine.Application::get_targetFrameRate",
    "ZentuEngine.Application::set_targetFrameRate",
    "ZentuEngine.Application::get_systemLanguage",
    "ZentuEngine.Application::SetLogCallbackDefined",
    "ZentuEngine.Application::get_backgroundLoadingPriority",
    "ZentuEngine.Application::set_backgroundLoadingPriority",
    "ZentuEngine.Application::get_internetReachability",
    "ZentuEngine.Application::RequestUserAuthorization",
    "ZentuEngine.Application::HasUserAuthorization",
    "ZentuEngine.Application::ReplyToUserAuthorizationRequest",
    "ZentuEngine.Application::GetUserAuthorizationRequestMode_Internal",
    nullptr};
  // All 45 names belong to this one class, and the module row repeats the number.
  const BindingClassEntries kModule26Classes[] = {
    {"ZentuEngine.Application", 45, kApplicationMembers}};
  // 18 calls without names. MovieTexture and the other texture classes are counted under Graphics.
  const BindingClassEntries kModule27Classes[] = {
    {"ZentuEngine.WebCamTexture", 18, nullptr}};
  // LightProbeGroup has 2 calls of its own. The similarly named LightProbes row, with 6, belongs
  // to Graphics.
  const BindingClassEntries kModule28Classes[] = {
    {"ZentuEngine.LightProbeGroup", 2, nullptr}};
  // Eight classes share the total: 9 + 5 + 5 + 12 + 58 + 11 + 13 + 1 gives 114, and Network
  // supplies just over half of it.
  const BindingClassEntries kModule29Classes[] = {
    {"ZentuEngine.NetworkPlayer", 9, nullptr},
    {"ZentuEngine.NetworkViewID", 5, nullptr},
    {"ZentuEngine.Ping", 5, nullptr},
    {"ZentuEngine.NetworkView", 12, nullptr},
    {"ZentuEngine.Network", 58, nullptr},
    {"ZentuEngine.BitStream", 11, nullptr},
    {"ZentuEngine.MasterServer", 13, nullptr},
    {"ZentuEngine.NetworkMessageInfo", 1, nullptr}};
  // 22 classes add up to 346. Small rows such as RaycastHit with 1 matter as much to the sum as
  // Rigidbody with 62, so a row removed here lowers both the class count and the call total of the
  // module.
  const BindingClassEntries kModule30Classes[] = {
    {"ZentuEngine.Physics", 27, nullptr},
    {"ZentuEngine.Rigidbody", 62, nullptr},
    {"ZentuEngine.Joint", 10, nullptr},
    {"ZentuEngine.HingeJoint", 14, nullptr},
    {"ZentuEngine.SpringJoint", 8, nullptr},
    {"ZentuEngine.CharacterJoint", 16, nullptr},
    {"ZentuEngine.ConfigurableJoint", 56, nullptr},
    {"ZentuEngine.ConstantForce", 8, nullptr},
    {"ZentuEngine.Collider", 12, nullptr},
    {"ZentuEngine.BoxCollider", 4, nullptr},
    {"ZentuEngine.SphereCollider", 4, nullptr},
    {"ZentuEngine.MeshCollider", 6, nullptr},
    {"ZentuEngine.CapsuleCollider", 8, nullptr},
    {"ZentuEngine.RaycastCollider", 4, nullptr},
    {"ZentuEngine.WheelCollider", 23, nullptr},
    {"ZentuEngine.RaycastHit", 1, nullptr},
    {"ZentuEngine.PhysicMaterial", 17, nullptr},
    {"ZentuEngine.CharacterController", 17, nullptr},
    {"ZentuEngine.Cloth", 20, nullptr},
    {"ZentuEngine.InteractiveCloth", 20, nullptr},
    {"ZentuEngine.SkinnedCloth", 7, nullptr},
    {"ZentuEngine.ClothRenderer", 2, nullptr}};
  // A one-class module with 2 calls, so class count 1 and total 2 go into its module row.
  const BindingClassEntries kModule31Classes[] = {
    {"ZentuEngine.TextAsset", 2, nullptr}};
  // TerrainCollider is counted here with its 2 calls and not with the other colliders. The sum 14
  // + 7 + 65 + 10 + 12 + 2 + 2 gives 112.
  const BindingClassEntries kModule32Classes[] = {
    {"ZentuEngine.TerrainRenderer", 14, nullptr},
    {"ZentuEngine.DetailRenderer", 7, nullptr},
    {"ZentuEngine.TerrainData", 65, nullptr},
    {"ZentuEngine.TreeRenderer", 10, nullptr},
    {"ZentuEngine.WindZone", 12, nullptr},
    {"ZentuEngine.Tree", 2, nullptr},
    {"ZentuEngine.TerrainCollider", 2, nullptr}};
  // The last name list in the catalogue, one name and its end marker.
  const char* const kZentuLogWriterMembers[] = {
    "ZentuEngine.ZentuLogWriter::WriteStringToZentuLog",
    nullptr};
  // Mixes both kinds of row: two classes have a count alone and the third has a list as well. The
  // total 21 + 18 + 1 gives 40, so it covers calls whose names are not listed.
  const BindingClassEntries kModule33Classes[] = {
    {"ZentuEngine.WWW", 21, nullptr},
    {"ZentuEngine.Caching", 18, nullptr},
    {"ZentuEngine.ZentuLogWriter", 1, kZentuLogWriterMembers}};
  // 30 calls by count alone, repeated as the module's total.
  const BindingClassEntries kModule34Classes[] = {
    {"ZentuEngine.ProceduralMaterial", 30, nullptr}};

  // A row holds a name, a path or nullptr, the total of calls, the class array and its length. The
  // length is needed because the array becomes a bare pointer here, and the compiler does not
  // check either number against the data. Where a path is given, the name is its last part, as
  // with Math, and the 21 rows without one use a plain label. The order fixes the index:
  // kModule1Classes is at 0 and kModule34Classes at 33.
  const BindingModule kBindingModules[] = {
    {"BaseClass", "Runtime/ExportGenerated/StandalonePlayer/BaseClass", 253, kModule1Classes, 22},
    {"Animations", "Runtime/ExportGenerated/StandalonePlayer/Animations", 105, kModule2Classes, 5},
    {"Graphics", "Runtime/ExportGenerated/StandalonePlayer/Graphics", 525, kModule3Classes, 37},
    {"GUI", nullptr, 9, kModule4Classes, 1},
    {"GUI utilities", nullptr, 55, kModule5Classes, 5},
    {"Gizmos and events", nullptr, 15, kModule6Classes, 2},
    {"Math", "Runtime/ExportGenerated/StandalonePlayer/Math", 31, kModule7Classes, 5},
    {"Particle system", nullptr, 50, kModule8Classes, 2},
    {"Navigation mesh", nullptr, 13, kModule9Classes, 3},
    {"NavMeshPathBindings", "Runtime/ExportGenerated/StandalonePlayer/NavMeshPathBindings", 4, kModule10Classes, 1},
    {"Navigation agent", nullptr, 57, kModule11Classes, 1},
    {"Async operation", nullptr, 5, kModule12Classes, 1},
    {"Object", nullptr, 15, kModule13Classes, 1},
    {"ZentuEngineCamera", "Runtime/ExportGenerated/StandalonePlayer/ZentuEngineCamera", 74, kModule14Classes, 1},
    {"Component", nullptr, 28, kModule15Classes, 1},
    {"ZentuEngineGameObject", "Runtime/ExportGenerated/StandalonePlayer/ZentuEngineGameObject", 42, kModule16Classes, 1},
    {"MonoBehaviour", nullptr, 13, kModule17Classes, 1},
    {"Transform", nullptr, 31, kModule18Classes, 1},
    {"LOD group", nullptr, 5, kModule19Classes, 1},
    {"Time", nullptr, 16, kModule20Classes, 1},
    {"Behaviour", nullptr, 2, kModule21Classes, 1},
    {"ZentuEngineDebug", "Runtime/ExportGenerated/StandalonePlayer/ZentuEngineDebug", 5, kModule22Classes, 1},
    {"Light", nullptr, 31, kModule23Classes, 1},
    {"Random", nullptr, 9, kModule24Classes, 1},
    {"Input", nullptr, 58, kModule25Classes, 4},
    {"ZentuEngineApplication", "Runtime/ExportGenerated/StandalonePlayer/ZentuEngineApplication", 45, kModule26Classes, 1},
    {"ZentuEngineWebCamTexture", "Runtime/ExportGenerated/StandalonePlayer/ZentuEngineWebCamTexture", 18, kModule27Classes, 1},
    {"Light probe group", nullptr, 2, kModule28Classes, 1},
    {"Networking", nullptr, 114, kModule29Classes, 8},
    {"NewDynamics", "Runtime/ExportGenerated/StandalonePlayer/NewDynamics", 346, kModule30Classes, 22},
    {"Text asset", nullptr, 2, kModule31Classes, 1},
    {"Terrains", "Runtime/ExportGenerated/StandalonePlayer/Terrains", 112, kModule32Classes, 7},
    {"Utils", "Runtime/ExportGenerated/StandalonePlayer/Utils", 40, kModule33Classes, 3},
    {"Procedural material", nullptr, 30, kModule34Classes, 1},
  };
}

// Callers need this because the table is local to this source and its length cannot be seen
// elsewhere.
int GetBindingModuleCount()
{
  // Dividing the size of the table by the size of one row follows the table as rows are added, 34
  // at present. It works because kBindingModules is a true array here. With a pointer the division
  // would give a wrong number.
  return int(sizeof(kBindingModules) / sizeof(kBindingModules[0]));
}

// The index must lie between 0 and GetBindingModuleCount() - 1, currently 0 to 33, and the caller
// has to keep to that range.
const BindingModule& GetBindingModule(int index)
{
  // Returns the table row itself, not a copy. The table is constant and lives as long as the
  // program, so the caller may keep the reference and has nothing to free.
  return kBindingModules[index];
}
