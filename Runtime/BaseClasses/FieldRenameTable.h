#pragma once
// Renamed stored fields of the engine's classes, as data beside the class table:
// the safe reader finds a field stored under its old name through these rows. A
// subsystem that renames a field adds a row here (or registers its own with
// RegisterFieldRename).

struct FieldRenameRow
{
  const char* className;
  const char* oldName;
  const char* currentName;
};

const FieldRenameRow* GetFieldRenameRows(int& count);
