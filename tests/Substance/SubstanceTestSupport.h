/*
 * Gives each test its own substance system, installed as the current one and run on a clock set
 * back to zero. A test usually makes an archive from package bytes, passes it to MakeMaterial for
 * a linked material and texture, and then drives the system with StepUntilIdle. Objects from Make
 * are remembered by instance ID, so TearDown can delete them while that system is still installed.
 */
#pragma once
// A processing system whose worker the test steps by hand (or a real one), a clock
// the test moves, and a small package of our format with the materials and
// textures that use it.
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>
#include "Graphics/TextureTestSupport.h"
#include "Shaders/ShaderMaterialTestSupport.h"
#include "Platform/ProceduralEngine/ProceduralEngine.h"
#include "Substance/SubstanceTestPackage.h"
#include "Runtime/Substance/ProceduralMaterial.h"
#include "Runtime/Substance/ProceduralTexture.h"
#include "Runtime/Substance/SubstanceArchive.h"
#include "Runtime/Substance/SubstanceSystem.h"
#include "Support/LogCapture.h"

class SubstanceTest : public ShaderSystemTest<TextureRecordingDevice>
{
protected:
  void SetUp() override
  {
    ShaderSystemTest<TextureRecordingDevice>::SetUp();
    substance_test::ClockNow() = 0.0;
    m_System = new SubstanceSystem(UseWorker(), &substance_test::Clock);
    m_Previous = SetSubstanceSystem(m_System);
  }
  void TearDown() override
  {
    // Newest first, so a texture goes before the archive that was made ahead of it. The lookup by
    // ID skips an object the test has already deleted.
    for (size_t i = m_Made.size(); i-- > 0;)
      if (Object* object = FindObjectByInstanceID(m_Made[i]))
        DeleteObject(object);
    m_Made.clear();
    // The earlier system goes back before this one is deleted, so the global doesn't point at a
    // freed system in between.
    SetSubstanceSystem(m_Previous);
    delete m_System;
    ShaderSystemTest<TextureRecordingDevice>::TearDown();
  }
  // SetUp reads this through the virtual call, so a derived fixture picks a real worker by
  // overriding it.
  virtual bool UseWorker() const { return false; }

  template<class T> T* Make()
  {
    T* object = static_cast<T*>(CreateObjectOfClass(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    object->Reset();
    object->Awake(kAwakeInstantiateOrCreate);
    m_Made.push_back(object->GetInstanceID());
    return object;
  }

  SubstanceArchive* MakeArchive(const std::vector<uint8_t>& bytes)
  {
    SubstanceArchive* archive = Make<SubstanceArchive>();
    archive->SetPackageData(bytes.data(), bytes.size());
    return archive;
  }

  // A material of the test package with one raw texture of the solid output.
  ProceduralMaterial* MakeMaterial(SubstanceArchive* archive, unsigned flags = 0, int format = 1, uint32_t output = substance_test::kSolidUID)
  {
    ProceduralTexture* texture = Make<ProceduralTexture>();
    texture->SetFormat(format);
    // The output UID fills the upper 32 bits: 100 becomes 429496729600. It is widened first, as a
    // 32-bit value can't be shifted by 32.
    texture->SetSubstanceTextureUID(UInt64(output) << 32);
    // Not made through Make, which would awaken the object at once: the flags have to be in place
    // between Reset and Awake.
    ProceduralMaterial* material = static_cast<ProceduralMaterial*>(CreateObjectOfClass(ProceduralMaterial::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    material->Reset();
    material->SetSubstanceFlags(flags);
    material->Awake(kAwakeInstantiateOrCreate);
    Keep(material);
    material->SetSubstancePackage(archive);
    // The link is set both ways: the texture names its material, and the material's list holds the
    // texture, which is where TextureOf finds it.
    texture->SetSubstanceMaterial(material);
    material->GetTextureReferences().push_back(PPtr<ProceduralTexture>(texture));
    auto input = [](const char* name, int type, int internalType, unsigned uid, float v0, float v1 = 0) {
      SubstanceInput in;
      in.name = name;
      in.type = type;
      in.internalType = internalType;
      in.internalIdentifier = uid;
      in.value.scalar[0] = v0;
      in.value.scalar[1] = v1;
      // Of the four inputs just "Color" has internal type 3, so it becomes (1, 0, 0, 1), the same
      // as its default in the test package.
      in.value.scalar[3] = internalType == 3 ? 1.0f : 0.0f;
      return in;
    };
    std::vector<SubstanceInput>& inputs = material->GetInputs();
    inputs.push_back(input("Color", 4, 3, substance_test::kColorUID, 1.0f));
    inputs.back().alteredTexturesUID = {substance_test::kSolidUID};
    inputs.push_back(input("$randomseed", 1, 4, substance_test::kSeedUID, 7.0f));
    inputs.back().alteredTexturesUID = {substance_test::kNoiseUID};
    // Both sizes are 2 here, matching the default argument of TestPackage; a package written with
    // another sizeLog2 still gets 2 in this input.
    inputs.push_back(input("$outputsize", 1, 8, substance_test::kSizeUID, 2.0f, 2.0f));
    inputs.back().alteredTexturesUID = {substance_test::kSolidUID, substance_test::kNoiseUID};
    inputs.push_back(input("Mode", 7, 4, substance_test::kModeUID, 0.0f));
    // The values have a gap, so an entry's value differs from its position: "Bumpy" is at index 1
    // but has value 3.
    inputs.back().enumValues = {{0, EngineString("Flat")}, {3, EngineString("Bumpy")}};
    return material;
  }

  ProceduralTexture* TextureOf(ProceduralMaterial* material, size_t index = 0) { return material->GetTextureReferences()[index].Get(); }

  // Passes the link interval on the clock and runs frames and worker steps until nothing moves.
  void StepUntilIdle(int rounds = 8)
  {
    for (int i = 0; i < rounds; ++i)
    {
      substance_test::ClockNow() = substance_test::ClockNow() + 10.0;
      m_System->Update(false);
      m_System->ProcessNext();
      m_System->ProcessNext();
    }
    // The last two worker steps ran after the loop's last Update, so one more follows them.
    m_System->Update(false);
  }

  SubstanceSystem* m_System = nullptr;
  SubstanceSystem* m_Previous = nullptr;
};
