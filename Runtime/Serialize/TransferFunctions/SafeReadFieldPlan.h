#pragma once
// What the safe reader found out about one stored type tree, so that the next
// object of the same stored type skips the name and type compares: for each
// stored node and each field asked for under it (by the addresses of its name,
// type name and enclosing type name), the stored children of that name in
// order, the one found from the start (renames included) and, for each, how it
// matches (same type, fast path, conversion). Positions are still worked out per
// object, so stored arrays and strings of any length read as before.
//
// The texts are told apart by address: a text seen at one address must keep its
// characters for the plan's life. Literals and static tables do; field names made
// while running (script fields) must not be read with a plan. A change of the
// conversion, alias or rename registries empties the plan before its next use.
// One reader at a time may use a plan.

#include <memory>
#include <vector>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Serialize/TypeTree.h"

class SafeBinaryRead;
// Fills the value at data (of the current type) from the stored value of another type.
typedef bool (*ConversionFunction)(void* data, SafeBinaryRead& transfer);

// Debug builds check that a text seen at one address kept its characters.
#ifndef ENGINE_SAFE_READ_PLAN_CHECKS
#ifdef NDEBUG
#define ENGINE_SAFE_READ_PLAN_CHECKS 0
#else
#define ENGINE_SAFE_READ_PLAN_CHECKS 1
#endif
#endif

class SafeReadFieldPlan
{
public:
  struct Node;

  // One stored child that a field may be found as.
  struct Match
  {
    SInt32 childIndex;
    TypeTree::const_iterator child;
    int result;                    // EnterField's answer for it
    SInt32 byteSize;               // the child's stored size
    bool fixedSize;                // of fixed size with no padding inside or after
    bool isLeaf;                   // no stored children
    ConversionFunction conversion; // when result asks for one
    Node* childNode;               // the fields asked for under it (made on first use)
  };

  struct Step
  {
    const char* name;
    const char* typeName;
    const char* parentTypeName;
    // Children of that name in stored order; the forward search takes the first
    // at or after the reader's place.
    std::vector<Match, STLAllocator<Match, kMemSerialization> > matches;
    // The search from the first child (old names too): an index into matches,
    // or -1 when nothing is found that way.
    int fromStart;
    // Where the first of matches lies when every stored child before it has a
    // fixed size: its offset from the node's start, else -1. Padding before it is
    // counted from a start on a 4-byte boundary; alignMask (3) says the offset
    // holds only there. Elements of an array node are placed only when of a
    // fixed size: elementSize, the stride from the first (0 for other fields).
    SInt32 offset;
    SInt32 alignMask;
    SInt32 elementSize;
    SInt32 firstIndex;              // the first match's child index
    SInt32 placedIndex;             // firstIndex when offset is known, else -1
    // The first match's stored size when it is a same-type field of 1 to 8 bytes
    // (it may be read as a primitive of that size in place), else 0.
    SInt32 basicSize;
    // The reader's place after the first match: the child the next search starts
    // at, its index and its offset from the node's start.
    TypeTree::const_iterator placeChild;
    SInt32 placeIndex;
    SInt32 placeOffset;
#if ENGINE_SAFE_READ_PLAN_CHECKS
    EngineString nameText, typeNameText;   // as first seen
#endif
  };

  // One field of a node's run: the steps from the first on that a reader taking
  // them in order finds at known offsets, each at or after the place the one
  // before leaves, under one enclosing type name. An array's elements end the
  // run with a second entry that stays for every further element.
  struct RunEntry
  {
    const char* name;       // null in the entry after the last
    const char* typeName;
    const Step* step;
    const RunEntry* next;   // the entry after it, or itself for the one that stays
    SInt32 offset;          // the step's offset
    SInt32 elementSize;     // the step's elementSize
    SInt32 basicSize;       // the step's basicSize
  };

