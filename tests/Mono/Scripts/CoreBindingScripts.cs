using System;
using System.Collections;
using System.Reflection;
using ZentuEngine;
using Object = ZentuEngine.Object;
using Random = ZentuEngine.Random;

// Probes of the core bindings: each runs one case and returns what the script saw, or
// the exception a binding raised, as "Type: message".
public static class CoreProbe
{
    static string F(float v) { return v.ToString("0.####", System.Globalization.CultureInfo.InvariantCulture); }
    static string V(Vector3 v) { return "(" + F(v.x) + " " + F(v.y) + " " + F(v.z) + ")"; }
    static string Q(Quaternion q) { return "(" + F(q.x) + " " + F(q.y) + " " + F(q.z) + " " + F(q.w) + ")"; }

    // A loaded asset destroyed without the editor's flag: gone all the same.
    public static string DestroyAsset(Object asset)
    {
        Object.DestroyImmediate(asset);
        return (asset == null).ToString();
    }

    public static string Run(string probe)
    {
        return ProbeDispatch.Run(typeof(CoreProbe), probe, ": ");
    }

    public static string RunOn(string probe, CoreProbeBehaviour target)
    {
        return ProbeDispatch.Run(typeof(CoreProbe), probe, ": ", target);
    }

    // Objects ---------------------------------------------------------------------------

    // A curve field nothing set: the copy written out of the source and the clone read
    // from it both hold an empty curve.
    public static string CloneCurveField(GameObject source)
    {
        GameObject clone = (GameObject)Object.Instantiate(source);
        string text = CurveOf(clone) + ", source " + CurveOf(source);
        Object.DestroyImmediate(clone);
        return text;
    }

    static string CurveOf(GameObject holder)
    {
        CurveHolderBehaviour behaviour = holder.GetComponent<CurveHolderBehaviour>();
        return behaviour == null ? "no behaviour" : behaviour.curve == null ? "null" : "curve of " + behaviour.curve.length;
    }

    static string CloneIsNamedAfterItsSource()
    {
        GameObject orb = new GameObject("Orb");
        GameObject clone = (GameObject)Object.Instantiate(orb);
        string text = clone.name + " " + (clone != orb) + " " + (clone.transform != null);
        Object.DestroyImmediate(clone);
        Object.DestroyImmediate(orb);
        return text;
    }

    static string InstantiatePlacesTheClone()
    {
        GameObject orb = new GameObject("Orb");
        GameObject clone = (GameObject)Object.Instantiate(orb, new Vector3(1, 2, 3), Quaternion.identity);
        string text = V(clone.transform.position);
        Object.DestroyImmediate(clone);
        Object.DestroyImmediate(orb);
        return text;
    }

    static string DestroyedObjectIsNullAndPrintsNull()
    {
        GameObject a = new GameObject("A");
        GameObject b = new GameObject("B");
        Object.DestroyImmediate(a);
        Object.DestroyImmediate(b);
        return (a == null) + " " + (a == b) + " " + a.ToString();
    }

    static string DestroyedObjectNameRaises()
    {
        GameObject a = new GameObject("A");
        Object.DestroyImmediate(a);
        return a.name;
    }

    static string DestroyedHideFlagsRaise()
    {
        GameObject a = new GameObject("A");
        Object.DestroyImmediate(a);
        return a.hideFlags.ToString();
    }

    static string CloneOfDestroyedRaises()
    {
        GameObject a = new GameObject("A");
        Object.DestroyImmediate(a);
        return Object.Instantiate(a).name;
    }

    static string NewMadeComponentRaises() { return new Camera().enabled.ToString(); }
    static string NewMadeComponentTagRaises() { return new Camera().tag; }

    static string HideFlagsRoundTrip()
    {
        GameObject a = new GameObject("A");
        a.hideFlags = HideFlags.DontSave | HideFlags.HideInHierarchy;
        string text = ((int)a.hideFlags).ToString();
        Object.DestroyImmediate(a);
        return text;
    }

