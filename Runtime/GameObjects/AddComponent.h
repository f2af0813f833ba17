#pragma once
// Adding components to GameObjects under the component rules, and GameObjects
// built from component names. Main thread only.
//
// Operations that may refuse take an optional EngineString* for the error text
// and stay silent without one.

#include "Runtime/Utilities/EngineString.h"

class Component;
class GameObject;
class MonoScript;

Component* AddComponentToGameObject(GameObject& gameObject, int classID, MonoScript* script, EngineString* error);
Component* ProduceAndAddComponent(GameObject& gameObject, int classID, MonoScript* script, EngineString* error);
bool CheckRequiredComponentClass(GameObject& gameObject, int classID, EngineString& error);
Component* AddComponentByName(GameObject& gameObject, const char* name, EngineString* error);
// The names end with a null pointer.
void AddComponentsByNames(GameObject& gameObject, const char* first, ...);
GameObject* CreateGameObjectWithComponents(const EngineString& name, const char* firstComponent, ...);
GameObject* CreateGameObjectWithHideFlags(const EngineString& name, bool activate, int hideFlags, const char* firstComponent, ...);
