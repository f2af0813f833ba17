#pragma once
// Meshes of the primitive shapes the build tool makes: for the description's "mesh ="
// and "asset Mesh" ("cube", "plane", both of size 1) and for the built-in resources that
// GameObject.CreatePrimitive hands out ("builtin cube", "builtin plane" of 10 x 10,
// "builtin sphere", "builtin capsule", "builtin cylinder", 1 across and the capsule and
// cylinder 2 high).

#include <string>

class Mesh;

// False for a shape it does not know.
bool MakePrimitiveMesh(Mesh& mesh, const std::string& shape);
