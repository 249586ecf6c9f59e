#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checking 10,000 addresses: mevro-cli check-links beside xargs -P 8 -n 1 curl -s -o
/dev/null -I over the same list, both against the test web server on 127.0.0.1, each a
whole process, measured side by side in one run. Also the peak memory of mevro-cli for
1,000 and for 10,000 addresses, which should differ by little more than the results.

Usage: check_links_compare.py MEVRO_CLI [COUNT]
"""
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
server_script = os.path.join(here, "..", "tests", "support", "link_server.py")


def start_server(folder):
    server = subprocess.Popen([sys.executable, server_script, os.path.join(folder, "requests.log")],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    ports = {}
    while len(ports) < 4:
        name, value = server.stdout.readline().split()
        ports[name] = value
    return server, int(ports["http"])


def data_folder(folder, port, count):
    path = os.path.join(folder, "data-%d" % count)
    os.makedirs(path)
    with open(os.path.join(path, "Label.son"), "wb") as f:
        f.write(b" 1\r\nLinks\r\n")
    with open(os.path.join(path, "Vkl1.raz"), "wb") as f:
        f.write(b"#Bench\r\n")
        for i in range(count):
            f.write(b"http://127.0.0.1:%d/ok?%d*03-27-2004 18:05:09**page %d\r\n" % (port, i, i))
    return path


def timed(command, **kwargs):
    start = time.monotonic()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kwargs)
    return time.monotonic() - start


def peak_memory_kib(command):
    """Peak resident memory of one child run, from the kernel's accounting of a fresh child."""
    probe = ("import resource, subprocess, sys;"
             "subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL);"
             "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)")
    return int(subprocess.run([sys.executable, "-c", probe] + command, capture_output=True, text=True).stdout)


def main():
    cli = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 10000
    if not shutil.which("curl"):
        sys.exit("curl is not installed (scripts/install-deps.sh --tests installs it)")
    folder = tempfile.mkdtemp(prefix="mevro-check-links-bench-")
    server, port = start_server(folder)
    try:
        data = data_folder(folder, port, count)
        small = data_folder(folder, port, count // 10)
        urls = os.path.join(folder, "urls.txt")
        with open(urls, "w") as f:
            for i in range(count):
                f.write("http://127.0.0.1:%d/ok?%d\n" % (port, i))

        mevro = [cli, "--data-dir", data, "check-links"]
        xargs = ["xargs", "-P", "8", "-n", "1", "curl", "-s", "-o", "/dev/null", "-I"]
        ours, theirs = [], []
        for _ in range(3):
            ours.append(timed(mevro))
            with open(urls) as f:
                theirs.append(timed(xargs, stdin=f))
        ours_s, theirs_s = statistics.median(ours), statistics.median(theirs)
        print("check-links %d addresses: mevro-cli %.2f s, xargs -P 8 curl -I %.2f s (median of 3): "
              "%.1fx as fast" % (count, ours_s, theirs_s, theirs_s / ours_s))
        few = peak_memory_kib([cli, "--data-dir", small, "check-links"])
        many = peak_memory_kib([cli, "--data-dir", data, "check-links"])
        print("peak memory of mevro-cli check-links: %d KiB for %d addresses, %d KiB for %d (%.0f bytes more "
              "per address)" % (few, count // 10, many, count, (many - few) * 1024.0 / (count - count // 10)))
    finally:
        server.stdin.close()
        server.terminate()
        server.wait()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
