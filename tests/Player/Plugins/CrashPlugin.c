/* A native plug-in whose one function writes through a null pointer: the player's
   crash reporter must catch what scripts set off in native code. */
__attribute__((no_sanitize("null"), noinline)) void CrashPluginWriteNull(void)
{
  volatile int* volatile target = 0;
  *target = 1;
}
