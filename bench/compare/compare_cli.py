#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Whole-process comparison of mevro-cli with the tools a user would compare it with.

  compare_cli.py [--cli PATH] [--runs N] [--work DIR] [--only WORD]

Builds the catalogues with make_catalogues.py (once, in DIR), then runs each case and
its anchor alternately N times (files cached, LC_ALL=C for the anchors) and prints the
medians of cpu seconds (user + system of the process and its children) and of wall
seconds, and their ratios. With DISPLAY set, the window's start-up on the 1,000,000-record
Section is compared with its start-up on an empty folder (until its window is shown,
as xdotool sees it). Peak memory compares the largest resident size of mevro-cli
adding a record to the 90 MB Section (which loads it whole) with that file's size.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def run(argv, env=None):
    """Runs a process whose output goes into a pipe that is read to its end (grep stops at
    the first match when its output is /dev/null); returns (cpu s, wall s, max rss bytes)."""
    start = time.perf_counter()
    proc = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
    while proc.stdout.read(1 << 20):
        pass
    err = proc.stderr.read()
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    proc.stdout.close()
    proc.stderr.close()
    proc.returncode = os.waitstatus_to_exitcode(status)
    # grep -c exits 1 when nothing matched; that is still a finished run.
    if proc.returncode not in (0, 1):
        sys.exit("failed (%d): %s\n%s" % (proc.returncode, argv, err.decode(errors="replace")))
    return usage.ru_utime + usage.ru_stime, wall, usage.ru_maxrss * 1024


def process_cpu(pid, tick):
    """Cpu seconds of a running process so far: the scheduler's nanoseconds of each of its
    threads where the kernel keeps them (/proc/PID/task/*/schedstat), else its clock ticks
    (10 ms steps, too coarse for a start-up of a tenth of a second)."""
    try:
        total = 0
        for task in os.listdir("/proc/%d/task" % pid):
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                total += int(f.read().split()[0])
        return total / 1e9
    except (OSError, ValueError, IndexError):
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / tick


def window_startup(app, folder, runs):
    """Cpu and wall seconds from the start of `mevro --data-dir folder` until its window is
    shown (xdotool finds a visible window of the process), medians of `runs`; needs DISPLAY."""
    cpus, walls = [], []
    tick = os.sysconf("SC_CLK_TCK")
    for _ in range(runs):
        start = time.perf_counter()
        proc = subprocess.Popen([app, "--data-dir", folder], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = start + 60
        while time.perf_counter() < deadline:
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(proc.pid)],
                                   capture_output=True).stdout.strip()
            if found:
                break
        wall = time.perf_counter() - start
        cpus.append(process_cpu(proc.pid, tick))
        walls.append(wall)
        proc.terminate()
        proc.wait()
    return statistics.median(cpus), statistics.median(walls)


