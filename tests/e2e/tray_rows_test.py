#!/usr/bin/python3
'''End to end, the menus' rows: the real application against the development service on a private
desktop (inside tests/env/with-desktop and tests/e2e/desktop-services). Every row of the tray menu
and of the launcher's quicklist is clicked over the real D-Bus menu, as a panel or a dock would,
and its effect read from the windows, the test browser's log and the service's request log.
usage: tray_rows_test.py <tallyvane-activity> <tallyvane-devservice> <bundle id>'''

import os
import sys

import dbus

sys.dont_write_bytecode = True  # nothing is written into the source tree

from tallyvane_e2e import (ONBOARDING, RECENT_NOTE, RECENT_ROW, WORKSPACE, Scenario, StepFailed, Tray, activate,
                           click_menu_row, main, sign_in, wait_until, window_named, window_state, xdotool)

START_TIMER = 'Start Timer'
ACTIVITY = 'Tallyvane'
SIGNED_OUT = ['Sign in to use timers and Auto Track.', 'Sign In\u2026', 'Settings\u2026',
              'Open Tallyvane on the Web', 'Quit Tallyvane']


class Quicklist:
    '''The launcher's quicklist as a dock reads it: the dbusmenu object on the application's own
    connection, next to its tray item.'''

    def __init__(self, tray):
        self.tray = tray

    def _menu(self):
        name = self.tray.item_name()
        if name is None:
            raise StepFailed('no tray item to find the application\u2019s connection by')
        owner = self.tray.bus.get_name_owner(name)
        return dbus.Interface(self.tray.bus.get_object(owner, '/LauncherMenu'), 'com.canonical.dbusmenu')

    def rows(self):
        menu = self._menu()
        menu.AboutToShow(0)
        _, layout = menu.GetLayout(0, -1, dbus.Array([], signature='s'))
        return [(int(child[0]), str(child[1].get('label', '')).replace('__', '_'), bool(child[1].get('enabled', True)))
                for child in layout[2] if child[1].get('type', 'standard') != 'separator']

    def click(self, label):
        click_menu_row(self._menu, self.rows, label, 'the quicklist')

    def wait_for_row(self, label, timeout):
        return wait_until('the quicklist row %r' % label,
                          lambda: any(text == label and on for _, text, on in self.rows()), timeout)


def buried(title):
    '''Finds the window with this title and puts it on the taskbar (minimised).'''
    window = wait_until('the window %r' % title, lambda: window_named(title), 60)
    wait_until('the window %r shown' % title, lambda: window_state(window) == 'Normal', 30)
    xdotool('windowminimize', '--sync', window)
    wait_until('the window %r minimised' % title, lambda: window_state(window) == 'Iconic', 30)
    return window


def comes_forward(window, what):
    '''Waits until `window` is shown and active again.'''
    wait_until(what + ' shown', lambda: window_state(window) == 'Normal', 30)
    wait_until(what + ' active', lambda: xdotool('getactivewindow') == window, 30)


def opens(title, what):
    '''Waits until a window with this title is shown.'''
    window = wait_until(what, lambda: window_named(title), 60)
    wait_until(what + ' shown', lambda: window_state(window) == 'Normal', 30)
    return window


def close_window(window, what):
    activate(window, what)
    xdotool('key', '--clearmodifiers', 'Escape')
    wait_until(what + ' closed', lambda: window_named(START_TIMER) == '' or window_state(window) != 'Normal', 30)


def run(steps):
    activity, devservice, bundle = sys.argv[1:4]
    with Scenario(devservice) as scenario:
        service = scenario.service
        tray = Tray()
        app = scenario.application(activity)

        with steps.step('signed out, the menu offers sign-in and the standing rows'):
            wait_until('the tray item', lambda: tray.item_name(app.pid), 90)
            wait_until('the signed-out rows', lambda: tray.labels() == SIGNED_OUT, 60)

        with steps.step('"Open Tallyvane on the Web" opens the service\u2019s web application'):
            tray.click('Open Tallyvane on the Web')
            wait_until('the browser at /app',
                       lambda: os.path.exists(os.environ['TALLYVANE_BROWSER_LOG']) and
                       'GET /app 200' in open(os.environ['TALLYVANE_BROWSER_LOG'], encoding='utf-8').read(), 60)

        with steps.step('"Sign In\u2026" brings the onboarding window back, "Settings\u2026" shows the activity window'):
            window = buried(ONBOARDING)
            tray.click('Sign In\u2026')
            comes_forward(window, 'the onboarding window after "Sign In\u2026"')
            tray.click('Settings\u2026')
            opens(ACTIVITY, 'the activity window after "Settings\u2026"')
            close_window(opens('Settings', 'the settings sheet'), 'the settings sheet')

        sign_in(steps, tray, service, app, bundle)

        with steps.step('"Open Tallyvane" shows the activity window, "Set Up Auto Track\u2026" the onboarding window'):
            window = buried(ACTIVITY)
            tray.click('Open Tallyvane')
            comes_forward(window, 'the activity window after "Open Tallyvane"')
            if 'Set Up Auto Track\u2026' in tray.labels():
                window = buried(ONBOARDING)
                tray.click('Set Up Auto Track\u2026')
                comes_forward(window, 'the onboarding window after "Set Up Auto Track\u2026"')

        with steps.step('"Start New Timer\u2026" opens the start window, from the tray and the quicklist'):
            quicklist = Quicklist(tray)
            for menu in (tray, quicklist):
                menu.wait_for_row('Start New Timer\u2026', 60)
                menu.click('Start New Timer\u2026')
                window = opens(START_TIMER, 'the start window')
                close_window(window, 'the start window')

        with steps.step('a "Start Again" row starts that timer and "Stop Timer" stops it, from the tray'):
            tray.wait_for_row(RECENT_ROW, 60)
            tray.click(RECENT_ROW)
            service.wait_for('the timer started', r'POST /api/internal/workspaces/%s/timers/start 200' % WORKSPACE, 30)
            wait_until('the running timer in the menu', lambda: RECENT_NOTE in tray.labels(), 30)
            tray.wait_for_row('Stop Timer', 30)
            tray.click('Stop Timer')
            service.wait_for('the timer stopped',
                             r'POST /api/internal/workspaces/%s/timers/[-0-9a-f]+/stop 200' % WORKSPACE, 30)
            tray.wait_for_row('No timer running', 30, enabled=False)

        with steps.step('the same from the launcher\u2019s quicklist'):
            quicklist.wait_for_row(RECENT_ROW, 60)
            quicklist.click(RECENT_ROW)
            service.wait_for('the timer started again',
                             r'POST /api/internal/workspaces/%s/timers/start 200' % WORKSPACE, 30, after=1)
            quicklist.wait_for_row('Stop Timer', 30)
            quicklist.click('Stop Timer')
            service.wait_for('the timer stopped again',
                             r'POST /api/internal/workspaces/%s/timers/[-0-9a-f]+/stop 200' % WORKSPACE, 30, after=1)

        with steps.step('"Quit Tallyvane" ends the application cleanly'):
            tray.click('Quit Tallyvane')
            try:
                status = app.process.wait(timeout=120)
            except Exception:
                raise StepFailed('the application did not end after "Quit Tallyvane"')
            if status != 0:
                raise StepFailed('the application ended with status %d' % status)


if __name__ == '__main__':
    main(run)
