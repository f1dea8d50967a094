#!/usr/bin/python3
'''The application's ticks over a full store against an empty one: the signed-in application on the
busiest week (bench_RefreshBench --seed-week) and on an empty store, then on one and three days of
it, each run pinned to a core of its own (the week's runs on one, the empty store's on the other),
on the private desktop that bench/window-kinds/app-store-ticks starts. After the browser sign-in
and Auto Track's setup the application is started again over each store. For each store: the
store thread's CPU (the thread tv-store) and every thread's until the first upload ended (no
summary or sync request for QUIET s), then for each kind CHANGED ticks whose window changed and,
once the recognition engines ended, UNCHANGED ticks of that window left as it is (the ticks of
app_ticks.py), with the sync items the application built in each tick. A tick's CPU is read from
/proc/<pid>/task/*/schedstat; the items built are the calls of ActivityEpisodeSyncItem::make, counted
by gdb attached after the first upload (a breakpoint that only counts, on the core the
application does not use), and so are the days the calendar built (ActivityDay::fromRecords, once
per day built). Then, for the first kind, the activity window is opened on today (from the tray's
"Open Tallyvane"), the served window brought to the front again, and UNCHANGED ticks are measured
with the calendar shown. The last table gives, per store, with the window closed (as the
application starts: no window of it shown) and open on today, the days built per tick and the
medians of the main thread's and all threads' unchanged tick, the main thread's as a ratio to the
empty store's in the same run, with the hours of today the store holds.
usage: app_store_ticks.py <tallyvane-activity> <tallyvane-devservice> <bench_WindowKindsBench>
                          <bench_RefreshBench> <bundle id> <changed ticks> <unchanged ticks> [kind...]'''

import glob
import re
import os
import shutil
import signal
import subprocess
import sys
import threading
import time

sys.dont_write_bytecode = True  # nothing is written into the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'tests', 'e2e'))
sys.path.insert(0, HERE)

from tallyvane_e2e import Scenario, StepFailed, activate, main, wait_until, window_named, window_state, xdotool
from app_ticks import KINDS, Threads, auto_track_on, mean, signed_in, total

QUIET = 20.0  # no summary or sync request this long: the first upload ended
STORE = 'tv-store'
ACTIVITY = 'Tallyvane'  # the activity window's title
GDB_SCRIPT = '''
import gdb, time
class Built(gdb.Breakpoint):
    def __init__(self, function, path):
        super().__init__(function, internal=True)
        self.hits = open(path, 'a', buffering=1)
    def stop(self):
        self.hits.write('%%.6f\\n' %% time.monotonic())
        return False
Built('tallyvane::ActivityEpisodeSyncItem::make', %r)
Built('tallyvane::ActivityDay::fromRecords', %r)
open(%r, 'w').close()
'''


class BuiltItems:
    '''The moments the application built a sync item, and a calendar day, counted by gdb.'''

    def __init__(self, pid, work, core):
        self.path = os.path.join(work, 'built-%d' % pid)
        self.days_path = self.path + '.days'
        ready = self.path + '.ready'
        script = self.path + '.py'
        with open(script, 'w', encoding='utf-8') as out:
            out.write(GDB_SCRIPT % (self.path, self.days_path, ready))
        self.log = open(self.path + '.log', 'w', encoding='utf-8')
        self.process = subprocess.Popen(
            ['taskset', '-c', str(core), 'gdb', '-p', str(pid), '-nx', '-batch', '-ex', 'set pagination off',
             '-ex', 'source ' + script, '-ex', 'continue', '-ex', 'detach'],
            stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT)
        wait_until('gdb attached', lambda: os.path.exists(ready), 300)
        time.sleep(2)  # its "continue" runs after the script

    def between(self, start, end, path=None):
        try:
            with open(path or self.path, encoding='ascii') as hits:
                moments = [float(line) for line in hits if line.strip()]
        except OSError:
            return 0
        return sum(1 for moment in moments if start <= moment < end)

    def days_between(self, start, end):
        return self.between(start, end, self.days_path)

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGINT)
            try:
                self.process.wait(timeout=60)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()