  // A string or plain vector stored as this node: where its count and elements
  // lie from the field's start and what they must match, worked out from this
  // node's run and its array's so a reader takes the field in one step. Kept
  // while the plan's edit count stays at edits.
  struct PlainArray
  {
    UInt32 edits = 0;
    bool usable = false;
    const char* parentTypeName = nullptr;   // the field's type name text
    SInt32 alignMask = 0;                   // of the node's run and the array's together
    SInt32 arrayOffset = 0;
    SInt32 countOffset = 0;
    SInt32 elementsOffset = 0;
    UInt32 minimumElementBytes = 1;         // per counted element
    const char* elementTypeName = nullptr;  // null: the elements are not one block of primitives
    SInt32 elementSize = 0;
#if ENGINE_SAFE_READ_PLAN_CHECKS
    const Step* arrayStep = nullptr;
    const Step* sizeStep = nullptr;
    const Step* elementsStep = nullptr;
#endif
  };

  struct Node
  {
    std::vector<Step, STLAllocator<Step, kMemSerialization> > steps;
    // The run, ended by an entry without a name; null while it has no field.
    std::vector<RunEntry, STLAllocator<RunEntry, kMemSerialization> > run;
    const RunEntry* runStart = nullptr;
    const char* runParentTypeName = nullptr;
    SInt32 runAlignMask = 0;   // 3: the run's offsets hold only from a 4-byte boundary
    PlainArray plainArray;
  };

  SafeReadFieldPlan();
  ~SafeReadFieldPlan();
  SafeReadFieldPlan(const SafeReadFieldPlan&) = delete;
  SafeReadFieldPlan& operator=(const SafeReadFieldPlan&) = delete;

  // The root's node for reading under root; the plan is emptied first when it
  // was filled under another root or the registries changed since.
  Node* Begin(const TypeTree& root)
  {
    if (*m_RegistryGenerationSource == m_RegistryGeneration && &root == m_Root && !m_Nodes.empty())
      return m_Nodes.front().get();
    return BeginAnew(root);
  }
  // A node for the fields under a stored child; null once the plan is full.
  Node* NewNode();
  // Fills step's offset and place fields from its matches under storedParent.
  static void ComputeStepLayout(Step& step, const TypeTree& storedParent);
  // Adds step under node and makes node's run anew.
  void AddStep(Node& node, Step&& step);
  // Changes with every node or step added and every emptying.
  UInt32 GetEdits() const { return m_Edits; }
  // A step may be added under node; false once the node has as many as it keeps.
  static bool HasRoomForStep(const Node& node) { return node.steps.size() < kMaximumStepsPerNode; }

  void Clear();
  // The root name text last seen equal to the stored root's name (null: none).
  const char* GetMatchedRootName() const { return m_MatchedRootName; }
  void SetMatchedRootName(const char* name) { m_MatchedRootName = name; }
  size_t GetNodeCount() const { return m_Nodes.size(); }

  // Finds the step for the texts at these addresses, trying the one after hint first.
  static Step* FindStep(Node& node, UInt32& hint, const char* name, const char* typeName, const char* parentTypeName)
  {
    const size_t count = node.steps.size();
    if (hint < count)
    {
      Step& step = node.steps[hint];
      if (step.name == name && step.typeName == typeName && step.parentTypeName == parentTypeName)
      {
        ++hint;
        return &step;
      }
    }
    for (size_t i = 0; i < count; ++i)
    {
      Step& step = node.steps[i];
      if (step.name == name && step.typeName == typeName && step.parentTypeName == parentTypeName)
      {
        hint = UInt32(i + 1);
        return &step;
      }
    }
    return nullptr;
  }

private:
  enum { kMaximumStepsPerNode = 64, kMaximumNodes = 4096 };

  Node* BeginAnew(const TypeTree& root);
  static void RebuildRun(Node& node);

  std::vector<std::unique_ptr<Node>, STLAllocator<std::unique_ptr<Node>, kMemSerialization> > m_Nodes;
  UInt32 m_RegistryGeneration;
  const UInt32* m_RegistryGenerationSource;
  const TypeTree* m_Root;
  const char* m_MatchedRootName = nullptr;
  UInt32 m_Edits = 1;
};

// Changes whenever a conversion, alias or rename is registered; the counter
// lives as long as the process.
UInt32 GetSafeReadRegistryGeneration();
const UInt32* GetSafeReadRegistryGenerationCounter();
