"""What the comparison scripts share: a program timed as a whole process, and the table's lines.

A process is timed from start to exit, as `time` shows it (its output goes to /dev/null); the
best of a few runs stands, so a run that the machine's other work slowed does not.
"""

import subprocess
import time


def wall_ms(command, env=None, cwd=None, ok=(0,)):
    """`ok`: the exit codes that are no failure (1 is "nothing found" for rg and grep)."""
    start = time.perf_counter()
    done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env, cwd=cwd)
    elapsed = (time.perf_counter() - start) * 1000.0
    if done.returncode not in ok:
        raise subprocess.CalledProcessError(done.returncode, command)
    return elapsed


def best_wall_ms(command, runs=3, env=None, cwd=None, warm=True, ok=(0,)):
    """The fastest of `runs` runs, after one unmeasured run that fills the file cache."""
    if warm:
        wall_ms(command, env, cwd, ok)
    return min(wall_ms(command, env, cwd, ok) for _ in range(runs))


def row(work, ours_ms, anchor_ms, like=True):
    """One line of scripts/bench's table; None for a side that was not measured."""
    show = lambda ms: "-" if ms is None else f"{ms:.3f}"
    print(f"BENCH-ROW\t{work}\t{show(ours_ms)}\t{show(anchor_ms)}\t{'yes' if like else 'no'}", flush=True)