def cores():
    '''The two cores of the runs: TALLYVANE_BENCH_CORES ("6,7"), else the last two this process may use.'''
    named = os.environ.get('TALLYVANE_BENCH_CORES')
    if named:
        return [int(core) for core in named.split(',')][:2]
    allowed = sorted(os.sched_getaffinity(0))
    return allowed[-2:]


def started_on(scenario, activity, core):
    '''The application started with every thread on `core` (threads inherit the affinity).'''
    before = os.sched_getaffinity(0)
    os.sched_setaffinity(0, {core})
    try:
        return scenario.application(activity)
    finally:
        os.sched_setaffinity(0, before)


def first_upload(service, threads, app_started, expected):
    '''The store thread's and all threads' CPU (ns) up to the last summary or sync request of the
    first upload, its sync requests and the seconds it took. With `expected`, the quiet time counts
    only from the first request: a store of days may take longer than that to start uploading.'''
    pattern = r'POST /api/internal/workspaces/[^/]+/activity/(summarize|sync) \d+'
    before = [line for line in service.lines() if re.fullmatch(pattern, line)]
    seen, syncs, last, at_last = len(before), 0, time.monotonic(), (0, 0)
    deadline = time.monotonic() + 900
    while time.monotonic() < deadline:
        lines = service.lines()
        matching = [line for line in lines if re.fullmatch(pattern, line)]
        if len(matching) > seen:
            seen = len(matching)
            syncs = sum(1 for line in matching[len(before):] if '/activity/sync ' in line)
            last = time.monotonic()
            totals = threads.totals()
            at_last = (totals.get(STORE, 0), sum(totals.values()))
        elif time.monotonic() - last >= QUIET and (syncs or not expected):
            return at_last[0], at_last[1], syncs, last - app_started
        time.sleep(0.5)
    raise StepFailed('the first upload did not end within 900 s')


def ticks_of(threads, built, window, kind, changed, unchanged):
    '''(changed periods, unchanged periods), each period ({group: ns}, items built).'''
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
    changed_periods = periods(threads, built, first, tick)
    wait_until('the recognition engines ended', lambda: threads.engines() == 0, 120)
    first = threads.wait_for_tick(threads.latest())
    tick = first
    for _ in range(unchanged):
        tick = threads.wait_for_tick(tick)
    unchanged_periods = periods(threads, built, first, tick)
    if xdotool('getactivewindow') != window.id:
        raise StepFailed('the served window left the front')
    return changed_periods, unchanged_periods


def periods(threads, built, first, last):
    '''Per tick: ({group: ns}, sync items built, days built). A tick's days are counted from half a
    tick before its start to half a tick before the next one's: a day built for a tick follows the
    closing of the last observation, right as the tick's capture starts, and would otherwise fall on
    either side of the moment the poll sees that start.'''
    cpu = threads.periods(first, last)
    with threads.lock:
        moments = [threads.ticks[index][0] for index in range(first, last + 1)]
    half = [(moments[i + 1] - moments[i]) / 2 for i in range(len(cpu))]
    return [(cpu[i], built.between(moments[i], moments[i + 1]),
             built.days_between(moments[i] - half[i], moments[i + 1] - half[i]))
            for i in range(len(cpu))]


def day_offsets(threads, built, first, last):
    '''Each day built in the ticks from `first` to `last`, in seconds after the nearest tick start.'''
    with threads.lock:
        moments = [threads.ticks[index][0] for index in range(first, last + 1)]
    try:
        with open(built.days_path, encoding='ascii') as hits:
            days = [float(line) for line in hits if line.strip()]
    except OSError:
        return []
    return [min((day - moment for moment in moments), key=abs) for day in days
            if moments[0] - 7.5 <= day < moments[-1]]


def activity_window_shown():
    window = window_named(ACTIVITY)
    return window if window and window_state(window) == 'Normal' else ''


