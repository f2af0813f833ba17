using System;
using System.Collections;
using ZentuEngine;

// Coroutines that wait on downloads, asynchronous operations and long chains.
public class YieldProbe : MonoBehaviour
{
    void Update() {}

    public void WaitForDownload(string url) { StartCoroutine(Download(url)); }
    IEnumerator Download(string url)
    {
        WWW download = new WWW(url);
        Trace.Add("asked");
        yield return download;
        Trace.Add("downloaded " + download.isDone + " " + download.text);
        download.Dispose();
    }

    public void WaitForOperation(AsyncOperation operation, string label) { StartCoroutine(Operation(operation, label)); }
    IEnumerator Operation(AsyncOperation operation, string label)
    {
        Trace.Add(label + " waits");
        yield return operation;
        Trace.Add(label + " resumed " + operation.isDone);
    }

    // Coroutine k waits for coroutine k-1; only the first yields a frame.
    public void StartChain(int length)
    {
        Coroutine previous = StartCoroutine(Leaf());
        for (int i = 1; i < length; i++)
            previous = StartCoroutine(WaitFor(previous, i == length - 1));
    }
    IEnumerator Leaf() { yield return null; }
    IEnumerator WaitFor(Coroutine other, bool last)
    {
        yield return other;
        if (last)
            Trace.Add("chain done");
    }

    // The Coroutine objects are held until DropHeld, so that they are finalised
    // together by the next collection rather than while these are started.
    static Coroutine[] held;
    public void StartMany(int count)
    {
        held = new Coroutine[count];
        for (int i = 0; i < count; i++)
            held[i] = StartCoroutine(YieldOnce());
    }
    public static void DropHeld() { held = null; }
    IEnumerator YieldOnce() { yield return null; }

    // The pause lets the finaliser thread go back to its wait before the next
    // collection; under ThreadSanitizer a collection that finds it still taking
    // the collector's lock never ends (its suspend signal is held back).
    public static void Collect()
    {
        GC.Collect();
        GC.WaitForPendingFinalizers();
        System.Threading.Thread.Sleep(50);
    }
}
