/*
 * Supplies the fixed old-to-current field names, by class, and their count.
 */
#include "Runtime/BaseClasses/FieldRenameTable.h"

namespace
{
  // Old names must match the stored data exactly, so the spaces in "is ortho graphic" and the
  // spelling "m_BounceTreshold" have to stay.
  const FieldRenameRow kRenames[] = {
    {"Camera", "is ortho graphic", "orthographic"},
    {"Projector", "m_IsOrthoGraphic", "m_Orthographic"},
    {"RenderSettings", "m_Ambient", "m_AmbientLight"},
    {"PhysicsManager", "m_BounceTreshold", "m_BounceThreshold"},
    {"PhysicMaterial", "bouncyness", "bounciness"},
    {"MeshFilter", "m_LodMesh", "m_Mesh"},
    {"GUISkin", "customStyles", "m_CustomStyles"},
    {"PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb"},
    {"PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb"},
  };
}

const FieldRenameRow* GetFieldRenameRows(int& count)
{
  count = int(sizeof(kRenames) / sizeof(kRenames[0]));
  return kRenames;
}
