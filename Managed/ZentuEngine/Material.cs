using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    // A shader and values for its properties. Colours are given and read in gamma
    // space whatever the colour space the game renders in.
    public class Material : Object
    {
        // A material over a new shader made from the text (kept through level loads, as its shader is).
        public Material(string contents) { Internal_CreateWithString(this, contents); }
        public Material(Shader shader) { Internal_CreateWithShader(this, shader); }
        // The source's shader and saved values; the render queue is not copied.
        public Material(Material source) { Internal_CreateWithMaterial(this, source); }
        // Wrappers the engine makes for its own derived materials.
        internal Material() {}

        public extern Shader shader
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public Color color { get { return GetColor("_Color"); } set { SetColor("_Color", value); } }
        public Texture mainTexture { get { return GetTexture("_MainTex"); } set { SetTexture("_MainTex", value); } }
        public Vector2 mainTextureOffset { get { return GetTextureOffset("_MainTex"); } set { SetTextureOffset("_MainTex", value); } }
        public Vector2 mainTextureScale { get { return GetTextureScale("_MainTex"); } set { SetTextureScale("_MainTex", value); } }

        // Setting it fixes the queue: it no longer follows the shader.
        public extern int renderQueue
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern int passCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool HasProperty(string propertyName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern float GetFloat(string propertyName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetFloat(string propertyName, float value);

        // The by-value forms are inlined into the caller: the runtime's JIT inlines no method
        // that makes a call unless asked, and these only forward to the internal call.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public Color GetColor(string propertyName) { Color value; INTERNAL_CALL_GetColor(this, propertyName, out value); return value; }

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public void SetColor(string propertyName, Color color) { INTERNAL_CALL_SetColor(this, propertyName, ref color); }

        public Vector4 GetVector(string propertyName)
        {
            Color c = GetColor(propertyName);
            return new Vector4(c.r, c.g, c.b, c.a);
        }

        public void SetVector(string propertyName, Vector4 vector) { SetColor(propertyName, new Color(vector.x, vector.y, vector.z, vector.w)); }

        public Matrix4x4 GetMatrix(string propertyName) { Matrix4x4 value; INTERNAL_CALL_GetMatrix(this, propertyName, out value); return value; }

        public void SetMatrix(string propertyName, Matrix4x4 matrix) { INTERNAL_CALL_SetMatrix(this, propertyName, ref matrix); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Texture GetTexture(string propertyName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetTexture(string propertyName, Texture texture);

        public Vector2 GetTextureOffset(string propertyName)
        {
            Vector2 value;
            Internal_GetTextureOffset(this, propertyName, out value);
            return value;
        }

        // (0, 0) for a property without a texture.
        public Vector2 GetTexturePivot(string propertyName)
        {
            Vector2 value;
            Internal_GetTexturePivot(this, propertyName, out value);
            return value;
        }

        public Vector2 GetTextureScale(string propertyName)
        {
            Vector2 value;
            Internal_GetTextureScale(this, propertyName, out value);
            return value;
        }

        public void SetTextureOffset(string propertyName, Vector2 offset) { INTERNAL_CALL_SetTextureOffset(this, propertyName, ref offset); }
        public void SetTextureScale(string propertyName, Vector2 scale) { INTERNAL_CALL_SetTextureScale(this, propertyName, ref scale); }

        // False, with a message, for a pass the shader's first subshader lacks.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool SetPass(int pass);

        public string GetTag(string tag, bool searchFallbacks) { return GetTag(tag, searchFallbacks, ""); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern string GetTag(string tag, bool searchFallbacks, string defaultValue);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Lerp(Material start, Material end, float t);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void CopyPropertiesFromMaterial(Material mat);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CreateWithString(Material mono, string contents);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CreateWithShader(Material mono, Shader shader);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CreateWithMaterial(Material mono, Material source);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetColor(Material self, string propertyName, ref Color color);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetMatrix(Material self, string propertyName, ref Matrix4x4 matrix);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_GetColor(Material self, string propertyName, out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_GetMatrix(Material self, string propertyName, out Matrix4x4 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_GetTextureOffset(Material self, string propertyName, out Vector2 output);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_GetTextureScale(Material self, string propertyName, out Vector2 output);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_GetTexturePivot(Material self, string propertyName, out Vector2 output);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetTextureOffset(Material self, string propertyName, ref Vector2 offset);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetTextureScale(Material self, string propertyName, ref Vector2 scale);
    }
}
