/*
 * Lets native code name managed classes and methods without looking them up by string at the point
 * of use. The struct can be read by member or, through GetCommonScriptingSlot, as a flat array of
 * pointers; the assertion on its size keeps the two views in step. Coroutine.cpp, for one,
 * compares the class of a yielded object with these handles to choose how to wait.
 */
#pragma once
// The common managed class table: handles of the engine assembly's classes and
// methods that native code needs, looked up once after the assemblies load. The
// member order is the slot order; slot 36 is never filled.

#include "Runtime/Mono/Binding/MonoTypes.h"

struct CommonScriptingClasses
{
  MonoClass* monoBehaviour;               // 0
  MonoClass* component;
  MonoClass* scriptableObject;
  MonoClass* vector2;
  MonoClass* vector3;
  MonoClass* vector4;
  MonoClass* rect;
  MonoClass* quaternion;
  MonoClass* matrix4x4;
  MonoClass* bounds;
  MonoClass* resolution;                  // 10
  MonoClass* particle;
  MonoClass* color;
  MonoClass* color32;
  MonoClass* raycastHit;
  MonoClass* animationState;
  MonoClass* collider;
  MonoClass* camera;
  MonoClass* renderTexture;
  MonoClass* layerMask;
  MonoClass* serializeField;              // 20
  MonoClass* enumClass;
  MonoClass* iEnumerator;
  MonoClass* uInt16;
  MonoClass* uInt32;
  MonoClass* int16;
  MonoClass* int32;
  MonoClass* byteClass;
  MonoClass* string;
  MonoClass* floatSingle;
  MonoClass* floatDouble;                 // 30
  // The coroutine step reads a float directly behind the object header of an instance of this
  // class, so that must stay its first field.
  MonoClass* waitForSeconds;
  MonoClass* waitForFixedUpdate;
  MonoClass* waitForEndOfFrame;
  MonoClass* assetBundleCreateRequest;
  MonoClass* www;
  // Holds the place: without it mesh would move from slot 37 to 36, and the later slots with it.
  MonoClass* unused36;
  MonoClass* mesh;
  MonoClass* coroutine;
  MonoClass* collision;
  MonoClass* contactPoint;                // 40
  MonoClass* controllerColliderHit;
  MonoClass* event;
  MonoClass* engineObject;
  MonoClass* hideInInspector;
  MonoClass* serializePrivateVariables;
  MonoClass* rpc;
  MonoClass* hostData;
  MonoClass* bitStream;
  MonoClass* networkPlayer;
  MonoClass* networkViewID;               // 50
  MonoClass* networkMessageInfo;
  MonoClass* guiStyle;
  MonoClass* animationCurve;
  MonoClass* keyframe;
  MonoClass* boneWeight;
  // Slots 56 to 65 and 79 to 87 hold methods, the rest classes; a slot read by number does not
  // tell which.
  MonoMethod* invokeMember;
  MonoMethod* invokeStatic;
  MonoMethod* getRequiredComponents;
  MonoMethod* checkIsEditorScript;
  MonoMethod* extractStackTrace;          // 60
  MonoMethod* extractStringFromException;
  MonoMethod* postprocessStacktrace;
  MonoMethod* callLogCallback;
  MonoMethod* cullAllTerrains;
  MonoMethod* cullAllTerrainsShadowCaster;
  MonoClass* detailPrototype;
  MonoClass* treePrototype;
  MonoClass* treeInstance;
  MonoClass* splatPrototype;
  MonoClass* animationEvent;              // 70
  MonoClass* assetBundleRequest;
  MonoClass* asyncOperation;
  MonoClass* cacheIndex;
  MonoClass* cachedFile;
  MonoClass* idList;
  MonoClass* event2;
  MonoClass* imageEffectOpaque;
  MonoClass* imageEffectTransformsToLDR;
  MonoMethod* setBeginGUIArguments;
  MonoMethod* beginGUI;                   // 80
  MonoMethod* endGUI;
  MonoMethod* beginTabControlSearch;
  MonoMethod* endTabControlSearch;
  MonoMethod* getKeyboardControl;
  MonoMethod* setKeyboardControl;
  MonoMethod* beginWindows;
  MonoMethod* endWindows;
  MonoClass* proceduralPropertyDescription;
  MonoClass* floatSingleArray;            // 89
};

// Must change with the members: 90 pointers of 8 bytes make 720. The assertion catches an added or
// removed member, but not two that swapped places.
enum { kCommonScriptingClassSlots = 90 };
static_assert(sizeof(CommonScriptingClasses) == kCommonScriptingClassSlots * sizeof(void*), "one pointer per slot");

// The table of the live MonoManager; all null without one (or before its assemblies loaded).
const CommonScriptingClasses& GetCommonScriptingClasses();
// The slot as a handle, for tests and diagnostics.
inline void* GetCommonScriptingSlot(const CommonScriptingClasses& table, int slot)
{
  // The slot is not range-checked and must be 0 to 89; slot 30, for example, is floatDouble.
  return reinterpret_cast<void* const*>(&table)[slot];
}
