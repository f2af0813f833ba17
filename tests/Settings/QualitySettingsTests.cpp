// Quality levels: the built-in six, clamps, the level chosen from the
// preferences, what is applied when, and old stored forms.
#include <vector>
#include "BaseClasses/MessageTestSupport.h"
#include "Input/InputTestSupport.h"
#include "Runtime/Camera/Culling/LODGroupManager.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Utilities/PlayerPrefs.h"

namespace
{
// Carries out the resolution switches the frame hands it, as the shell's screen does.
class SwitchingScreen : public ScreenManager
{
public:
  int switches = 0;
  // Counts the switch and takes over the new size at once, so later reads of width and height see
  // what was asked for. Returning true reports success.
  bool SetResolution(int width, int height, bool fullScreen, int refreshRate) override
  {
    ++switches;
    SetWidthAndHeight(width, height);
    return true;
  }
};

// Keeps preferences in memory, so the tests don't read or change the real ones and can inspect
// what was stored.
class MemoryPrefs : public PlayerPrefsStore
{
public:
  std::map<std::string, int> ints;
  // A missing key returns false and leaves value untouched, which lets the caller tell "no
  // preference" from a stored 0.
  bool GetInt(const EngineString& key, int& value) override
  {
    auto it = ints.find(std::string(key.c_str()));
    if (it == ints.end())
      return false;
    value = it->second;
    return true;
  }
  void SetInt(const EngineString& key, int value) override { ints[std::string(key.c_str())] = value; }
};

// The targets are the ones the engine's class initialisation installs: the texture
// system, the LOD group manager and the screen.
class QualitySettingsTest : public testing::Test
{
protected:
  void SetUp() override
  {
    EnsureMessageSystemReady();   // the class initialisation the engine runs at start-up
    // The texture system and the LOD group manager are shared by the whole process. Their values
    // are saved before a test changes them, and TearDown puts them back.
    m_Filtering = Texture::GetAnisotropicFilteringMode();
    m_Limit = Texture::GetMasterTextureLimit();
    m_Bias = GetLODGroupManager().GetLODBias();
    m_MaximumLOD = GetLODGroupManager().GetMaximumLODLevel();
    screen = new SwitchingScreen();
    InitScreenManager(screen);
    // Gives the screen a known size, which the resolution test later expects to be kept through a
    // switch.
    screen->SetWidthAndHeight(800, 600);
    // The store is a member of the fixture, so TearDown has to unset it before the fixture is
    // destroyed; otherwise the preferences would point at a dead object.
    PlayerPrefs::SetStore(&prefs);
  }
  void TearDown() override
  {
    ReleaseScreenManager();
    Texture::SetMasterTextureLimit(m_Limit, false);
    Texture::SetAnisotropicFilteringMode(m_Filtering);
    GetLODGroupManager().SetLODBias(m_Bias);
    GetLODGroupManager().SetMaximumLODLevel(m_MaximumLOD);
    PlayerPrefs::SetStore(nullptr);
  }
  // The switches carried out so far, the frame's screen update included.
  int Switches()
  {
    // A switch asked for by the quality settings is carried out by the screen's frame update and
    // not at the request. Without this call the count would miss a pending one.
    screen->UpdateScreenManager();
    return screen->switches;
  }

