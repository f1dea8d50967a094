#!/usr/bin/python3
'''The CPU of the application's own ticks, per window kind: a tick whose front window changed since
the last one against a tick whose window did not, in the running application, which
bench/window-kinds/app-ticks runs on a private desktop with the end-to-end tests' desktop services.
After the browser sign-in against the development service and Auto Track turned on through its
screen step, bench_WindowKindsBench --serve keeps one window in front (someone at the desk: the mouse
is nudged every 5 s) and draws each kind in it. For each kind: CHANGED ticks each reading a new
picture of the whole window (drawn between ticks, once the last reading has ended), then, once the
recognition engines have ended, UNCHANGED ticks of that window left as it is.

A tick's CPU is every thread's time on a CPU (/proc/<pid>/task/*/schedstat, nanoseconds; a thread
that ends keeps the time last seen) from one tick to the next: the capture pool's thread (the first
thread named tv-capture) starts working at each tick, and what the application does in between,
closing and storing the last observation, the refresh, classification, the tray, counts to the tick
it follows. The table gives the means and the unchanged tick's share of the changed one, then where
the unchanged tick's time goes, per thread.
usage: app_ticks.py <tallyvane-activity> <tallyvane-devservice> <bench_WindowKindsBench> <bundle id>
                    <changed ticks> <unchanged ticks> [kind...]'''

import os
import subprocess
import sys
import threading
import time

sys.dont_write_bytecode = True  # nothing is written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tests', 'e2e'))

# auto_track_on: Auto Track on through the setup's screen step ("Allow Screen Access") when the menu
# offers the setup (app_store_ticks takes it from here too).
from tallyvane_e2e import Scenario, StepFailed, Tray, activate, auto_track_on, main, sign_in, wait_until, xdotool

KINDS = ('editor', 'dark editor', 'terminal', 'spreadsheet', 'chat', 'document', 'dialog', 'small window')
POLL = 0.05
QUIET_BEFORE_TICK = 5.0  # the capture thread rests this long between ticks at least
READING_ENDED = 1.0  # no capture or engine work this long: the tick's reading is over


class Threads:
    '''Every thread's CPU time seen so far, polled in the background, and the moments ticks began.'''

    def __init__(self, pid):
        self.pid = pid
        self.lock = threading.Condition()
        self.seen = {}  # tid -> [name, ns]
        self.capture = None  # the capture pool's thread
        self.last_capture_work = 0.0
        self.last_reading_work = 0.0
        self.ticks = []  # (monotonic time, {group: ns})
        self.stopped = False
        threading.Thread(target=self._poll, daemon=True).start()

    def group(self, tid, name):
        if tid == self.pid:
            return 'main'
        if name == 'tv-capture':
            return 'capture pool' if tid == self.capture else 'engines'
        return name

    def totals(self):
        result = {}
        for tid, (name, ns) in self.seen.items():
            key = self.group(tid, name)
            result[key] = result.get(key, 0) + ns
        return result

    def engines(self):
        root = '/proc/%d/task' % self.pid
        count = 0
        for tid in os.listdir(root):
            try:
                with open('%s/%s/comm' % (root, tid), encoding='utf-8') as comm:
                    if comm.read().strip() == 'tv-capture' and int(tid) != self.capture:
                        count += 1
            except OSError:
                pass
        return count

    def _read(self):
        root = '/proc/%d/task' % self.pid
        now = {}
        for tid in os.listdir(root):
            try:
                with open('%s/%s/comm' % (root, tid), encoding='utf-8') as comm:
                    name = comm.read().strip()
                with open('%s/%s/schedstat' % (root, tid), encoding='ascii') as stat:
                    ns = int(stat.read().split()[0])
            except (OSError, ValueError, IndexError):
                continue
            now[int(tid)] = (name, ns)
        return now

    def _poll(self):
        while not self.stopped:
            try:
                now = self._read()
            except OSError:
                return
            moment = time.monotonic()
            with self.lock:
                if self.capture is None:
                    named = sorted(tid for tid, (name, _) in now.items() if name == 'tv-capture')
                    self.capture = named[0] if named else None
                capture_before = self.seen.get(self.capture, [None, 0])[1]
                reading_before = sum(ns for tid, (name, ns) in self.seen.items() if name == 'tv-capture')
                for tid, (name, ns) in now.items():
                    self.seen[tid] = [name, ns]
                capture_after = self.seen.get(self.capture, [None, 0])[1]
                reading_after = sum(ns for tid, (name, ns) in self.seen.items() if name == 'tv-capture')
                if capture_after > capture_before:
                    if moment - self.last_capture_work >= QUIET_BEFORE_TICK and self.last_capture_work > 0:
                        self.ticks.append((moment, self.totals()))
                        self.lock.notify_all()
                    self.last_capture_work = moment
                if reading_after > reading_before:
                    self.last_reading_work = moment
            time.sleep(POLL)

    def wait_for_tick(self, after, timeout=120):
        '''The index of the first tick beginning after tick index `after`.'''
        deadline = time.monotonic() + timeout
        with self.lock:
            while len(self.ticks) <= after + 1:
                left = deadline - time.monotonic()
                if left <= 0:
                    raise StepFailed('no tick of the application within %d s' % timeout)
                self.lock.wait(left)
            return after + 1

    def wait_for_reading_end(self):
        while True:
            with self.lock:
                if time.monotonic() - self.last_reading_work >= READING_ENDED:
                    return
            time.sleep(POLL)

    def latest(self):
        with self.lock:
            return len(self.ticks) - 1

    def periods(self, first, last):
        '''Per tick from tick `first` to tick `last`: {group: ns}.'''
        with self.lock:
            result = []
            for index in range(first, last):
                before, after = self.ticks[index][1], self.ticks[index + 1][1]
                result.append({key: after.get(key, 0) - before.get(key, 0) for key in after})
            return result


