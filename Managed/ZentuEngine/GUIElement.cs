using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    // A screen element drawn by every camera with an enabled GUILayer.
    public class GUIElement : Behaviour
    {
        // Whether the screen point is on the element as that camera shows it (minimum edges in, maximum edges out).
        public bool HitTest(Vector3 screenPosition, Camera camera) { return INTERNAL_CALL_HitTest(this, ref screenPosition, camera); }
        public bool HitTest(Vector3 screenPosition) { return INTERNAL_CALL_HitTest(this, ref screenPosition, null); }
        public Rect GetScreenRect(Camera camera) { Rect value; INTERNAL_CALL_GetScreenRect(this, camera, out value); return value; }
        public Rect GetScreenRect() { return GetScreenRect(null); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool INTERNAL_CALL_HitTest(GUIElement self, ref Vector3 screenPosition, Camera camera);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_GetScreenRect(GUIElement self, Camera camera, out Rect value);
    }
}
