// The navigation runtime beside naive references written here: Dijkstra over
// polygon centres for the path, a linear scan for the nearest polygon.
#include <benchmark/benchmark.h>
#include <cfloat>
#include <cmath>
#include <queue>
#include <vector>
#include "Runtime/NavMesh/TileMesh/NavTileBuilder.h"
#include "Runtime/NavMesh/TileMesh/TileMeshQuery.h"

namespace
{
// n unit quads in a row along x, in cell (0, 0).
NavTileSource QuadStrip(int n)
{
  // Vertices come in pairs: index 2i lies at (i, 0, 0) and 2i + 1 at (i, 0, 1). Five quads
  // therefore need 12 vertices, and neighbours share a pair.
  NavTileSource s;
  for (int i = 0; i <= n; ++i)
    s.vertices.insert(s.vertices.end(), {float(i), 0, 0, float(i), 0, 1});
  for (int i = 0; i < n; ++i)
  {
    NavTileSource::Polygon p;
    // The corners go round the outline. Quad 1 takes 2, 3, 5, 4, which is (1, 0), (1, 1), (2, 1),
    // (2, 0) in x and z; in plain index order the outline would cross itself.
    p.corners = {uint16_t(2 * i), uint16_t(2 * i + 1), uint16_t(2 * i + 3), uint16_t(2 * i + 2)};
    s.polygons.push_back(p);
  }
  s.boundsMax[0] = float(n), s.boundsMax[2] = 1;
  return s;
}

// The query is given the address of the mesh beside it and later calls do not pass the mesh again,
// so a Loaded has to stay where it was constructed.
struct Loaded
{
  dtTileMesh mesh;
  dtTileMeshQuery query;
  Loaded(const NavTileSource& source, float width, float height, int maxPolys)
  {
    // The grid holds a single tile, so width and height must cover the whole source and maxPolys
    // must be at least its polygon count.
    dtTileGridParams params = {{0, 0, 0}, width, height, 1, maxPolys};
    std::vector<uint8_t> set = BuildNavTileSet(params, {{NavTileSetTileId(params, 0), BuildNavTile(source)}});
    mesh.loadTileSet(set.data(), set.size());
    query.init(&mesh, 2048);
  }
};

// Averages the corners, dividing each term as it is added. The first quad of a strip gives (0.5,
// 0, 0.5).
void Centre(const dtTile* tile, int i, float* c)
{
  const dtPolygon& p = tile->polys[i];
  c[0] = c[1] = c[2] = 0;
  for (int j = 0; j < p.vertexCount; ++j)
    for (int k = 0; k < 3; ++k)
      c[k] += tile->verts[p.vertices[j] * 3 + k] / p.vertexCount;
}

void NavMesh_PathAndStraightPath5Polygons(benchmark::State& state)
{
  Loaded nav(QuadStrip(5), 5, 1, 8);
  dtAreaFilter filter;
  const float start[3] = {0.5f, 0, 0.2f}, end[3] = {4.5f, 0, 0.8f};
  dtPolyId path[16];
  float corners[16 * 3];
  dtPolyId base = nav.mesh.polyIdBase(nav.mesh.tileAt(0));
  for (auto _ : state)
  {
    int count = 0, corner = 0;
    // The polygon index sits in the low bits of an id and is zero in base, so base | 4 names the
    // fifth and last quad.
    nav.query.beginPathSearch(base, base | 4, start, end, filter);
    nav.query.continuePathSearch(0xFFFF, nullptr);
    // Finishing the search fills path and count, which straightPath then reads; the four calls
    // depend on each other in this order.
    nav.query.finishPathSearch(path, 16, count);
    nav.query.straightPath(start, end, path, count, corners, nullptr, nullptr, 16, corner);
    benchmark::DoNotOptimize(corner);
  }
}
BENCHMARK(NavMesh_PathAndStraightPath5Polygons);

// The naive peer: Dijkstra over the polygons' centres with a binary heap of its own.
void NavMesh_PathNaiveDijkstra5Polygons(benchmark::State& state)
{
  Loaded nav(QuadStrip(5), 5, 1, 8);
  const dtTile* tile = nav.mesh.tileAt(0);
  int n = tile->header->polyCount;
  // The centres are worked out ahead of the loop, so the measured time holds the search and its
  // containers but not this preparation.
  std::vector<float> centres(size_t(n) * 3);
  for (int i = 0; i < n; ++i)
    Centre(tile, i, &centres[size_t(i) * 3]);
  // Keeps the low polyBits bits of a link target, which are the polygon index; with 3 bits the
  // mask is 7. Dropping the rest is fine here because there is only one tile.
  uint32_t mask = (1u << nav.mesh.polyBits()) - 1;
  for (auto _ : state)
  {
    std::vector<float> dist(size_t(n), FLT_MAX);
    std::vector<int> parent(size_t(n), -1);
    typedef std::pair<float, int> Item;
    // Pairs compare by distance first, and std::greater turns the queue into a min-heap, so the
    // nearest open polygon is on top.
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    dist[0] = 0;
    open.push({0, 0});
    while (!open.empty())
    {
      Item it = open.top();
      open.pop();
      // No step has a negative length, so the distance of the goal is final once it is taken from
      // the heap, and the search can stop.
      if (it.second == n - 1)
        break;
      // The heap cannot lower an entry, so a better distance is pushed as a second one. If a
      // polygon was queued at 3 and then at 2, the entry with 3 surfaces later, exceeds dist and
      // is dropped.
      if (it.first > dist[size_t(it.second)])
        continue;
      for (uint32_t l = tile->polys[it.second].firstLink; l != kDtNullLink; l = tile->links[l].next)
      {
        int m = int(tile->links[l].target & mask);
        const float* a = &centres[size_t(it.second) * 3];
        const float* b = &centres[size_t(m) * 3];
        // Only x and z count. Neighbouring centres of the strip are 1 apart, so the path through
        // five quads costs 4.
        float c = it.first + std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[2] - b[2]) * (a[2] - b[2]));
        if (c < dist[size_t(m)])
        {
          dist[size_t(m)] = c;
          parent[size_t(m)] = it.second;
          open.push({c, m});
        }
      }
    }
    benchmark::DoNotOptimize(parent.data());
  }
}
BENCHMARK(NavMesh_PathNaiveDijkstra5Polygons);

