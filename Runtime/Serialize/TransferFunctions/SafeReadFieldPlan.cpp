#include "Runtime/Serialize/TransferFunctions/SafeReadFieldPlan.h"

SafeReadFieldPlan::SafeReadFieldPlan()
  : m_RegistryGeneration(GetSafeReadRegistryGeneration())
  , m_Root(nullptr)
{
}

SafeReadFieldPlan::~SafeReadFieldPlan()
{
}

void SafeReadFieldPlan::Clear()
{
  m_Nodes.clear();
}

SafeReadFieldPlan::Node* SafeReadFieldPlan::Begin(const TypeTree& root)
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
  if (m_Nodes.size() >= kMaximumNodes)
    return nullptr;
  m_Nodes.push_back(std::unique_ptr<Node>(new Node()));
  return m_Nodes.back().get();
}
