using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace ZentuEngine
{
    // A download; a coroutine may yield it to wait until it is done.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class WWW : IDisposable
    {
        internal IntPtr m_Ptr;

        public WWW(string url) { InitWWW(url, null, null); }
        // A POST of the bytes (null: a GET).
        public WWW(string url, byte[] postData) { InitWWW(url, postData, null); }
        public WWW(string url, byte[] postData, System.Collections.Hashtable headers) { InitWWW(url, postData, FlattenHeaders(headers)); }

        static string[] FlattenHeaders(System.Collections.Hashtable headers)
        {
            if (headers == null)
                return null;
            string[] flat = new string[headers.Count * 2];
            int i = 0;
            foreach (System.Collections.DictionaryEntry entry in headers)
            {
                flat[i++] = entry.Key.ToString();
                flat[i++] = entry.Value == null ? "" : entry.Value.ToString();
            }
            return flat;
        }

        // A request for an asset bundle through the download cache: loaded from the
        // cache when it holds this URL in this version, else downloaded into it.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern WWW(string url, int version);

        public static WWW LoadFromCacheOrDownload(string url, int version) { return new WWW(url, version); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void InitWWW(string url, byte[] postData, string[] headers);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void DestroyWWW(bool cancel);

        // Cancels a download still under way; never waits for it.
        public void Dispose() { DestroyWWW(true); GC.SuppressFinalize(this); }
        ~WWW() { DestroyWWW(false); }

        public extern string responseHeadersString { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int size { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float uploadProgress { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // A new texture of the downloaded image each time (the placeholder until it is there).
        public Texture2D texture { get { return GetTexture(false); } }
        public Texture2D textureNonReadable { get { return GetTexture(true); } }
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Texture2D GetTexture(bool markNonReadable);

        // The downloaded image into an existing texture.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void LoadImageIntoTexture(Texture2D tex);

        public AudioClip audioClip { get { return GetAudioClip(true); } }
        public AudioClip GetAudioClip(bool threeD) { return GetAudioClip(threeD, false); }
        public AudioClip GetAudioClip(bool threeD, bool stream) { return GetAudioClip(threeD, stream, AudioType.UNKNOWN); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern AudioClip GetAudioClip(bool threeD, bool stream, AudioType audioType);
        public extern AudioClip oggVorbis { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // The contents of a URL that is there at once (a local file); "" otherwise.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string GetURL(string url);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void LoadZentuWeb();

        public extern bool isDone { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float progress { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern string error { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        // The bytes read as UTF-8 ("" until the download is done).
        public string text
        {
            get
            {
                byte[] data = bytes;
                return data == null || data.Length == 0 ? "" : System.Text.Encoding.UTF8.GetString(data);
            }
        }
        public extern byte[] bytes { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern string url { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern AssetBundle assetBundle { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        // A new movie texture each time, playing from this download as it arrives.
        public extern MovieTexture movie { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int threadPriority
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
