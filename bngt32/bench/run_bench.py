#!/usr/bin/env python3
"""bngt32 against pigz and GNU gzip on summary files, side by side.

Usage: run_bench.py PATH/TO/bngt32 [WORK_FOLDER] [INPUT ...]

Each INPUT is a file, or a size in MB for a summary-like file written by
make_summary.py (default: one of 50 MB). For each input, every program runs
RUNS times (environment, default 5), the programs taking turns so that a slow
spell of a shared machine falls on all of them:

  bngt32 gzip -9                     threads as BNGT32_THREADS or the cores
  bngt32 gzip -9, BNGT32_THREADS=1   the single-threaded path
  pigz -9 -p 2
  gzip -9
  bngt32 gunzip, gzip -d             decompression of gzip's file

It prints every run's wall and CPU time (user + system of the child), the
median and best wall time of each program, the sizes and the ratios.
"""
import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
RUNS = int(os.environ.get("RUNS", "5"))


def timed(command, stdout_path=None, env=None, before=None):
    """Wall time and CPU time (user + system of the child) of one run."""
    if before:
        before()
    out = open(stdout_path, "wb") if stdout_path else None
    try:
        t0 = os.times()
        start = time.perf_counter()
        subprocess.run(command, check=True, stdout=out, env=env)
        wall = time.perf_counter() - start
        t1 = os.times()
    finally:
        if out:
            out.close()
    cpu = (t1.children_user - t0.children_user) + (t1.children_system - t0.children_system)
    return wall, cpu


def input_file(work, spec):
    if os.path.exists(spec):
        return os.path.abspath(spec)
    path = os.path.join(work, "summary-%smb.xml" % spec)
    if not os.path.exists(path):
        subprocess.run([sys.executable, os.path.join(HERE, "make_summary.py"), path, spec], check=True)
    return path


def bench(tool, work, source):
    name = os.path.basename(source)
    base = os.path.join(work, name)
    env_one = dict(os.environ, BNGT32_THREADS="1")
    out_ours = base + ".out-ours"

    def clean():
        shutil.rmtree(out_ours, ignore_errors=True)

    programs = [
        ("bngt32 -9", [tool, "gzip", "-9", "-o", base + ".bngt32.gz", source], None, None),
        ("bngt32 -9, 1 thread", [tool, "gzip", "-9", "-o", base + ".bngt32-1.gz", source], None, env_one),
        ("pigz -9 -p 2", ["pigz", "-9", "-p", "2", "-c", source], base + ".pigz.gz", None),
        ("gzip -9", ["gzip", "-9", "-c", source], base + ".gzip.gz", None),
    ]
    outputs = {"bngt32 -9": base + ".bngt32.gz", "bngt32 -9, 1 thread": base + ".bngt32-1.gz",
               "pigz -9 -p 2": base + ".pigz.gz", "gzip -9": base + ".gzip.gz"}
    expanders = [
        ("bngt32 gunzip", [tool, "gunzip", "-f", "-d", out_ours, base + ".gzip.gz"], None, None, clean),
        ("gzip -d", ["gzip", "-d", "-c", base + ".gzip.gz"], base + ".gnu-restored", None, None),
    ]
    times = {label: [] for label, *_ in programs + expanders}
    for run in range(RUNS):
        turn = programs[run % len(programs):] + programs[:run % len(programs)]
        for label, command, stdout_path, env in turn:
            times[label].append(timed(command, stdout_path, env))
    for run in range(RUNS):
        turn = expanders if run % 2 == 0 else expanders[::-1]
        for label, command, stdout_path, env, before in turn:
            times[label].append(timed(command, stdout_path, env, before))

    # Every compressed file must restore the source.
    for label, path in outputs.items():
        restored = subprocess.run(["gzip", "-dc", path], check=True, stdout=subprocess.PIPE).stdout
        with open(source, "rb") as f:
            assert restored == f.read(), "%s did not restore the bytes" % label
    with open(os.path.join(out_ours, os.path.basename(source)), "rb") as a, open(source, "rb") as b:
        assert a.read() == b.read(), "bngt32 gunzip did not restore the bytes"

    print("file: %s, %d bytes; %d runs of each" % (source, os.path.getsize(source), RUNS))
    summary = {}
    for label, values in times.items():
        walls = [w for w, _ in values]
        cpus = [c for _, c in values]
        summary[label] = (statistics.median(walls), min(walls), statistics.median(cpus))
        size = " %10d bytes" % os.path.getsize(outputs[label]) if label in outputs else ""
        print("  %-20s wall median %.3f s, best %.3f s; cpu median %.3f s;%s" %
              (label, summary[label][0], summary[label][1], summary[label][2], size))
        print("  %-20s runs (wall/cpu): %s" % ("", ", ".join("%.2f/%.2f" % v for v in values)))

    def ratio(a, b, what):
        print("  %-44s median %.3f, best %.3f" %
              (what, summary[a][0] / summary[b][0], summary[a][1] / summary[b][1]))

    ratio("bngt32 -9", "pigz -9 -p 2", "wall bngt32 -9 / pigz -9 -p 2:")
    ratio("bngt32 -9, 1 thread", "gzip -9", "wall bngt32 1 thread / gzip -9:")
    ratio("bngt32 gunzip", "gzip -d", "wall bngt32 gunzip / gzip -d:")
    gz = os.path.getsize(outputs["gzip -9"])
    for label in ("bngt32 -9", "bngt32 -9, 1 thread", "pigz -9 -p 2"):
        print("  %-44s %+.3f %%" % ("size %s against gzip -9:" % label,
                                    (os.path.getsize(outputs[label]) / gz - 1) * 100))


def main():
    tool = os.path.abspath(sys.argv[1])
    work = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else "bngt32-bench")
    specs = sys.argv[3:] or ["50"]
    os.makedirs(work, exist_ok=True)
    for source in [input_file(work, spec) for spec in specs]:
        bench(tool, work, source)


if __name__ == "__main__":
    main()