  SwitchingScreen* screen = nullptr;
  MemoryPrefs prefs;
  // Already holds its built-in levels once constructed, so most tests use it without calling
  // Reset.
  ScopedManager<QualitySettings> quality;

private:
  int m_Filtering = 0, m_Limit = 0, m_MaximumLOD = 0;
  float m_Bias = 1;
};

TEST_F(QualitySettingsTest, ResetGivesSixLevelsWithGoodCurrent)
{
  quality->Reset();
  QualitySettings::Names names = quality->GetLevelNames();
  const char* expected[] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
  ASSERT_EQ(names.size(), 6u);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(names[size_t(i)], expected[i]);
  // Index 3 is "Good", and the next two values are taken from that level.
  EXPECT_EQ(quality->GetCurrentIndex(), 3);
  EXPECT_EQ(quality->GetCurrent().shadowDistance, 40.0f);
  EXPECT_EQ(quality->GetCurrent().vSyncCount, 1);

  // An empty list would leave no current level. The consistency check puts back a single "Good"
  // level and brings the current index down from 3 to 0.
  quality->GetLevels().clear();
  quality->CheckConsistency();
  ASSERT_EQ(quality->GetLevels().size(), 1u);
  EXPECT_EQ(quality->GetLevels()[0].name, "Good");
  EXPECT_EQ(quality->GetCurrentIndex(), 0);
}

TEST_F(QualitySettingsTest, CheckConsistencyClampsEveryField)
{
  // The reference stays valid through the repeated checks because they only change values inside a
  // list that already has entries.
  QualitySetting& q = quality->GetLevels()[0];
  // Apart from the cascades and the antialiasing, the values below lie outside their ranges and go
  // to the nearest end: shadows 9 to 2, texture quality 4 to 3, LOD level 8 to 7, and the negative
  // ones to 0.
  q.pixelLightCount = -4;
  q.shadows = 9;
  q.shadowResolution = -1;
  q.shadowProjection = 3;
  // Three lies between two allowed cascade counts and is lowered to 2. The antialiasing of 5 below
  // is lowered to 4 in the same way.
  q.shadowCascades = 3;
  q.shadowDistance = -5;
  q.blendWeights = 9;
  q.textureQuality = 4;
  q.anisotropicTextures = -2;
  q.antiAliasing = 5;
  q.vSyncCount = 3;
  q.lodBias = -1;
  q.maximumLODLevel = 8;
  quality->CheckConsistency();
  EXPECT_EQ(q.pixelLightCount, 0);
  EXPECT_EQ(q.shadows, 2);
  EXPECT_EQ(q.shadowResolution, 0);
  EXPECT_EQ(q.shadowProjection, 1);
  EXPECT_EQ(q.shadowCascades, 2);
  EXPECT_EQ(q.shadowDistance, 0.0f);
  EXPECT_EQ(q.blendWeights, 4);
  EXPECT_EQ(q.textureQuality, 3);
  EXPECT_EQ(q.anisotropicTextures, 0);
  EXPECT_EQ(q.antiAliasing, 4);
  EXPECT_EQ(q.vSyncCount, 2);
  EXPECT_EQ(q.lodBias, 0.0f);
  EXPECT_EQ(q.maximumLODLevel, 7);

  struct Case { int in; int out; };
  // Sample counts are rounded down to 0, 2, 4 or 8, never up: 3 gives 2, 7 gives 4 and 1 gives 0.
  // Anything above 8 stops at 8, and a negative count becomes 0.
  const Case antiAliasing[] = {{0, 0}, {1, 0}, {2, 2}, {3, 2}, {4, 4}, {7, 4}, {8, 8}, {64, 8}, {-3, 0}};
  for (const Case& c : antiAliasing)
  {
    q.antiAliasing = c.in;
    quality->CheckConsistency();
    EXPECT_EQ(q.antiAliasing, c.out) << c.in;
  }
}

TEST_F(QualitySettingsTest, LevelComesFromThePreferenceAndIsStoredThere)
{
  prefs.ints[kGraphicsQualityPreference] = 1;
  // Starts from a value that level 1 doesn't use, so the 0 read after Awake proves that the level
  // was applied and not just selected.
  Texture::SetAnisotropicFilteringMode(2);
  quality->Awake(kAwakeDidLoad);
  EXPECT_EQ(quality->GetCurrentIndex(), 1);
  EXPECT_EQ(Texture::GetAnisotropicFilteringMode(), 0);
  EXPECT_EQ(GetLODGroupManager().GetLODBias(), 0.4f);

  // A preference is outside data and can hold any number; a negative one selects level 0.
  prefs.ints[kGraphicsQualityPreference] = -7;
  quality->Awake(kAwakeDidLoad);
  EXPECT_EQ(quality->GetCurrentIndex(), 0);

  // The index is clamped to the last level, 5, before it is stored, so the preference receives 5
  // and not 99.
  quality->SetCurrentLevel(99, true);
  EXPECT_EQ(quality->GetCurrentIndex(), 5);
  EXPECT_EQ(prefs.ints[kGraphicsQualityPreference], 5);
  quality->SetCurrentLevel(0, false);
  // Lowering the level at the bottom of the list stays at 0 instead of wrapping round or going
  // negative.
  quality->DecreaseLevel(true);
  EXPECT_EQ(quality->GetCurrentIndex(), 0);
  EXPECT_EQ(prefs.ints[kGraphicsQualityPreference], 0);
}

TEST_F(QualitySettingsTest, ResolutionIsReappliedOnlyForExpensiveDifferences)
{
  quality->SetCurrentLevel(1, true);
  // Taken after the first change, so a switch caused by reaching level 1 is already counted and
  // later checks measure only what follows.
  const int before = Switches();
  quality->SetCurrentLevel(0, true);   // only textureQuality and the like differ
  EXPECT_EQ(Switches(), before);
  // The cheap settings of level 0 still take effect at once, although no resolution switch was
  // needed.
  EXPECT_EQ(Texture::GetMasterTextureLimit(), 1);
  EXPECT_EQ(GetLODGroupManager().GetLODBias(), 0.3f);

  // The false argument holds back the expensive part: level 5 becomes current, but the screen is
  // not asked for a switch.
  quality->SetCurrentLevel(5, false);  // antialiasing differs, but not applied
  EXPECT_EQ(Switches(), before);
  // Now the expensive settings are allowed and differ from those of level 5, so exactly one switch
  // follows.
  quality->SetCurrentLevel(2, true);
  EXPECT_EQ(Switches(), before + 1);
  // The switch is made at the current size; it serves only to bring the new settings into force.
  EXPECT_EQ(screen->GetWidth(), 800);
  EXPECT_EQ(screen->GetHeight(), 600);
  // Neither call with -1 adds a switch, whatever the second argument says.
  quality->ApplySettings(-1, false);
  quality->ApplySettings(-1, true);
  EXPECT_EQ(Switches(), before + 1);
}

TEST_F(QualitySettingsTest, ScriptSettersStoreClampAndApply)
{
  // The setter rounds 3 down to 2 before storing and applying. Because 2 is what gets stored,
  // asking for 2 again below counts as unchanged.
  quality->SetAntiAliasing(3);
  EXPECT_EQ(quality->GetCurrent().antiAliasing, 2);
  EXPECT_EQ(Switches(), 1);
  quality->SetAntiAliasing(2);   // unchanged: no new request
  EXPECT_EQ(Switches(), 1);
  // Vertical sync needs a screen switch just as antialiasing does, so the count goes from 1 to 2.
  quality->SetVSyncCount(0);
  EXPECT_EQ(Switches(), 2);

  // The setters hold to the same limits as the consistency check, so a script can't put a value
  // into the current level that a load would have refused.
  quality->SetPixelLightCount(-3);
  EXPECT_EQ(quality->GetCurrent().pixelLightCount, 0);
  quality->SetShadowCascades(3);
  EXPECT_EQ(quality->GetCurrent().shadowCascades, 2);
  quality->SetShadowProjection(5);
  EXPECT_EQ(quality->GetCurrent().shadowProjection, 1);
  quality->SetShadowDistance(-1);
  EXPECT_EQ(quality->GetCurrent().shadowDistance, 0.0f);

  quality->SetMaximumLODLevel(2);
  EXPECT_EQ(GetLODGroupManager().GetMaximumLODLevel(), 2);
  quality->SetMaximumLODLevel(0);
  quality->SetStrippedMaximumLODLevel(3);
  // Plants 5 straight into the LOD manager as a marker. If the unchanged setter call below applied
  // anything, the marker would be overwritten.
  GetLODGroupManager().SetMaximumLODLevel(5);
  quality->SetMaximumLODLevel(0);   // unchanged: nothing applied
  EXPECT_EQ(GetLODGroupManager().GetMaximumLODLevel(), 5);
  // Setting the bias applies the LOD values together: the level used is the larger of the current
  // level's 0 and the stripped 3, so the marker 5 gives way to 3.
  quality->SetLODBias(2.5f);        // the stripped level wins over a lower one
  EXPECT_EQ(GetLODGroupManager().GetMaximumLODLevel(), 3);
  EXPECT_EQ(GetLODGroupManager().GetLODBias(), 2.5f);
  // The LOD and shadow changes since the last count asked for no switch.
  EXPECT_EQ(Switches(), 2);
}

TEST_F(QualitySettingsTest, StoredFormRoundTripsAndTreeIsVersioned)
{
  quality->GetLevels()[2].name = MakeEngineString("Mine");
  quality->GetLevels()[2].lodBias = 0.25f;
  quality->SetStrippedMaximumLODLevel(3);
  MemoryStreamBuffer bytes = WriteObjectDirect(*quality);
  ScopedManager<QualitySettings> loaded;
  // Emptied first, so the six levels checked below can only have come from the bytes.
  loaded->GetLevels().clear();
  ReadObjectDirect(*loaded, bytes);
  ASSERT_EQ(loaded->GetLevels().size(), 6u);
  EXPECT_EQ(loaded->GetLevels()[2].name, "Mine");
  EXPECT_EQ(loaded->GetLevels()[2].lodBias, 0.25f);
  EXPECT_EQ(loaded->GetStrippedMaximumLODLevel(), 3);

  TypeTree tree = ObjectTypeTree(*quality);
  EXPECT_EQ(tree.m_Version, 5);
  // A level carries its own version, 2, apart from the manager's 5, so each can change its layout
  // without the other.
  EXPECT_EQ(FindTypeTreeByPath(tree, "m_QualitySettings.Array.data")->m_Version, 2);
  // Comparing with the whole mask requires both bits to be set; a test for a nonzero result would
  // pass with just one.
  EXPECT_EQ(FindTypeTreeByPath(tree, "m_QualitySettings.Array.data.softVegetation")->m_MetaFlag & 0x801u, 0x801u);
  EXPECT_EQ(FindTypeTreeByPath(tree, "m_StrippedMaximumLODLevel")->m_MetaFlag & 0x800u, 0u);
}

// Version 1 of a level: vertical sync as a flag.
struct LevelVersion1
{
  EngineString name;
  bool syncToVBL = false;
  static const char* GetTypeString() { return "QualitySetting"; }
  template<class T> void Transfer(T& t)
  {
    t.Transfer(name, "name");
    // The flag turns into a count on loading: true becomes a vSyncCount of 1 and false becomes 0.
    t.Transfer(syncToVBL, "syncToVBL");
    // The flag is followed by the next level's name, so the stream is brought back to a four-byte
    // boundary first.
    t.AlignTo4();
  }
};

// Version 3 of the manager: the six levels as named fields, the standalone default.
struct QualityVersion3
{
  // A variable rather than a constant, so that the same layout can be stored as version 3 and as
  // version 2.
  int version = 3;
  int standalone = 4;
  LevelVersion1 levels[6];
  static const char* GetTypeString() { return "QualitySettings"; }
  template<class T> void Transfer(T& t)
  {
    t.DeclareVersion(version);
    t.Transfer(standalone, "m_DefaultStandaloneQuality");
    const char* names[6] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
    // Old data has no array here. Each level is a field of its own, and the field's name decides
    // which index it is loaded into.
    for (int i = 0; i < 6; ++i)
      t.Transfer(levels[i], names[i]);
  }
};

TEST_F(QualitySettingsTest, OldStoredFormsAreConverted)
{
  for (int version : {3, 2})
  {
    QualityVersion3 stored;
    stored.version = version;
    stored.levels[0].syncToVBL = true;
    stored.levels[3].name = MakeEngineString("Nice");
    ScopedManager<QualitySettings> loaded;
    loaded->Reset();
    // Leaves five levels in the target, so the conversion has to bring the list back to six before
    // it fills the named fields.
    loaded->GetLevels().pop_back();
    ReadObjectSafely(*loaded, GenerateTree(stored), WriteDirect(stored));
    loaded->CheckConsistency();

    SCOPED_TRACE(version);
    ASSERT_EQ(loaded->GetLevels().size(), 6u);
    // The old form has no current level; the standalone default of 4 takes its place.
    EXPECT_EQ(loaded->GetCurrentIndex(), 4);
    EXPECT_EQ(loaded->GetLevels()[0].vSyncCount, 1);
    EXPECT_EQ(loaded->GetLevels()[5].vSyncCount, 0);
    EXPECT_EQ(loaded->GetLevels()[3].name, "Nice");
    // The old level holds only a name and the sync flag. Everything else, such as this distance,
    // comes from the built-in level at the same index.
    EXPECT_EQ(loaded->GetLevels()[5].shadowDistance, 150.0f);
    // Data from before shadow projection existed gets projection 0.
    EXPECT_EQ(loaded->GetLevels()[1].shadowProjection, version == 2 ? 0 : 1);
  }
}
}

