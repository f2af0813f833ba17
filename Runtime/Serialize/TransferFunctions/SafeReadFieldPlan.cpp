/*
 * Keeps a reusable plan of how the fields a reader asks for map onto a stored type tree, so that
 * recorded matches can serve again for the same root. BeginAnew returns the front node, dropping
 * the old plan first if the root or the registry generation has changed. ComputeStepLayout turns a
 * step's first match into a fixed offset where the stored layout allows one. AddStep appends a
 * step and has RebuildRun chain the leading placed steps into linked entries.
 */
#include "Runtime/Serialize/TransferFunctions/SafeReadFieldPlan.h"

#include <climits>
#include <iterator>
#include "Runtime/Serialize/TransferFlags.h"

SafeReadFieldPlan::SafeReadFieldPlan()
  : m_RegistryGeneration(GetSafeReadRegistryGeneration())
  , m_RegistryGenerationSource(GetSafeReadRegistryGenerationCounter())
  , m_Root(nullptr)
{
}

SafeReadFieldPlan::~SafeReadFieldPlan()
{
}

void SafeReadFieldPlan::Clear()
{
  ++m_Edits;
  m_Nodes.clear();
  m_MatchedRootName = nullptr;
}

SafeReadFieldPlan::Node* SafeReadFieldPlan::BeginAnew(const TypeTree& root)
{
  const UInt32 generation = GetSafeReadRegistryGeneration();
  if (generation != m_RegistryGeneration || &root != m_Root)
  {
    // A conversion, alias or rename registered since may change what a field
    // matches; the matches of another tree point into that tree.
    Clear();
    m_RegistryGeneration = generation;
    m_Root = &root;
  }
  if (m_Nodes.empty())
    return NewNode();
  return m_Nodes.front().get();
}

SafeReadFieldPlan::Node* SafeReadFieldPlan::NewNode()
{
  // At the limit this returns null and leaves m_Edits alone. Nodes are held by unique_ptr, so
  // their addresses survive growth of m_Nodes.
  if (m_Nodes.size() >= kMaximumNodes)
    return nullptr;
  ++m_Edits;
  m_Nodes.push_back(std::unique_ptr<Node>(new Node()));
  return m_Nodes.back().get();
}

void SafeReadFieldPlan::AddStep(Node& node, Step&& step)
{
  ++m_Edits;
  node.steps.push_back(std::move(step));
  RebuildRun(node);
}

void SafeReadFieldPlan::ComputeStepLayout(Step& step, const TypeTree& storedParent)
{
  // These defaults mean "not placed": on an early return placedIndex stays -1, which ends the run
  // in RebuildRun.
  step.offset = -1;
  step.alignMask = 0;
  step.elementSize = 0;
  step.firstIndex = -1;
  step.placedIndex = -1;
  step.basicSize = 0;
  step.placeChild = storedParent.m_Children.end();
  step.placeIndex = 0;
  step.placeOffset = 0;
  if (step.matches.empty())
    return;
  const Match& first = step.matches.front();
  step.firstIndex = first.childIndex;
  // Array elements are located by their index from the first, which follows
  // the count; only those of a fixed size are indexed directly.
  const bool element = storedParent.m_IsArray && first.childIndex != 0;
  if (element && (first.childIndex != 1 || !first.fixedSize || first.byteSize <= 0))
    return;
  // The walk over the children before it, as the reader steps over fixed sizes.
  SInt64 offset = 0;
  SInt32 alignMask = 0;
  TypeTree::const_iterator sibling = storedParent.m_Children.begin();
  for (SInt32 index = 0; index < first.childIndex; ++index, ++sibling)
  {
    if (sibling->m_ByteSize < 0 || (sibling->m_MetaFlag & kAnyChildUsesAlignBytesFlag) != 0)
      return;
    offset += sibling->m_ByteSize;
    if ((sibling->m_MetaFlag & kAlignBytesFlag) != 0)
    {
      // Offsets count from the parent's start, so 5 becomes 8, which agrees with rounding the
      // absolute position only if the parent starts on a multiple of 4. The mask records that
      // condition.
      offset = (offset + 3) & ~SInt64(3);
      alignMask = 3;
    }
  }
  // The bound keeps the narrowing to SInt32 and the later sum for placeOffset from overflowing.
  if (offset + SInt64(first.byteSize > 0 ? first.byteSize : 0) > SInt64(INT_MAX / 2))
    return;
  step.offset = SInt32(offset);
  step.placedIndex = first.childIndex;
  step.alignMask = alignMask;
  if (element)
    step.elementSize = first.byteSize;
  if (first.result > 0 && first.byteSize >= 1 && first.byteSize <= 8)
    step.basicSize = first.byteSize;
  if (!storedParent.m_IsArray && first.fixedSize)
  {
    // With unaligned fixed sizes 4, 4, 8, a match on child 1 gives offset 4, placeIndex 2 and
    // placeOffset 8.
    step.placeChild = std::next(first.child);
    step.placeIndex = first.childIndex + 1;
    step.placeOffset = step.offset + first.byteSize;
  }
  else
  {
    step.placeChild = first.child;
    step.placeIndex = first.childIndex;
    step.placeOffset = step.offset;
  }
}

void SafeReadFieldPlan::RebuildRun(Node& node)
{
  node.run.clear();
  node.runStart = nullptr;
  node.runParentTypeName = nullptr;
  node.runAlignMask = 0;
  SInt32 place = 0;
  for (const Step& step : node.steps)
  {
    // Steps must move forward through the stored children; one that goes back, or has no fixed
    // offset, ends the run.
    if (step.placedIndex < place)
      break;
    if (node.run.empty())
      node.runParentTypeName = step.parentTypeName;
    else if (step.parentTypeName != node.runParentTypeName)
      break;
    node.runAlignMask |= step.alignMask;
    const RunEntry entry{step.name, step.typeName, &step, nullptr, step.offset, step.elementSize, step.basicSize};
    node.run.push_back(entry);
    if (step.elementSize != 0)
    {
      // Every element after the first is found as the same child: an entry
      // that stays (its next is itself).
      node.run.push_back(entry);
      break;
    }
    place = step.placeIndex;
  }
  if (node.run.empty())
    return;
  node.run.push_back(RunEntry{nullptr, nullptr, nullptr, nullptr, 0, 0, 0});
  // Links wait until run has stopped growing, since push_back can move the entries.
  for (size_t i = 0; i + 1 < node.run.size(); ++i)
  {
    RunEntry& entry = node.run[i];
    const bool stays = entry.elementSize != 0 && i > 0 && node.run[i - 1].step == entry.step;
    entry.next = stays ? &entry : &entry + 1;
  }
  // The null-named end entry links to itself, so following next never leaves the array.
  node.run.back().next = &node.run.back();
  node.runStart = node.run.data();
}
