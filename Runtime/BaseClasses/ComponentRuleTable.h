#pragma once
// The component rules of the engine's classes, as data beside the class table.
// A subsystem that lands adds its rows here; the logic that applies them
// (Runtime/GameObjects/ComponentRequirements) does not change. Rows name classes by
// ClassID, so a row for a class missing from the class table does not compile.

// A component of `dependent` (or of a class derived from it) needs a component
// of `required` (or derived from it) on the same GameObject.
struct ComponentRequirementRow
{
  int dependent;
  int required;
};

// The requirement rows, in the order they are applied.
const ComponentRequirementRow* GetComponentRequirementRows(int& count);
// The classes of which a GameObject may hold more than one component.
const int* GetMultipleComponentClassIDs(int& count);