void NavMesh_CastRay10Polygons(benchmark::State& state)
{
  Loaded nav(QuadStrip(10), 10, 1, 16);
  dtAreaFilter filter;
  // The ray runs from the first quad into the tenth and keeps z between 0.3 and 0.6, inside the
  // strip, so it crosses all nine shared edges without meeting the border.
  const float start[3] = {0.5f, 0, 0.3f}, end[3] = {9.7f, 0, 0.6f};
  dtPolyId base = nav.mesh.polyIdBase(nav.mesh.tileAt(0));
  for (auto _ : state)
  {
    float t, hit[3], normal[3];
    nav.query.castRay(base, start, end, filter, t, hit, normal, nullptr, 0, nullptr);
    benchmark::DoNotOptimize(t);
  }
}
BENCHMARK(NavMesh_CastRay10Polygons);

// A 16 x 8 grid of 256 triangles; the box holds at most 16 candidates.
void NavMesh_NearestPoly(benchmark::State& state)
{
  Loaded nav(MakeNavGridTile(16, 8, {}), 16, 8, 256);
  dtAreaFilter filter;
  const float pos[3] = {7.3f, 0.2f, 3.6f}, ext[3] = {1, 1, 1};
  for (auto _ : state)
  {
    dtPolyId id;
    float nearest[3];
    nav.query.locateNearestPoly(pos, ext, filter, id, nearest);
    benchmark::DoNotOptimize(id);
  }
}
BENCHMARK(NavMesh_NearestPoly);

void NavMesh_NearestPolyNaiveScan(benchmark::State& state)
{
  Loaded nav(MakeNavGridTile(16, 8, {}), 16, 8, 256);
  const dtTile* tile = nav.mesh.tileAt(0);
  const float pos[3] = {7.3f, 0.2f, 3.6f};
  for (auto _ : state)
  {
    // Every polygon is tested for its closest point. Squared distances are enough to rank them,
    // and the strict comparison lets the lowest index win a tie.
    int best = -1;
    float bestDist = FLT_MAX;
    for (int i = 0; i < tile->header->polyCount; ++i)
    {
      float p[3];
      nav.mesh.closestPointOnPolyFan(tile, i, pos, p);
      float d = (p[0] - pos[0]) * (p[0] - pos[0]) + (p[1] - pos[1]) * (p[1] - pos[1]) + (p[2] - pos[2]) * (p[2] - pos[2]);
      if (d < bestDist)
        bestDist = d, best = i;
    }
    benchmark::DoNotOptimize(best);
  }
}
BENCHMARK(NavMesh_NearestPolyNaiveScan);

// Inserting a 256-polygon tile into the middle of four neighbours (their links
// to it included).
void NavMesh_Link256PolygonTileWithFourNeighbours(benchmark::State& state)
{
  // The middle cell has to stay first: the loop below inserts entries 1 to 4 untimed and leaves
  // entry 0 for the measured call.
  const int cells[5][2] = {{1, 1}, {0, 1}, {2, 1}, {1, 0}, {1, 2}};
  std::vector<std::vector<uint8_t>> blocks;
  for (const int* c : cells)
  {
    NavTileSource s = MakeNavGridTile(16, 8, {});
    // Moves the grid from the origin to its cell; cell (1, 1) shifts by 16 in x and 8 in z. The
    // bounds get the same offset, so neighbouring tiles meet exactly along their borders.
    for (size_t v = 0; v < s.vertices.size(); v += 3)
    {
      s.vertices[v] += float(c[0] * 16);
      s.vertices[v + 2] += float(c[1] * 8);
    }
    s.x = c[0], s.y = c[1];
    s.boundsMin[0] = float(c[0] * 16), s.boundsMin[2] = float(c[1] * 8);
    s.boundsMax[0] = float(c[0] * 16 + 16), s.boundsMax[2] = float(c[1] * 8 + 8);
    blocks.push_back(BuildNavTile(s));
  }
  dtTileGridParams params = {{0, 0, 0}, 16, 8, 8, 256};
  for (auto _ : state)
  {
    state.PauseTiming();
    dtTileMesh mesh;
    mesh.init(params, 8);
    // insertTile takes a writable block, so each round works on fresh copies and the built tiles
    // in blocks stay unchanged.
    std::vector<std::vector<uint8_t>> copies = blocks;
    for (size_t i = 1; i < copies.size(); ++i)
      mesh.insertTile(copies[i].data(), int(copies[i].size()), 0, 0, nullptr);
    // The clock runs only for the middle tile; setting up the mesh, copying and inserting the
    // neighbours are left out.
    state.ResumeTiming();
    mesh.insertTile(copies[0].data(), int(copies[0].size()), 0, 0, nullptr);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(NavMesh_Link256PolygonTileWithFourNeighbours);
}
