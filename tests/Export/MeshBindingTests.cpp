// The Mesh binding seen from C#, through the probes of tests/Mono/Scripts/MeshScripts.cs.
#include <gtest/gtest.h>
#include <string>
#include "Mono/MonoTestSupport.h"
#include "Support/LogCapture.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ObjectLists.h"
#include "Runtime/GameObjects/ObjectDestruction.h"
#include "Runtime/Mono/MonoUtility.h"

namespace
{
// Runs a table of C# probes that build, change, combine and batch meshes, comparing each returned
// line and, where the table gives one, a log message. The scripts create their own meshes, so no
// native object is passed in, and the meshes pile up across the cases until TearDown destroys
// them.
class MeshBindingTest : public MonoManagerFixture
{
protected:
  void TearDown() override
  {
    // The meshes the scripts made live until destroyed, as assets made by scripts do.
    ObjectList meshes;
    // The list is complete before the first mesh is destroyed, so destruction does not disturb the
    // search.
    FindObjectsOfClass(43, &meshes, false);
    for (Object* mesh : meshes)
      DestroyObjectImmediate(mesh);
    MonoManagerFixture::TearDown();
  }
  std::string Probe(const char* probe)
  {
    return RunProbe("MeshProbe", probe);
  }
};
}

TEST_F(MeshBindingTest, ScriptsBuildAndReadMeshes)
{
  // A null message means the log is not checked for that case, not that it has to be empty.
  struct Case { const char* probe; const char* expected; const char* message; };
  // Some values follow from arithmetic. Joining two triangles of three vertices shifts the second
  // one's indices by 3, giving 0 to 5. A 16-bit index ends at 65535, so a vertex offset of 65534
  // leaves room only for indices 0 and 1.
  const Case cases[] = {
    {"CountAndBounds", "3 1 (1 2 0) (1 2 0) 3", nullptr},
    {"ColoursRoundTrip", "255 0 128 255", nullptr},
    {"MissingChannelsAreEmpty", "0 0 0 0 0", nullptr},
    {"WrongLengthKeepsTheNormals", "(0 0 1)", "Mesh.normals is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array."},
    {"TooManyVertices", "3 65535", "Mesh.vertices is too large. A mesh may not have more than 65000 vertices."},
    {"StripsAndSubmeshes", "2 0,1,2,2,1,3 4 0", "Failed getting triangles. Submesh index is out of bounds."},
    {"BoneWeightsAndBindPoses", "3 2 1", nullptr},
    {"ClearKeepsOneEmptySubmesh", "0 1 0", nullptr},
    {"NegativeSubmeshCount", "ArgumentException: subMeshCount can not be negative.", nullptr},
    {"HugeSubmeshCount", "3 3 3", "Failed setting the submesh count. 2147483647 submeshes can not be made."},
    {"CombineMovedTriangles", "6 1 0,1,2,3,4,5 (10 4 0)", nullptr},
    {"CombineKeepsSubmeshesAndSkipsNullMeshes", "6 2 0,1,2,3,4,5 (0 4 0)", nullptr},
    {"CombineIntoASource", "3 1 0,1,2 (0 4 0)", "Output mesh can't be the same as one of the input meshes!"},
    {"CombineAListThenAMissingSubmesh", "0", "Submesh index out of range!\n"},
    {"CombineIntoADestroyedMesh", "NullReferenceException: ", nullptr},
    {"FilterGivesItsOwnCopy", "True Tri Instance True 3", nullptr},
    {"SkinnedRendererSettings", "2 True True Bone2 3 (1 2 3) (1 1 1)", nullptr},
    {"BatchTwoRenderers", "True Combined Mesh 6 2 | True Combined Mesh 6 2 | 5,4,3 (8 0 0) True 3", nullptr},
    {"BatchUnderARoot", "True Combined Mesh 6 2 (1 0 0) (3 0 0) True True", nullptr},
    {"BatchOneRendererAlone", "False  3 1", nullptr},
    {"BatchVerticesWithLightmapTiling", "Joined 3 1 0.5", nullptr},
    {"BatchIndicesPastSixteenBits", "ArgumentException: Vertex offset 65534 of batching source 0 does not fit a 16-bit index buffer.", nullptr},
    {"BatchIndicesWithAMissingSubmesh", "ArgumentException: Submesh index 1 of batching source 0 is out of range.", nullptr},
    {"BatchVerticesOfANullMesh", "NullReferenceException: The mesh of batching source 1 is missing.", nullptr},
  };
  for (const Case& c : cases)
  {
    // All cases share one test, so the trace names the probe that failed.
    SCOPED_TRACE(c.probe);
    // A new capture for each case keeps messages of earlier probes out of the count.
    LogCapture log;
    EXPECT_EQ(Probe(c.probe), c.expected);
    if (c.message != nullptr)
    {
      EXPECT_EQ(log.Count(c.message), 1u) << log.Text();
    }
  }
}