    static string ConstructedNames()
    {
        GameObject named = new GameObject((string)null);
        GameObject empty = new GameObject("");
        string text = "[" + named.name + "] [" + empty.name + "] " + (named.transform != null) + " " + named.active;
        Object.DestroyImmediate(named);
        Object.DestroyImmediate(empty);
        return text;
    }

    // GameObject and Component -------------------------------------------------------

    static string AddComponentWithAndWithoutNamespace()
    {
        GameObject a = new GameObject("A");
        GameObject b = new GameObject("B");
        Component first = a.AddComponent("Camera");
        Component second = b.AddComponent("ZentuEngine.Camera");
        string text = first.GetType().Name + " " + second.GetType().Name + " " + (a.camera == first) + " " + (b.transform.camera == second);
        Object.DestroyImmediate(a);
        Object.DestroyImmediate(b);
        return text;
    }

    static string AddComponentOfUnknownClass()
    {
        GameObject a = new GameObject("A");
        string text = (a.AddComponent("Nonesuch") == null).ToString();
        Object.DestroyImmediate(a);
        return text;
    }

    static string AddComponentOfNonComponent()
    {
        GameObject a = new GameObject("A");
        string text = (a.AddComponent("Material") == null).ToString();
        Object.DestroyImmediate(a);
        return text;
    }

    static string AddComponentOfNullType()
    {
        GameObject a = new GameObject("A");
        string text = (a.AddComponent((Type)null) == null).ToString();
        Object.DestroyImmediate(a);
        return text;
    }

    static string TagsOfBothClasses()
    {
        GameObject a = new GameObject("A");
        string before = a.tag;
        a.transform.tag = "Player";
        string text = before + " " + a.tag + " " + a.CompareTag("Player") + " " + a.transform.CompareTag("Untagged");
        Object.DestroyImmediate(a);
        return text;
    }

    static string UndefinedTagRaises()
    {
        GameObject a = new GameObject("A");
        try
        {
            a.tag = "Nonesuch";
            return "no exception";
        }
        finally
        {
            Object.DestroyImmediate(a);
        }
    }

    // The GameObject's tag number is one the tag manager does not know.
    static string UnknownTagNumberRaises(CoreProbeBehaviour b)
    {
        string text;
        try { text = b.gameObject.tag; }
        catch (ZentuException e) { text = e.Message; }
        try { text += " | " + b.tag; }
        catch (ZentuException e) { text += " | " + e.Message; }
        return text;
    }

    static string CompareUndefinedTagRaises()
    {
        GameObject a = new GameObject("A");
        try
        {
            return a.transform.CompareTag("Nonesuch").ToString();
        }
        finally
        {
            Object.DestroyImmediate(a);
        }
    }

    static string FindWithTag()
    {
        GameObject a = new GameObject("Tagged");
        a.tag = "Respawn";
        GameObject found = GameObject.FindGameObjectWithTag("Respawn");
        int all = GameObject.FindGameObjectsWithTag("Respawn").Length;
        string text = (found != null ? found.name : "none") + " " + all + " " + (GameObject.FindWithTag("Untagged") == null) +
                      " " + GameObject.FindGameObjectsWithTag("Untagged").Length;
        Object.DestroyImmediate(a);
        return text;
    }

    static string FindByPath()
    {
        GameObject a = new GameObject("Seeker");
        GameObject found = GameObject.Find("Seeker");
        string text = (found == a) + " " + (GameObject.Find("Nobody") == null);
        Object.DestroyImmediate(a);
        return text;
    }

    static string LayerRange()
    {
        GameObject a = new GameObject("A");
        a.layer = 8;
        int set = a.layer;
        a.layer = 32;
        string text = set + " " + a.layer;
        Object.DestroyImmediate(a);
        return text;
    }

    static string ActiveOfBothClasses()
    {
        GameObject a = new GameObject("A");
        a.transform.active = false;
        string off = a.active + " " + a.transform.active;
        a.active = true;
        string text = off + " " + a.active;
        Object.DestroyImmediate(a);
        return text;
    }

    static string StaticAndPrimitive()
    {
        GameObject a = new GameObject("A");
        string text = a.isStatic + " " + (GameObject.CreatePrimitive((PrimitiveType)5) == null);
        Object.DestroyImmediate(a);
        return text;
    }

