"""Times whole processes in turn and compares them run by run.

    python3 bench/pair.py [--runs N] [--warmup W] [--keep NAME,...] [--fields KEY,...]
                          [--against NAME] [--ratio A/B] [--field-ratio A/B:KEY]
                          NAME=COMMAND ...

Each round starts every command once, in the order given, as its own process (no shell:
COMMAND is split as a shell splits words) and times it from its start until it is reaped;
its peak memory is the kernel's own count for the child. W rounds come first and are not
counted. Because the commands of one round run side by side in time, the ratio of two of
them in the same round holds even when the machine's speed drifts between rounds: the
ratios are taken round by round, and their median and minimum are reported.

The output of a command is thrown away, except for the commands named in --keep: theirs is
read for "key=number" fields, whose medians are reported too (only the keys in --fields,
when given).

Prints, one line each:
    cores=C rounds=N peak_floor_kb=K   (a child's peak cannot read below this process's
                                        own size at the moment it starts the child)
    NAME wall_median=S wall_min=S peak_kb_median=K [KEY_median=V ...]
    ratio A/B median=X min=X    (the first command against every later one, or with
                                 --against B every other one against B; and every --ratio)
    ratio A/B:KEY median=X min=X  (every --field-ratio: the field KEY that two kept commands
                                   printed, compared round by round, for a time a program
                                   measures inside itself, such as a press of a button)
"""
import argparse
import os
import re
import shlex
import statistics
import subprocess
import sys
import tempfile
import time


def run_once(argv, keep):
    out = tempfile.TemporaryFile() if keep else subprocess.DEVNULL
    start = time.perf_counter()
    child = subprocess.Popen(argv, stdout=out, stderr=subprocess.DEVNULL,
                             stdin=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    fields = {}
    if keep:
        out.seek(0)
        text = out.read(1 << 20).decode("utf-8", "replace")
        out.close()
        for key, value in re.findall(r"([A-Za-z_][A-Za-z0-9_]*)=(-?[0-9.]+)\b", text):
            try:
                fields[key] = float(value)
            except ValueError:
                pass
    if child.returncode != 0:
        print(f"note: {argv[0]} exited with {child.returncode}", file=sys.stderr)
    return wall, usage.ru_maxrss, fields


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--warmup", type=int, default=1)
    parser.add_argument("--keep", default="")
    parser.add_argument("--fields", default="")
    parser.add_argument("--against", default="")
    parser.add_argument("--ratio", action="append", default=[])
    parser.add_argument("--field-ratio", action="append", default=[])
    parser.add_argument("commands", nargs="+")
    args = parser.parse_args()

    commands = []
    for named in args.commands:
        name, sep, command = named.partition("=")
        if not sep or not name:
            parser.error(f"not NAME=COMMAND: {named}")
        commands.append((name, shlex.split(command)))
    keep = set(filter(None, args.keep.split(",")))

    results = {name: [] for name, _ in commands}
    for round_ in range(args.warmup + args.runs):
        for name, argv in commands:
            measured = run_once(argv, name in keep)
            if round_ >= args.warmup:
                results[name].append(measured)

    floor = run_once(["true"], False)[1]
    print(f"cores={len(os.sched_getaffinity(0))} rounds={args.runs} peak_floor_kb={floor}")
    for name, _ in commands:
        walls = [w for w, _, _ in results[name]]
        peaks = [p for _, p, _ in results[name]]
        line = (f"{name} wall_median={statistics.median(walls):.6f} wall_min={min(walls):.6f}"
                f" peak_kb_median={statistics.median(peaks):.0f}")
        keys = sorted({k for _, _, f in results[name] for k in f})
        if args.fields:
            wanted = args.fields.split(",")
            keys = [k for k in wanted if k in keys]
        for key in keys:
            values = [f[key] for _, _, f in results[name] if key in f]
            line += f" {key}_median={statistics.median(values):.6g}"
        print(line)
    if args.against:
        pairs = [(name, args.against) for name, _ in commands if name != args.against]
    else:
        pairs = [(commands[0][0], other) for other, _ in commands[1:]]
    pairs += [tuple(r.split("/", 1)) for r in args.ratio]
    for a, b in pairs:
        ratios = [x[0] / y[0] for x, y in zip(results[a], results[b])]
        print(f"ratio {a}/{b} median={statistics.median(ratios):.3f} min={min(ratios):.3f}")
    for wanted in args.field_ratio:
        names, _, key = wanted.partition(":")
        a, _, b = names.partition("/")
        ratios = [x[2][key] / y[2][key] for x, y in zip(results[a], results[b])
                  if key in x[2] and key in y[2] and y[2][key] > 0]
        if ratios:
            print(f"ratio {a}/{b}:{key} median={statistics.median(ratios):.3f} min={min(ratios):.3f}")


if __name__ == "__main__":
    main()
