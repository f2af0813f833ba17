#pragma once
// The tree renderer's spatial index: a binary tree of boxes over a copy of a terrain's
// tree instances, split along the longer horizontal axis until a leaf holds at most the
// limit; single trees are injected afterwards until a leaf holds twice the limit. A
// leaf may own the billboard batch of its trees.

#include <vector>
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Terrain/TreeDatabase.h"

class Mesh;

struct TreeBinaryTree
{
  TreeBinaryTree() = default;
  ~TreeBinaryTree();
  TreeBinaryTree(const TreeBinaryTree&) = delete;
  TreeBinaryTree& operator=(const TreeBinaryTree&) = delete;

  using Prototypes = std::vector<TreeDatabase::Prototype*>;

  static TreeBinaryTree* Build(const std::vector<TreeInstance>& instances, const Prototypes& prototypes, const Vector3f& position,
                               const Vector3f& size, int limit);
  // False when the leaf is full (nothing inserted: rebuild).
  static bool Inject(TreeBinaryTree& root, const TreeInstance& instance, const Prototypes& prototypes, const Vector3f& position,
                     const Vector3f& size, int limit);
  // The batch's indices ordered back to front for the direction code.
  void SortBillboards(int code);
  bool IsLeaf() const { return left == nullptr; }
  void DeleteBillboardMesh();

  std::vector<TreeInstance> instances;
  AABB bounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
  Mesh* billboardMesh = nullptr;
  int billboardMeshID = 0;
  int sortedDirection = -1;
  int cameraDirection = 0;
  int billboardState = 0;   // 0 none, 1 used by this Render, -1 used by the previous one
  Plane splitPlane = Plane(0, 0, 0, 0);
  TreeBinaryTree* left = nullptr;
  TreeBinaryTree* right = nullptr;
};

Vector3f TreeWorldPosition(const TreeInstance& tree, const Vector3f& position, const Vector3f& size);
// The world box of the tree's prototype bounds scaled by the tree; a point box when the
// prototype index is out of range.
AABB TreeWorldBounds(const TreeInstance& tree, const TreeBinaryTree::Prototypes& prototypes, const Vector3f& position, const Vector3f& size);
int GetBillboardDirectionCode(const AABB& bounds, const Vector3f& camera);