    static string AnimationCallsOnlyLog()
    {
        GameObject a = new GameObject("A");
        Object.DestroyImmediate(a);
        a.PlayAnimation(null);
        a.StopAnimation();
        return "done";
    }

    // MonoBehaviour --------------------------------------------------------------------

    static string InvokeRepeatRateBoundary(CoreProbeBehaviour b)
    {
        string text;
        try
        {
            b.InvokeRepeating("Tick", 1.0f, 0.00001f);
            text = "no exception";
        }
        catch (ZentuException e)
        {
            text = e.Message;
        }
        b.InvokeRepeating("Tick", 1.0f, 0.0000101f);
        text += " | " + b.IsInvoking("Tick");
        b.InvokeRepeating("Tick", 1.0f, 0.0f);
        text += " " + b.IsInvoking("Never");
        b.CancelInvoke("Never");
        text += " " + b.IsInvoking("Tick");
        b.CancelInvoke("Tick");
        text += " " + b.IsInvoking("Tick") + " " + b.IsInvoking();
        return text;
    }

    static string InvokeWithNullName(CoreProbeBehaviour b)
    {
        b.Invoke(null, 1.0f);
        string text = b.IsInvoking("") + " " + b.IsInvoking();
        b.CancelInvoke();
        text += " " + b.IsInvoking();
        return text;
    }

    static string CoroutineOnInactiveObject(CoreProbeBehaviour b)
    {
        b.gameObject.active = false;
        string text = (b.StartCoroutine(b.Steps()) == null) + " " + (b.StartCoroutine("Steps") == null);
        return text;
    }

    static string CoroutineOfNullRoutine(CoreProbeBehaviour b) { return (b.StartCoroutine_Auto(null) == null).ToString(); }

    static string CoroutineRunsItsFirstStep(CoreProbeBehaviour b)
    {
        Coroutine c = b.StartCoroutine(b.Steps());
        string text = (c != null) + " " + b.steps;
        return text;
    }

    // Each call raises before anything is copied: under LSan nothing may be left.
    static string ManyCallsOnADestroyedBehaviour(CoreProbeBehaviour b)
    {
        Object.DestroyImmediate(b.gameObject);
        int raised = 0;
        for (int i = 0; i < 100000; ++i)
        {
            try
            {
                switch (i % 4)
                {
                    case 0: b.StartCoroutine("Steps"); break;
                    case 1: b.Invoke("Tick", 1.0f); break;
                    case 2: b.InvokeRepeating("Tick", 1.0f, -1.0f); break;
                    default: b.name = "renamed"; break;
                }
            }
            catch (NullReferenceException e)
            {
                if (e.Message == "")
                    ++raised;
            }
        }
        return raised.ToString();
    }

    // Random -----------------------------------------------------------------------------

    static string SeedOneState() { Random.seed = 1; return Random.seed.ToString(); }

    static string RangeIsWeightedFromTheTop()
    {
        Random.seed = 1;
        float u = Random.value;
        Random.seed = 1;
        float r = Random.Range(0.0f, 1.0f);
        return (r == 1.0f - u) + " " + F(Random.Range(2.5f, 2.5f));
    }

    static string EqualIntBoundsDrawNothing()
    {
        Random.seed = 7;
        int a = Random.Range(5, 5);
        return a + " " + Random.seed;
    }

    static string ReversedIntBounds()
    {
        Random.seed = 3;
        int min = int.MaxValue, max = int.MinValue;
        for (int i = 0; i < 2000; ++i)
        {
            int v = Random.Range(10, 0);
            min = Math.Min(min, v);
            max = Math.Max(max, v);
        }
        return min + " " + max;
    }

    static string WidestIntRange()
    {
        Random.seed = 5;
        bool sawNegative = false, sawPositive = false;
        for (int i = 0; i < 200; ++i)
        {
            int v = Random.Range(int.MinValue, int.MaxValue);
            if (v == int.MaxValue)
                return "max drawn";
            sawNegative |= v < 0;
            sawPositive |= v > 0;
        }
        return sawNegative + " " + sawPositive;
    }

