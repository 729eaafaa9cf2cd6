#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The function-plots developers
# SPDX-License-Identifier: MIT

"""Start-up benchmark: the program against a bare window of its shape, each
launched under Xvfb with openbox, run by run in turn.

Start-up is timed from just before the spawn to the first moment the screen
shows the window's complete, settled picture: frame, menu bar and every
panel painted. That picture is learnt first from a warm-up run of each
program (captured after it stopped changing for a second); the timed runs
then poll the window's rectangle every millisecond or so, a few sample rows
first and the whole rectangle once those agree, until it is exactly that
picture. This needs nothing from the programs themselves and fires only
once the server holds the finished frame, whatever the program did on the
way (such as a second layout once its frame is known).

Peak RSS is the kernel's high-water mark (VmHWM) half a second after the
frame is complete. A plot command is timed from the synchronous XTEST
button release to the moment the window shows the command's settled
result, each in a fresh process so it is the first click of a session.

Usage: startup_bench.py --program P --reference R [--runs N] [--out DIR]
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "e2e"))
import realx_test as layout  # noqa: E402
import xharness as xh  # noqa: E402

GOAL = 1.05
POLL = 0.001  # seconds between polls
TIMEOUT = 60


class Bench:
    def __init__(self, session, out):
        self.session, self.out = session, out
        self.screen = session.screen
        self.pointer = xh.Pointer(session.display)
        self.park()
        self.blank = self.screen.capture()  # the bare root window

    def spawn(self, program):
        return subprocess.Popen([program], env=self.session.env(), stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                preexec_fn=xh.die_with_parent)

    def end(self, proc, rect):
        """Ends the program and waits until its window has left the screen."""
        xh.stop_process(proc)
        empty = self.blank.crop(*rect).data
        xh.wait_until(lambda: self.screen.capture(*rect).data == empty, TIMEOUT,
                      0.01, "the window to disappear")

    def park(self):
        self.pointer.move(self.screen.width - 1, self.screen.height - 1)

    def learn(self, program, name):
        """Warm-up run: where the window lands and what it finally shows."""
        self.park()
        proc = self.spawn(program)
        try:
            win = self.session.find_window(proc.pid, "Form1", TIMEOUT)
            self.session.settled((0, 0, self.screen.width, self.screen.height), quiet=1.0,
                                 timeout=TIMEOUT)
            rect = self.session.outer_rect(win)
            client = self.session.client_rect(win)
            final = self.session.settled(rect, quiet=1.0, timeout=TIMEOUT)
            final.save_png(os.path.join(self.out, f"{name}-settled.png"))
        finally:
            xh.stop_process(proc)
        if self.blank.crop(*rect).data == final.data:
            raise xh.HarnessError(f"{name}: the window shows nothing")
        self.end(None, rect)
        return rect, client, final

    def wait_for(self, picture, deadline, what):
        """Polls until the screen shows picture; returns the time it did."""
        x, y, w, h = picture.x, picture.y, picture.width, picture.height
        probes = [h * k // 9 for k in range(1, 9)]
        rows = {r: picture.data[r * w * 4:(r + 1) * w * 4] for r in probes}
        while True:
            if all(self.screen.capture(x, y + r, w, 1).data == rows[r] for r in probes):
                if self.screen.capture(x, y, w, h).data == picture.data:
                    return time.perf_counter()
            if time.perf_counter() > deadline:
                self.screen.capture(x, y, w, h).save_png(
                    os.path.join(self.out, f"timeout-{what}.png"))
                raise xh.HarnessError(f"{what}: the expected picture never showed "
                                      f"(last screen in timeout-{what}.png)")
            time.sleep(POLL)

    def start_up(self, program, final, name):
        """One timed start: seconds to the complete frame, and the peak RSS."""
        self.park()
        start = time.perf_counter()
        proc = self.spawn(program)
        try:
            shown = self.wait_for(final, start + TIMEOUT, name)
            time.sleep(0.5)
            rss = peak_rss_kib(proc.pid)
        finally:
            self.end(proc, (final.x, final.y, final.width, final.height))
        return shown - start, rss, proc

    def command(self, program, final, client, target, result, name):
        """One timed plot command in a fresh process: seconds from the click
        to its settled result."""
        self.park()
        proc = self.spawn(program)
        try:
            self.wait_for(final, time.perf_counter() + TIMEOUT, f"{name}-start")
            self.pointer.move(client[0] + target[0], client[1] + target[1])
            self.session.settled((final.x, final.y, final.width, final.height), quiet=0.3)
            self.pointer.press()
            self.pointer.release()
            clicked = time.perf_counter()
            done = self.wait_for(result, clicked + TIMEOUT, name)
        finally:
            self.end(proc, (final.x, final.y, final.width, final.height))
        return done - clicked


def peak_rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise xh.HarnessError(f"no VmHWM for process {pid}")


def summary(values):
    return {"median": statistics.median(values), "min": min(values), "max": max(values),
            "runs": len(values)}


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--program", required=True)
    ap.add_argument("--reference", required=True)
    ap.add_argument("--runs", type=int, default=20)
    ap.add_argument("--command-runs", type=int, default=10,
                    help="timed runs of each plot command; 0 times start-up only")
    ap.add_argument("--out", default="startup-bench")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    programs = {"bare window": os.path.abspath(args.reference),
                "function-plots": os.path.abspath(args.program)}

    with xh.XSession(os.path.join(args.out, "logs")) as session:
        bench = Bench(session, args.out)
        finals, clients = {}, {}
        for name, program in programs.items():
            rect, clients[name], finals[name] = bench.learn(program, name.replace(" ", "-"))
            print(f"{name}: window frame {rect}", flush=True)

        times = {name: [] for name in programs}
        rss = {name: [] for name in programs}
        for run in range(args.runs):
            order = list(programs) if run % 2 == 0 else list(reversed(programs))
            for name in order:
                seconds, kib, _ = bench.start_up(programs[name], finals[name],
                                                 name.replace(" ", "-"))
                times[name].append(seconds)
                rss[name].append(kib)
            print(f"run {run + 1}/{args.runs}: "
                  + ", ".join(f"{n} {times[n][-1] * 1000:.1f} ms {rss[n][-1]} KiB"
                              for n in programs), flush=True)

        # Plot commands: the settled result of each, learnt once, then timed.
        name = "function-plots"
        final, client = finals[name], clients[name]
        content = final.crop(client[0] - final.x, client[1] - final.y, client[2], client[3])
        _, targets = layout.find_layout(content)
        commands = {}
        for caption in layout.ORDER if args.command_runs > 0 else []:
            handler = layout.HANDLER[caption]
            proc = bench.spawn(programs[name])
            try:
                bench.wait_for(final, time.perf_counter() + TIMEOUT, f"{handler}-learn")
                tx, ty = targets[caption]
                bench.pointer.move(client[0] + tx, client[1] + ty)
                bench.pointer.press()
                bench.pointer.release()
                result = session.settled((final.x, final.y, final.width, final.height),
                                         quiet=1.0, timeout=TIMEOUT)
                result.save_png(os.path.join(args.out, f"after-{handler}.png"))
            finally:
                bench.end(proc, (final.x, final.y, final.width, final.height))
            commands[caption] = [bench.command(programs[name], final, client, targets[caption],
                                               result, handler)
                                 for _ in range(args.command_runs)]
            print(f'"{caption}": median {statistics.median(commands[caption]) * 1000:.1f} ms',
                  flush=True)
        bench.pointer.close()

    prog, ref = "function-plots", "bare window"
    report = {
        "start_up_seconds": {n: summary(v) for n, v in times.items()},
        "peak_rss_kib": {n: summary(v) for n, v in rss.items()},
        "command_seconds": {c: summary(v) for c, v in commands.items()},
    }
    t_ratio = statistics.median(times[prog]) / statistics.median(times[ref])
    m_ratio = statistics.median(rss[prog]) / statistics.median(rss[ref])
    # Each run of the program against the reference's run beside it: the
    # machine's drift during the whole benchmark cancels out.
    paired = statistics.median(p / r for p, r in zip(times[prog], times[ref]))
    report["ratios"] = {"start_up": t_ratio, "start_up_paired": paired, "peak_rss": m_ratio,
                        "goal": GOAL}
    with open(os.path.join(args.out, "results.json"), "w") as f:
        json.dump(report, f, indent=2, ensure_ascii=False)

    print()
    print(f"{'':16} {'start-up median (min-max) ms':>32} {'peak RSS median KiB':>22}")
    for n in programs:
        t, m = report["start_up_seconds"][n], report["peak_rss_kib"][n]
        print(f"{n:16} {t['median'] * 1000:14.1f} ({t['min'] * 1000:.1f}-{t['max'] * 1000:.1f})"
              f"{m['median']:>24.0f}")
    print(f"{'ratio':16} {t_ratio:14.3f}{'':17}{m_ratio:>9.3f}   goal <= {GOAL:.2f}: "
          f"start-up {'met' if t_ratio <= GOAL else 'MISSED'}, "
          f"RSS {'met' if m_ratio <= GOAL else 'MISSED'}")
    print(f"{'paired ratio':16} {paired:14.3f}   (median of each run over the reference's beside it)")
    for caption, s in report["command_seconds"].items():
        print(f'"{caption}" click to repainted chart: median {s["median"] * 1000:.1f} ms '
              f"(min {s['min'] * 1000:.1f}, max {s['max'] * 1000:.1f}, {s['runs']} runs)")
    print(f"results: {os.path.join(os.path.abspath(args.out), 'results.json')}")
    return 0


if __name__ == "__main__":
    xh.exit_on_signals()
    try:
        sys.exit(main())
    except xh.HarnessError as e:
        print(f"startup-bench: {e}", file=sys.stderr)
        sys.exit(1)
