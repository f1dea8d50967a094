#!/usr/bin/python3
'''The memory of the application itself with Auto Track off, then on while it reads windows, and once
the window in front stays unchanged, with someone at the desk (the mouse nudged every 5 s), which
bench/window-kinds/app-memory runs on a private desktop with the end-to-end tests' desktop services.
After the browser sign-in against the development service, the application runs a while told it
is in a Wayland session (no screen access, so Auto Track off); it is then started again on X11,
signed in from the keyring, while bench_WindowKindsBench --show puts a new kind of window in front
every 15 s for a minute and then leaves the last one, and Auto Track is turned on through its
screen step. Every figure
stands beside a minimal Qt tray program's, and the stored observations show that the windows were
read. From /proc/<pid>/smaps_rollup: resident (Rss), proportional (Pss: shared pages split among
the processes sharing them), private (Private_Clean + Private_Dirty: what no other process maps at
that moment, so a library's pages count while no other program on the machine has it loaded) and
anonymous memory (Anonymous: the heap, the threads' allocator pools and stacks, the process's own
whatever else runs).
usage: app_memory.py <tallyvane-activity> <tallyvane-devservice> <minimal tray> <bench_WindowKindsBench>
                     <bundle id> <seconds unchanged>
APP_MEMORY_SMAPS=folder keeps the application's /proc/<pid>/smaps at each sample there.
APP_MEMORY_WEEK=<bench_RefreshBench> writes the busiest week the retention keeps (a 15 s observation
with about 2 kB of screen text for every tick, with its episodes) into the account's store before the
application starts on X11, so that its first retention pass and refreshes run over a full store.
APP_MEMORY_CALENDAR=1 then measures instead what opening the calendar adds: the application in the
tray, its activity window closed, once it is idle, and once "Open Tallyvane" has shown the window on
today's calendar (with APP_MEMORY_WEEK, the busiest day) and it has painted; the run ends there.'''

import glob
import os
import shutil
import subprocess
import sys
import threading
import time

sys.dont_write_bytecode = True  # nothing is written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tests', 'e2e'))

from autotrack_test import records
from tallyvane_e2e import (Scenario, StepFailed, Tray, activate, allow_screen_access, auto_track_on, main,
                           print_logs, sign_in, wait_until, window_named, window_state, xdotool)

WINDOW_TITLE = 'window kinds'
ACTIVITY = 'Tallyvane'
SETTLE = 30


def memory_mb(pid):
    '''(resident, proportional, private, anonymous) in MB.'''
    kb = {}
    with open('/proc/%d/smaps_rollup' % pid, encoding='ascii') as rollup:
        for line in rollup:
            key, _, rest = line.partition(':')
            if key in ('Rss', 'Pss', 'Private_Clean', 'Private_Dirty', 'Anonymous'):
                kb[key] = int(rest.split()[0])
    return tuple(value / 1024 for value in (kb['Rss'], kb['Pss'], kb['Private_Clean'] + kb['Private_Dirty'],
                                            kb['Anonymous']))