namespace
{
// Version 4: the level list of today, the current level as the standalone default.
struct QualityVersion4
{
  // Differs from the standalone value of 2 on purpose: the result shows which of the two stored
  // indices is used.
  int current = 0;
  std::vector<QualitySetting, STLAllocator<QualitySetting> > levels;
  int standalone = 2;
  static const char* GetTypeString() { return "QualitySettings"; }
  template<class T> void Transfer(T& t)
  {
    t.DeclareVersion(4);
    t.Transfer(current, "m_CurrentQuality");
    t.Transfer(levels, "m_QualitySettings");
    t.Transfer(standalone, "m_DefaultStandaloneQuality");
  }
};

TEST_F(QualitySettingsTest, VersionFourTakesTheStandaloneLevelAndNamesSixLevels)
{
  // Six levels are taken for the built-in set and receive its names, while a list of another
  // length keeps the names it was stored with.
  for (size_t count : {size_t(6), size_t(2)})
  {
    QualityVersion4 stored;
    stored.levels.resize(count);
    for (QualitySetting& level : stored.levels)
      level.name = MakeEngineString("unnamed");
    // Marks one level, to show that renaming leaves its other values alone.
    stored.levels[1].pixelLightCount = 7;
    ScopedManager<QualitySettings> loaded;
    // Leaves six levels with index 3 current, so the data must be able to shrink the list to two
    // as well as replace the index.
    loaded->Reset();
    ReadObjectSafely(*loaded, GenerateTree(stored), WriteDirect(stored));
    loaded->CheckConsistency();

    SCOPED_TRACE(count);
    ASSERT_EQ(loaded->GetLevels().size(), count);
    EXPECT_EQ(loaded->GetLevels()[1].pixelLightCount, 7);
    EXPECT_EQ(loaded->GetLevels()[1].name, count == 6 ? "Fast" : "unnamed");
    // With two levels the standalone index 2 is past the end and is clamped to 1.
    EXPECT_EQ(loaded->GetCurrentIndex(), count == 6 ? 2 : 1);   // clamped into the list
  }
}
}
