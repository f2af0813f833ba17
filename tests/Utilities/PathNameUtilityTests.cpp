/*
 * Pins down the edge cases of the path helpers, mostly with tables of inputs and expected results:
 * slash conversion, extensions, parent and leaf, joining, and folder containment. The table loops
 * stream the inputs into the failure message, so a bad row can be told from the others.
 */
#include <gtest/gtest.h>
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
EngineString E(const char* s) { return EngineString(s); }
}

TEST(PathNameUtility, SlashConversion)
{
  EngineString p("a\\b/c\\");
  ConvertBackslashesToSlashes(p);
  EXPECT_EQ(p, "a/b/c/");
  ConvertSlashesToBackslashes(p);
  EXPECT_EQ(p, "a\\b\\c\\");
}

TEST(PathNameUtility, ExtensionTable)
{
  struct Case { const char* path; const char* extension; const char* stripped; } cases[] = {
    {"a.b/c", "", "a.b/c"}, {"a/b.c", "c", "a/b"}, {"x", "", "x"}, {"x.tar.gz", "gz", "x.tar"},
    {"dir/.hidden", "hidden", "dir/"}, {"a.", "", "a"}, {"", "", ""},
  };
  // Only a dot after the last '/' starts an extension, so "a.b/c" has none, and the last such dot
  // wins: "x.tar.gz" gives "gz" and leaves "x.tar".
  for (const Case& c : cases)
  {
    EXPECT_EQ(GetPathExtension(E(c.path)), c.extension) << c.path;
    EXPECT_EQ(StripExtension(E(c.path)), c.stripped) << c.path;
  }
  EXPECT_EQ(AppendExtension(E("a/b"), E("png")), "a/b.png");
  EXPECT_EQ(AppendExtension(E("a/b"), E("")), "a/b");
}

TEST(PathNameUtility, ParentAndLeafTable)
{
  struct Case { const char* path; const char* parent; const char* leaf; } cases[] = {
    {"x", "", "x"},
    {"a/b", "a", "b"},
    {"a/b/c.txt", "a/b", "c.txt"},
    {"/x", "", "x"},            // the only '/' is the first character
    {"/", "", ""},
    {"a/b/", "a/b", ""},        // the text before the last '/'
    {"a//b", "a/", "b"},
    {"C:/x", "C:", "x"},
    {"", "", ""},
  };
  // The split is at the last '/', which belongs to neither part: "a//b" gives "a/" and "b".
  for (const Case& c : cases)
  {
    EXPECT_EQ(ParentPathOf(E(c.path)), c.parent) << c.path;
    EXPECT_EQ(PathLeafName(E(c.path)), c.leaf) << c.path;
  }
  // Walking up always ends.
  EngineString p("/a/b/c");
  int steps = 0;
  // The limit of 10 turns a parent that stops shrinking into a failed check instead of an endless
  // loop. Here the path goes "/a/b", "/a", "", which is three steps.
  while (!p.empty() && steps < 10)
  {
    p = ParentPathOf(p);
    ++steps;
  }
  EXPECT_EQ(steps, 3);
}

TEST(PathNameUtility, JoinTable)
{
  struct Case { const char* base; const char* name; const char* joined; } cases[] = {
    {"a/", "/b", "a/b"}, {"a", "b", "a/b"}, {"", "b", "b"}, {"a", "", "a"},
    {"a/", "b", "a/b"}, {"a", "/b", "a/b"}, {"/", "x", "/x"}, {"", "", ""},
  };
  for (const Case& c : cases)
  {
    // Exactly one separator joins two non-empty parts, whether neither, one or both bring their
    // own; an empty part adds none.
    EngineString joined = JoinPath(E(c.base), E(c.name));
    EXPECT_EQ(joined, c.joined) << c.base << " + " << c.name;
    EXPECT_EQ(joined.get_allocator().GetLabel(), kMemSTL);
  }
  EngineString out;
  JoinPathWithSeparator(E("a\\"), E("\\b"), '\\', out);
  EXPECT_EQ(out, "a\\b");
}

TEST(PathNameUtility, InsideFolderTable)
{
  struct Case { const char* path; const char* folder; bool inside; } cases[] = {
    {"a/b/c", "", true},
    {"Assets/Tex.png", "assets", true},
    {"assets", "Assets", true},
    {"assetsX/y", "assets", false},
    {"a/b/c", "a/b/", true},          // trailing slash on the folder
    {"a/b", "a/b/", true},
    {"a/bc", "a/b/", false},
    {"/usr/x", "/", true},            // the root holds absolute paths
    {"rel/x", "/", false},
    {"a", "a/b", false},
  };
  // Case is ignored, and a match must end at a component boundary: "assets" does not hold
  // "assetsX/y".
  for (const Case& c : cases)
    EXPECT_EQ(IsPathInsideFolder(E(c.path), E(c.folder)), c.inside) << c.path << " in " << c.folder;
}
