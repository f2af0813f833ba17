using System;
using ZentuEngine;
using Object = ZentuEngine.Object;

// Probes of the particle system bindings on systems the test made: each returns what
// the script saw, or the exception a binding raised.
public static class ParticleBindingProbe
{
    public static string Run(string probe, Object target, Object other)
    {
        return ProbeDispatch.Run(typeof(ParticleBindingProbe), probe, ":", target, other);
    }

    // The component and GameObject shortcuts: target is the Transform of an object with a
    // system, a legacy emitter and a hinge joint, other the Transform of a bare object.
    static string Shortcuts(Object target, Object other)
    {
        Component c = (Component)target;
        Component bare = (Component)other;
        c.particleSystem.Play();
        return c.particleSystem.isPlaying + " " + (c.particleEmitter is EllipsoidParticleEmitter) + " " + (c.gameObject.particleEmitter == c.particleEmitter) + " " +
               (c.hingeJoint != null && c.hingeJoint == c.gameObject.hingeJoint) + "|" + (bare.particleSystem == null) + " " + (bare.particleEmitter == null) + " " +
               (bare.hingeJoint == null) + " " + (bare.gameObject.particleEmitter == null) + " " + (bare.gameObject.hingeJoint == null);
    }

    static string Properties(Object target, Object other)
    {
        ParticleSystem ps = (ParticleSystem)target;
        ps.startDelay = 0.5f;
        ps.loop = false;
        ps.playbackSpeed = 2;
        ps.emissionRate = 12;
        ps.startSpeed = 3;
        ps.startSize = 0.25f;
        ps.startLifetime = 4;
        ps.startRotation = 1;
        ps.gravityModifier = 0.5f;
        ps.startColor = new Color(1, 0, 0, 1);
        ps.enableEmission = false;
        return ps.startDelay + " " + ps.loop + " " + ps.playbackSpeed + " " + ps.emissionRate + " " + ps.startSpeed + " " + ps.startSize + " " +
               ps.startLifetime + " " + ps.startRotation + " " + ps.gravityModifier + " " + ps.startColor + " " + ps.enableEmission + " " +
               ps.duration + " " + ps.playOnAwake;
    }

    static string PlayControls(Object target, Object other)
    {
        ParticleSystem ps = (ParticleSystem)target;
        string s = ps.isPlaying + " " + ps.IsAlive();
        ps.Emit(3);
        s += "|" + ps.isPlaying;
        ps.Stop();
        ps.Clear();
        s += "|" + ps.isPlaying + " " + ps.particleCount;
        ps.Play();
        s += "|" + ps.isPlaying + " " + ps.time;
        ps.Pause();
        s += "|" + ps.isPlaying;
        ps.Simulate(0.5f);
        s += "|" + ps.isPlaying + " " + ps.IsAlive();
        return s;
    }

    static string Particles(Object target, Object other)
    {
        ParticleSystem ps = (ParticleSystem)target;
        ParticleSystem.Particle[] four = new ParticleSystem.Particle[4];
        for (int i = 0; i < 4; ++i)
        {
            four[i].lifetime = i == 1 ? -1 : 2;
            four[i].startLifetime = 2;
            four[i].size = i;
            four[i].position = new Vector3(i, 0, 0);
            four[i].color = new Color32(255, 0, 0, 255);
        }
        ps.SetParticles(four, -1);
        string s = ps.particleCount.ToString();
        ParticleSystem.Particle[] ten = new ParticleSystem.Particle[10];
        int n = ps.GetParticles(ten);
        s += " " + n + " " + ten[1].size + " " + ten[0].axisOfRotation + " " + ten[0].color.r + " " + ten[5].size;
        s += " " + ps.GetParticles(new ParticleSystem.Particle[2]) + " " + ps.GetParticles(null);
        ps.SetParticles(null, 5);
        return s + " " + ps.particleCount;
    }

    static string Renderer(Object target, Object other)
    {
        ParticleSystemRenderer r = (ParticleSystemRenderer)target;
        string before = r.renderMode + " " + r.lengthScale + " " + r.maxParticleSize + " " + (r.mesh == null);
        r.renderMode = ParticleSystemRenderMode.Stretch;
        r.lengthScale = 3;
        r.velocityScale = 0.5f;
        r.cameraVelocityScale = 0.25f;
        r.maxParticleSize = 0.75f;
        r.mesh = (Mesh)other;
        string after = r.renderMode + " " + r.lengthScale + " " + r.velocityScale + " " + r.cameraVelocityScale + " " + r.maxParticleSize + " " +
                       (r.mesh == other);
        r.mesh = null;
        return before + "|" + after + "|" + (r.mesh == null);
    }

    static string Destroyed(Object target, Object other)
    {
        return ((ParticleSystem)target).particleCount.ToString();
    }
}
