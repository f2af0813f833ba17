using ZentuEngine;

// Reads the fountain's live particles once a second and logs how many there are and
// how high the highest drop is.
public class FountainWatcher : MonoBehaviour
{
    ParticleSystem.Particle[] drops = new ParticleSystem.Particle[1000];
    float next = 1;

    void Update()
    {
        if (Time.time < next)
            return;
        next += 1;
        ParticleSystem fountain = GetComponent<ParticleSystem>();
        int count = fountain.GetParticles(drops);
        float top = 0;
        for (int i = 0; i < count; ++i)
            if (drops[i].position.y > top)
                top = drops[i].position.y;
        Debug.Log("Fountain: " + count + " drops, the highest " + top.ToString("0.00") + " up");
    }
}
