using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    // A texture over a screen rectangle: the Transform's position and scale in
    // viewport units, widened by the pixel inset.
    public sealed class GUITexture : GUIElement
    {
        public extern Texture texture { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        public Color color { get { Color value; INTERNAL_get_color(out value); return value; } set { INTERNAL_set_color(ref value); } }
        public Rect pixelInset { get { Rect value; INTERNAL_get_pixelInset(out value); return value; } set { INTERNAL_set_pixelInset(ref value); } }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_color(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_color(ref Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_pixelInset(out Rect value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_pixelInset(ref Rect value);
    }
}
