#include "Runtime/GfxDevice/threaded/GfxCommands.h"

const char* GetGfxCommandName(unsigned id)
{
  switch (id)
  {
#define GFX_COMMAND_NAME(id, name) case id: return #name;
    GFX_COMMANDS(GFX_COMMAND_NAME)
#undef GFX_COMMAND_NAME
  default: return nullptr;
  }
}
