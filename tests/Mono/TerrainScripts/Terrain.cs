namespace ZentuEngine
{
    // Stands in for the terrain code, which the culler finds by name and calls with the
    // culling mask of the camera being culled. In an assembly of its own, so that only
    // the tests that load it have terrains.
    public static class Terrain
    {
        static int calls;
        static int lastMask;

        static void CullAllTerrains(int cullingMask)
        {
            ++calls;
            lastMask = cullingMask;
        }

        // The calls since the last look and the last mask passed.
        public static string TakeCalls()
        {
            string seen = calls + " " + lastMask;
            calls = 0;
            lastMask = 0;
            return seen;
        }
    }
}
