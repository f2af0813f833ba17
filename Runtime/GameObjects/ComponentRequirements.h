#pragma once
// Which components a component needs beside it and which classes may appear more
// than once on a GameObject, built on first use from the rows of
// Runtime/BaseClasses/ComponentRuleTable. Main thread only.

#include <vector>
#include "Runtime/Allocator/STLAllocator.h"

typedef std::vector<int, STLAllocator<int, kMemBaseObject> > RequiredClassList;

void BuildComponentRequirementTables();
// Sorted class IDs; derived classes carry their bases' requirements.
const RequiredClassList& GetRequiredComponentClasses(int classID);
bool AllowsMultipleComponents(int classID);
