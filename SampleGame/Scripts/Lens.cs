using ZentuEngine;

// Looks for cameras once: logs how many there are and the one a WebCamTexture would open.
public class Lens : MonoBehaviour
{
    void Start()
    {
        WebCamDevice[] devices = WebCamTexture.devices;
        WebCamTexture texture = new WebCamTexture();
        Debug.Log("Lens: " + devices.Length + " webcam(s), would open '" + texture.deviceName + "'");
        Object.Destroy(texture);
    }
}