    static string PointsOnAndInsideSpheres()
    {
        Random.seed = 11;
        bool ok = true;
        for (int i = 0; i < 500; ++i)
        {
            ok &= Math.Abs(Random.onUnitSphere.magnitude - 1.0f) < 1e-4f;
            ok &= Random.insideUnitSphere.magnitude <= 1.0001f;
            ok &= Random.insideUnitCircle.x * Random.insideUnitCircle.x <= 1.0001f;
            Quaternion q = Random.rotation;
            ok &= q.w >= 0.0f && Math.Abs(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w - 1.0f) < 1e-4f;
        }
        return ok.ToString();
    }

    // Time -------------------------------------------------------------------------------

    static string FixedStepLimits()
    {
        Time.fixedDeltaTime = 0.0f;
        string text = F(Time.fixedDeltaTime);
        Time.fixedDeltaTime = 100.0f;
        text += " " + F(Time.fixedDeltaTime);
        Time.fixedDeltaTime = 0.02f;
        Time.maximumDeltaTime = 0.01f;
        return text + " " + F(Time.maximumDeltaTime);
    }

    // Input ------------------------------------------------------------------------------

    static string Key(int code)
    {
        try
        {
            return Input.GetKey((KeyCode)code).ToString();
        }
        catch (ZentuException e)
        {
            return e.Message;
        }
    }

    static string KeyCodes() { return Key(0) + " | " + Key(569) + " | " + Key(570) + " | " + Key(-1) + " | " + Key(32); }
    static string KeyDownAndUpCodes() { return Input.GetKeyDown(KeyCode.Space) + " " + Input.GetKeyUp(KeyCode.Space) + " " + Input.GetKeyDown("space"); }
    static string UnknownKeyName() { return Input.GetKey("nonesuch").ToString(); }
    static string UnknownKeyNameDown() { return Input.GetKeyDown("nonesuch").ToString(); }
    static string InvalidKeyCodeUp() { return Input.GetKeyUp((KeyCode)600).ToString(); }

    static string MouseButtons()
    {
        return Input.GetMouseButton(0) + " " + Input.GetMouseButton(1) + " " + Input.GetMouseButton(246) + " " +
               Input.GetMouseButton(247) + " " + Input.GetMouseButtonDown(int.MaxValue) + " " + Input.GetMouseButtonUp(-400);
    }

    static string AxesAndButtons()
    {
        return F(Input.GetAxis("Horizontal")) + " " + F(Input.GetAxisRaw("Horizontal")) + " " + F(Input.GetAxis("Nope")) + " " +
               Input.GetButton("Jump") + " " + Input.GetButtonDown("Jump") + " " + Input.GetButton("Nope") + " " + Input.anyKey + " " +
               Input.anyKeyDown;
    }

    static string TouchOutOfBounds() { return Input.GetTouch(0).fingerId.ToString(); }
    static string AccelerationEventOutOfBounds() { return Input.GetAccelerationEvent(0).deltaTime.ToString(); }

    static string DeviceAnswers()
    {
        Gyroscope gyro = Input.gyro;
        gyro.enabled = true;
        return V(gyro.rotationRate) + " " + V(gyro.gravity) + " " + Q(gyro.attitude) + " " + gyro.enabled + " " + F(gyro.updateInterval) + " | " +
               F(Input.compass.magneticHeading) + " " + F(Input.compass.trueHeading) + " " + Input.compass.timestamp + " " + Input.compass.enabled + " | " +
               Input.location.isEnabledByUser + " " + (int)Input.location.status + " | " + V(Input.acceleration) + " " + Input.touchCount + " " +
               Input.accelerationEventCount + " " + Input.isGyroAvailable + " " + Input.multiTouchEnabled + " " + Input.deviceOrientation;
    }

    static string LastLocationTwice()
    {
        LocationInfo a = Input.location.lastData;
        LocationInfo b = Input.location.lastData;
        return F(a.latitude) + " " + F(b.longitude) + " " + b.timestamp;
    }

