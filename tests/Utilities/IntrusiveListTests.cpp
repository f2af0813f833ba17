/*
 * Tests a doubly linked list whose links live inside the listed objects, so the list allocates
 * nothing and a node can be in one list at a time. The list is a ring closed by a root node, which
 * is why the first and last elements have the root as a neighbour. Most operations are checked
 * twice: Values reads the order forwards, and ExpectConsistent verifies the back links that such a
 * walk would not notice.
 */
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Utilities/IntrusiveList.h"

namespace
{
  struct Item
  {
    // The node stores a pointer to the item that contains it, which is how GetData gets back from
    // a link to its item.
    explicit Item(int v) : value(v), node(this) {}
    int value;
    IntrusiveListNode node;
  };

  std::vector<int> Values(const IntrusiveList& list)
  {
    std::vector<int> values;
    // End() is the root, not null, so the walk stops when it has come round the ring.
    for (IntrusiveListNode* n = list.First(); n != list.End(); n = n->GetNext())
      values.push_back(n->GetData<Item>()->value);
    return values;
  }

  // Every link pair agrees: next->prev == this, both ways round the ring.
  void ExpectConsistent(IntrusiveList& list)
  {
    // Starting at the root covers the empty list too, where the root must link to itself in both
    // directions.
    IntrusiveListNode* root = &list.GetRoot();
    IntrusiveListNode* n = root;
    do
    {
      ASSERT_NE(n->GetNext(), nullptr);
      ASSERT_EQ(n->GetNext()->GetPrev(), n);
      n = n->GetNext();
    } while (n != root);
  }
}

TEST(IntrusiveList, PushBackOrderAndPrecedingNode)
{
  IntrusiveList list;
  Item a(1), b(2), c(3);
  // PushBack returns the node that now stands before the new one; in an empty list that is the
  // root.
  EXPECT_EQ(list.PushBack(a.node), &list.GetRoot());
  EXPECT_EQ(list.PushBack(b.node), &a.node);
  list.PushBack(c.node);
  EXPECT_EQ(Values(list), (std::vector<int>{ 1, 2, 3 }));
  EXPECT_EQ(list.size(), 3u);
  ExpectConsistent(list);
}

TEST(IntrusiveList, PushingLinkedNodeMovesItOutOfOtherList)
{
  IntrusiveList first, second;
  Item a(1), b(2), c(3);
  first.PushBack(a.node);
  first.PushBack(b.node);
  first.PushBack(c.node);
  // b is still linked in the first list. Pushing it must unlink it there and join a to c before it
  // enters the second.
  second.PushBack(b.node);
  EXPECT_EQ(Values(first), (std::vector<int>{ 1, 3 }));
  EXPECT_EQ(Values(second), (std::vector<int>{ 2 }));
  ExpectConsistent(first);
  ExpectConsistent(second);

  // Pushing within the same list moves it to the back.
  first.PushBack(a.node);
  EXPECT_EQ(Values(first), (std::vector<int>{ 3, 1 }));
  ExpectConsistent(first);
}

TEST(IntrusiveList, InsertBeforeMovesAndIgnoresItself)
{
  IntrusiveList first, second;
  Item a(1), b(2), c(3);
  first.PushBack(a.node);
  second.PushBack(b.node);
  second.PushBack(c.node);
  // a leaves the first list, which becomes empty, and lands between b and c.
  a.node.InsertBefore(c.node);
  EXPECT_TRUE(first.empty());
  EXPECT_EQ(Values(second), (std::vector<int>{ 2, 1, 3 }));
  // Unlinking a node first and then using its own links as the position would lose it, so this
  // case must change nothing.
  a.node.InsertBefore(a.node);
  EXPECT_EQ(Values(second), (std::vector<int>{ 2, 1, 3 }));
  ExpectConsistent(first);
  ExpectConsistent(second);
}

TEST(IntrusiveList, RemoveUnlinkedNodeDoesNothing)
{
  IntrusiveList list;
  Item a(1), b(2);
  list.PushBack(a.node);
  b.node.RemoveFromList();
  EXPECT_FALSE(b.node.IsInList());
  a.node.RemoveFromList();
  // The first removal set both links to null, which makes a second one harmless.
  a.node.RemoveFromList();
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(a.node.GetPrev(), nullptr);
  EXPECT_EQ(a.node.GetNext(), nullptr);
}

TEST(IntrusiveList, SwapEmptyWithFull)
{
  IntrusiveList empty, full;
  Item a(1), b(2);
  full.PushBack(a.node);
  full.PushBack(b.node);
  // Swapping exchanges the contents, not the roots. The first and last nodes must be pointed at
  // their new root, as the two checks on a and b below confirm.
  empty.Swap(full);
  EXPECT_TRUE(full.empty());
  EXPECT_EQ(Values(empty), (std::vector<int>{ 1, 2 }));
  ExpectConsistent(empty);
  ExpectConsistent(full);
  EXPECT_EQ(a.node.GetPrev(), &empty.GetRoot());
  EXPECT_EQ(b.node.GetNext(), &empty.GetRoot());

  IntrusiveList other;
  Item c(3);
  other.PushBack(c.node);
  // The same with elements on both sides, where both rings have to be tied to the other root.
  empty.Swap(other);
  EXPECT_EQ(Values(empty), (std::vector<int>{ 3 }));
  EXPECT_EQ(Values(other), (std::vector<int>{ 1, 2 }));
  ExpectConsistent(empty);
  ExpectConsistent(other);
}

TEST(IntrusiveList, ClearUnlinksEveryNode)
{
  IntrusiveList list;
  Item a(1), b(2);
  list.PushBack(a.node);
  list.PushBack(b.node);
  list.Clear();
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(a.node.IsInList());
  EXPECT_FALSE(b.node.IsInList());
  // Clear leaves the nodes reusable. Pushing to the front in reverse order gives 1, 2.
  list.PushFront(b.node);
  list.PushFront(a.node);
  EXPECT_EQ(Values(list), (std::vector<int>{ 1, 2 }));
}

TEST(IntrusiveList, DestroyedNodeLeavesItsList)
{
  IntrusiveList list;
  Item a(1);
  {
    // b is the first element when its scope ends. Its node's destructor must link the root to a,
    // or the list would keep a pointer to dead memory.
    Item b(2);
    list.PushBack(b.node);
    list.PushBack(a.node);
  }
  EXPECT_EQ(Values(list), (std::vector<int>{ 1 }));
  ExpectConsistent(list);
}
