// Player settings: defaults, clamps on load, old field names, aspect ratios and
// the colour space the device allows.
#include "Input/InputTestSupport.h"
#include "Runtime/Settings/PlayerSettings.h"

namespace
{
// A stored form with just the fields under test; the rest are absent.
struct PartialPlayerSettings
{
  // These are only starting values; the load test overwrites all five fields for each case.
  int renderingPath = 1;
  int colorSpace = 0;
  int webWidth = 0;
  int webHeight = 0;
  EngineString product;
  static const char* GetTypeString() { return "PlayerSettings"; }
  template<class T> void Transfer(T& t)
  {
    t.Transfer(product, "productName");
    // The web size is stored here under older field names, while the settings answer it through
    // GetDefaultScreenWidthWeb and GetDefaultScreenHeightWeb.
    t.Transfer(webWidth, "defaultWebScreenWidth");
    t.Transfer(webHeight, "defaultWebScreenHeight");
    t.Transfer(renderingPath, "m_RenderingPath");
    t.Transfer(colorSpace, "m_ActiveColorSpace");
  }
};

class PlayerSettingsTest : public testing::Test
{
protected:
  // No class initialisation here: the preload reads the settings before it runs.
  void Load(PlayerSettings& settings, PartialPlayerSettings& stored)
  {
    // The tree is generated from the partial form itself, so the reader sees five fields and has
    // to match them by name; a direct read would take the bytes in the order of the full settings.
    ReadObjectSafely(settings, GenerateTree(stored), WriteDirect(stored));
    // The clamp is called by hand because reading alone may leave values out of range.
    settings.CheckConsistency();
  }
};

TEST_F(PlayerSettingsTest, LoadClampsRenderingPathAndColorSpaceAndTakesOldNames)
{
  struct Case { int path; int color; int pathAfter; int colorAfter; };
  // The rendering path is held to 0 to 2 and the colour space to 0 to 1. Path 7 becomes 2 and
  // colour 5 becomes 1, negative values become 0, and the last two rows show that values in range
  // stay as they are.
  const Case cases[] = {{7, 5, 2, 1}, {-3, -1, 0, 0}, {1, 1, 1, 1}, {0, 0, 0, 0}};
  for (const Case& c : cases)
  {
    ScopedManager<PlayerSettings> settings;
    PartialPlayerSettings stored;
    stored.renderingPath = c.path;
    stored.colorSpace = c.color;
    stored.webWidth = 800;
    stored.webHeight = 480;
    stored.product = MakeEngineString("Game");
    Load(*settings, stored);
    EXPECT_EQ(settings->GetRenderingPath(), c.pathAfter) << c.path;
    EXPECT_EQ(settings->GetDesiredColorSpace(), c.colorAfter) << c.color;
    EXPECT_EQ(settings->GetDefaultScreenWidthWeb(), 800);
    EXPECT_EQ(settings->GetDefaultScreenHeightWeb(), 480);
    EXPECT_EQ(settings->GetProductName(), "Game");
    // Absent fields keep their defaults.
    EXPECT_EQ(settings->GetDefaultScreenWidth(), 1024);
    EXPECT_EQ(settings->GetDefaultScreenHeight(), 768);
    EXPECT_TRUE(settings->GetUsePlayerLog());
    EXPECT_TRUE(settings->GetMTRendering());
    EXPECT_EQ(settings->GetDisplayResolutionDialog(), 1);
  }
}

TEST_F(PlayerSettingsTest, AspectRatioIsDecidedByTheMatchingFlag)
{
  ScopedManager<PlayerSettings> settings;
  AspectRatios& ratios = settings->GetSupportedAspectRatios();
  // With 16:9 off and the rest on, 1920 by 1080 (1.778) is refused. A size that matches a known
  // ratio is judged by that ratio's flag only and doesn't fall through to others.
  ratios.ratio16x9 = false;
  ratios.others = true;
  EXPECT_FALSE(settings->IsAspectRatioSupported(1920, 1080));
  EXPECT_TRUE(settings->IsAspectRatioSupported(1024, 600));    // 1.7067: no known ratio near
  // 2560 / 1080 is about 2.37, which matches no named ratio, so the others flag answers.
  EXPECT_TRUE(settings->IsAspectRatioSupported(2560, 1080));
  // A zero width matches no named ratio either and is accepted only while others is on.
  EXPECT_TRUE(settings->IsAspectRatioSupported(0, 768));
  // 1280 / 800 is exactly 1.6, so this answer changes with the 16:10 flag below and not with
  // others.
  EXPECT_TRUE(settings->IsAspectRatioSupported(1280, 800));
  ratios.ratio16x10 = false;
  EXPECT_FALSE(settings->IsAspectRatioSupported(1280, 800));
  ratios.others = false;
  EXPECT_FALSE(settings->IsAspectRatioSupported(1024, 600));
  // A zero height also counts as an unknown ratio and follows others, which is now off.
  EXPECT_FALSE(settings->IsAspectRatioSupported(1024, 0));
  // 1280 / 1024 is 1.25, so the untouched 5:4 flag still allows it although others is off.
  EXPECT_TRUE(settings->IsAspectRatioSupported(1280, 1024));
}

TEST_F(PlayerSettingsTest, ActiveColorSpaceNeedsTheDeviceCapability)
{
  ScopedManager<PlayerSettings> settings;
  settings->m_ActiveColorSpace = 1;
  // The capability is global to the process, so its old value is put back at the end. The checks
  // between are EXPECT, which lets the test run on to that restore even when one fails.
  bool before = GetDeviceSupportsColorSpaceSetting();
  SetDeviceSupportsColorSpaceSetting(false);
  // The stored wish stays at 1; only the answer drops to 0 while the device lacks the capability,
  // and it returns to 1 without setting the field again.
  EXPECT_EQ(settings->GetActiveColorSpace(), 0);
  SetDeviceSupportsColorSpaceSetting(true);
  EXPECT_EQ(settings->GetActiveColorSpace(), 1);
  SetDeviceSupportsColorSpaceSetting(before);
}

TEST_F(PlayerSettingsTest, StoredFormRoundTripsAndNamesEveryField)
{
  ScopedManager<PlayerSettings> settings;
  settings->companyName = MakeEngineString("Maker");
  settings->defaultIsFullScreen = true;
  settings->wiiLoadingScreenBackground = ColorRGBAf(0.5f, 0.25f, 1, 1);
  settings->wiiLoadingScreenRect = Rectf(1, 2, 3, 4);
  settings->m_SupportedAspectRatios.ratio5x4 = false;
  settings->xboxEnableSpeech = true;
  MemoryStreamBuffer bytes = WriteObjectDirect(*settings);

  ScopedManager<PlayerSettings> loaded;
  // A direct read carries no field names, so reading and writing must agree on order and size.
  ReadObjectDirect(*loaded, bytes);
  EXPECT_EQ(loaded->GetCompanyName(), "Maker");
  EXPECT_TRUE(loaded->GetDefaultIsFullScreen());
  EXPECT_EQ(loaded->wiiLoadingScreenBackground.g, 0.25f);
  EXPECT_EQ(loaded->wiiLoadingScreenRect.height, 4.0f);
  // The ratios are the last stored field. A mismatch in any field before them would shift these
  // flags, which makes them a good check of the whole layout.
  EXPECT_FALSE(loaded->m_SupportedAspectRatios.ratio5x4);
  EXPECT_TRUE(loaded->m_SupportedAspectRatios.ratio16x9);
  EXPECT_TRUE(loaded->xboxEnableSpeech);

  TypeTree tree = ObjectTypeTree(*settings);
  EXPECT_EQ(tree.m_Version, 2);
  // Adding or removing a stored field changes this count, so it has to be updated together with
  // the settings' Transfer.
  EXPECT_EQ(tree.m_Children.size(), 44u);
  EXPECT_EQ(tree.m_Children.front().m_Name, "AndroidProfiler");
  EXPECT_EQ(tree.m_Children.back().m_Type, "AspectRatios");
  // Stored names are not always valid C++ identifiers; this one contains spaces, and data is
  // matched by that exact text.
  EXPECT_NE(FindTypeTreeByPath(tree, "Override IPod Music"), nullptr);
  const TypeTree* ratios = FindTypeTreeByPath(tree, "m_SupportedAspectRatios");
  // The order matters as well as the names, because the loop compares the children one after
  // another.
  const char* ratioNames[] = {"4:3", "5:4", "16:10", "16:9", "Others"};
  int i = 0;
  for (const TypeTree& child : ratios->m_Children)
    EXPECT_EQ(child.m_Name, ratioNames[i++]);
}

TEST_F(PlayerSettingsTest, LogAsksForUsePlayerLogOnlyOnceSettingsExist)
{
  ScopedManager<PlayerSettings> settings;
  {
    // An empty manager slot stands for the time before the settings exist. The inner block ends
    // before the second slot is installed.
    ScopedSlot slot(kPlayerSettingsManager, nullptr);
    // The answer has three values: -1 while there are no settings, otherwise 0 or 1 from the flag.
    EXPECT_EQ(QueryUsePlayerLog(), -1);
  }
  ScopedSlot slot(kPlayerSettingsManager, settings.get());
  EXPECT_EQ(QueryUsePlayerLog(), 1);
  // The flag is changed on the live object, so the next query must read it again rather than
  // remember the first answer.
  settings->usePlayerLog = false;
  EXPECT_EQ(QueryUsePlayerLog(), 0);
}
}