    static string MouseAndComposition()
    {
        Input.imeCompositionMode = 2;
        Input.compositionCursorPos = new Vector2(3, 4);
        Input.eatKeyPressOnTextFieldFocus = false;
        Vector2 p = Input.compositionCursorPos;
        return V(Input.mousePosition) + " " + Input.imeCompositionMode + " " + F(p.x) + "," + F(p.y) + " " + Input.eatKeyPressOnTextFieldFocus +
               " [" + Input.compositionString + "] " + Input.GetJoystickNames().Length;
    }

    // Math -------------------------------------------------------------------------------

    static string PowersOfTwo()
    {
        return Mathf.ClosestPowerOfTwo(6) + " " + Mathf.ClosestPowerOfTwo(5) + " " + Mathf.NextPowerOfTwo(0) + " " + Mathf.IsPowerOfTwo(0) + " " +
               Mathf.NextPowerOfTwo(5) + " " + Mathf.NextPowerOfTwo(1024) + " " + Mathf.IsPowerOfTwo(96) + " " + Mathf.NextPowerOfTwo(-5) + " " +
               Mathf.NextPowerOfTwo((1 << 30) + 1) + " " + Mathf.ClosestPowerOfTwo(int.MaxValue) + " " + Mathf.NextPowerOfTwo(1 << 30);
    }

    static string GammaCurves()
    {
        return F(Mathf.GammaToLinearSpace(2.0f)) + " " + F(Mathf.GammaToLinearSpace(0.04f)) + " " + F(Mathf.GammaToLinearSpace(0.5f)) + " " +
               F(Mathf.LinearToGammaSpace(0.5f));
    }

    static string Noise()
    {
        float min = 10, max = -10;
        for (int i = 0; i < 400; ++i)
        {
            float v = Mathf.PerlinNoise(i * 0.137f, i * 0.071f);
            min = Math.Min(min, v);
            max = Math.Max(max, v);
        }
        return F(Mathf.PerlinNoise(3.0f, 7.0f)) + " " + F(Mathf.PerlinNoise(1e10f, 1e10f)) + " " + F(Mathf.PerlinNoise(-1e10f, 5.0f)) + " " +
               (min >= 0.0f && max <= 1.0f && max - min > 0.2f);
    }

    static string QuaternionOperations()
    {
        Quaternion quarter = Quaternion.AngleAxis(90.0f, Vector3.up);
        Quaternion clamped = Quaternion.Slerp(Quaternion.identity, quarter, 1.5f);
        Quaternion beyond = Quaternion.UnclampedSlerp(Quaternion.identity, quarter, 1.5f);
        return Q(quarter) + " " + F(clamped.eulerAngles.y) + " " + F(beyond.eulerAngles.y) + " " +
               Q(Quaternion.Inverse(new Quaternion(1, 1, 1, 1))) + " " + Q(Quaternion.AngleAxis(30.0f, Vector3.zero)) + " " +
               Q(Quaternion.Lerp(Quaternion.identity, quarter, 2.0f));
    }

    static string LookRotations()
    {
        Quaternion up = Quaternion.LookRotation(Vector3.up);
        Vector3 forward = new Vector3(2 * (up.x * up.z + up.w * up.y), 2 * (up.y * up.z - up.w * up.x), 1 - 2 * (up.x * up.x + up.y * up.y));
        return Q(Quaternion.LookRotation(Vector3.zero)) + " " + V(forward) + " " + Q(Quaternion.LookRotation(new Vector3(1, 0, 0)));
    }

    static string AxisAngles()
    {
        float angle;
        Vector3 axis;
        Quaternion.identity.ToAngleAxis(out angle, out axis);
        string text = F(angle) + " " + V(axis);
        Quaternion.AngleAxis(90.0f, Vector3.up).ToAngleAxis(out angle, out axis);
        text += " " + F(angle) + " " + V(axis);
        bool finite = true;
        for (int i = 0; i < 2000; ++i)
        {
            Quaternion near = new Quaternion(i * 1e-9f, 0, -i * 1e-9f, 1.0f + i * 1e-8f);
            near.ToAngleAxis(out angle, out axis);
            finite &= !float.IsNaN(angle) && !float.IsNaN(axis.x);
        }
        return text + " " + finite + " " + V(Quaternion.Euler(0, 90, 0).eulerAngles);
    }

