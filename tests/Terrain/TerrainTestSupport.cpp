#include "Terrain/TerrainTestSupport.h"

#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"

namespace
{
void RecordTerrainChanged(Object* receiver, int, MessageArgument& argument)
{
  static_cast<TerrainUserTestComponent*>(receiver)->flags.push_back(argument.GetInt());
}
void InitTerrainUserTestComponent()
{
  RegisterMessageHandler(219, kTerrainChanged, &RecordTerrainChanged, kMessageParameterInt);
}
}

IMPLEMENT_ENGINE_CLASS(TerrainUserTestComponent, &InitTerrainUserTestComponent, nullptr)

TerrainData* MakeTerrainData(int resolution, const Vector3f& size)
{
  EnsureMessageSystemReady();
  TerrainData* data = TerrainData::CreateFromScript();
  data->GetHeightmap().SetResolution(resolution);
  data->GetHeightmap().SetSize(size);
  return data;
}

void DestroyTerrainData(TerrainData* data)
{
  if (data == nullptr)
    return;
  std::vector<PPtr<Texture2D>> alphas = data->GetSplatDatabase().m_AlphaTextures;
  DeleteObject(data);
  for (PPtr<Texture2D> t : alphas)
    if (Texture2D* texture = t.GetInstanceID() != 0 ? t.Get() : nullptr)
      DeleteObject(texture);
}
