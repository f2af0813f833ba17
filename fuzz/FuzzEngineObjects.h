#pragma once
// The engine's serializable classes the object targets read into, and their seeds.

#include <cstdint>
#include "FuzzSupport.h"
#include <vector>
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"

class Mesh;

// Class IDs of every concrete class with fields, in a fixed order a fuzz byte indexes.
const std::vector<int>& FuzzedClassIDs();

// Every concrete class the registry can make, in class ID order.
const std::vector<int>& AllConcreteClassIDs();

// Once per process: the null device and the message tables that components and the
// objects' awake steps need.
void EnsureFuzzNullDeviceAndMessages();

// A fresh default object of classID (not awoken); null when the class is unknown.
Object* MakeFuzzObject(int classID);
void DeleteFuzzObject(Object* object);

// The seed form of a class: a shader with text, a material with saved values of
// every kind, so that mutations start inside their maps; others stay default.
Object* MakeFuzzSeedObject(int classID);

// Puts back the process-wide tables that reading some classes fills (tags and layers), so
// that reads compared with each other start from the same state: a read that cannot take
// a stored value keeps the current one, which the read before may have changed.
void ResetFuzzGlobalState();

// An object's data as a serialized file holds it: written by the direct writer, read
// back by the direct reader (or its byte-swapping twin) from exactly the bytes given.
FuzzBytes WriteFuzzObjectData(Object& object);
void ReadFuzzObjectData(Object& object, const FuzzBytes& bytes, bool swapped);

// A seed mesh: a cube of 8 vertices in two triangles; with every channel, the other
// channels, a skin of four bones per vertex over bones 0 to 2 and three bind poses too.
void FillFuzzSeedCube(Mesh& mesh, bool everyChannel);
