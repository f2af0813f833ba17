// Any bytes as a procedural package: [16 bytes of input values][package]. The package
// is pushed to the linker, its first outputs shuffled (raw and compressed), linked,
// given to the engine with every input set from the values, and rendered; image inputs
// are answered by a callback that sometimes describes its pixels wrongly. Data that
// lies must be refused with a non-zero result, never read past its end.
#include <cstring>
#include <vector>
#include "FuzzSupport.h"
#include "Platform/ProceduralEngine/ProceduralEngine.h"
#include "tests/Substance/SubstanceTestPackage.h"

namespace
{
void WriteSeeds(FuzzSeeds& seeds)
{
  FuzzBytes values(16, 0);
  values[0] = 3;
  FuzzBytes seed = values;
  std::vector<uint8_t> package = substance_test::TestPackage(3);
  seed.insert(seed.end(), package.begin(), package.end());
  seeds.Add(seed);
  const SubstancePackageInput inputs[] = {{1, kSubstanceImage, "Picture", {0, 0, 0, 0}}, {2, kSubstanceFloat3, "Tint", {1, 1, 1, 0}}};
  const SubstancePackageOutput outputs[] = {{10, kSubstancePassThrough, 2, 1, 1, 0, {0, 0, 0, 1}}, {11, kSubstanceGradient, 1, 3, 2, 0, {0, 0, 0, 1}}};
  std::vector<uint8_t> image(substanceWritePackage(inputs, 2, outputs, 2, nullptr));
  substanceWritePackage(inputs, 2, outputs, 2, image.data());
  FuzzBytes second = values;
  second.insert(second.end(), image.begin(), image.end());
  seeds.Add(second);
}

std::vector<uint8_t> s_Pixels;
uint8_t s_Lie = 0;

void FillImage(SubstanceHandle*, uint32_t, uint32_t, uint32_t, SubstanceImageDescriptor* d)
{
  const uint32_t w = d->requestedWidth, h = d->requestedHeight;
  s_Pixels.assign(size_t(w) * h * 4, 0x80);
  d->data = (s_Lie & 1) ? nullptr : s_Pixels.data();
  d->width = uint16_t((s_Lie & 2) ? w * 2 : w);
  d->height = uint16_t(h);
  d->pixelFormat = (s_Lie & 4) ? 8 : 0;
}
}
ENGINE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzInput input(data, size);
  FuzzBytes values = input.Take(16);
  values.resize(16, 0);
  s_Lie = values[15];
  FuzzBytes package = input.Rest();

  SubstanceLinkerContext* linkerContext = nullptr;
  SubstanceLinkerHandle* linker = nullptr;
  SubstanceContext* engine = nullptr;
  substanceLinkerContextCreate(&linkerContext, kSubstanceLinkerVersion, kSubstanceLinkerMode);
  substanceLinkerHandleCreate(&linker, linkerContext);
  substanceContextCreate(&engine, nullptr);
  substanceContextSetCallback(engine, kSubstanceCallbackImageInput, reinterpret_cast<void*>(&FillImage));
  // The package as engine data too: it must be refused, not read as linked data.
  SubstanceHandle* direct = nullptr;
  if (substanceHandleInit(&direct, engine, package.data(), package.size(), nullptr) == kSubstanceOK)
    substanceHandleRelease(direct);

  if (substanceLinkerHandlePushAssemblyMemory(linker, package.data(), uint32_t(package.size())) == kSubstanceOK)
  {
    // The first two outputs, as the material side would shuffle them.
    std::vector<uint32_t> shuffled;
    SubstanceHandle* probe = nullptr;
    const uint8_t* linked = nullptr;
    size_t linkedSize = 0;
    if (substanceLinkerHandleLink(linker, &linked, &linkedSize) == kSubstanceOK &&
        substanceHandleInit(&probe, engine, linked, linkedSize, nullptr) == kSubstanceOK)
    {
      SubstanceOutputDesc desc;
      std::vector<uint32_t> sources;
      for (uint32_t i = 0; i < 2 && substanceHandleGetOutputDesc(probe, i, &desc) == kSubstanceOK; ++i)
        sources.push_back(desc.uid);
      substanceHandleRelease(probe);
      for (size_t i = 0; i < sources.size(); ++i)
      {
        SubstanceShuffleDescriptor d = {};
        for (uint32_t c = 0; c < 4; ++c)
          d.channels[c] = {sources[i], (c + values[14]) % 4, 0.0f, 1.0f};
        d.floatsGiven = values[13] & 1;
        uint32_t uid = 0;
        if (substanceLinkerHandleShuffleOutput(linker, &uid, i == 0 ? kSubstancePixelRGBA8 : kSubstancePixelDXT5, 0, 2, &d) == kSubstanceOK)
          shuffled.push_back(uid);
      }
    }
    substanceLinkerHandleSelectOutputs(linker, kSubstanceSelectClear, 0);
    for (uint32_t uid : shuffled)
      substanceLinkerHandleSelectOutputs(linker, kSubstanceSelectKeep, uid);
    SubstanceHandle* handle = nullptr;
    if (!shuffled.empty() && substanceLinkerHandleLink(linker, &linked, &linkedSize) == kSubstanceOK &&
        substanceHandleInit(&handle, engine, linked, linkedSize, nullptr) == kSubstanceOK)
    {
      SubstanceInputDesc in;
      SubstanceImageDescriptor image = {};
      for (uint32_t i = 0; substanceHandleGetInputDesc(handle, i, &in) == kSubstanceOK; ++i)
      {
        // Sizes stay small so the run keeps within its memory limit.
        int32_t raw[4];
        std::memcpy(raw, values.data(), sizeof(raw));
        if (in.type == kSubstanceInt2)
          raw[0] &= 7, raw[1] &= 7;
        float floats[4];
        std::memcpy(floats, raw, sizeof(floats));
        const void* value = in.type == kSubstanceImage ? static_cast<const void*>(&image) : in.type <= 3 ? static_cast<const void*>(floats) : raw;
        substanceHandlePushInput(handle, 0, i, in.type, value, nullptr);
      }
      substanceHandlePushOutputs(handle, kSubstanceOutputsCompute, shuffled.data(), uint32_t(shuffled.size()), 0);
      substanceHandleStart(handle, 0);
      substanceHandleEndPass(handle);
      for (uint32_t uid : shuffled)
      {
        SubstanceTextureRecord record;
        if (substanceHandleGetOutput(handle, 2, uid, 1, &record) == kSubstanceOK)
          substanceContextReleaseTexture(engine, record.data);
      }
      substanceHandleRelease(handle);
    }
  }
  substanceLinkerHandleRelease(linker);
  substanceLinkerContextRelease(linkerContext);
  substanceContextRelease(engine);
  return 0;
}
