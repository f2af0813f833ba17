using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace ZentuEngine
{
    public class Camera : Behaviour
    {
        public extern float fieldOfView { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float nearClipPlane { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float farClipPlane { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float orthographicSize { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool orthographic { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float depth { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float aspect { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int cullingMask { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int clearFlags { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float pixelWidth { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float pixelHeight { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float[] layerCullDistances { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool layerCullSpherical { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern Camera current { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public Color backgroundColor { get { Color value; INTERNAL_get_backgroundColor(out value); return value; } set { INTERNAL_set_backgroundColor(ref value); } }
        public Rect rect { get { Rect value; INTERNAL_get_rect(out value); return value; } set { INTERNAL_set_rect(ref value); } }
        public Rect pixelRect { get { Rect value; INTERNAL_get_pixelRect(out value); return value; } set { INTERNAL_set_pixelRect(ref value); } }
        public Vector3 velocity { get { Vector3 value; INTERNAL_get_velocity(out value); return value; } }
        public void ResetAspect() { INTERNAL_CALL_ResetAspect(this); }

        public Vector3 WorldToScreenPoint(Vector3 position) { Vector3 value; INTERNAL_CALL_WorldToScreenPoint(this, ref position, out value); return value; }
        public Vector3 WorldToViewportPoint(Vector3 position) { Vector3 value; INTERNAL_CALL_WorldToViewportPoint(this, ref position, out value); return value; }
        public Vector3 ViewportToWorldPoint(Vector3 position) { Vector3 value; INTERNAL_CALL_ViewportToWorldPoint(this, ref position, out value); return value; }
        public Vector3 ScreenToWorldPoint(Vector3 position) { Vector3 value; INTERNAL_CALL_ScreenToWorldPoint(this, ref position, out value); return value; }
        public Vector3 ScreenToViewportPoint(Vector3 position) { Vector3 value; INTERNAL_CALL_ScreenToViewportPoint(this, ref position, out value); return value; }
        public Vector3 ViewportToScreenPoint(Vector3 position) { Vector3 value; INTERNAL_CALL_ViewportToScreenPoint(this, ref position, out value); return value; }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_backgroundColor(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_backgroundColor(ref Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_rect(out Rect value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_rect(ref Rect value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_pixelRect(out Rect value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_pixelRect(ref Rect value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_velocity(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_ResetAspect(Camera self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_WorldToScreenPoint(Camera self, ref Vector3 position, out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_WorldToViewportPoint(Camera self, ref Vector3 position, out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_ViewportToWorldPoint(Camera self, ref Vector3 position, out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_ScreenToWorldPoint(Camera self, ref Vector3 position, out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_ScreenToViewportPoint(Camera self, ref Vector3 position, out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_ViewportToScreenPoint(Camera self, ref Vector3 position, out Vector3 value);
    }
}
