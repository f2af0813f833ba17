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
        // The first enabled camera tagged "MainCamera".
        public static extern Camera main { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern Camera[] allCameras { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int renderingPath { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int actualRenderingPath { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool hdr { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool useOcclusionCulling { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int depthTextureMode { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern RenderTexture targetTexture { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        public Matrix4x4 cameraToWorldMatrix { get { Matrix4x4 value; INTERNAL_get_cameraToWorldMatrix(out value); return value; } }
        public Matrix4x4 worldToCameraMatrix { get { Matrix4x4 value; INTERNAL_get_worldToCameraMatrix(out value); return value; } set { INTERNAL_set_worldToCameraMatrix(ref value); } }
        public Matrix4x4 projectionMatrix { get { Matrix4x4 value; INTERNAL_get_projectionMatrix(out value); return value; } set { INTERNAL_set_projectionMatrix(ref value); } }
        public void ResetWorldToCameraMatrix() { INTERNAL_CALL_ResetWorldToCameraMatrix(this); }
        public void ResetProjectionMatrix() { INTERNAL_CALL_ResetProjectionMatrix(this); }
        public void ResetReplacementShader() { INTERNAL_CALL_ResetReplacementShader(this); }
        public Ray ViewportPointToRay(Vector3 position) { Ray value; INTERNAL_CALL_ViewportPointToRay(this, ref position, out value); return value; }
        public Ray ScreenPointToRay(Vector3 position) { Ray value; INTERNAL_CALL_ScreenPointToRay(this, ref position, out value); return value; }

        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern float GetScreenWidth();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern float GetScreenHeight();
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern void DoClear();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void Render();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void RenderDontRestore();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void RenderWithShader(Shader shader, string replacementTag);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetReplacementShader(Shader shader, string replacementTag);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetupCurrent(Camera cur);
        // Renders the six views from the camera's position (the faces whose bit is set).
        public bool RenderToCubemap(Cubemap cubemap) { return Internal_RenderToCubemapTexture(cubemap, 63); }
        public bool RenderToCubemap(Cubemap cubemap, int faceMask) { return Internal_RenderToCubemapTexture(cubemap, faceMask); }
        public bool RenderToCubemap(RenderTexture cubemap) { return Internal_RenderToCubemapRT(cubemap, 63); }
        public bool RenderToCubemap(RenderTexture cubemap, int faceMask) { return Internal_RenderToCubemapRT(cubemap, faceMask); }
        [MethodImpl(MethodImplOptions.InternalCall)] extern bool Internal_RenderToCubemapTexture(Cubemap cubemap, int faceMask);
        [MethodImpl(MethodImplOptions.InternalCall)] extern bool Internal_RenderToCubemapRT(RenderTexture cubemap, int faceMask);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void CopyFrom(Camera other);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern bool IsFiltered(Object go);

        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_cameraToWorldMatrix(out Matrix4x4 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_worldToCameraMatrix(out Matrix4x4 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_worldToCameraMatrix(ref Matrix4x4 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_projectionMatrix(out Matrix4x4 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_projectionMatrix(ref Matrix4x4 value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_ResetWorldToCameraMatrix(Camera self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_ResetProjectionMatrix(Camera self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_ResetReplacementShader(Camera self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_ViewportPointToRay(Camera self, ref Vector3 position, out Ray value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_ScreenPointToRay(Camera self, ref Vector3 position, out Ray value);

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
