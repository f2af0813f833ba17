/*
 * Keeps the installed PrimitiveServices pointer in a file-local slot, filled by the setter and
 * read by the getter.
 */
#include "Runtime/GameObjects/PrimitiveServices.h"
#include "Runtime/Utilities/ServiceSlot.h"

namespace
{
  constinit ServiceSlot<PrimitiveServices> g_PrimitiveServices;
}

void SetPrimitiveServices(PrimitiveServices* services)
{
  g_PrimitiveServices.Install(services);
}

PrimitiveServices* GetPrimitiveServices()
{
  return g_PrimitiveServices.Get();
}
