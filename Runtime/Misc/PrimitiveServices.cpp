#include "Runtime/Misc/PrimitiveServices.h"

namespace
{
  PrimitiveServices* g_PrimitiveServices = nullptr;
}

void SetPrimitiveServices(PrimitiveServices* services)
{
  g_PrimitiveServices = services;
}

PrimitiveServices* GetPrimitiveServices()
{
  return g_PrimitiveServices;
}
