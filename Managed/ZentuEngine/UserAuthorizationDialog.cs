namespace ZentuEngine
{
    // The dialog the player shows while a script's request for the webcam or the
    // microphone waits for the user; while it is up it alone receives GUI events.
    public sealed class UserAuthorizationDialog : MonoBehaviour
    {
        const float Width = 360f, Height = 130f;

        static string Wanted(int mode)
        {
            bool webcam = (mode & (int)UserAuthorization.WebCam) != 0, microphone = (mode & (int)UserAuthorization.Microphone) != 0;
            if (webcam && microphone)
                return "your webcam and your microphone";
            return webcam ? "your webcam" : "your microphone";
        }

        void OnGUI()
        {
            int mode = Application.GetUserAuthorizationRequestMode_Internal();
            Rect frame = new Rect((Screen.width - Width) * 0.5f, (Screen.height - Height) * 0.5f, Width, Height);
            GUI.Box(frame, "Authorization");
            GUI.Label(new Rect(frame.x + 14f, frame.y + 28f, Width - 28f, 48f), "This game wants to use " + Wanted(mode) + ". Allow it?");
            if (GUI.Button(new Rect(frame.x + 14f, frame.y + Height - 42f, 150f, 28f), "Allow"))
                Application.ReplyToUserAuthorizationRequest(true);
            if (GUI.Button(new Rect(frame.x + Width - 164f, frame.y + Height - 42f, 150f, 28f), "Deny"))
                Application.ReplyToUserAuthorizationRequest(false);
        }
    }
}