def cp1251(text):
    return text.encode("cp1251")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cli", default=os.path.join(HERE, "..", "..", "build", "default", "src", "cli", "mevro-cli"))
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--work", default="/tmp/mevro-compare")
    ap.add_argument("--only", default="")
    ap.add_argument("--window-runs", type=int, default=21, help="runs of each window start-up (at least --runs)")
    ap.add_argument("--app", default=os.path.join(HERE, "..", "..", "build", "default", "src", "app", "mevro"),
                    help="the window program, measured when DISPLAY is set (Xvfb and a window manager will do)")
    args = ap.parse_args()
    cli = os.path.abspath(args.cli)
    work = args.work
    if not os.path.isdir(os.path.join(work, "sixteen")):
        subprocess.check_call([sys.executable, os.path.join(HERE, "make_catalogues.py"), work])
    million = os.path.join(work, "million")
    one = os.path.join(work, "one")
    hundred = os.path.join(work, "hundred")
    sixteen = os.path.join(work, "sixteen")
    scratch = os.path.join(work, "scratch")
    copies = os.path.join(work, "copies")
    env_c = dict(os.environ, LC_ALL="C")

    def sections(folder):
        return sorted(os.path.join(folder, f) for f in os.listdir(folder) if f.startswith("Vkl"))

    def mevro(folder, *words):
        return [cli, "--data-dir", folder] + list(words)

    def fresh_sixteen():
        shutil.rmtree(scratch, ignore_errors=True)
        shutil.copytree(sixteen, scratch)
        shutil.rmtree(copies, ignore_errors=True)
        os.makedirs(copies)

    def cp_sync(files):
        script = " && ".join("cp %s %s/%d && sync %s/%d" % (f, copies, i, copies, i) for i, f in enumerate(files))
        return ["sh", "-c", script]

    scratch_files = [os.path.join(scratch, "Vkl%d.raz" % i) for i in range(1, 17)]
    grep_cyr = [b"grep", b"-c", b"-F", b"-e", cp1251("музыка"), b"-e", cp1251("Музыка")]
    cases = [
        # name, mevro argv, anchor argv, prepare, target
        ("find linux, 1M records in 10 Sections", mevro(million, "find", "linux"),
         ["grep", "-c", "-i", "-F", "linux"] + sections(million), None, 1.5),
        ("find, no match (pure scan), 1M", mevro(million, "find", "qzxjv"),
         ["grep", "-c", "-i", "-F", "qzxjv"] + sections(million), None, 1.5),
        ("find linux, one Section of 1M (90 MB)", mevro(one, "find", "linux"),
         ["grep", "-c", "-i", "-F", "linux"] + sections(one), None, 1.5),
        ("find музыка (both cases), 1M", mevro(million, "find", "музыка"),
         grep_cyr + [s.encode() for s in sections(million)], None, 1.5),
        ("list of one 100,000-record Subsection", mevro(hundred, "list", "1", "Big"),
         ["sh", "-c", "iconv -f cp1251 -t utf-8 %s | tr '*' '\\t'" % sections(hundred)[0]], None, 1.5),
        ("subsections of a 100,000-record Section", mevro(hundred, "subsections", "1"),
         ["grep", "-c", "^#"] + sections(hundred), None, 2.0),
        ("add into a 100,000-record Section", mevro(hundred, "add", "1", "Big", "http://example.org/added", "added"),
         cp_sync(sections(hundred)), lambda: shutil.rmtree(copies, ignore_errors=True) or os.makedirs(copies), 2.0),
        ("delete-section 1 of 16", mevro(scratch, "delete-section", "1"),
         cp_sync(scratch_files[1:]), fresh_sixteen, 3.0),
        ("move-section 1 right", mevro(scratch, "move-section", "1", "right"),
         cp_sync(scratch_files[:2]), fresh_sixteen, 3.0),
    ]

    print("%-42s %10s %10s %7s %7s %7s" % ("work", "mevro cpu", "anchor cpu", "cpu ×", "wall ×", "target"))
    for name, ours, anchor, prepare, target in cases:
        if args.only and args.only not in name:
            continue
        a_cpu, a_wall, o_cpu, o_wall = [], [], [], []
        # One warm-up pair fills the page cache.
        for i in range(args.runs + 1):
            if prepare:
                prepare()
            c, w, _ = run(ours)
            if prepare:
                prepare()
            ac, aw, _ = run(anchor, env=env_c)
            if i:
                o_cpu.append(c)
                o_wall.append(w)
                a_cpu.append(ac)
                a_wall.append(aw)
        oc, ow = statistics.median(o_cpu), statistics.median(o_wall)
        ac, aw = statistics.median(a_cpu), statistics.median(a_wall)
        print("%-42s %9.3fs %9.3fs %6.1f× %6.1f× %6.1f×" % (name, oc, ac, oc / max(ac, 1e-3), ow / max(aw, 1e-3), target),
              flush=True)

    if not args.only or "memory" in args.only:
        # add loads the whole Section, as the window holds it, and writes it back.
        first = subprocess.run(mevro(one, "subsections", "1"), capture_output=True, check=True).stdout.split(b"\n")[0]
        rss = statistics.median(run(mevro(one, "add", "1", first.decode(), "http://example.org/m", "m"))[2]
                                for _ in range(3))
        size = os.path.getsize(sections(one)[0])
        print("%-42s %8.0fMB %8.0fMB %6.2f× %7s %6.1f×" % ("peak memory holding one Section", rss / 1e6, size / 1e6,
                                                          rss / size, "", 1.3))
    if os.environ.get("DISPLAY") and (not args.only or "window" in args.only):
        app = os.path.abspath(args.app)
        # The first run on an empty folder makes a working catalogue; the big one is that
        # catalogue with its Section file replaced by the 1,000,000-record one.
        empty = os.path.join(work, "window-empty")
        big = os.path.join(work, "window-big")

        def fresh_empty():
            shutil.rmtree(empty, ignore_errors=True)
            os.makedirs(empty)
            return empty

        window_startup(app, fresh_empty(), 1)
        shutil.rmtree(big, ignore_errors=True)
        shutil.copytree(empty, big)
        shutil.copyfile(sections(one)[0], os.path.join(big, "Vkl1.raz"))
        e_cpu, e_wall, b_cpu, b_wall = [], [], [], []
        # A start-up of a tenth of a second varies by a fifth from run to run (loading
        # libraries, fonts, the X connection): the medians need more runs than the rest.
        for _ in range(max(args.runs, args.window_runs)):
            c, w = window_startup(app, big, 1)
            b_cpu.append(c)
            b_wall.append(w)
            c, w = window_startup(app, fresh_empty(), 1)
            e_cpu.append(c)
            e_wall.append(w)
        bc, bw = statistics.median(b_cpu), statistics.median(b_wall)
        ec, ew = statistics.median(e_cpu), statistics.median(e_wall)
        print("%-42s %9.3fs %9.3fs %6.1f× %6.1f× %6.1f×" % ("window start-up, 1M-record Section", bc, ec, bc / ec,
                                                           bw / ew, 1.5))
    shutil.rmtree(scratch, ignore_errors=True)
    shutil.rmtree(copies, ignore_errors=True)


if __name__ == "__main__":
    main()
