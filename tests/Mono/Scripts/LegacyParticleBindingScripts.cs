using System;
using ZentuEngine;
using Object = ZentuEngine.Object;

// Probes of the legacy particle, line and trail bindings on components the test made:
// each returns what the script saw, or the exception a binding raised.
public static class LegacyParticleBindingProbe
{
    public static string Run(string probe, Object target, Object other)
    {
        return ProbeDispatch.Run(typeof(LegacyParticleBindingProbe), probe, ":", target, other);
    }

    static string EmitterSettings(Object target, Object other)
    {
        ParticleEmitter e = (ParticleEmitter)target;
        e.minSize = -1;
        e.emitterVelocityScale = -1;
        e.angularVelocity = 45;
        e.rndAngularVelocity = -3;
        e.worldVelocity = new Vector3(1, 2, 3);
        e.useWorldSpace = false;
        e.emit = false;
        e.enabled = false;
        return e.minSize + " " + e.emitterVelocityScale + " " + e.angularVelocity + " " + e.rndAngularVelocity + " " + e.worldVelocity + " " +
               e.useWorldSpace + " " + e.emit + " " + e.enabled;
    }

    static string EmitterParticles(Object target, Object other)
    {
        ParticleEmitter e = (ParticleEmitter)target;
        Particle[] none = e.particles;
        string s = (none == null ? "null" : none.Length.ToString());
        e.Emit(-5);
        s += " " + e.particleCount;
        e.Emit(3);
        s += " " + e.particleCount;
        e.Emit(new Vector3(1, 0, 0), Vector3.zero, 2, 4, new Color(1, 0, 0, 1), 90, 0);
        Particle[] all = e.particles;
        Particle last = all[all.Length - 1];
        s += " " + all.Length + " " + last.rotation + " " + last.color + " " + last.size;
        last.energy = 0;
        all[0] = last;
        e.particles = all;
        s += " " + e.particleCount;
        e.particles = null;
        s += " " + e.particleCount;
        e.Emit(2);
        e.ClearParticles();
        s += " " + e.particleCount;
        return s;
    }

    static string Animator(Object target, Object other)
    {
        ParticleAnimator a = (ParticleAnimator)target;
        a.autodestruct = true;
        a.damping = 0.5f;
        a.force = new Vector3(0, -1, 0);
        Color[] keys = a.colorAnimation;
        string s = keys.Length + " " + keys[2] + " " + a.autodestruct + " " + a.damping + " " + a.force;
        keys[0] = new Color(1, 0, 0, 1);
        a.colorAnimation = keys;
        s += " " + a.colorAnimation[0];
        try { a.colorAnimation = new Color[4]; } catch (Exception x) { s += "|" + x.GetType().Name + ":" + x.Message; }
        try { a.colorAnimation = null; } catch (Exception x) { s += "|" + x.GetType().Name + ":" + x.Message; }
        return s;
    }

    static string FourColoursOnAGoneAnimator(Object target, Object other)
    {
        ParticleAnimator a = (ParticleAnimator)target;
        a.colorAnimation = new Color[4];
        return "no exception";
    }

    // Tiles past the sheet's bound are clamped to it; a grid whose frames cannot be made
    // is refused and the tiles stay.
    static string HugeTiles(Object target, Object other)
    {
        ParticleRenderer r = (ParticleRenderer)target;
        r.uvAnimationXTile = 4;
        r.uvAnimationYTile = int.MaxValue;
        string s = r.uvAnimationXTile + "x" + r.uvAnimationYTile + " " + r.uvTiles.Length;
        r.uvAnimationYTile = 1;
        r.uvAnimationXTile = 46341;
        r.uvAnimationYTile = 46341;
        return s + " " + r.uvAnimationXTile + "x" + r.uvAnimationYTile + " " + r.uvTiles.Length;
    }

    static string Renderer(Object target, Object other)
    {
        ParticleRenderer r = (ParticleRenderer)target;
        r.uvAnimationXTile = 0;
        string s = r.uvAnimationXTile + " " + r.uvTiles.Length;
        r.uvAnimationXTile = 4;
        r.uvAnimationYTile = 2;
        Rect[] tiles = r.uvTiles;
        s += " " + tiles.Length + " " + tiles[5].x + " " + tiles[5].y;
        r.uvAnimationCycles = -2;
        r.particleRenderMode = ParticleRenderMode.SortedBillboard;
        r.uvTiles = new Rect[] { new Rect(0, 0, 0.5f, 0.5f) };
        s += " " + r.uvAnimationCycles + " " + r.particleRenderMode + " " + r.uvTiles.Length;
        try { r.uvTiles = null; } catch (Exception x) { s += "|" + x.GetType().Name + ":" + x.Message; }
        return s;
    }

    static string Line(Object target, Object other)
    {
        LineRenderer l = (LineRenderer)target;
        l.SetVertexCount(3);
        l.SetPosition(2, new Vector3(1, 2, 3));
        l.SetPosition(3, new Vector3(1, 2, 3));
        l.SetColors(new Color(2, -1, 0.5f, 1), new Color(0, 0, 1, 0));
        l.SetWidth(0.5f, 0.25f);
        l.useWorldSpace = false;
        l.SetVertexCount(-1);
        return l.useWorldSpace.ToString();
    }

    static string Trail(Object target, Object other)
    {
        TrailRenderer t = (TrailRenderer)target;
        t.time = 2;
        t.startWidth = 0.5f;
        t.endWidth = 0.1f;
        t.autodestruct = true;
        return t.time + " " + t.startWidth + " " + t.endWidth + " " + t.autodestruct;
    }
}
