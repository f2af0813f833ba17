using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    // The running game: quitting, levels, folders and settings of the player.
    public sealed class Application
    {
        public delegate void LogCallback(string condition, string stackTrace, LogType type);

        static LogCallback s_LogCallback;

        // The handler sees every log entry made on the main thread.
        public static void RegisterLogCallback(LogCallback handler)
        {
            s_LogCallback = handler;
            SetLogCallbackDefined(handler != null, false);
        }

        // The handler also sees entries made on other threads, on those threads.
        public static void RegisterLogCallbackThreaded(LogCallback handler)
        {
            s_LogCallback = handler;
            SetLogCallbackDefined(handler != null, true);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetLogCallbackDefined(bool defined, bool threaded);

        static void CallLogCallback(string logString, string stackTrace, LogType type)
        {
            LogCallback handler = s_LogCallback;
            if (handler != null)
                handler(logString, stackTrace, type);
        }

        // Asks the player to quit at the end of the frame; scripts get OnApplicationQuit.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Quit();
        // Called from OnApplicationQuit: the player keeps running.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void CancelQuit();

        public static extern int loadedLevel { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string loadedLevelName { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool isLoadingLevel { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int levelCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int streamedBytes { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool isPlaying { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool isEditor { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool isPellux { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern RuntimePlatform platform { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool runInBackground { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern string dataPath { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string streamingAssetsPath { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string persistentDataPath { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string temporaryCachePath { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string srcValue { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string absoluteURL { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string zentuVersion { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool webSecurityEnabled { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string webSecurityHostUrl { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int targetFrameRate { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern ThreadPriority backgroundLoadingPriority { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern NetworkReachability internetReachability { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // Replaces the running level by the one of that index or name, from the next frame on.
        public static void LoadLevel(int index) { LoadLevelAsync(null, index, false, true); }
        public static void LoadLevel(string name) { LoadLevelAsync(name, -1, false, true); }
        public static void LoadLevelAdditive(int index) { LoadLevelAsync(null, index, true, true); }
        public static void LoadLevelAdditive(string name) { LoadLevelAsync(name, -1, true, true); }
        public static AsyncOperation LoadLevelAsync(int index) { return LoadLevelAsync(null, index, false, false); }
        public static AsyncOperation LoadLevelAsync(string levelName) { return LoadLevelAsync(levelName, -1, false, false); }
        public static AsyncOperation LoadLevelAdditiveAsync(int index) { return LoadLevelAsync(null, index, true, false); }
        public static AsyncOperation LoadLevelAdditiveAsync(string levelName) { return LoadLevelAsync(levelName, -1, true, false); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern AsyncOperation LoadLevelAsync(string monoLevelName, int index, bool additive, bool mustCompleteNextFrame);

        public static float GetStreamProgressForLevel(string levelName) { return GetStreamProgressForLevelByName(levelName); }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern float GetStreamProgressForLevel(int levelIndex);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float GetStreamProgressForLevelByName(string levelName);
        public static bool CanStreamedLevelBeLoaded(string levelName) { return CanStreamedLevelBeLoadedByName(levelName); }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool CanStreamedLevelBeLoaded(int levelIndex);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool CanStreamedLevelBeLoadedByName(string levelName);

        public static void CaptureScreenshot(string filename) { CaptureScreenshot(filename, 0); }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void CaptureScreenshot(string filename, int superSize);

        public static void ExternalCall(string functionName, params object[] args) { Internal_ExternalCall(functionName); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_ExternalCall(string script);

        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern int GetBuildZentuVersion();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern int GetNumericZentuVersion(string version);

        // Opens a web page or a mail in the user's programs: http, https and mailto only.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void OpenURL(string url);

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void DontDestroyOnLoad(Object mono);

        // A crash-report test: 0 crashes, 1 logs a fatal error and carries on, 2 aborts.
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void CommitSuicide(int mode);

        public static extern SystemLanguage systemLanguage { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern AsyncOperation RequestUserAuthorization(UserAuthorization mode);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool HasUserAuthorization(UserAuthorization mode);
        // Any script may answer the pending request (a game may ask the user in its own way).
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ReplyToUserAuthorizationRequest(bool reply, bool remember);
        public static void ReplyToUserAuthorizationRequest(bool reply) { ReplyToUserAuthorizationRequest(reply, false); }
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern int GetUserAuthorizationRequestMode_Internal();
    }
}
