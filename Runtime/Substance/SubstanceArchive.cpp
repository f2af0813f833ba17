/*
 * Ties the processing system's life to the archive class: start-up creates the system and installs
 * the hooks through which the player loop, the loading code and the materials reach it, and
 * clean-up undoes this in reverse. The hooks look the system up on each call and do nothing when
 * there is none.
 */
#include "Runtime/Substance/SubstanceArchive.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Application/PlayerLoopHooks.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Serialize/LoadProgress.h"
#include "Runtime/Substance/ProceduralMaterial.h"
#include "Runtime/Substance/SubstanceSystem.h"

IMPLEMENT_ENGINE_CLASS(SubstanceArchive, &SubstanceArchive::InitializeClass, &SubstanceArchive::CleanupClass)

SubstanceArchive::SubstanceArchive(MemoryLabel label, CreationKind kind) : NamedObject(label, kind), m_PackageData(kMemDynamicArray) {}

SubstanceArchive::~SubstanceArchive()
{
  // A generation reading these bytes must end before they go.
  if (SubstanceSystem* system = GetSubstanceSystem())
    system->RemoveArchive(this);
}

namespace
{
  // The frame's first step: what the worker finished is uploaded.
  void SubstanceUpdateStep()
  {
    if (SubstanceSystem* system = GetSubstanceSystem())
      system->Update(false);
  }
}

namespace
{
bool SubstanceHasQueuedWork()
{
  SubstanceSystem* system = GetSubstanceSystem();
  return system != nullptr && !system->IsIdle();
}

void SubstanceUpdate(bool all)
{
  if (SubstanceSystem* system = GetSubstanceSystem())
    system->Update(all);
}

void SubstanceWaitForQueuedMaterials(LoadProgress* progress)
{
  if (SubstanceSystem* system = GetSubstanceSystem())
    system->WaitForQueuedMaterials(progress);
}

// Constant-initialized, so it exists before other start-up code runs. CleanupClass compares its
// address to see whether it is still the installed table.
constinit const LoadingProceduralMaterials kLoadingProceduralMaterials{&SubstanceHasQueuedWork, &SubstanceUpdate,
                                                                      &SubstanceWaitForQueuedMaterials};
}

void SubstanceArchive::InitializeClass()
{
  CreateSubstanceSystem();
  SetLoadingProceduralMaterials(&kLoadingProceduralMaterials);
  SetPlayerLoopStep(kStepSubstanceUpdate, &SubstanceUpdateStep);
  SetProceduralMaterialRefresh(&RefreshAllProceduralMaterials);
}

void SubstanceArchive::CleanupClass()
{
  // A step or table that something else has installed since is left in place.
  if (GetPlayerLoopHooks().steps[kStepSubstanceUpdate] == &SubstanceUpdateStep)
    SetPlayerLoopStep(kStepSubstanceUpdate, nullptr);
  SetProceduralMaterialRefresh(nullptr);
  if (&GetLoadingProceduralMaterials() == &kLoadingProceduralMaterials)
    SetLoadingProceduralMaterials(nullptr);
  // Comes last, after the hooks that lead to the system are gone.
  DestroySubstanceSystem();
}

template<class TransferFunction>
void SubstanceArchive::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  transfer.Transfer(m_PackageData, "m_PackageData");
  // The byte array can have any length. 5 bytes, for example, are followed by 3 of padding, so the
  // next field starts on a multiple of 4.
  transfer.AlignTo4();
}

IMPLEMENT_OBJECT_SERIALIZE(SubstanceArchive)
