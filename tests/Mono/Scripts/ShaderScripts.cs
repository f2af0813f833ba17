using System;
using ZentuEngine;

// Probes of the Shader, Material and MaterialPropertyBlock bindings: each returns what the
// script saw, or the exception a binding raised, as text.
public static class ShaderProbe
{
    public static string Run(string probe)
    {
        return ProbeDispatch.Run(typeof(ShaderProbe), probe, ": ");
    }

    static string FindUnknown() { return Shader.Find("No Such Shader") == null ? "null" : "found"; }

    static string FindRenamed()
    {
        Shader shader = Shader.Find(" Glossy");
        return shader == null ? "null" : "found";
    }

    static string PropertyIDsAreStable()
    {
        return (Shader.PropertyToID("_ProbeColor") == Shader.PropertyToID("_ProbeColor")).ToString() + " " +
               (Shader.PropertyToID("_ProbeColor") != Shader.PropertyToID("_ProbeOther")).ToString();
    }

    static string KeywordsToggle()
    {
        Shader.EnableKeyword("SHADOWS_SOFT");
        Shader.EnableKeyword("SHADOWS_SOFT");
        string on = "on";
        Shader.DisableKeyword("SHADOWS_SOFT");
        return on;
    }

    static string GlobalsWritten()
    {
        Shader.SetGlobalFloat("_ProbeFloat", 2.5f);
        Shader.SetGlobalColor("_ProbeColor", new Color(0.5f, 0.25f, 1.0f, 0.75f));
        Matrix4x4 m = new Matrix4x4();
        m.m00 = 1; m.m11 = 2; m.m22 = 3; m.m33 = 4;
        Shader.SetGlobalMatrix("_ProbeMatrix", m);
        return "done";
    }

    static string BlockAddsAndClears()
    {
        MaterialPropertyBlock block = new MaterialPropertyBlock();
        block.AddFloat("_A", 1.0f);
        block.AddVector("_B", new Vector4(1, 2, 3, 4));
        block.AddColor("_C", new Color(1, 0, 0, 1));
        block.AddMatrix("_D", new Matrix4x4());
        block.AddFloat("_A", 2.0f);
        block.Clear();
        block.AddFloat("_A", 3.0f);
        return "done";
    }

    const string kTintText =
        "Shader \"Probe/Tint\" { Properties { _Color (\"Color\", Color) = (1,1,1,1) _Gloss (\"Gloss\", Float) = 0.5 }" +
        " SubShader { Tags { \"Queue\" = \"Transparent\" \"RenderType\" = \"Glass\" } Pass { Color [_Color] } } }";

    static string MaterialFromText()
    {
        Material material = new Material(kTintText);
        material.color = new Color(0.5f, 0.25f, 1.0f, 0.5f);
        material.SetFloat("_Gloss", 0.75f);
        Color c = material.color;
        return material.shader.name + " " + material.shader.isSupported + " " + material.renderQueue + " " +
               c.r + "," + c.g + "," + c.a + " " + material.GetFloat("_Gloss") + " " + material.passCount + " " +
               material.GetTag("RenderType", false) + "|" + material.GetTag("Missing", false, "none");
    }

    // A matrix comes back whole (it is returned by value).
    static string MaterialMatrixRoundTrip()
    {
        Material material = new Material(kTintText);
        Matrix4x4 m = new Matrix4x4();
        for (int i = 0; i < 16; ++i)
            m[i] = i + 0.5f;
        material.SetMatrix("_Placed", m);
        Matrix4x4 read = material.GetMatrix("_Placed");
        string text = read[0] + " " + read[5] + " " + read[15];
        ZentuEngine.Object.DestroyImmediate(material);
        return text;
    }

    // Names by text, whatever string object carries them; a failed call raises in the script.
    static string MaterialPropertiesByName()
    {
        Material material = new Material(kTintText);
        material.SetColor("_Color", new Color(0.25f, 0.5f, 0.75f, 1.0f));
        string built = "_Col" + "or".Trim();
        Color c = material.GetColor(built);
        material.SetFloat("_Gloss", 0.125f);
        material.SetFloat("_Glos", 9.0f);
        string longName = "_AVeryLongPropertyNameOfMoreThanThirtyOneUnits";
        material.SetFloat(longName, 2.0f);
        material.SetFloat(longName + "X", 4.0f);
        material.SetFloat("_Gl\u00f6ss", 3.0f);
        string result = c.r + "," + c.g + "," + c.b + " " + material.GetFloat("_Gloss") + " " + material.GetFloat("_Glos") + " " +
                        material.GetFloat(longName) + " " + material.GetFloat(longName + "X") + " " + material.GetFloat("_Gl\u00f6ss") + " " +
                        material.HasProperty("_Gloss") + " " + material.HasProperty("_Missing");
        try { material.SetColor(null, Color.red); result += " no exception"; }
        catch (NullReferenceException) { result += " null name"; }
        ZentuEngine.Object.DestroyImmediate(material);
        try { material.SetFloat("_Gloss", 1.0f); result += " no exception"; }
        catch (NullReferenceException) { result += " destroyed"; }
        return result;
    }

