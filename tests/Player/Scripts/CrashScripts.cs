using System.Runtime.InteropServices;
using ZentuEngine;

// Crashes the player in native code from Start, through the CrashPlugin plug-in.
public class CrashInPlugin : MonoBehaviour
{
    [DllImport("CrashPlugin")]
    static extern void CrashPluginWriteNull();

    void Start()
    {
        Debug.Log("CrashInPlugin: crashing");
        CrashPluginWriteNull();
        Debug.Log("CrashInPlugin: still alive");
    }
}
