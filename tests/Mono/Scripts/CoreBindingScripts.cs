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

    // The managed arithmetic of the value types: each family's answers in one line.

    static string B(bool b) { return b ? "T" : "F"; }
    static string V2(Vector2 v) { return "(" + F(v.x) + " " + F(v.y) + ")"; }
    static string V4(Vector4 v) { return "(" + F(v.x) + " " + F(v.y) + " " + F(v.z) + " " + F(v.w) + ")"; }
    static string C(Color c) { return "(" + F(c.r) + " " + F(c.g) + " " + F(c.b) + " " + F(c.a) + ")"; }

    static string MathfFunctions()
    {
        return F(Mathf.Tan(Mathf.PI / 4)) + " " + F(Mathf.Atan2(1, -1)) + " " + F(Mathf.Asin(1)) + " " + F(Mathf.Acos(-1)) + " " +
               F(Mathf.Atan(1)) + " " + F(Mathf.Sin(Mathf.PI / 6)) + " " + F(Mathf.Cos(Mathf.PI / 3)) + " " + F(Mathf.Sqrt(2)) + " " +
               Mathf.Abs(-3) + " " + F(Mathf.Abs(-2.5f)) + " " + F(Mathf.Min(3, 1.5f, 2)) + " " + Mathf.Max(4, 9, -2) + " " + Mathf.Max(new int[0]) + " " +
               F(Mathf.Min(2.5f, -1)) + " " + F(Mathf.Pow(2, 10)) + " " + F(Mathf.Log(8, 2)) + " " + F(Mathf.Log10(1000)) + " " +
               F(Mathf.Log(Mathf.Exp(2))) + " " + Mathf.CeilToInt(-1.5f) + " " + Mathf.FloorToInt(-1.5f) + " " + Mathf.RoundToInt(2.5f) + " " +
               Mathf.RoundToInt(3.5f) + " " + F(Mathf.Ceil(1.2f)) + " " + F(Mathf.Floor(1.8f)) + " " + F(Mathf.Round(-2.6f)) + " " +
               F(Mathf.Sign(0)) + " " + F(Mathf.Sign(-2)) + " " + Mathf.Clamp(12, 0, 10) + " " + Mathf.Clamp(-3, 0, 10);
    }

    static string MathfInterpolation()
    {
        return F(Mathf.Lerp(0, 10, 1.5f)) + " " + F(Mathf.Lerp(0, 10, -1)) + " " + F(Mathf.Lerp(2, 4, 0.25f)) + " " + F(Mathf.InverseLerp(10, 20, 15)) + " " +
               F(Mathf.InverseLerp(20, 10, 25)) + " " + F(Mathf.InverseLerp(5, 5, 5)) + " " + F(Mathf.SmoothStep(0, 10, 0.25f)) + " " +
               F(Mathf.SmoothStep(0, 10, 2)) + " " + F(Mathf.MoveTowards(0, 10, 3)) + " " + F(Mathf.MoveTowards(9, 10, 3)) + " " +
               F(Mathf.MoveTowards(0, -10, 3)) + " " + F(Mathf.Repeat(-1, 3)) + " " + F(Mathf.Repeat(7.5f, 3)) + " " + F(Mathf.PingPong(4, 3)) + " " +
               F(Mathf.PingPong(7, 3)) + " " + F(Mathf.DeltaAngle(350, 10)) + " " + F(Mathf.DeltaAngle(10, 350)) + " " + F(Mathf.DeltaAngle(0, 540)) + " " +
               F(Mathf.LerpAngle(350, 10, 0.5f)) + " " + F(Mathf.MoveTowardsAngle(350, 10, 5)) + " " + F(Mathf.MoveTowardsAngle(350, 10, 50)) + " " +
               B(Mathf.Approximately(1, 1.0000001f)) + B(Mathf.Approximately(0, 1e-5f)) + B(Mathf.Approximately(1e6f, 1e6f + 0.5f)) + " " +
               B(float.IsNaN(Mathf.Repeat(float.PositiveInfinity, 360)) && Mathf.Repeat(1e30f, 360) >= 0);
    }

    // Each damper run for 10 s of 50 steps a second: where it ends, its velocity, whether it
    // ever passed the target; then one step capped by maxSpeed, and a zero step at rest.
    static string SmoothDampReachesTarget()
    {
        float f = 0, fv = 0, angle = 350, av = 0;
        Vector3 v = Vector3.zero, vv = Vector3.zero;
        Vector2 w = Vector2.zero, wv = Vector2.zero;
        bool passed = false;
        for (int i = 0; i < 500; ++i)
        {
            f = Mathf.SmoothDamp(f, 10, ref fv, 0.3f, Mathf.Infinity, 0.02f);
            v = Vector3.SmoothDamp(v, new Vector3(3, -4, 0), ref vv, 0.5f, Mathf.Infinity, 0.02f);
            w = Vector2.SmoothDamp(w, new Vector2(-6, 8), ref wv, 0.2f, Mathf.Infinity, 0.02f);
            angle = Mathf.SmoothDampAngle(angle, 10, ref av, 0.3f, Mathf.Infinity, 0.02f);
            passed |= f > 10 || v.x > 3 || w.y > 8 || angle > 370;
        }
        float capped = 0, cappedVelocity = 0;
        capped = Mathf.SmoothDamp(capped, 100, ref cappedVelocity, 1, 2, 0.1f);
        float rest = 5, restVelocity = 0;
        rest = Mathf.SmoothDamp(rest, 5, ref restVelocity, 0.3f, Mathf.Infinity, 0);
        return F(f) + " " + F(fv) + " " + V(v) + " " + V(vv) + " " + V2(w) + " " + F(Mathf.Round(angle * 1000) / 1000) + " " + B(passed) + " " + B(capped > 0 && capped <= 0.2f) + " " +
               F(rest) + " " + F(restVelocity);
    }

    static string Vector3Family()
    {
        Vector3 a = new Vector3(3, 4, 0);
        Vector3 n = a;
        n.Normalize();
        Vector3 scaled = a;
        scaled.Scale(new Vector3(2, 0, -1));
        Vector3 indexed = Vector3.zero;
        indexed[2] = 7;
        return V(Quaternion.Euler(0, 90, 0) * Vector3.forward) + " " + V(Quaternion.Euler(90, 0, 0) * Vector3.forward) + " " +
               V(Quaternion.AngleAxis(90, Vector3.up) * Vector3.right) + " " + V(Quaternion.identity * a) + " " + F(Vector3.Angle(Vector3.right, Vector3.forward)) + " " +
               F(Vector3.Angle(a, -a)) + " " + F(Vector3.Distance(Vector3.zero, a)) + " " + F(Vector3.Magnitude(a)) + " " + F(Vector3.SqrMagnitude(a)) + " " +
               V(Vector3.Reflect(new Vector3(1, -1, 0), Vector3.up)) + " " + V(Vector3.Project(a, new Vector3(2, 0, 0))) + " " + V(Vector3.Project(a, Vector3.zero)) + " " +
               V(Vector3.ClampMagnitude(a, 1)) + " " + V(Vector3.ClampMagnitude(a, 10)) + " " + V(n) + " " + V(Vector3.Normalize(Vector3.zero)) + " " +
               V(Vector3.Scale(a, new Vector3(2, 0, -1))) + " " + V(scaled) + " " + V(Vector3.Min(a, new Vector3(1, 5, -1))) + " " +
               V(Vector3.Max(a, new Vector3(1, 5, -1))) + " " + V(Vector3.Lerp(Vector3.zero, a, 2)) + " " + V(Vector3.Lerp(Vector3.zero, a, 0.5f)) + " " +
               V(Vector3.MoveTowards(Vector3.zero, a, 1)) + " " + V(Vector3.MoveTowards(Vector3.zero, a, 9)) + " " + F(a[1]) + F(indexed.z) + " " +
               V(Vector3.back + Vector3.down + Vector3.left) + " " + B(a == a + new Vector3(1e-6f, 0, 0)) + B(a != a + new Vector3(1e-4f, 0, 0)) +
               B(a.Equals(a + new Vector3(1e-6f, 0, 0))) + B(a.Equals(new Vector3(3, 4, 0))) + B(a.GetHashCode() == new Vector3(3, 4, 0).GetHashCode()) + " " +
               a.ToString("F2").Replace(',', ';') + " " + ProbeDispatch.Raised(() => { float unused = a[3]; }, "none");
    }

    static string VectorConversions()
    {
        Vector2 flat = new Vector3(1, 2, 3);
        Vector3 lifted = new Vector2(1, 2);
        Vector4 wide = new Vector3(1, 2, 3);
        Vector3 narrowed = new Vector4(1, 2, 3, 4);
        Vector2 p = new Vector2(3, 4);
        Vector4 q = new Vector4(1, 1, 1, 1);
        return V2(flat) + " " + V(lifted) + " " + V4(wide) + " " + V(narrowed) + " " + V2((Vector2)new Vector4(5, 6, 7, 8)) + " " +
               F(Vector2.Angle(Vector2.right, Vector2.up)) + " " + F(Vector2.Distance(Vector2.zero, p)) + " " + F(Vector2.Dot(p, Vector2.one)) + " " +
               V2(p.normalized) + " " + V2(Vector2.Lerp(Vector2.zero, p, -1)) + " " + V2(Vector2.Scale(p, new Vector2(2, -1))) + " " +
               V2(Vector2.ClampMagnitude(p, 2.5f)) + " " + V2(Vector2.MoveTowards(p, Vector2.zero, 1)) + " " + B(p == new Vector2(3, 4.000001f)) + " " +
               F(q.magnitude) + " " + F(Vector4.Dot(q, new Vector4(1, 2, 3, 4))) + " " + V4(Vector4.Project(new Vector4(2, 3, 0, 0), new Vector4(0, 2, 0, 0))) + " " +
               V4(Vector4.Lerp(Vector4.zero, q, 3)) + " " + V4(q.normalized) + " " + F(Vector4.Distance(Vector4.zero, new Vector4(0, 3, 0, 4))) + " " +
               V4(Vector4.Min(q, new Vector4(0, 2, 0, 2))) + " " + q[3];
    }

    static string QuaternionFamily()
    {
        Quaternion quarter = Quaternion.Euler(0, 90, 0);
        Quaternion towards = Quaternion.RotateTowards(Quaternion.identity, quarter, 30);
        Quaternion fromTo = Quaternion.identity;
        fromTo.SetFromToRotation(Vector3.forward, Vector3.right);
        Quaternion look = Quaternion.identity;
        look.SetLookRotation(Vector3.right, Vector3.up);
        Quaternion indexed = Quaternion.identity;
        indexed[0] = 0.5f;
        Quaternion negated = new Quaternion(-quarter.x, -quarter.y, -quarter.z, -quarter.w);
        return F(Quaternion.Angle(Quaternion.identity, quarter)) + " " + F(Quaternion.Angle(quarter, negated)) + " " + F(towards.eulerAngles.y) + " " +
               F(Quaternion.RotateTowards(Quaternion.identity, quarter, 200).eulerAngles.y) + " " + V(fromTo * Vector3.forward) + " " +
               V(look * Vector3.forward) + " " + V(quarter * quarter * Vector3.forward) + " " + V(Quaternion.Inverse(quarter) * (quarter * Vector3.up)) + " " +
               B(quarter == negated) + B(quarter != Quaternion.identity) + B(quarter.Equals(negated)) + " " + F(quarter[1]) + F(indexed.x) + " " +
               quarter.ToString().Replace(',', ';') + " " + ProbeDispatch.Raised(() => { float unused = quarter[4]; }, "none");
    }

    static string ColorFamily()
    {
        int lost = 0;
        for (int i = 0; i < 256; ++i)
        {
            Color32 back = (Color)new Color32((byte)i, (byte)(255 - i), (byte)i, 255);
            lost += back.r != i || back.g != 255 - i ? 1 : 0;
        }
        Color32 clamped = new Color(1.5f, -0.2f, 0.5f, 1);
        Color vector = new Vector4(0.1f, 0.2f, 0.3f, 0.4f);
        Vector4 fromColor = Color.red;
        Color indexed = Color.black;
        indexed[1] = 0.25f;
        return lost + " " + clamped + " " + C(new Color32(255, 0, 51, 255)) + " " + C(Color.Lerp(Color.black, Color.white, 2)) + " " +
               C(Color.Lerp(Color.black, Color.white, 0.25f)) + " " + F(new Color(1, 0, 0).grayscale) + " " + F(Color.white.grayscale) + " " + C(Color.yellow) + " " +
               C(Color.green + Color.blue) + C(Color.cyan - Color.magenta) + C(Color.gray * Color.grey) + C(Color.white * 0.5f) + C(Color.white / 4) + " " +
               C(vector) + " " + V4(fromColor) + " " + C(indexed) + " " + B(Color.red == new Color(1, 0, 0, 1.000001f)) + B(Color.red != Color.clear) + " " +
               Color32.Lerp(new Color32(0, 0, 0, 0), new Color32(200, 100, 50, 255), 0.5f) + " " + Color32.Lerp(new Color32(0, 0, 0, 0), new Color32(10, 10, 10, 10), 4);
    }

    static string ShapeFamily()
    {
        Rect r = new Rect(0, 0, 10, 10);
        Rect edges = r;
        edges.xMin = 2;
        edges.yMax = 4;
        Rect moved = r;
        moved.center = Vector2.zero;
        Bounds b = new Bounds(Vector3.zero, new Vector3(2, 2, 2));
        b.Encapsulate(new Vector3(3, 0, 0));
        Bounds grown = new Bounds(Vector3.zero, Vector3.one);
        grown.Expand(1);
        grown.Encapsulate(new Bounds(new Vector3(0, 5, 0), Vector3.one));
        Ray ray = new Ray(new Vector3(0, 5, 0), Vector3.down);
        Plane ground = new Plane(Vector3.up, Vector3.zero);
        Plane raised = new Plane(new Vector3(0, 0, 0), new Vector3(0, 0, 1), new Vector3(1, 0, 0));
        raised.SetNormalAndPosition(Vector3.up * 3, new Vector3(7, 2, 7));
        float hit, parallel, behind;
        bool hits = ground.Raycast(ray, out hit);
        bool parallelHits = ground.Raycast(new Ray(new Vector3(0, 1, 0), Vector3.right), out parallel);
        bool behindHits = ground.Raycast(new Ray(new Vector3(0, 1, 0), Vector3.up), out behind);
        return B(r.Overlaps(new Rect(9, 9, 5, 5))) + B(r.Overlaps(new Rect(10, 0, 5, 5))) + B(r.Overlaps(new Rect(12, 12, -4, -4))) +
               B(r.Overlaps(new Rect(12, 12, -4, -4), true)) + B(new Rect(10, 10, -10, -10).Contains(new Vector3(5, 5, 0), true)) +
               B(new Rect(10, 10, -10, -10).Contains(new Vector3(5, 5, 0))) + " " + edges.ToString("F1").Replace(',', ';') + " " + V2(moved.position) + " " +
               B(Rect.MinMaxRect(1, 2, 4, 6) == new Rect(1, 2, 3, 4)) + " " + V(b.min) + V(b.max) + V(b.center) + " " + V(grown.min) + V(grown.max) + " " +
               B(b.Intersects(new Bounds(new Vector3(5, 0, 0), new Vector3(4, 1, 1)))) + B(b.Intersects(new Bounds(new Vector3(6, 0, 0), Vector3.one))) + " " +
               V(ray.GetPoint(2)) + " " + B(hits) + F(hit) + " " + B(parallelHits) + F(parallel) + " " + B(behindHits) + F(behind) + " " +
               B(ground.GetSide(Vector3.up)) + B(ground.GetSide(Vector3.down)) + B(ground.SameSide(Vector3.up, new Vector3(4, 2, 0))) +
               B(ground.SameSide(Vector3.up, Vector3.down)) + " " + V(new Plane(Vector3.zero, new Vector3(0, 0, 1), new Vector3(1, 0, 0)).normal) + " " +
               F(raised.GetDistanceToPoint(new Vector3(0, 5, 0))) + " " + F(raised.distance);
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