def open_ticks(threads, built, window, tray, unchanged):
    '''UNCHANGED ticks of the served window left as it is, with the activity window opened on today
    behind it.'''
    tray.click('Open Tallyvane')
    shown = wait_until('the activity window shown', activity_window_shown, 60)
    # It comes forward (the window manager may take a moment): the served window goes back in
    # front once it has, and stays there.
    wait_until('the activity window active', lambda: xdotool('getactivewindow') == shown, 30)
    for _ in range(10):
        activate(window.id, 'the served window')
        time.sleep(1)
        if xdotool('getactivewindow') == window.id:
            break
    wait_until('the recognition engines ended', lambda: threads.engines() == 0, 120)
    # One tick passes first: the one that opened the window.
    first = threads.wait_for_tick(threads.wait_for_tick(threads.latest()))
    tick = first
    for _ in range(unchanged):
        tick = threads.wait_for_tick(tick)
    measured = periods(threads, built, first, tick)
    print('days built, seconds after the nearest tick start: %s'
          % ' '.join('%.2f' % offset for offset in day_offsets(threads, built, first, tick)), flush=True)
    if xdotool('getactivewindow') != window.id:
        raise StepFailed('the served window left the front')
    if not activity_window_shown():
        raise StepFailed('the activity window was no longer shown')
    return measured


def median(values):
    ordered = sorted(values)
    if not ordered:
        return float('nan')
    middle = len(ordered) // 2
    return ordered[middle] if len(ordered) % 2 else (ordered[middle - 1] + ordered[middle]) / 2


def today_hours(days):
    '''The hours of today the seeded store holds: the seeder's records end ten minutes before now.'''
    if not days:
        return 0.0
    end = time.time() - 600
    local = time.localtime(end)
    midnight = end - (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec)
    return (end - max(midnight, end - days * 86400)) / 3600


def run(steps):
    present = threading.Event()
    try:
        measure(steps, present)
    finally:
        present.set()


