#!/usr/bin/python3
'''End to end, the tray item in a real panel: the real application against the development service
on a private desktop (inside tests/env/with-desktop and tests/e2e/desktop-services, the latter with
TALLYVANE_TEST_WATCHER=none), with xfce4-panel's status tray or mate-panel's notification area as
the watcher and host. After the browser sign-in, a timer is started and stopped ten times from the
tray menu and the workspace is switched away and back, each change making the label appear or go;
the panel's tray must take every change without crashing (the tray process that owns the watcher
keeps its process id, the panel never restarts its plugin). Then, the activity window minimized,
changes come quicker than the item's old name retires: two stops within a second and a burst of
twenty changes in five seconds, each ending with the timer stopped (mate-panel draws only the label
while one runs). The panel holds at most two of the application's items at any moment, three and
fifteen seconds after the last change exactly one, drawn as after a single slow stop, and it still
shows the item at the end.
usage: panel_tray_test.py xfce|mate <tallyvane-activity> <tallyvane-devservice> <bundle id>'''

import os
import subprocess
import sys
import time

import dbus

sys.dont_write_bytecode = True  # nothing is written into the source tree

from tallyvane_e2e import (RECENT_ROW, WORKSPACE, Accessibility, Scenario, StepFailed, main, open_activity_window,
                           sign_in, wait_until, window_state, xdotool)
from panels import WATCHER, PanelTray, end_panel, write_xfce_panel

ACTIVITY = 'Tallyvane'
TIMER_RUNS = 10
PANEL_HEIGHT = 32
STARTED = r'POST /api/internal/workspaces/%s/timers/start 200' % WORKSPACE
STOPPED = r'POST /api/internal/workspaces/%s/timers/[-0-9a-f]+/stop 200' % WORKSPACE
# Changes this far apart come while the old name of the item is still retiring.
QUICK_GAP = 0.25
BURST = 20
# When the panel is looked at after the last change of a sequence.
SETTLED_AFTER = (3, 15)



class Panel:
    '''xfce4-panel (one panel at the top holding only the status tray, which runs in a plugin
    wrapper process) or mate-panel (its default layout, the notification area an applet process),
    its output kept in a file.'''

    def __init__(self, kind, work):
        self.kind = kind
        self.log_path = os.path.join(work, 'panel.log')
        if kind == 'xfce':
            write_xfce_panel(PANEL_HEIGHT)
            command = ['xfce4-panel']
        else:
            command = ['mate-panel']
        self.log = open(self.log_path, 'w', encoding='utf-8')
        self.process = subprocess.Popen(command, stdout=self.log, stderr=subprocess.STDOUT)
        self.bus = dbus.SessionBus()
        self.daemon = self.bus.get_object('org.freedesktop.DBus', '/org/freedesktop/DBus')

    def tray_process(self):
        '''The process id of the tray (the watcher's owner), or None while there is none.'''
        try:
            return int(self.daemon.GetConnectionUnixProcessID(WATCHER, dbus_interface='org.freedesktop.DBus'))
        except dbus.DBusException:
            return None

    def output(self):
        with open(self.log_path, encoding='utf-8', errors='replace') as log:
            return log.read()

    def kill(self):
        end_panel(self.process)
        self.log.close()



def panel_strip(kind, path):
    '''Saves the top of the screen, where the panel is, as a PNG; for mate-panel without its clock
    at the right end, which the notification area sits just left of.'''
    width = 1280 if kind == 'xfce' else 1150
    subprocess.run(['import', '-window', 'root', '-crop', '%dx%d+0+0' % (width, PANEL_HEIGHT), '+repage', path],
                   check=True, timeout=60)


def differing_pixels(first, second):
    '''How many pixels differ between two PNGs of the same size.'''
    result = subprocess.run(['compare', '-metric', 'AE', first, second, 'null:'], capture_output=True, text=True,
                            timeout=60)
    return int(float(result.stderr.split()[0]))


