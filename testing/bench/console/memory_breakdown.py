"""Where the memory goes: the desktop app and the bare WebKitGTK window (the engine's
floor) each show the console as in the console bench; once painted and settled, prints the
proportional memory (PSS) of every process in each tree (the shell or window itself, the web
process, the network process) and, for the first process of each tree, its mappings grouped
by what they hold (heap, anonymous memory, stacks, libraries). Interleaved rounds, medians.
Prints figures; asserts nothing.

    python3 testing/bench/console/memory_breakdown.py [path/to/pelkrow-desktop] [rounds]
"""
import collections
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import benchlib  # noqa: E402
from benchlib import med  # noqa: E402


def process_name(pid):
    try:
        with open(f"/proc/{pid}/comm") as f:
            return f.read().strip()
    except OSError:
        return "?"


def mapping_groups(pid):
    """PSS KiB per kind of mapping: files by their base name, [heap], [stack], and
    anonymous mappings split into large (>= 1 MiB: malloc arenas, thread stacks, engine
    heaps) and small."""
    groups = collections.Counter()
    name, size = None, 0
    try:
        with open(f"/proc/{pid}/smaps") as f:
            for line in f:
                first = line.split(None, 1)[0]
                if "-" in first and not first.endswith(":"):
                    parts = line.split()
                    lo, hi = (int(x, 16) for x in parts[0].split("-"))
                    size = hi - lo
                    path = parts[5] if len(parts) > 5 else ""
                    if path.startswith("["):
                        name = path
                    elif path:
                        name = os.path.basename(path)
                    else:
                        name = "anon >= 1 MiB" if size >= 1 << 20 else "anon < 1 MiB"
                elif first == "Pss:":
                    groups[name] += int(line.split()[1])
    except OSError:
        pass
    return groups


def reading(root):
    """PSS KiB per process of the tree (the first one as "shell") and the first one's mappings."""
    per_process = {}
    for pid in benchlib.process_tree(root):
        label = "shell" if pid == root else process_name(pid)
        per_process[label] = per_process.get(label, 0) + benchlib.pss_kib(pid)
    return per_process, mapping_groups(root)


def main():
    app, runs = benchlib.app_and_runs(sys.argv)
    subjects = [("pelkrow-desktop", lambda: benchlib.run_app(app, reading)),
                ("bare WebKitGTK window", lambda: benchlib.run_bare_webview(reading))]
    results = benchlib.interleaved(subjects, runs)
    print(f"PSS by process, {runs} interleaved rounds, medians, MiB; {benchlib.machine_note()}")
    labels = sorted({k for rows in results.values() for p, _ in rows for k in p})
    print(f"{'subject':<24}" + "".join(f"{k[:16]:>18}" for k in labels) + f"{'tree':>10}")
    for subject, rows in results.items():
        cells = [med([p.get(k, 0) for p, _ in rows]) / 1024 for k in labels]
        tree = med([sum(p.values()) for p, _ in rows]) / 1024
        print(f"{subject:<24}" + "".join(f"{c:>18.1f}" for c in cells) + f"{tree:>10.1f}")
    print()
    print("the first process's mappings, PSS KiB (medians), the largest 25 kinds by the app's figure")
    kinds = collections.Counter()
    for _, groups in results["pelkrow-desktop"]:
        kinds.update(groups)
    print(f"  {'kind':<40} {'app':>9} {'bare':>9}")
    for kind, _ in kinds.most_common(25):
        a = med([g.get(kind, 0) for _, g in results["pelkrow-desktop"]])
        b = med([g.get(kind, 0) for _, g in results["bare WebKitGTK window"]])
        print(f"  {kind[:40]:<40} {a:>9.0f} {b:>9.0f}")


if __name__ == "__main__":
    main()
