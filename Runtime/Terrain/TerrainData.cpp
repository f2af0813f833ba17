#include "Runtime/Terrain/TerrainData.h"

#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Terrain/TerrainScript.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_ENGINE_CLASS(TerrainData, &InstallTerrainScriptQuery, &UninstallTerrainScriptQuery)
IMPLEMENT_OBJECT_SERIALIZE(TerrainData)

TerrainData::TerrainData(MemoryLabel label, CreationKind kind)
  : NamedObject(label, kind), m_SplatDatabase(this), m_TreeDatabase(this), m_DetailDatabase(this, &m_TreeDatabase), m_Heightmap(this)
{
}

TerrainData::~TerrainData()
{
  // The users hear of it while every member is still whole.
  NotifyUsers(kTerrainWillBeDestroyed);
  m_Users.clear();
}

TerrainData* TerrainData::CreateFromScript()
{
  TerrainData* data = static_cast<TerrainData*>(CreateObjectOfClass(ClassID::TerrainData, 0, kMemTerrain, kCreateObjectDefault));
  data->Reset();
  data->m_Heightmap.SetResolution(0);
  data->Awake(kAwakeInstantiateOrCreate);
  return data;
}

void TerrainData::ThreadAwake()
{
  // Nothing on the loading thread: the base map is a new texture object and reads the
  // splat textures through their instance IDs, and the ID map belongs to the main
  // thread while a level loads. Awake makes it on the main thread.
}

void TerrainData::Awake(AwakeReason reason)
{
  Super::Awake(reason);
  m_SplatDatabase.Init(reason);
  m_DetailDatabase.SetPrototypesDirty();
  if ((reason & kAwakeDidLoad) != 0)
    m_DetailDatabase.RefreshPrototypesIfDirty();
  // Loaded data has stored prototypes only: the renderers need the run-time ones.
  m_TreeDatabase.RefreshPrototypes();
  NotifyUsers(kTerrainPrototypesChanged);
  m_Heightmap.Awake();
  if ((reason & kAwakeDidLoad) != 0 && m_SplatDatabase.GetBasemap() != nullptr)
    m_SplatDatabase.UploadBasemap();
  else
    m_SplatDatabase.RecalculateBasemapIfDirty();
}

void TerrainData::ValidateAfterRead()
{
  const Heightmap& h = m_Heightmap;
  const int levels = h.GetLevels(), width = h.GetWidth(), height = h.GetHeightSamples();
  const size_t samples = h.m_Heights.size();
  if (!m_Heightmap.ValidateAfterRead())
    ErrorStringObject(FormatToString("TerrainData '%s': the heightmap is damaged (levels %d, %d x %d, %zu samples); it is replaced by a flat 33 x 33 map.",
                                     GetName(), levels, width, height, samples),
                      this);
  const int patches = m_DetailDatabase.m_PatchCount, perPatch = m_DetailDatabase.m_PatchSamples;
  if (!m_DetailDatabase.ValidateAfterRead())
    ErrorStringObject(FormatToString("TerrainData '%s': the detail data is damaged (%d patches of %d samples a side); the details are cleared.", GetName(), patches, perPatch), this);
}

void TerrainData::AddUser(GameObject* user)
{
  if (user != nullptr)
    m_Users.insert(user->GetInstanceID());
}

int TerrainData::RemoveUser(GameObject* user)
{
  return user != nullptr ? int(m_Users.erase(user->GetInstanceID())) : 0;
}

bool TerrainData::HasUser(GameObject* user) const
{
  return user != nullptr && m_Users.count(user->GetInstanceID()) != 0;
}

void TerrainData::NotifyUsers(int flags)
{
  for (int bit = 0; bit < 9; ++bit)
    if ((flags >> bit) & 1)
      ++m_ChangeCounts[bit];
  // A copy: a receiver may add or remove users.
  const std::set<SInt32> users = m_Users;
  for (SInt32 id : users)
  {
    if (id == 0)
      continue;
    // Only users in memory hear it: loading one from here (the data's destruction at
    // shutdown among the callers) would take the loader's lock inside the destroyer's.
    GameObject* go = dynamic_cast<GameObject*>(FindObjectByInstanceID(id));
    if (go == nullptr)
      continue;
    MessageArgument argument = MessageArgument::FromInt(flags);
    go->SendEngineMessage(kTerrainChanged, argument);
  }
}
