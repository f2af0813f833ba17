// Any bytes as precomputed visibility data, loaded and, when the loader keeps them,
// queried in every mode from a camera the input places: [mode][x][y][z][data]. The
// loader must refuse what it cannot read in place; a kept blob must answer with
// indices of its own static objects and read nothing outside itself.
#include <vector>
#include "FuzzSupport.h"
#include "Runtime/Occlusion/PVSData.h"
#include "Runtime/Occlusion/PVSOlderStream.h"
#include "Runtime/Occlusion/PVSKernels.h"
#include "Runtime/Occlusion/PVSQuery.h"
#include "tests/Occlusion/OcclusionTestScenes.h"

namespace
{
// Loads a visibility blob from the input and queries it with two kernel sets, trapping when a
// result count or index leaves the range of the blob's static objects. Seed puts a mode and a
// camera position in front of a blob; its bytes 140, 128, 128 decode to the position (1.2, 0, 0).
// WriteSeeds varies the blob's layout through the project's own writers. In a run, the scratch
// must be initialised and attached before the queries, and the box tests then work from that same
// scratch.
FuzzBytes Seed(uint8_t mode, const std::vector<uint8_t>& blob)
{
  FuzzBytes seed = {mode, 140, 128, 128};
  seed.insert(seed.end(), blob.begin(), blob.end());
  return seed;
}

void WriteSeeds(FuzzSeeds& seeds)
{
  Occlusion::PVSWriterScene scene = OcclusionTestScenes::TwoRooms();
  const std::vector<uint8_t> little = Occlusion::WritePVSData(scene);
  seeds.Add(Seed(1, little));
  // A byte-swapped copy of the first blob, so the loader also meets the other byte order.
  std::vector<uint8_t> big = little;
  Occlusion::SwapPVSDataEndian(big.data(), big.size());
  seeds.Add(Seed(3, big));
  Occlusion::PVSWriterScene packed = scene;
  for (Occlusion::PVSWriterTile& tile : packed.tiles)
    tile.compressed = true;
  seeds.Add(Seed(1, Occlusion::WritePVSData(packed)));
  // These tiles are still marked compressed from the step above, so this seed combines both
  // settings.
  for (Occlusion::PVSWriterTile& tile : packed.tiles)
    tile.maskRows = true;
  seeds.Add(Seed(1, Occlusion::WritePVSData(packed)));
  // Back to the first scene, whose tiles the changes to packed did not touch. Only tile 1 gets a
  // new tree, and the object bounds are left out.
  scene.tiles[1].codes = {0, 3, 3};
  scene.tiles[1].splits = {5.0f, 0, 0};
  scene.tiles[1].viewCellOfLeaf = {0, 0};
  scene.writeObjectBounds = false;
  seeds.Add(Seed(1, Occlusion::WritePVSData(scene)));
  // Portal graphs: windows and a door, plain and packed leaf tables, a coarse graph.
  Occlusion::PVSWriterScene rooms = OcclusionTestScenes::RoomRow(4, {0, 1, 2, 3, 3}, {true, false, false});
  seeds.Add(Seed(2, Occlusion::WritePVSData(rooms)));
  Occlusion::PVSWriterCell everything;
  everything.objects = {0, 1, 2, 3, 4};
  rooms.coarseCells = {everything};
  rooms.tiles[0].compressed = true;
  rooms.tiles[0].viewCellOfLeaf = {0, 0, 0, 0};
  rooms.tiles[0].rows = {{0, 1}};
  rooms.tiles[0].voxelDimensions[0] = rooms.tiles[0].voxelDimensions[1] = rooms.tiles[0].voxelDimensions[2] = 2;
  rooms.tiles[0].voxelMaximum[0] = rooms.tiles[0].voxelMaximum[1] = rooms.tiles[0].voxelMaximum[2] = 10;
  rooms.tiles[0].litVoxels = {{1, 6}};
  seeds.Add(Seed(4, Occlusion::WritePVSData(rooms)));
  // The same blob again under an odd mode: bit 0 opens all portals in the run, while mode 4 above
  // closes them.
  seeds.Add(Seed(3, Occlusion::WritePVSData(rooms)));
  // The older bit stream.
  Occlusion::OlderStreamDescription older;
  older.groups = 3;
  older.viewCells = 2;
  older.leafValues = {0, 1};
  // The -1 lies outside the group numbers 0 to 2, so one object has no ordinary group.
  older.objectGroup = {0, 1, -1, 2};
  older.staticSources = {0, 1, 2, 3};
  older.matrix = {0x25};
  older.minimum[0] = older.minimum[1] = older.minimum[2] = -10;
  older.maximum[0] = older.maximum[1] = older.maximum[2] = 10;
  Occlusion::OlderStreamNode root, low, high;
  root.leaf = false;
  // Children are positions in older.nodes, so low must stay at 1 and high at 2 in the list below.
  root.lower = 1;
  root.upper = 2;
  high.leafValue = 1;
  older.nodes = {root, low, high};
  seeds.Add(Seed(1, Occlusion::WriteOlderPVSStream(older)));
}
}
ENGINE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzInput input(data, size);
  const uint32_t mode = input.Byte() % 8;
  float position[3];
  // A byte covers -12.8 to 12.7 in steps of 0.1, with 128 at zero.
  for (float& p : position)
    p = (float(input.Byte()) - 128.0f) / 10.0f;
  const FuzzBytes bytes = input.Rest();
  // A null result means the loader refused the data, which is a normal end. Otherwise the blob is
  // owned here and must be released with FreePVSData.
  uint8_t* blob = Occlusion::LoadPVSData(bytes.data(), bytes.size());
  if (blob == nullptr)
    return 0;
  const Occlusion::PVSDataView view(blob);
  const int count = view.GetStaticObjectCount();
  // The values are dropped; the loops are there to make every index read happen on whatever the
  // loader kept.
  for (int i = 0; i < count; ++i)
    (void)view.GetStaticObjectSourceIndex(i);
  for (int j = 0; j < view.GetPortalCount(); ++j)
    (void)view.GetPortalSourceIndex(j);
  Occlusion::PVSQuery query(blob);
  alignas(16) static uint8_t scratch[Occlusion::kQueryScratchSize];
  // The buffer is static and still holds the previous input's state, so it is initialised on each
  // run.
  Occlusion::PVSQueryScratch::Init(scratch);
  query.SetScratch(scratch);
  // The extra element keeps items.data() a real pointer when the blob has no static objects.
  std::vector<int> items(size_t(count) + 1);
  Occlusion::PVSCameraSetup setup;
  // A perspective view along +x from the camera (near 0.1, far 100).
  const float a = 100.0f / 99.9f;
  // For a point at distance d = x - position[0], this gives w = d and depth a * (d - 0.1). After
  // the divide, d = 0.1 yields 0 and d = 100 yields a * 99.9 / 100 = 1.
  const float matrix[16] = {0, 0, a, 1, 1, 0, 0, 0, 0, 1, 0, 0, -position[1], -position[2], -a * position[0] - a * 0.1f, -position[0]};
  setup.SetMatrix(matrix, position);
  static const uint32_t s_AllOpen[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
  static const uint32_t s_AllClosed[4] = {0, 0, 0, 0};
  // The state arrays hold 4 * 32 = 128 bits, one per portal, so a blob with more portals runs
  // without a state being set.
  if (view.GetPortalCount() <= 128)
    query.SetPortalState((mode & 1) ? s_AllOpen : s_AllClosed);
  Occlusion::PVSVisibleList list(items.data(), count);
  query.Run(setup, mode, &list);
  // The list was given room for count entries, so a larger or negative count is a failure.
  if (list.count < 0 || list.count > count)
    __builtin_trap();
  // Both kernel sets on the same input.
  Occlusion::PVSVisibleList scalar(items.data(), count);
  query.RunWith<Occlusion::ScalarKernels>(setup, mode, &scalar);
  if (scalar.count < 0 || scalar.count > count)
    __builtin_trap();
  for (int i = 0; i < list.count; ++i)
    if (items[size_t(i)] < 0 || items[size_t(i)] >= count)
      __builtin_trap();
  const float lo[3] = {0, 0, 0}, hi[3] = {1, 1, 1};
  (void)Occlusion::TestBoxWithScratch(scratch, lo, hi);
  (void)Occlusion::TestBoxWithScratchUsing<Occlusion::ScalarKernels>(scratch, lo, hi);
  // Freed last, since the view and the query were both built on this pointer.
  Occlusion::FreePVSData(blob);
  return 0;
}