def total(period):
    return sum(period.values())


def mean(values):
    return sum(values) / len(values) if values else float('nan')


class Window:
    '''The served window: one picture of a kind per request.'''

    def __init__(self, scenario, program):
        self.process = scenario.keep(subprocess.Popen([program, '--serve'], stdin=subprocess.PIPE,
                                                      stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                                      text=True))
        self.seed = 3000
        self.id = None

    def show(self, kind):
        self.seed += 1
        self.process.stdin.write('%d %s\n' % (self.seed, kind))
        self.process.stdin.flush()
        answer = self.process.stdout.readline().strip()
        if answer != 'shown':
            raise StepFailed('the windows program answered %r to %s' % (answer, kind))
        if self.id is None:
            self.id = wait_until('the served window', lambda: xdotool(
                'search', '--onlyvisible', '--pid', str(self.process.pid)).split()[:1], 30)[0]


def signed_in(steps, scenario, activity, bundle, windows, kind, present):
    '''(tray, application, window): the application started and signed in through the browser, the
    served window showing `kind` in front, and the mouse nudged every 5 s until `present` is set, so
    that the session never counts as idle.'''
    tray = Tray()
    app = scenario.application(activity)
    sign_in(steps, tray, scenario.service, app, bundle)

    def nudge():
        while not present.wait(5):
            xdotool('mousemove_relative', '--', '1', '0')
            xdotool('mousemove_relative', '--', '-1', '0')

    threading.Thread(target=nudge, daemon=True).start()
    window = Window(scenario, windows)
    window.show(kind)
    activate(window.id, 'the served window')
    return tray, app, window


def run(steps):
    present = threading.Event()
    try:
        measure(steps, present)
    finally:
        present.set()


def measure(steps, present):
    activity, devservice, windows, bundle, changed, unchanged = sys.argv[1:7]
    changed, unchanged = int(changed), int(unchanged)
    kinds = sys.argv[7:] or KINDS
    for kind in kinds:
        if kind not in KINDS:
            raise StepFailed('no kind %r; the kinds: %s' % (kind, ', '.join(KINDS)))
    with Scenario(devservice) as scenario:
        tray, app, window = signed_in(steps, scenario, activity, bundle, windows, kinds[0], present)
        with steps.step('Auto Track is on'):
            auto_track_on(tray)
            activate(window.id, 'the served window')

        threads = Threads(app.pid)
        rows = []
        for kind in kinds:
            with steps.step('%s: %d changed ticks, then %d unchanged once the engines ended'
                            % (kind, changed, unchanged)):
                # A tick that reads the new kind first, whose reading is not counted.
                window.show(kind)
                if xdotool('getactivewindow') != window.id:
                    activate(window.id, 'the served window')
                tick = threads.wait_for_tick(threads.latest())
                threads.wait_for_reading_end()
                window.show(kind)
                first = threads.wait_for_tick(tick)
                tick = first
                for _ in range(changed):
                    threads.wait_for_reading_end()
                    window.show(kind)
                    tick = threads.wait_for_tick(tick)
                changed_periods = threads.periods(first, tick)
                # Left as it is: one more tick reads the last picture, then the engines end.
                wait_until('the recognition engines ended', lambda: threads.engines() == 0, 120)
                first = threads.wait_for_tick(threads.latest())
                tick = first
                for _ in range(unchanged):
                    tick = threads.wait_for_tick(tick)
                unchanged_periods = threads.periods(first, tick)
                if threads.engines() != 0:
                    raise StepFailed('an unchanged tick started the recognition engines again')
                if xdotool('getactivewindow') != window.id:
                    raise StepFailed('the served window left the front')
                rows.append((kind, changed_periods, unchanged_periods))
                print('%s: changed %.1f ms, unchanged %.2f ms' % (
                    kind, mean([total(p) for p in changed_periods]) / 1e6,
                    mean([total(p) for p in unchanged_periods]) / 1e6), flush=True)
        threads.stopped = True

        print('\nCPU per tick, all threads of the application (ms): %d changed, %d unchanged ticks per kind'
              % (changed, unchanged))
        print('%-13s | %9s %9s | %10s %9s' % ('kind', 'changed', 'unchanged', 'unch/chg', 'goal <5%'))
        for kind, changed_periods, unchanged_periods in rows:
            a = mean([total(p) for p in changed_periods]) / 1e6
            b = mean([total(p) for p in unchanged_periods]) / 1e6
            print('%-13s | %9.1f %9.2f | %9.1f%% %9s' % (kind, a, b, 100 * b / a, 'met' if b / a < 0.05 else 'NOT met'))
        groups = sorted({key for _, _, periods in rows for period in periods for key in period})
        print('\nthe unchanged tick per thread (ms)')
        print('%-13s | %s' % ('kind', ' '.join('%12s' % group[:12] for group in groups)))
        for kind, _, unchanged_periods in rows:
            print('%-13s | %s' % (kind, ' '.join('%12.2f' % (mean([p.get(g, 0) for p in unchanged_periods]) / 1e6)
                                                  for g in groups)))
        print('\nthe changed tick per thread (ms)')
        print('%-13s | %s' % ('kind', ' '.join('%12s' % group[:12] for group in groups)))
        for kind, changed_periods, _ in rows:
            print('%-13s | %s' % (kind, ' '.join('%12.2f' % (mean([p.get(g, 0) for p in changed_periods]) / 1e6)
                                                  for g in groups)))


if __name__ == '__main__':
    main(run)
