/*
 * Builds and maintains a binary tree of boxes over tree instances, so that whole groups can be
 * culled at once. Build copies the instances and splits them recursively; Inject later walks the
 * same split planes to add one tree without a rebuild. Trees live in leaves only, while inner
 * nodes keep a box and a plane. A leaf's billboard mesh depends on its tree list, so a change to
 * the list discards the mesh and the remembered sort direction.
 */
#include "Runtime/Terrain/TreeBinaryTree.h"

#include <algorithm>
#include <utility>
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/BaseClasses/OwnedObject.h"

namespace
{
void Grow(AABB& box, const AABB& add)
{
  box.ExtendToPoint(add.GetMin());
  box.ExtendToPoint(add.GetMax());
}

void Split(TreeBinaryTree& node, const TreeBinaryTree::Prototypes& prototypes, const Vector3f& T, const Vector3f& S, int limit)
{
  std::vector<TreeInstance>& trees = node.instances;
  // Seeded with the first tree's position, not the origin, which would otherwise stretch the box.
  node.bounds = AABB(TreeWorldPosition(trees[0], T, S), Vector3f(0, 0, 0));
  for (const TreeInstance& t : trees)
    Grow(node.bounds, TreeWorldBounds(t, prototypes, T, S));
  if (int(trees.size()) <= limit)
    return;
  AABB positions(TreeWorldPosition(trees[0], T, S), Vector3f(0, 0, 0));
  for (const TreeInstance& t : trees)
    positions.ExtendToPoint(TreeWorldPosition(t, T, S));
  // Trees stacked on one horizontal spot cannot be separated, so this leaf may stay above the
  // limit.
  if (positions.extent.x < 1e-6f && positions.extent.z < 1e-6f)
    return;
  const Vector3f normal = positions.extent.x > positions.extent.z ? Vector3f(1, 0, 0) : Vector3f(0, 0, 1);
  // The plane passes through the middle of the positions: for x from 10 to 30 it lies at 20, so x
  // = 25 goes left and x = 20 itself goes right.
  const Plane plane(normal, -Dot(normal, positions.center));
  std::vector<TreeInstance> positive, negative;
  for (const TreeInstance& t : trees)
    (plane.GetDistanceToPoint(TreeWorldPosition(t, T, S)) > 0 ? positive : negative).push_back(t);
  // Rounding can leave one side empty; recursing then would repeat the same split without end.
  if (positive.empty() || negative.empty())
    return;
  node.splitPlane = plane;
  node.left = new TreeBinaryTree;
  node.right = new TreeBinaryTree;
  node.left->instances = std::move(positive);
  node.right->instances = std::move(negative);
  // Swapping with an empty vector also frees the storage, which clear() would keep.
  std::vector<TreeInstance>().swap(trees);
  Split(*node.left, prototypes, T, S, limit);
  Split(*node.right, prototypes, T, S, limit);
}
}

Vector3f TreeWorldPosition(const TreeInstance& t, const Vector3f& T, const Vector3f& S)
{
  return Vector3f(t.position.x * S.x + T.x, t.position.y * S.y + T.y, t.position.z * S.z + T.z);
}

AABB TreeWorldBounds(const TreeInstance& t, const TreeBinaryTree::Prototypes& prototypes, const Vector3f& T, const Vector3f& S)
{
  const Vector3f w = TreeWorldPosition(t, T, S);
  if (t.index < 0 || size_t(t.index) >= prototypes.size())
    return AABB(w, Vector3f(0, 0, 0));
  const AABB& b = prototypes[size_t(t.index)]->bounds;
  const float ws = t.widthScale, hs = t.heightScale;
  // Bounds scale about the tree's base point, not their own centre: centre y 4, extent y 5 and
  // height scale 2 give -2 to 18 above the position.
  const Vector3f lo = w + Vector3f((b.center.x - b.extent.x) * ws, (b.center.y - b.extent.y) * hs, (b.center.z - b.extent.z) * ws);
  const Vector3f hi = w + Vector3f((b.center.x + b.extent.x) * ws, (b.center.y + b.extent.y) * hs, (b.center.z + b.extent.z) * ws);
  AABB box(lo, Vector3f(0, 0, 0));
  box.ExtendToPoint(hi);
  return box;
}

