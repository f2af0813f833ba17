#!/usr/bin/env python3
"""Runs engine_bench in several processes, one after the other, and gives each pair's
ratio per process and the median of the processes.

A pair whose sides run on two threads depends on where the scheduler puts them, and
that stays for the whole process; so the figure is the median over processes, not
over the repetitions inside one.

  bench/median_of_processes.py --processes 9 --pair ENGINE=PEER [--pair ...]
      [--bench build/bench/engine_bench] [--csv out.csv] [-- extra engine_bench flags]

ENGINE and PEER are full benchmark names (as printed, without _median). Each process
runs both sides of every pair with --benchmark_repetitions=3 (unless given) and
random interleaving; a side's figure is its median real time in that process.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile


def run_process(bench, names, extra):
    pattern = "^(" + "|".join(names) + ")$"
    # The engine logs to stdout, so the figures go to a file of their own.
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        flags = ["--benchmark_filter=" + pattern, "--benchmark_out_format=json", "--benchmark_out=" + out.name,
                 "--benchmark_report_aggregates_only=true", "--benchmark_enable_random_interleaving=true"]
        if not any(f.startswith("--benchmark_repetitions") for f in extra):
            flags.append("--benchmark_repetitions=3")
        subprocess.run([bench] + flags + extra, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        data = json.load(open(out.name))
    medians = {}
    for b in data["benchmarks"]:
        if b.get("aggregate_name") == "median":
            medians[b["run_name"]] = b["real_time"]
    return medians, data["context"].get("load_avg", [])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--processes", type=int, default=9)
    parser.add_argument("--pair", action="append", required=True)
    parser.add_argument("--bench", default=os.path.join("build", "bench", "engine_bench"))
    parser.add_argument("--csv")
    args, extra = parser.parse_known_args()
    extra = [e for e in extra if e != "--"]
    pairs = [tuple(p.split("=", 1)) for p in args.pair]
    names = sorted({n for p in pairs for n in p})
    rows = []
    ratios = {p: [] for p in pairs}
    for i in range(args.processes):
        medians, load = run_process(args.bench, names, extra)
        for engine, peer in pairs:
            if engine not in medians or peer not in medians:
                sys.exit("missing %s or %s in process %d (names as engine_bench prints them, with /real_time where used)" % (engine, peer, i + 1))
            ratio = medians[engine] / medians[peer]
            ratios[(engine, peer)].append(ratio)
            rows.append((i + 1, engine, peer, medians[engine], medians[peer], ratio, load[0] if load else float("nan")))
            print("process %d: %s / %s: %.4g / %.4g = %.3f (load %.1f)" % rows[-1], flush=True)
    for (engine, peer), values in ratios.items():
        print("%s / %s: median %.3f of %d processes (%s)" % (engine, peer, statistics.median(values), len(values),
                                                            ", ".join("%.2f" % v for v in values)))
    if args.csv:
        with open(args.csv, "a") as f:
            f.write("process,engine,peer,engine_real_time,peer_real_time,ratio,load1\n")
            for r in rows:
                f.write("%d,%s,%s,%.6g,%.6g,%.4f,%.2f\n" % r)


if __name__ == "__main__":
    main()
