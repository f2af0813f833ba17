using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    public sealed class GeometryUtility
    {
        // Left, right, bottom, top, near and far, normalised, facing inwards.
        public static Plane[] CalculateFrustumPlanes(Matrix4x4 worldToProjectionMatrix)
        {
            Plane[] planes = new Plane[6];
            Internal_ExtractPlanes(planes, worldToProjectionMatrix);
            return planes;
        }

        // The planes of the camera's view: its projection times its world-to-camera matrix.
        public static Plane[] CalculateFrustumPlanes(Camera camera)
        {
            return CalculateFrustumPlanes(camera.projectionMatrix * camera.worldToCameraMatrix);
        }

        static void Internal_ExtractPlanes(Plane[] planes, Matrix4x4 worldToProjectionMatrix) { INTERNAL_CALL_Internal_ExtractPlanes(planes, ref worldToProjectionMatrix); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_ExtractPlanes(Plane[] planes, ref Matrix4x4 worldToProjectionMatrix);

        // False when the box lies wholly behind one of the planes.
        public static bool TestPlanesAABB(Plane[] planes, Bounds bounds) { return INTERNAL_CALL_TestPlanesAABB(planes, ref bounds); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool INTERNAL_CALL_TestPlanesAABB(Plane[] planes, ref Bounds bounds);
    }
}