int GetBillboardDirectionCode(const AABB& b, const Vector3f& C)
{
  // Column 0 to 2 by x plus row 0, 3 or 6 by falling z; a camera above or inside the box's
  // footprint gives 4.
  const int x = C.x > b.center.x + b.extent.x ? 2 : C.x > b.center.x - b.extent.x ? 1 : 0;
  const int z = C.z > b.center.z + b.extent.z ? 0 : C.z > b.center.z - b.extent.z ? 3 : 6;
  return x + z;
}

TreeBinaryTree::~TreeBinaryTree()
{
  DeleteBillboardMesh();
  delete right;
  delete left;
}

void TreeBinaryTree::DeleteBillboardMesh()
{
  DeleteIfAlive(billboardMesh, billboardMeshID);
  // State 0 makes the renderer build a new mesh at the leaf's next use.
  billboardState = 0;
}

TreeBinaryTree* TreeBinaryTree::Build(const std::vector<TreeInstance>& instances, const Prototypes& prototypes, const Vector3f& T,
                                      const Vector3f& S, int limit)
{
  TreeBinaryTree* root = new TreeBinaryTree;
  root->instances = instances;
  if (!instances.empty())
    Split(*root, prototypes, T, S, limit);
  return root;
}

bool TreeBinaryTree::Inject(TreeBinaryTree& root, const TreeInstance& tree, const Prototypes& prototypes, const Vector3f& T,
                            const Vector3f& S, int limit)
{
  const Vector3f w = TreeWorldPosition(tree, T, S);
  const AABB box = TreeWorldBounds(tree, prototypes, T, S);
  TreeBinaryTree* node = &root;
  if (node->IsLeaf() && node->instances.empty())
  {
    node->sortedDirection = -1;
    node->DeleteBillboardMesh();
    node->instances.push_back(tree);
    node->bounds = AABB(w, Vector3f(0, 0, 0));
    Grow(node->bounds, box);
    return true;
  }
  // Find the leaf first: a full leaf changes nothing.
  while (!node->IsLeaf())
    node = node->splitPlane.GetDistanceToPoint(w) > 0 ? node->left : node->right;
  // With a limit of 10, the leaf refuses its 21st tree, and the caller must rebuild.
  if (int(node->instances.size()) >= 2 * limit)
  {
    node->sortedDirection = -1;
    node->DeleteBillboardMesh();
    return false;
  }
  // Every box on the path must grow, or culling could reject a parent whose new tree is visible.
  // The side test matches the one in Split.
  for (TreeBinaryTree* n = &root;; n = n->splitPlane.GetDistanceToPoint(w) > 0 ? n->left : n->right)
  {
    Grow(n->bounds, box);
    if (n->IsLeaf())
      break;
  }
  node->sortedDirection = -1;
  node->DeleteBillboardMesh();
  node->instances.push_back(tree);
  Grow(node->bounds, box);
  return true;
}

void TreeBinaryTree::SortBillboards(int code)
{
  // Indexed by the direction code; each entry points from the leaf towards the camera.
  static const Vector3f kDirections[9] = {Vector3f(-1, 0, 1),  Vector3f(0, 0, 1),  Vector3f(1, 0, 1),
                                          Vector3f(-1, 0, 0),  Vector3f(0, 0, 0),  Vector3f(1, 0, 0),
                                          Vector3f(-1, 0, -1), Vector3f(0, 0, -1), Vector3f(1, 0, -1)};
  if (billboardMesh == nullptr)
    return;
  // The batch holds the first 16384 trees only: its indices are 16-bit.
  std::vector<std::pair<int, float>> order(std::min(instances.size(), size_t(65536 / 4)));
  for (size_t i = 0; i < order.size(); ++i)
    order[i] = {int(i), code == 4 ? 0.0f : Dot(instances[i].position, kDirections[code])};
  // The smallest projection on that direction is the farthest tree, so it is drawn first. Code 4
  // has no direction and keeps the stored order.
  if (code != 4)
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  std::vector<UInt16> indices;
  indices.reserve(order.size() * 6);
  for (const auto& o : order)
  {
    const UInt16 v = UInt16(o.first * 4);
    const UInt16 quad[6] = {v, UInt16(v + 1), UInt16(v + 2), UInt16(v + 2), UInt16(v + 1), UInt16(v + 3)};
    indices.insert(indices.end(), quad, quad + 6);
  }
  billboardMesh->SetSubMeshIndices(indices.data(), uint32_t(indices.size()), 0, kSubMeshIndices16 | kSubMeshIndicesDontComputeBounds);
}
