using ZentuEngine;

// Puts the banner texture on the Banner object's GUITexture: half size, 10 pixels in
// from the bottom right corner of the screen (the Transform sits at viewport (1, 0)
// with scale 0, so the pixel inset alone gives the rectangle).
public class BannerCorner : MonoBehaviour
{
    void Start()
    {
        GUITexture picture = GetComponent<GUITexture>();
        Texture2D banner = Resources.Load("Textures/Banner", typeof(Texture2D)) as Texture2D;
        if (picture == null || banner == null)
        {
            Debug.Log("BannerCorner: no GUITexture or no banner texture");
            return;
        }
        int width = banner.width / 2, height = banner.height / 2;
        picture.texture = banner;
        picture.color = new Color(1, 1, 1, 1);
        picture.pixelInset = new Rect(-10 - width, 10, width, height);
        Debug.Log("BannerCorner: the banner (" + banner.width + " x " + banner.height + ") shows at " + width + " x " + height
            + " pixels, its left edge " + (width + 10) + " pixels from the right");
    }
}
