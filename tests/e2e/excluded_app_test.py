#!/usr/bin/python3
'''End to end, an excluded application: the real application against the development service on
a private desktop (inside tests/env/with-desktop and tests/e2e/desktop-services), driven through
real pointer and key events at the places its accessibility names give. A test window whose
desktop entry sits in a data folder of its own is captured with its text; then "Settings…" opens
the activity window's settings sheet, "Exclude an app…" the chooser, where typing filters the
installed applications and the test application is picked; from then on its window in front is
recorded as private, without its title or text.
usage: excluded_app_test.py <tallyvane-activity> <tallyvane-devservice> <bundle id>'''

import os
import re
import subprocess
import sys

sys.dont_write_bytecode = True  # nothing is written into the source tree

from autotrack_test import FIRST_READING, TICK, WINDOW_TITLE, known_window_records, records, show_known_window, stored_now
from tallyvane_e2e import (Accessibility, Scenario, StepFailed, Tray, activate, auto_track_on, main,
                           scrolled_into_view, sign_in, wait_until, window_named, xdotool)

ENTRY_NAME = 'Compile Viewer'
CHOOSER = 'Exclude an App'


def window_class(window):
    '''The class part of a window's WM_CLASS, which the capture takes as its application's name.'''
    result = subprocess.run(['xprop', '-id', window, 'WM_CLASS'], capture_output=True, text=True, timeout=10)
    names = re.findall(r'"([^"]*)"', result.stdout)
    if len(names) != 2:
        raise StepFailed('the test window has no WM_CLASS: %r' % result.stdout)
    return names[1]


def write_entry(folder, wm_class):
    '''The test application's desktop entry, as a package would install it.'''
    applications = os.path.join(folder, 'applications')
    os.makedirs(applications, exist_ok=True)
    with open(os.path.join(applications, 'org.example.CompileViewer.desktop'), 'w', encoding='utf-8') as entry:
        entry.write('[Desktop Entry]\nType=Application\nName=%s\nExec=display\nStartupWMClass=%s\n'
                    % (ENTRY_NAME, wm_class))


def private_through(moment):
    '''A private observation that lasted until `moment` or later.'''
    return [r for r in records() if r.get('disposition') == 'privateActivity' and r['end'] >= moment]


def run(steps):
    activity, devservice, bundle = sys.argv[1:4]
    with Scenario(devservice) as scenario:
        work, service = scenario.work, scenario.service
        # The test application is installed in a data folder of its own, which the application reads.
        data = os.path.join(work, 'share')
        os.environ['XDG_DATA_DIRS'] = data + ':' + os.environ.get('XDG_DATA_DIRS', '/usr/local/share:/usr/share')
        tray = Tray()
        app = scenario.application(activity, accessible=True)
        screen = Accessibility(app.pid)
        sign_in(steps, tray, service, app, bundle)

        with steps.step('the test application is installed and its window is in front'):
            viewer, window = show_known_window(work)
            scenario.keep(viewer)
            write_entry(data, window_class(window))
            activate(window, 'the test window')

        with steps.step('Auto Track is on and captures the test window with its text'):
            auto_track_on(tray)
            activate(window, 'the test window')
            # The first reading loads the recognizer's engines, which under the sanitizers on a loaded
            # machine takes minutes rather than a tick; the wait ends as soon as the observation is stored.
            wait_until('a stored observation of the window "%s"' % WINDOW_TITLE, known_window_records, FIRST_READING)

        with steps.step('"Settings\u2026" shows the sheet, whose "Exclude an app\u2026" opens the chooser'):
            tray.click('Settings\u2026')
            sheet = wait_until('the settings sheet', lambda: window_named('Settings'), 60)
            activate(sheet, 'the settings sheet')
            exclude = scrolled_into_view(lambda: screen.find('Exclude an app\u2026', 'push button'), sheet,
                                         '"Exclude an app\u2026" in the settings sheet')
            screen.click(exclude)
            search = screen.wait_for('the chooser\u2019s search field', 'Search applications', 30,
                                     window=CHOOSER)

        with steps.step('typing filters the installed applications, and the test application is excluded'):
            screen.click(search)
            xdotool('type', '--delay', '50', 'compile v')
            wait_until('only the test application listed',
                       lambda: [e[0] for e in screen.elements(CHOOSER) if e[1] == 'list item'] == [ENTRY_NAME], 30)
            screen.click(screen.wait_for('the test application in the list', ENTRY_NAME, 30, role='list item',
                                         window=CHOOSER))
            excluded = screen.wait_for('the chooser\u2019s "Exclude"', 'Exclude', 30, role='push button',
                                       window=CHOOSER)
            wait_until('"Exclude" enabled', lambda: screen.enabled(excluded), 30)
            screen.click(excluded)
            scrolled_into_view(lambda: screen.find(ENTRY_NAME, 'label'), sheet, ENTRY_NAME + ' in the settings sheet')
            screen.click(screen.wait_for('the sheet\u2019s "Done"', 'Done', 30, role='push button',
                                         window='Settings'))
            wait_until('the settings sheet closed', lambda: not window_named('Settings'), 30)

        with steps.step('the test window in front is now recorded as private, without its title or text'):
            activate(window, 'the test window')
            excluded_at = stored_now()
            wait_until('a private observation while the test window is in front',
                       lambda: private_through(excluded_at + TICK + 2), 2 * TICK + 45)
            late = [r for r in known_window_records() if r['start'] >= excluded_at]
            if late:
                raise StepFailed('%d observations of the excluded window kept its text' % len(late))
            if xdotool('getactivewindow') != window:
                raise StepFailed('the test window was not in front while it was recorded')


if __name__ == '__main__':
    main(run)
