// Script classes whose fields the field serialization tests store and read back.
using System;
using System.Collections.Generic;
using System.Reflection;
using System.Text;
using ZentuEngine;

public enum SmallKind : byte { None, Some = 7, Many = 200 }
public enum WideKind { Low = -5, High = 70000 }
public enum ShortKind : short { P, Q }

[Serializable]
public class Leaf
{
    public int value = 3;
    public string label = "leaf";
}

// A curve field nothing sets.
public class CurveHolder
{
    public AnimationCurve curve;
}

// Every supported field kind, filled with values that differ from the defaults.
public class AllKinds
{
    public bool flag;
    public byte small;
    public int number;
    public float ratio;
    public double precise;
    public string text;
    public string nullText;
    public SmallKind smallKind;
    public WideKind wideKind;
    public Vector2 v2;
    public Vector3 v3;
    public Vector4 v4;
    public Quaternion rotation;
    public Rect rect;
    public Matrix4x4 matrix;
    public Bounds bounds;
    public Color color;
    public Color32 color32;
    public LayerMask mask;
    public Transform target;
    public Leaf leaf;
    public int[] ints;
    public float[] floats;
    public byte[] bytes;
    public bool[] bools;
    public string[] strings;
    public Vector3[] points;
    public Color32[] colors32;
    public Matrix4x4[] matrices;
    public SmallKind[] smallKinds;
    public WideKind[] wideKinds;
    public List<int> intList;
    public List<string> stringList;
    public Leaf[] leaves;
    public List<Leaf> leafList;
    public Transform[] targets;
    public int[] nullInts;

    public static void Fill(AllKinds k, Transform t)
    {
        k.flag = true; k.small = 250; k.number = -123456; k.ratio = 0.25f; k.precise = 1.0 / 3.0;
        k.text = "h\u00e9llo w\u00f6rld"; k.nullText = null;
        k.smallKind = SmallKind.Many; k.wideKind = WideKind.High;
        k.v2 = new Vector2(1, 2); k.v3 = new Vector3(3, 4, 5); k.v4 = new Vector4(6, 7, 8, 9);
        k.rotation = new Quaternion(0.1f, 0.2f, 0.3f, 0.9f); k.rect = new Rect(1, 2, 30, 40);
        k.matrix.m00 = 1; k.matrix.m10 = 2; k.matrix.m01 = 3; k.matrix.m23 = 4; k.matrix.m33 = 5;
        k.bounds = new Bounds(new Vector3(1, 1, 1), new Vector3(2, 4, 6));
        k.color = new Color(0.5f, 0.25f, 0.125f, 1); k.color32 = new Color32(1, 2, 3, 4);
        k.mask = 0x00F0F00F;
        k.target = t;
        k.leaf = new Leaf(); k.leaf.value = 99; k.leaf.label = "deep";
        k.ints = new int[] { 1, -2, 3 }; k.floats = new float[] { 0.5f, 1.5f };
        k.bytes = new byte[] { 9, 8, 7, 6, 5 }; k.bools = new bool[] { true, false, true };
        k.strings = new string[] { "a", null, "c\u00e7" };
        k.points = new Vector3[] { new Vector3(1, 2, 3), new Vector3(-1, -2, -3) };
        k.colors32 = new Color32[] { new Color32(10, 20, 30, 40) };
        k.matrices = new Matrix4x4[2]; k.matrices[1].m03 = 7;
        k.smallKinds = new SmallKind[] { SmallKind.Some, SmallKind.None };
        k.wideKinds = new WideKind[] { WideKind.Low };
        k.intList = new List<int>(8); k.intList.Add(4); k.intList.Add(5); k.intList.Add(6);
        k.stringList = new List<string>(); k.stringList.Add("x"); k.stringList.Add("yz");
        k.leaves = new Leaf[] { new Leaf(), null };
        k.leaves[0].value = 11;
        k.leafList = new List<Leaf>(); k.leafList.Add(new Leaf()); k.leafList[0].label = "listed";
        k.targets = new Transform[] { t, null, t };
        k.nullInts = null;
    }

    // One field's value as text.
    public static string Describe(object o, string field)
    {
        FieldInfo info = o.GetType().GetField(field);
        return Format(info.GetValue(o));
    }

    static string Format(object v)
    {
        if (v == null) return "null";
        if (v is string) return "\"" + v + "\"";
        if (v is Transform) return "Transform#" + ((Transform)v).GetInstanceID();
        if (v is Leaf) return "Leaf(" + ((Leaf)v).value + "," + ((Leaf)v).label + ")";
        if (v is double) return ((double)v).ToString("R");
        if (v is float) return ((float)v).ToString("R");
        if (v is System.Collections.IList && !(v is string))
        {
            var list = (System.Collections.IList)v;
            var sb = new StringBuilder(v is Array ? "[" : "List[");
            foreach (object e in list) sb.Append(Format(e)).Append(' ');
            if (!(v is Array)) sb.Append("#").Append(list.Count);
            return sb.Append(']').ToString();
        }
        if (v.GetType().IsValueType && !v.GetType().IsPrimitive && !v.GetType().IsEnum)
        {
            var sb = new StringBuilder("{");
            foreach (FieldInfo f in v.GetType().GetFields(BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic))
                sb.Append(Format(f.GetValue(v))).Append(' ');
            return sb.Append('}').ToString();
        }
        return v.ToString();
    }