def cpu_seconds(pid):
    with open('/proc/%d/stat' % pid, encoding='ascii') as stat:
        fields = stat.read().rsplit(')', 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf('SC_CLK_TCK')


def settle(pid, timeout):
    '''Waits until the process used under a tenth of a core over 3 s, or `timeout` s passed.'''
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        before = cpu_seconds(pid)
        time.sleep(3)
        if cpu_seconds(pid) - before < 0.3:
            return


def read_windows():
    '''Stored observations of the shown windows that hold text.'''
    return [r for r in records() if r.get('windowTitle') == WINDOW_TITLE and r.get('text')]


def run(steps):
    present = threading.Event()
    try:
        measure(steps, present)
    finally:
        present.set()


def measure(steps, present):
    activity, devservice, minimal, windows, bundle, unchanged = sys.argv[1:7]
    smaps = os.environ.get('APP_MEMORY_SMAPS')
    with Scenario(devservice) as scenario:
        tray = Tray()
        peer = scenario.keep(subprocess.Popen([minimal], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        rows = []
        app = None

        def sample(what):
            rows.append((what, memory_mb(app.pid), memory_mb(peer.pid), cpu_seconds(app.pid), len(read_windows())))
            if smaps:
                os.makedirs(smaps, exist_ok=True)
                shutil.copyfile('/proc/%d/smaps' % app.pid, os.path.join(smaps, '%d.smaps' % len(rows)))

        # Auto Track off: told it runs in a Wayland session, the application has no screen access.
        os.environ['XDG_SESSION_TYPE'] = 'wayland'
        app = scenario.application(activity)
        del os.environ['XDG_SESSION_TYPE']
        sign_in(steps, tray, scenario.service, app, bundle)
        with steps.step('signed in, Auto Track off, for %d s' % SETTLE):
            time.sleep(SETTLE)
            if 'Auto Track: On' in tray.labels():
                raise StepFailed('Auto Track is on without screen access')
            sample('signed in, Auto Track off')
            status = app.terminate(60)
            if status != 0:
                raise StepFailed('the application ended with status %d' % status)

        week = os.environ.get('APP_MEMORY_WEEK')
        if week:
            with steps.step('a busiest week written into the account\'s store'):
                stores = glob.glob(os.path.join(os.environ['XDG_DATA_HOME'], 'Tallyvane Activity', 'accounts', '*'))
                if len(stores) != 1:
                    raise StepFailed('expected one account store, found %d' % len(stores))
                subprocess.run([week, '--seed-week=' + stores[0]], check=True)

        with steps.step('started again on X11, signed in from the keyring'):
            app = scenario.application(activity)
            wait_until('the tray item', lambda: tray.item_name(app.pid), 90)
            tray.wait_for_row('Start New Timer\u2026', 60)

        if os.environ.get('APP_MEMORY_CALENDAR'):
            with steps.step('Auto Track set up through its screen step, and the last step closed'):
                # Without it the activity window shows the setup instead of the calendar.
                onboarding = allow_screen_access(tray)
                activate(onboarding, 'the onboarding window')
                xdotool('key', '--clearmodifiers', 'Return')  # "Done"
                wait_until('the onboarding window closed', lambda: window_state(onboarding) != 'Normal', 30)
            with steps.step('in the tray until idle, then the activity window opened on the calendar'):
                # The first retention pass and refreshes over the written week come first.
                time.sleep(SETTLE)
                settle(app.pid, 300)
                if window_named(ACTIVITY):
                    raise StepFailed('the activity window is open before "Open Tallyvane"')
                sample('in the tray, activity window closed')
                tray.click('Open Tallyvane')
                window = wait_until('the activity window', lambda: window_named(ACTIVITY), 60)
                wait_until('the activity window shown', lambda: window_state(window) == 'Normal', 30)
                # The day's model, the first paint and the turn after it; a summarising card's
                # frames keep a little CPU busy.
                time.sleep(10)
                settle(app.pid, 60)
                sample('activity window open on the calendar')
            report(rows)
            return

        # Someone at the desk: Auto Track pauses for a user idle at the keyboard and mouse.
        def nudge():
            while not present.wait(5):
                xdotool('mousemove_relative', '--', '1', '0')
                xdotool('mousemove_relative', '--', '-1', '0')

        threading.Thread(target=nudge, daemon=True).start()

        # The screen check that turns Auto Track on takes the window in front: one of the windows
        # to read, as a user sets it up while working.
        shown = scenario.keep(subprocess.Popen([windows, '--show', '60'], stdout=subprocess.PIPE,
                                               stderr=subprocess.DEVNULL, text=True))
        window = wait_until('the shown window',
                            lambda: xdotool('search', '--onlyvisible', '--pid', str(shown.pid)).split()[:1], 30)[0]
        activate(window, 'the shown window')
        with steps.step('Auto Track is on'):
            auto_track_on(tray)
            activate(window, 'the shown window')

        with steps.step('windows of each kind in front and read'):
            while shown.stdout.readline().strip() != 'unchanged':
                if shown.poll() is not None:
                    raise StepFailed('the windows program ended')
            if not read_windows():
                raise StepFailed('no observation of the shown windows holds text')
            sample('after a minute of reading changing windows')

        with steps.step('one window unchanged for %s s' % unchanged):
            time.sleep(int(unchanged))
            sample('after %s s of one unchanged window' % unchanged)
            if xdotool('getactivewindow') != window:
                raise StepFailed('the shown window left the front')

        if os.environ.get('APP_MEMORY_LOGS'):
            print_logs(scenario.work, ('app.log',), 80)
        report(rows)


def report(rows):
    print('\n%-44s %-29s  %-29s %8s %5s' % ('', 'application', 'minimal tray', '', ''))
    print('%-44s %s  %s %8s %5s' % ('MB', 'rss    pss    private anon  ' , 'rss    pss    private anon  ',
                                     'app CPU', 'read'))
    for what, mine, theirs, cpu, read in rows:
        print('%-44s %s  %s %7.1fs %5d' % (what, ' '.join('%6.1f' % v for v in mine),
                                          ' '.join('%6.1f' % v for v in theirs), cpu, read))


if __name__ == '__main__':
    main(run)
