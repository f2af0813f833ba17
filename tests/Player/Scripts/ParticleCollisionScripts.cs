using ZentuEngine;

// On a legacy emitter whose world collider sends "OnParticleCollision": on the first
// collision it emits, clears, deactivates or destroys what its mode says, from inside
// the collider's pass over the particles.
public class SparkHandler : MonoBehaviour
{
    public string mode = "";
    public GameObject next;
    bool done;

    void Start()
    {
        // The engine's own class of the emitter, and the collider beside it.
        EllipsoidParticleEmitter emitter = GetComponent<EllipsoidParticleEmitter>();
        emitter.localVelocity = new Vector3(0, -10, 0);
        emitter.minEmission = emitter.maxEmission = 200;
        if (GetComponent<WorldParticleCollider>() == null || particleEmitter != emitter)
            Debug.Log("SparkHandler: no collider or shortcut on " + name);
    }

    void OnParticleCollision(GameObject other)
    {
        if (done)
            return;
        done = true;
        Debug.Log("SparkHandler: " + name + " hit " + other.name + ", " + mode);
        if (mode == "emit")
            particleEmitter.Emit(3000);
        else if (mode == "clear")
            particleEmitter.ClearParticles();
        else if (mode == "deactivateNext")
            next.active = false;
        else if (mode == "destroyNext")
            DestroyImmediate(next);
        else if (mode == "destroySelf")
            DestroyImmediate(gameObject);
    }
}

// Waits for the sparks to fly, then reports what is left of each emitter and quits.
public class SparkReporter : MonoBehaviour
{
    public GameObject[] emitters;
    int frames;

    void Update()
    {
        if (++frames < 40)
            return;
        string text = "SparkReporter:";
        foreach (GameObject go in emitters)
        {
            if (go == null)
                text += " gone";
            else if (!go.active)
                text += " " + go.name + " inactive";
            else
                text += " " + go.name + " " + (go.particleEmitter.particleCount > 0 ? "flying" : "none");
        }
        Debug.Log(text);
        Application.Quit();
    }
}
