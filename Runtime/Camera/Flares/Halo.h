#pragma once
// A soft glow around its GameObject: while enabled on an active object it holds an
// entry in the level's halo manager, refreshed on awake and on Transform changes.
// HaloLayer has no behaviour of its own: every camera draws halos.

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/SerializeMacros.h"

class Halo : public Behaviour
{
  DECLARE_ENGINE_CLASS(Halo, Behaviour, 122)
  DECLARE_OBJECT_SERIALIZE()
public:
  Halo(MemoryLabel label, CreationKind kind);
  ~Halo() override;
  static void InitializeClass();

  void Reset() override;
  void Awake(AwakeReason reason) override;
  void AddToUpdateLists() override;
  void RemoveFromUpdateLists() override;
  void UpdateHalo();

  ColorRGBA32 GetColor() const { return m_Color; }
  void SetColor(ColorRGBA32 color) { m_Color = color; }
  float GetSize() const { return m_Size; }
  void SetSize(float size) { m_Size = size; }
  int GetHandle() const { return m_Handle; }

private:
  ColorRGBA32 m_Color;
  float m_Size;
  int m_Handle;   // 0 while it has no entry
};

class HaloLayer : public Behaviour
{
  DECLARE_ENGINE_CLASS(HaloLayer, Behaviour, 125)
public:
  HaloLayer(MemoryLabel label, CreationKind kind) : Behaviour(label, kind) {}
};
