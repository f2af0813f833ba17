#pragma once
// The component rules, destruction, primitives and GameObject queries in one
// include; each job has its own header (include that where one is enough).

#include "Runtime/Misc/AddComponent.h"
#include "Runtime/Misc/ComponentRequirements.h"
#include "Runtime/Misc/GameObjectQueries.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Misc/Primitives.h"