    public static int ItemsLength(List<int> list)
    {
        FieldInfo items = typeof(List<int>).GetField("_items", BindingFlags.Instance | BindingFlags.NonPublic);
        return ((int[])items.GetValue(list)).Length;
    }
}

// Selection: which fields are stored, in which order.
public class SelectionBase
{
    public int a1;
    public int a2;
}

public class Selection : SelectionBase
{
    public int b1;
    private int hidden;
    [SerializeField] private int shown;
    protected int guarded;
    internal int inside;
    public readonly int fixedValue = 1;
    public static int shared;
    public const int Constant = 4;
    [NonSerialized] public int skipped;
    public char letter;
    public short shortValue;
    public long longValue;
    public uint unsignedValue;
    public object anything;
    public Keyframe keyframe;
    public ShortKind shortKind;
    public double[] doubles;
    public Bounds[] boundsArray;
    public List<List<int>> nested;
    public int[][] jagged;
    public Selection self;
    public Dictionary<int, int> dictionary;
    public int last;
}

[SerializePrivateVariables]
public class PrivateMarked : SelectionBase
{
    private int mine;
    protected int ours;
    internal int theirs;
}

public class PrivateMarkedChild : PrivateMarked
{
    private int notMine;
    public int visible;
}

// Eight nested levels and one more: the ninth level is cut.
// Not serializable: never walked, yet at depth 8 it ends its class as a nested field does.
public class Opaque { public int x = 1; }
[Serializable] public class Depth8 { public int before = 8; public Leaf[] deepArray; public int middle = 80; public Opaque opaque; public int afterOpaque = 81; public Leaf tooDeep; public int after = 88; }
[Serializable] public class Depth7 { public Depth8 next; public int value = 7; }
[Serializable] public class Depth6 { public Depth7 next; }
[Serializable] public class Depth5 { public Depth6 next; }
[Serializable] public class Depth4 { public Depth5 next; }
[Serializable] public class Depth3 { public Depth4 next; }
[Serializable] public class Depth2 { public Depth3 next; }
[Serializable] public class Depth1 { public Depth2 next; }
public class DepthRoot { public Depth1 next; public int rootValue = 1; }

public class EnumHolder { public int before = 1; public ShortKind shortKind; public ShortKind[] shortKinds; public List<ShortKind> shortList; public int after = 2; }

// Stored and current layouts for the safe read.
public class StoredLayout { public int first = 1; public byte retyped = 200; public float second = 2.5f; public string third = "three"; public int gone = 5; }
public class CurrentLayout { public string third = "x"; public float second; public int first; public int retyped; public float intToFloat = 42; public int added = 77; }
public class StoredIntAsFloat { public int intToFloat = 9; }

public class GameObjectRef { public GameObject target; }
public class TransformRef { public Transform target; }

// A class whose name does not fit a fixed 128-character type-name buffer.
public class ReferenceClassWithAnExceedinglyLongNameThatGoesOnAndOnPastEveryFixedBufferAnyoneWouldReserveForATypeNameInTheSerializedData : MonoBehaviour {}
public class LongNameHolder { public ReferenceClassWithAnExceedinglyLongNameThatGoesOnAndOnPastEveryFixedBufferAnyoneWouldReserveForATypeNameInTheSerializedData other; }

// A script behaviour stored in files: public fields plus a list.
public class StoredBehaviour : MonoBehaviour
{
    public int score = 1;
    public string title = "default";
    public Vector3 offset;
    public List<int> values;
}

[Serializable] public class SelfRef { public int v = 1; public SelfRef me; public int w = 2; }
public class SelfRefHolder { public SelfRef root; }

// One field each: the first stored word is a count or a length.
public class IntsOnly { public int[] ints; }
public class TextOnly { public string text; }
public class StringsOnly { public string[] strings; }
public class LeavesOnly { public Leaf[] leaves; }
public class ListOnly { public List<int> list; }
public class RefsOnly { public Transform[] refs; }

// An older layout of StoredBehaviour: other order, a field since dropped.
public class StoredBehaviourOld : MonoBehaviour
{
    public List<int> values;
    public string title = "old";
    public float dropped = 1;
    public int score;
}

// Twenty fields of common kinds, for the read benchmark.
public class TwentyFields : MonoBehaviour
{
    public int i0 = 1, i1 = 2, i2 = 3, i3 = 4, i4 = 5, i5 = 6;
    public float f0 = 1, f1 = 2, f2 = 3, f3 = 4, f4 = 5, f5 = 6;
    public bool b0 = true, b1;
    public Vector3 position, velocity;
    public Quaternion rotation;
    public Color tint;
    public string label = "twenty";
    public int last = 20;
}
