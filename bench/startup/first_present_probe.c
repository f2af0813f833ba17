// Preloaded into the player by bench/player_startup.sh: the wall-clock time (CLOCK_REALTIME,
// nanoseconds) of the first SDL_GL_SwapWindow, the first frame presented in the window,
// goes to the file ZENTU_FIRST_PRESENT_FILE names. Every call goes on to SDL.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef void (*SwapWindow)(void*);

void SDL_GL_SwapWindow(void* window)
{
  static SwapWindow real;
  static int seen;
  if (real == NULL)
    real = (SwapWindow)dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
  real(window);
  if (!__atomic_exchange_n(&seen, 1, __ATOMIC_SEQ_CST))
  {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const char* path = getenv("ZENTU_FIRST_PRESENT_FILE");
    FILE* file = path != NULL ? fopen(path, "w") : NULL;
    if (file != NULL)
    {
      fprintf(file, "%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
      fclose(file);
    }
  }
}