    static string VectorOperations()
    {
        Vector3 n = new Vector3(0, 2, 0), t = new Vector3(1, 1, 0);
        Vector3.OrthoNormalize(ref n, ref t);
        return V(Vector3.Slerp(new Vector3(1, 0, 0), new Vector3(0, 0, 1), 1.5f)) + " " + V(n) + " " + V(t) + " " +
               V(Vector3.RotateTowards(new Vector3(1, 0, 0), new Vector3(0, 0, 2), 0.0f, 1.0f));
    }

    static string MatrixOperations()
    {
        Matrix4x4 trs = Matrix4x4.TRS(new Vector3(1, 2, 3), Quaternion.identity, new Vector3(2, 2, 2));
        Matrix4x4 inverse = trs.inverse;
        Matrix4x4 singular = new Matrix4x4();
        Matrix4x4 unused;
        Matrix4x4 p = Matrix4x4.Perspective(90.0f, 1.0f, 1.0f, 100.0f);
        Matrix4x4 o = Matrix4x4.Ortho(-2, 2, -1, 1, 0, 10);
        return F(trs.m00) + " " + F(trs.m03) + " " + F(inverse.m00) + " " + F(inverse.m03) + " " + trs.transpose.m30 + " " +
               Matrix4x4.identity.isIdentity + " " + trs.isIdentity + " " + Matrix4x4.Invert(singular, out unused) + " " + F(p.m11) + " " +
               F(o.m00) + " " + F(o.m11);
    }

    static string BoundsOperations()
    {
        Bounds b = new Bounds(Vector3.zero, new Vector3(2, 2, 2));
        float d;
        bool hit = b.IntersectRay(new Ray(new Vector3(-5, 0, 0), new Vector3(1, 0, 0)), out d);
        return b.Contains(new Vector3(1, 1, 1)) + " " + b.Contains(new Vector3(1.01f, 0, 0)) + " " + F(b.SqrDistance(new Vector3(3, 0, 0))) + " " +
               F(b.SqrDistance(Vector3.zero)) + " " + hit + " " + F(d) + " " + b.IntersectRay(new Ray(new Vector3(-5, 3, 0), new Vector3(1, 0, 0)));
    }

    static string LayerNames()
    {
        return LayerMask.LayerToName(0) + " [" + LayerMask.LayerToName(32) + "] [" + LayerMask.LayerToName(-1) + "] " +
               LayerMask.NameToLayer("Water") + " " + LayerMask.NameToLayer("Nonesuch");
    }

    // Application, SystemInfo, Profiler, Reproduction ------------------------------------

    static string ApplicationFixedAnswers()
    {
        return (int)Application.platform + " " + Application.zentuVersion + " " + (int)Application.internetReachability + " " +
               Application.isEditor + " " + ((int)Application.systemLanguage >= 0 && (int)Application.systemLanguage <= 40);
    }

    // Only the modes that carry on: 1 logs a fatal error, others past 2 do nothing.
    static string CommitSuicideModesThatCarryOn()
    {
        MethodInfo commit = typeof(Application).GetMethod("CommitSuicide", BindingFlags.NonPublic | BindingFlags.Static);
        commit.Invoke(null, new object[] { 1 });
        commit.Invoke(null, new object[] { 3 });
        commit.Invoke(null, new object[] { -1 });
        return "alive";
    }

    static string SecondAuthorizationRequest()
    {
        AsyncOperation first = Application.RequestUserAuthorization(UserAuthorization.WebCam);
        AsyncOperation second = Application.RequestUserAuthorization(UserAuthorization.WebCam);
        string text = first.isDone + " " + second.isDone;
        Application.ReplyToUserAuthorizationRequest(false, false);
        return text;
    }

