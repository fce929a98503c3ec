"""What the comparison scripts share: a program timed as a whole process, and the table's lines.

A process is timed from start to exit, as `time` shows it (its output goes to /dev/null); the
best of a few runs stands, so a run that the machine's other work slowed does not.
"""

import subprocess
import time


def wall_ms(command, env=None, cwd=None):
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env, cwd=cwd)
    return (time.perf_counter() - start) * 1000.0


def best_wall_ms(command, runs=3, env=None, cwd=None, warm=True):
    """The fastest of `runs` runs, after one unmeasured run that fills the file cache."""
    if warm:
        wall_ms(command, env, cwd)
    return min(wall_ms(command, env, cwd) for _ in range(runs))


def row(work, ours_ms, anchor_ms, like=True):
    """One line of scripts/bench's table; None for a side that was not measured."""
    show = lambda ms: "-" if ms is None else f"{ms:.3f}"
    print(f"BENCH-ROW\t{work}\t{show(ours_ms)}\t{show(anchor_ms)}\t{'yes' if like else 'no'}", flush=True)