def measure(steps, present):
    activity, devservice, windows, seeder, bundle, changed, unchanged = sys.argv[1:8]
    changed, unchanged = int(changed), int(unchanged)
    kinds = sys.argv[8:] or ('editor', 'dialog')
    for kind in kinds:
        if kind not in KINDS:
            raise StepFailed('no kind %r; the kinds: %s' % (kind, ', '.join(KINDS)))
    full_core, empty_core = cores()
    spare = sorted(set(os.sched_getaffinity(0)) - {full_core, empty_core}) or [full_core]
    stores = (('week', 7, full_core, kinds), ('empty', 0, empty_core, kinds),
              ('1 day', 1, full_core, kinds[:1]), ('3 days', 3, full_core, kinds[:1]))
    with Scenario(devservice) as scenario:
        tray, app, window = signed_in(steps, scenario, activity, bundle, windows, kinds[0], present)
        with steps.step('Auto Track is set up, then the application ends'):
            auto_track_on(tray)
            status = app.terminate(60)
            if status != 0:
                raise StepFailed('the application ended with status %d' % status)
        found = glob.glob(os.path.join(os.environ['XDG_DATA_HOME'], 'Tallyvane Activity', 'accounts', '*'))
        if len(found) != 1:
            raise StepFailed('expected one account store, found %d' % len(found))
        store = found[0]

        rows = []
        calendar_rows = []
        for label, days, core, its_kinds in stores:
            with steps.step('%s stored, on core %d: the first upload, then %s' % (label, core, ', '.join(its_kinds))):
                shutil.rmtree(store)
                if days:
                    subprocess.run([seeder, '--seed-week=' + store, str(days)], check=True)
                else:
                    os.makedirs(store, mode=0o700)
                hours = today_hours(days)
                started = time.monotonic()
                app = started_on(scenario, activity, core)
                threads = Threads(app.pid)
                wait_until('the tray item', lambda: tray.item_name(app.pid), 90)
                wait_until('Auto Track on or offering its setup', lambda: [
                    label for label in tray.labels() if label in ('Auto Track: On', 'Set Up Auto Track\u2026')], 120)
                auto_track_on(tray)
                activate(window.id, 'the served window')
                upload = first_upload(scenario.service, threads, started, days > 0)
                print('%s: first upload %.1f s, %d sync requests, store thread %.2f s, all threads %.2f s'
                      % (label, upload[3], upload[2], upload[0] / 1e9, upload[1] / 1e9), flush=True)
                built = BuiltItems(app.pid, scenario.work, spare[0])
                try:
                    if activity_window_shown():
                        print('%s: the activity window is shown at the start' % label, flush=True)
                    for kind in its_kinds:
                        changed_periods, unchanged_periods = ticks_of(threads, built, window, kind,
                                                                      changed, unchanged)
                        rows.append((label, kind, upload, changed_periods, unchanged_periods))
                        print('%s, %s: %s' % (label, kind, row_text(rows[-1])), flush=True)
                        if kind == its_kinds[0]:
                            calendar_rows.append((label, hours, 'closed', unchanged_periods))
                    calendar_rows.append((label, hours, 'open on today',
                                          open_ticks(threads, built, window, tray, unchanged)))
                    print('%s, open on today: %s' % (label, calendar_text(calendar_rows[-1], None)), flush=True)
                finally:
                    built.stop()
                threads.stopped = True
                status = app.terminate(60)
                if status != 0:
                    raise StepFailed('the application ended with status %d' % status)

        print('\nPer tick, means (CPU in ms; items: sync items built): %d changed, %d unchanged ticks per kind'
              % (changed, unchanged))
        print('%-7s %-13s | %7s %9s %9s | %7s %9s %9s | %s' % (
            'store', 'kind', 'items', 'all', 'store', 'items', 'all', 'store', 'first upload: s, store s, all s'))
        print('%-21s | %27s | %27s |' % ('', 'changed tick', 'unchanged tick'))
        for row in rows:
            print('%-7s %-13s | %s' % (row[0], row[1], row_text(row)))
        print('\nThe calendar, unchanged ticks of %s (medians, CPU in ms; main: the main thread; days built per '
              'tick: mean and most)' % kinds[0])
        print('%-7s %7s %-13s | %6s %4s | %7s %6s | %7s' % (
            'store', 'today h', 'window', 'days', 'most', 'main', '/empty', 'all'))
        for row in calendar_rows:
            empty = [other for other in calendar_rows if other[0] == 'empty' and other[2] == row[2]]
            print(calendar_text(row, empty[0] if empty else None))
        print('goal: window closed, no day built and the main thread\'s unchanged tick at seven days within 1.25x '
              'the empty store\'s; open on today, at most one day built per tick and within 2x')
        print('\ngoal: no item built on an unchanged tick, only the changed episodes\' on a changed one; the '
              'store thread\'s unchanged tick at seven days at most 10 ms; the week\'s first upload under 10 s '
              'of store-thread CPU')


def calendar_text(row, empty):
    label, hours, phase, periods_ = row
    main_thread = median([cpu.get('main', 0) for cpu, _, _ in periods_]) / 1e6
    ratio = ''
    if empty:
        ratio = '%6.2f' % (main_thread / (median([cpu.get('main', 0) for cpu, _, _ in empty[3]]) / 1e6))
    days = [built for _, _, built in periods_]
    return '%-7s %7.1f %-13s | %6.2f %4d | %7.2f %6s | %7.2f' % (
        label, hours, phase, mean(days), max(days) if days else 0, main_thread, ratio,
        median([total(cpu) for cpu, _, _ in periods_]) / 1e6)


def row_text(row):
    _, _, upload, changed_periods, unchanged_periods = row
    parts = []
    for periods_ in (changed_periods, unchanged_periods):
        parts.append('%7.2f %9.1f %9.2f' % (mean([items for _, items, _ in periods_]),
                                             mean([total(cpu) for cpu, _, _ in periods_]) / 1e6,
                                             mean([cpu.get(STORE, 0) for cpu, _, _ in periods_]) / 1e6))
    return '%s | %s | %6.1f %7.2f %7.2f' % (parts[0], parts[1], upload[3], upload[0] / 1e9, upload[1] / 1e9)


if __name__ == '__main__':
    main(run)
