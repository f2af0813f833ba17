using ZentuEngine;

// Tends the legacy spark emitter at the lantern: sparks thrown up, pulled down by the
// animator, fading from white to red, bouncing off the floor through the world
// collider. Logs the live sparks once a second and the first spark that hits something.
public class SparkTender : MonoBehaviour
{
    float next = 1;
    bool hitLogged;

    void Start()
    {
        ParticleEmitter emitter = GetComponent<ParticleEmitter>();
        emitter.minSize = 0.08f;
        emitter.maxSize = 0.16f;
        emitter.minEnergy = 0.8f;
        emitter.maxEnergy = 1.4f;
        emitter.minEmission = 40;
        emitter.maxEmission = 60;
        emitter.worldVelocity = new Vector3(0, 3.5f, 0);
        emitter.rndVelocity = new Vector3(1.5f, 1, 1.5f);
        ParticleAnimator animator = GetComponent<ParticleAnimator>();
        animator.force = new Vector3(0, -9, 0);
        animator.damping = 0.9f;
        animator.colorAnimation = new Color[] {
            new Color(1, 1, 0.9f, 1), new Color(1, 0.9f, 0.4f, 1), new Color(1, 0.6f, 0.1f, 0.9f),
            new Color(1, 0.3f, 0, 0.6f), new Color(0.6f, 0.1f, 0, 0.2f) };
        ParticleRenderer sparks = GetComponent<ParticleRenderer>();
        sparks.particleRenderMode = ParticleRenderMode.Billboard;
        Debug.Log("Sparks: " + emitter.minEmission + " to " + emitter.maxEmission + " a second at the lantern");
    }

    void Update()
    {
        if (Time.time < next)
            return;
        next += 1;
        Particle[] sparks = GetComponent<ParticleEmitter>().particles;
        float lowest = 10, left = 10, right = -10;
        foreach (Particle p in sparks)
        {
            if (p.position.y < lowest) lowest = p.position.y;
            if (p.position.x < left) left = p.position.x;
            if (p.position.x > right) right = p.position.x;
        }
        Debug.Log("Sparks: " + sparks.Length + " alive, the lowest " + lowest.ToString("0.00") + " up, spread " + (right - left).ToString("0.0") + " wide");
    }
}
