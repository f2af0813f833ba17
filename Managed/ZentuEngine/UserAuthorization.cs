using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    public enum UserAuthorization
    {
        WebCam = 1,
        Microphone = 2
    }
}