def run(steps):
    kind = sys.argv[1]
    activity, devservice, bundle = sys.argv[2:5]
    with Scenario(devservice) as scenario:
        work, service = scenario.work, scenario.service

        with steps.step('%s-panel shows its tray' % kind):
            panel = scenario.keep(Panel(kind, work))
            scenario.on_failure = lambda: print('---- panel output\n' + panel.output())
            tray_pid = wait_until('the panel\u2019s StatusNotifierWatcher', panel.tray_process, 60)
            # The empty tray, for telling later that the item is drawn.
            time.sleep(2)
            empty = os.path.join(work, 'empty-panel.png')
            panel_strip(kind, empty)

        def tray_alive(what):
            '''Fails when the panel's tray crashed: xfce4-panel says so when it restarts the plugin,
            and a restarted tray owns the watcher from another process.'''
            if 'restarted after crash' in panel.output():
                raise StepFailed('the panel\u2019s tray crashed after %s' % what)
            if panel.process.poll() is not None:
                raise StepFailed('the panel ended after %s' % what)
            now = panel.tray_process()
            if now != tray_pid:
                raise StepFailed('the tray process changed from %s to %s after %s' % (tray_pid, now, what))

        def tray_survived(what):
            '''The tray is the one that started, and the item is still registered with it.'''
            tray_alive(what)
            if tray.item_name(app.pid) is None:
                raise StepFailed('the item is no longer registered with the panel after %s' % what)

        def label_shown(what, shown):
            '''Waits for the label to come (shown) or go, failing at once when the tray crashes.'''
            def check():
                tray_alive(what)
                return bool((tray.label() or '').strip()) == shown
            wait_until(what, check, 30)

        tray = PanelTray()
        app = scenario.application(activity, accessible=True)
        sign_in(steps, tray, service, app, bundle)
        tray_survived('the sign-in')

        def change(start, what):
            '''Starts the recent timer or stops the running one from the tray, back once the menu
            shows it (the label changes with it).'''
            tray.wait_for_row(RECENT_ROW if start else 'Stop Timer', 30)
            tray.click(RECENT_ROW if start else 'Stop Timer')
            wait_until(what + ' in the menu', lambda: ('Stop Timer' in tray.labels()) == start, 30)

        def changes(starts, what):
            '''Waits until the service has taken every start and stop of a sequence.'''
            for pattern, count in ((STARTED, starts[0]), (STOPPED, starts[1])):
                wait_until(what + ' in the service log', lambda: service.count(pattern) >= count, 30)

        def counts(started, stopped):
            return service.count(STARTED) + started, service.count(STOPPED) + stopped

        def at_most_two(what):
            entries = tray.entries(app.pid)
            if len(entries) > 2:
                raise StepFailed('the panel holds %d items after %s: %r' % (len(entries), what, entries))

        def settled(what, reference):
            '''From the last change of a sequence on: at once at most two items, then exactly one,
            drawn as the reference, without the tray crashing or complaining.'''
            last = time.monotonic()
            at_most_two(what)
            for after in SETTLED_AFTER:
                time.sleep(max(0.0, last + after - time.monotonic()))
                tray_alive(what)
                entries = tray.entries(app.pid)
                now = os.path.join(work, 'settled-panel.png')
                panel_strip(kind, now)
                if len(entries) != 1:
                    raise StepFailed('the panel holds %d items %d s after %s: %r' % (len(entries), after, what, entries))
                changed = differing_pixels(reference, now)
                if changed:
                    raise StepFailed('%d pixels of the panel differ from the single item %d s after %s'
                                     % (changed, after, what))
            if 'sn_item' in panel.output():
                raise StepFailed('the panel\u2019s tray complained about its items after %s' % what)

        with steps.step('a timer started and stopped %d times from the tray' % TIMER_RUNS):
            earlier = service.count(STARTED)
            for run_number in range(1, TIMER_RUNS + 1):
                tray.wait_for_row(RECENT_ROW, 60)
                tray.click(RECENT_ROW)
                service.wait_for('timer %d started' % run_number, STARTED, 30, after=earlier + run_number - 1)
                label_shown('the label of timer %d' % run_number, True)
                time.sleep(0.5)
                tray_survived('timer %d started' % run_number)
                tray.wait_for_row('Stop Timer', 30)
                tray.click('Stop Timer')
                service.wait_for('timer %d stopped' % run_number, STOPPED, 30, after=earlier + run_number - 1)
                label_shown('the label gone after timer %d' % run_number, False)
                time.sleep(0.5)
                tray_survived('timer %d stopped' % run_number)

        with steps.step('the workspace switched away in the activity window and back from the tray'):
            tray.click(RECENT_ROW)
            service.wait_for('the timer started again', STARTED, 30, after=earlier + TIMER_RUNS)
            label_shown('the label of the running timer', True)
            window = open_activity_window(tray, ACTIVITY)
            screen = Accessibility(app.pid)
            switcher = screen.wait_for('the workspace switcher', 'Workspace, Studio 2', 60, role='push button',
                                       window=ACTIVITY)
            # The list is a popup, which Qt keeps out of the accessibility tree: it is used with the
            # keyboard, its rows in order (Studio 2, the current one, then Studio 10).
            screen.click(switcher)
            time.sleep(1)
            for key in ('Tab', 'Tab', 'space'):
                xdotool('key', key)
                time.sleep(0.2)
            service.wait_for('the switch to Studio 10', r'GET /api/internal/workspaces/ws-studio-10/activity/context 200',
                             60)
            tray.wait_for_row('Switch to Studio 2', 60)
            time.sleep(0.5)
            tray_survived('the switch to Studio 10')
            tray.click('Switch to Studio 2')
            wait_until('the switch back to Studio 2', lambda: 'Switch to Studio 2' not in tray.labels(), 60)
            label_shown('the label back in Studio 2', True)
            tray.click('Stop Timer')
            label_shown('the label gone', False)
            time.sleep(0.5)
            tray_survived('the switch back to Studio 2')

        with steps.step('the activity window minimized, out of the panel\u2019s way'):
            xdotool('windowminimize', window)
            wait_until('the activity window minimized', lambda: window_state(window) == 'Iconic', 30)
            xdotool('mousemove', '640', '600')

        with steps.step('a timer started and stopped slowly, the panel drawing the item'):
            change(True, 'the first timer started')
            label_shown('the label of the first timer', True)
            time.sleep(1)
            change(False, 'the first timer stopped')
            label_shown('the label gone after the first timer', False)
            wait_until('one item', lambda: len(tray.entries(app.pid)) == 1, 30)
            time.sleep(SETTLED_AFTER[0])
            tray_survived('the first timer')
            reference = os.path.join(work, 'reference-panel.png')
            panel_strip(kind, reference)
            if differing_pixels(empty, reference) < 50:
                raise StepFailed('the panel looks as it did before the application started')

        with steps.step('two stops within a second'):
            # The label was told to the item before it goes, and comes back while its name retires.
            expected = counts(2, 2)
            change(True, 'a timer started')
            label_shown('the label of the timer', True)
            began = time.monotonic()
            for start in (False, True, False):
                change(start, 'the timer started again' if start else 'the timer stopped')
                at_most_two('a quick change')
            print('three changes in %.1f s' % (time.monotonic() - began))
            settled('two quick stops', reference)
            changes(expected, 'two quick stops')

        with steps.step('a burst of %d changes, %.2f s apart' % (BURST, QUICK_GAP)):
            expected = counts(BURST // 2, BURST // 2)
            began = time.monotonic()
            for number in range(BURST):
                time.sleep(max(0.0, began + number * QUICK_GAP - time.monotonic()))
                start = number % 2 == 0
                change(start, 'change %d of the burst' % (number + 1))
                at_most_two('change %d of the burst' % (number + 1))
            print('%d changes in %.1f s' % (BURST, time.monotonic() - began))
            settled('the burst', reference)
            changes(expected, 'the burst')

        with steps.step('the item is still drawn in the panel'):
            # A label that goes retires the item's old name after a quiet while and registers a new
            # one, which the panel then draws in its own time.
            shown = os.path.join(work, 'shown-panel.png')
            changed = 0
            deadline = time.monotonic() + 60
            while True:
                tray_survived('everything')
                panel_strip(kind, shown)
                changed = differing_pixels(empty, shown)
                if changed >= 50 or time.monotonic() > deadline:
                    break
                time.sleep(1)
            print('drawn after %.1f s' % (60 - (deadline - time.monotonic())))
            if changed < 50:
                raise StepFailed('the panel looks as it did before the application started (%d pixels differ)'
                                 % changed)


if __name__ == '__main__':
    main(run)
