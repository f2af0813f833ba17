/* A native plug-in that test scripts call through platform invoke. */
int TestPluginAdd(int a, int b)
{
  return a + b + 1000;
}
