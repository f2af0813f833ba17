#pragma once
// A lens flare source on a GameObject: while enabled on an active object it holds a
// slot in the flare manager, refreshed on awake, on every Transform change and by its
// setters. Directional flares stand infinitely far away, opposite the object's forward.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/SerializeMacros.h"
#include "Runtime/Utilities/BitField.h"

class Flare;

class LensFlare : public Behaviour
{
  DECLARE_ENGINE_CLASS(LensFlare, Behaviour, 123)
  DECLARE_OBJECT_SERIALIZE()
public:
  LensFlare(MemoryLabel label, CreationKind kind);
  ~LensFlare() override;
  static void InitializeClass();

  void Reset() override;
  void Awake(AwakeReason reason) override;
  void AddToUpdateLists() override;
  void RemoveFromUpdateLists() override;
  void UpdateFlare();

  Flare* GetFlare() const;
  int GetFlareInstanceID() const { return m_Flare.GetInstanceID(); }
  void SetFlare(Flare* flare);
  float GetBrightness() const { return m_Brightness; }
  void SetBrightness(float brightness);
  const ColorRGBAf& GetColor() const { return m_Color; }
  void SetColor(const ColorRGBAf& color);
  UInt32 GetIgnoreLayers() const { return m_IgnoreLayers.m_Bits; }
  void SetIgnoreLayers(UInt32 mask) { m_IgnoreLayers.m_Bits = mask; }
  bool GetDirectional() const { return m_Directional; }
  void SetDirectional(bool v) { m_Directional = v; }
  int GetHandle() const { return m_Handle; }

private:
  PPtr<Flare> m_Flare;
  ColorRGBAf m_Color;
  float m_Brightness;
  BitField m_IgnoreLayers;
  int m_Handle;   // -1 while it has no slot
  bool m_Directional;
};