    static string SystemAnswers()
    {
        bool anyFormat = false;
        for (int f = -1; f < 12; ++f)
            anyFormat |= SystemInfo.SupportsRenderTextureFormat(f);
        return SystemInfo.operatingSystem.EndsWith(" 64bit") + " " + (SystemInfo.processorCount >= 1) + " " + (SystemInfo.systemMemorySize > 0) + " " +
               (SystemInfo.processorType.Length > 0) + " " + (SystemInfo.deviceUniqueIdentifier == SystemInfo.deviceUniqueIdentifier) + " " +
               SystemInfo.deviceUniqueIdentifier.Length + " " + (int)SystemInfo.deviceType + " " + SystemInfo.supportsRenderTextures + " " + anyFormat + " " +
               SystemInfo.supportsShadows + " " + SystemInfo.supportsImageEffects + " " + SystemInfo.supportedRenderTargetCount + " " +
               SystemInfo.supportsGyroscope + " " + SystemInfo.supportsAccelerometer + " " + SystemInfo.supportsLocationService + " " +
               SystemInfo.supportsVibration + " " + (SystemInfo.deviceModel.IndexOf(" MB)") > 0) + " " + (SystemInfo.deviceName.Length > 0);
    }

    static string RenderCapabilityAnswers()
    {
        return SystemInfo.supportsRenderTextures + " " + SystemInfo.supportsImageEffects + " " + SystemInfo.supportsShadows + " " +
               SystemInfo.supportedRenderTargetCount + " " + SystemInfo.SupportsRenderTextureFormat(1) + " " + SystemInfo.SupportsRenderTextureFormat(2);
    }

    static string Raised(System.Action action)
    {
        try { action(); return "none"; }
        catch (Exception e) { return e.GetType().Name + ":" + e.Message; }
    }

    // Calls on objects whose engine side is gone.
    static string MissingSelves()
    {
        Texture2D texture = new Texture2D(2, 2);
        Object.DestroyImmediate(texture);
        string text = Raised(() => texture.EncodeToPNG());
        AssetBundle bundle = new AssetBundle();
        text += " | " + Raised(() => bundle.Unload(false));
        return text;
    }

    // Null and edge arguments of the resource, material and texture calls.
    static string NullAndEdgeArguments()
    {
        string text = (AssetBundle.CreateFromMemory(null) == null) + " " + (Resources.LoadAssetAtPath("Assets/a.png", typeof(Texture2D)) == null);
        AsyncOperation unload = Resources.UnloadUnusedAssets();
        text += " " + (unload != null);
        text += " | " + Raised(() => new Material((Shader)null));
        text += " | " + Raised(() => new Material((Material)null));
        Texture2D texture = new Texture2D(2, 2);
        texture.Apply(false, true);
        text += " | " + Raised(() => texture.Apply());
        text += " | " + Raised(() => texture.Resize(4, 4));
        Object.DestroyImmediate(texture);
        return text;
    }

    static string RenderTexturePowerOfTwo()
    {
        RenderTexture texture = new RenderTexture(256, 100, 0);
        string text = texture.isPowerOfTwo.ToString();
        texture.width = 0;
        texture.height = 0;
        text += " " + texture.isPowerOfTwo + " " + texture.width;
        Object.DestroyImmediate(texture);
        return text;
    }

    static string ProfilerIsAbsent()
    {
        Profiler.enabled = true;
        Profiler.logFile = "profile.log";
        Profiler.enableBinaryLog = true;
        Profiler.BeginSample("x");
        Profiler.EndSample();
        return Profiler.enabled + " " + (Profiler.logFile == null) + " " + Profiler.enableBinaryLog + " " + Profiler.supported + " " + Profiler.usedHeapSize;
    }

    static string LogWriterText()
    {
        ZentuLogWriter.WriteStringToZentuLog(null);
        ZentuLogWriter.WriteStringToZentuLog("Zoë writes 100% of it\n");
        new ZentuLogWriter().Write('!');
        return "written";
    }

    static string ReproductionRaises() { ZentuEngineInternal.Reproduction.CaptureScreenshot(); return "no exception"; }
}

public class CurveHolderBehaviour : MonoBehaviour
{
    public AnimationCurve curve;
}

public class CoreProbeBehaviour : MonoBehaviour
{
    public int steps;
    public int ticks;

    void Tick() { ++ticks; }

    public IEnumerator Steps()
    {
        ++steps;
        yield return null;
        ++steps;
    }
}
