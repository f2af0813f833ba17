using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    // A shader asset: its text parsed into passes, found by name, and the keywords
    // and global properties every shader sees.
    public sealed class Shader : Object
    {
        // Only shaders of the name map are found, whatever else is loaded.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Shader Find(string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern Shader FindBuiltin(string name);

        // False when the text failed or no subshader runs: it draws with the default shader.
        public extern bool isSupported { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // -1: the global limit applies.
        public extern int maximumLOD { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        public static extern int globalMaximumLOD { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        public extern int renderQueue { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void EnableKeyword(string keyword);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DisableKeyword(string keyword);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetGlobalFloat(string propertyName, float value);

        public static void SetGlobalColor(string propertyName, Color color) { INTERNAL_CALL_SetGlobalColor(propertyName, ref color); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetGlobalColor(string propertyName, ref Color color);

        public static void SetGlobalVector(string propertyName, Vector4 vec) { SetGlobalColor(propertyName, new Color(vec.x, vec.y, vec.z, vec.w)); }

        public static void SetGlobalMatrix(string propertyName, Matrix4x4 mat) { INTERNAL_CALL_SetGlobalMatrix(propertyName, ref mat); }
        // The texture every material sees under that name (required).
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetGlobalTexture(string propertyName, Texture tex);
        // For a global texture already set under that name.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetGlobalTexGenMode(string propertyName, int mode);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetGlobalTextureMatrixName(string propertyName, string matrixName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetGlobalMatrix(string propertyName, ref Matrix4x4 mat);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int PropertyToID(string name);

        // Prepares every loaded shader's passes on the device now rather than mid-game.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void WarmupAllShaders();
    }
}
