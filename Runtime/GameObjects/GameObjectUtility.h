#pragma once
// The component rules, destruction, primitives and GameObject queries in one
// include; each job has its own header (include that where one is enough).

#include "Runtime/GameObjects/AddComponent.h"
#include "Runtime/GameObjects/ComponentRequirements.h"
#include "Runtime/GameObjects/GameObjectQueries.h"
#include "Runtime/GameObjects/ObjectDestruction.h"
#include "Runtime/GameObjects/Primitives.h"