    // Names of every length around the word sizes, each beside copies that differ in one
    // unit only (more names than the name caches have slots, so they share slots): each
    // must keep its own value, first as new names and again once remembered.
    static string MaterialNamesDifferingInOneUnit()
    {
        Material material = new Material(kTintText);
        int[] lengths = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 15, 16, 17, 24, 25, 26, 27 };
        var names = new System.Collections.Generic.List<string>();
        foreach (int length in lengths)
        {
            char[] units = new char[length];
            for (int i = 0; i < length; ++i)
                units[i] = (char)('a' + i % 26);
            names.Add(new string(units));
            for (int i = 0; i < length; ++i)
            {
                char[] changed = (char[])units.Clone();
                changed[i] = i % 2 == 0 ? 'Z' : '\u0100';
                names.Add(new string(changed));
            }
        }
        for (int pass = 0; pass < 2; ++pass)
        {
            for (int i = 0; i < names.Count; ++i)
                material.SetFloat(names[i], i + 1 + pass * 1000);
            for (int i = 0; i < names.Count; ++i)
                if (material.GetFloat(new string(names[i].ToCharArray())) != i + 1 + pass * 1000)
                    return "pass " + pass + ": " + names[i] + " gave " + material.GetFloat(names[i]);
        }
        return names.Count + " names";
    }

    // Names built at run time and passed twice (so remembered by where they are), then
    // dropped and collected round after round: new names of other text are built where
    // the old ones were, and each must still reach its own property.
    static string MaterialNamesAfterCollections()
    {
        Material material = new Material(kTintText);
        const int rounds = 6, perRound = 100;
        for (int round = 0; round < rounds; ++round)
        {
            for (int i = 0; i < perRound; ++i)
            {
                string name = "_N" + round + "x" + i;
                material.SetFloat(name, round * 1000 + i);
                material.SetFloat(name, round * 1000 + i);
            }
            GC.Collect();
        }
        for (int round = 0; round < rounds; ++round)
            for (int i = 0; i < perRound; ++i)
            {
                string name = "_N" + round + "x" + i;
                if (material.GetFloat(name) != round * 1000 + i)
                    return name + " gave " + material.GetFloat(name);
            }
        return "kept";
    }

    static string MaterialQueueFixedAndCopied()
    {
        Material source = new Material(kTintText);
        source.renderQueue = 2500;
        Material copy = new Material(source);
        source.shader = null;
        return source.renderQueue + " " + copy.renderQueue + " " + source.shader.isSupported;
    }

    static string MaterialFromBrokenText()
    {
        Material material = new Material("Shader \"Probe/Broken\" { SubShader { Pass { NoSuchCommand } } }");
        return material.shader.isSupported + " " + material.passCount + " " + material.SetPass(0) + " " + material.SetPass(3);
    }

    // A pass that needs soft vegetation is set only while the quality level has it.
    static string SoftVegetationPasses()
    {
        Material material = new Material("Shader \"Probe/Vegetation\" { SubShader { Pass { } Pass { Tags { \"RequireOptions\" = \"SoftVegetation\" } } } }");
        QualitySettings.softVegetation = false;
        string off = material.SetPass(0) + " " + material.SetPass(1);
        QualitySettings.softVegetation = true;
        string on = material.SetPass(0) + " " + material.SetPass(1);
        return off + " | " + on + " | " + material.SetPass(2);
    }

    static string MaterialCopyFromNull()
    {
        Material material = new Material(kTintText);
        material.CopyPropertiesFromMaterial(null);
        return "done";
    }

    static string ShaderLevelsOfDetail()
    {
        Shader shader = new Material(kTintText).shader;
        int before = shader.maximumLOD;
        shader.maximumLOD = 200;
        return before + " " + shader.maximumLOD + " " + shader.renderQueue;
    }
}
