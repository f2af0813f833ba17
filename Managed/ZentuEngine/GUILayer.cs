using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    // Draws the GUI elements for its camera.
    public sealed class GUILayer : Behaviour
    {
        // The topmost element under the screen point; null outside the camera's view.
        public GUIElement HitTest(Vector3 screenPosition) { return INTERNAL_CALL_HitTest(this, ref screenPosition); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern GUIElement INTERNAL_CALL_HitTest(GUILayer self, ref Vector3 screenPosition);
    }
}
