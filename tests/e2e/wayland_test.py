#!/usr/bin/python3
'''End to end, a Wayland session: the real application against the development service on a
private desktop (inside tests/env/with-desktop and tests/e2e/desktop-services), with WAYLAND_DISPLAY
set as a Wayland session sets it (the application still draws through X11, as XWayland lets it).
Auto Track cannot read the screen there, and every way a user has to ask why leads to the
onboarding's screen step, which says so: right after the browser sign-in; the tray's "Set Up Auto
Track…" after "Not Now"; and, with setup completed in an earlier X11 session, the button of the
activity window's notice "Allow screen access to keep your activity up to date.", whose "Not Now"
leads back to the activity window.
usage: wayland_test.py <tallyvane-activity> <tallyvane-devservice> <bundle id>'''

import glob
import os
import re
import sys

sys.dont_write_bytecode = True  # nothing is written into the source tree

os.environ['WAYLAND_DISPLAY'] = 'wayland-0'

from tallyvane_e2e import (ONBOARDING, Accessibility, Scenario, StepFailed, Tray, click_until, main, sign_in,
                           wait_until, window_named, window_state)

ACTIVITY = 'Tallyvane'
EXPLANATION = 'This session uses Wayland'
NOTICE = 'Allow screen access to keep your activity up to date.'


def account_namespaces():
    pattern = os.path.join(os.environ['XDG_DATA_HOME'], 'Tallyvane Activity', 'accounts', '*')
    return [os.path.basename(path) for path in glob.glob(pattern) if re.fullmatch(r'[0-9a-f]{64}', os.path.basename(path))]


def mark_set_up(namespace):
    '''Setup as an earlier X11 session completed it for this account, in the stored preferences.'''
    path = os.path.join(os.environ['XDG_CONFIG_HOME'], 'Tallyvane', 'Tallyvane Activity.conf')
    with open(path, encoding='utf-8') as stored:
        lines = stored.read().splitlines()
    lines = [line for line in lines if not line.startswith('autoTrackPostponed=')]
    general = lines.index('[General]') if '[General]' in lines else None
    if general is None:
        lines[:0] = ['[General]']
        general = 0
    lines.insert(general + 1, 'setupComplete.%s=true' % namespace)
    with open(path, 'w', encoding='utf-8') as stored:
        stored.write('\n'.join(lines) + '\n')


def run(steps):
    activity, devservice, bundle = sys.argv[1:4]
    with Scenario(devservice) as scenario:
        tray = Tray()
        app = scenario.application(activity, accessible=True)
        screen = Accessibility(app.pid)

        def show_windows():
            for title in (ONBOARDING, ACTIVITY):
                print('---- the window "%s" as the accessibility bus shows it' % title)
                try:
                    for element in screen.elements(title):
                        print(element)
                except StepFailed:
                    pass

        scenario.on_failure = show_windows
        sign_in(steps, tray, scenario.service, app, bundle)

        with steps.step('after the sign-in the onboarding window explains the Wayland session'):
            screen.wait_for('the explanation', EXPLANATION, 60, window=ONBOARDING)
            not_now = screen.wait_for('"Not Now"', 'Not Now', 30, role='push button', window=ONBOARDING)
            click_until(screen, not_now, 'the last step', lambda: screen.find('Done', 'push button', ONBOARDING))

        with steps.step('the tray\u2019s "Set Up Auto Track\u2026" leads to the explanation'):
            tray.wait_for_row('Set Up Auto Track\u2026', 30)
            tray.click('Set Up Auto Track\u2026')
            screen.wait_for('the explanation', EXPLANATION, 60, window=ONBOARDING)

        with steps.step('set up in an earlier X11 session, a new start shows the activity window\u2019s notice'):
            namespaces = wait_until('the account\u2019s folder', account_namespaces, 30)
            if app.terminate(60) != 0:
                raise StepFailed('the application did not end cleanly on SIGTERM')
            mark_set_up(namespaces[0])
            app = scenario.application(activity, accessible=True)
            screen = Accessibility(app.pid)
            window = wait_until('the activity window', lambda: window_named(ACTIVITY), 90)
            wait_until('the activity window shown', lambda: window_state(window) == 'Normal', 30)
            screen.wait_for('the notice', NOTICE, 60, window=ACTIVITY)
            tray.wait_for_row('Auto Track: Needs Attention', 60, enabled=False)

        with steps.step('the notice\u2019s "Open Settings" leads to the explanation'):
            button = screen.wait_for('"Open Settings"', 'Open Settings', 30, role='push button', window=ACTIVITY)
            click_until(screen, button, 'the explanation', lambda: screen.find(EXPLANATION, window=ONBOARDING))
            wait_until('the onboarding window shown',
                       lambda: window_named(ONBOARDING) and window_state(window_named(ONBOARDING)) == 'Normal', 30)

        with steps.step('"Not Now" on the explanation brings back the activity window, and no last step'):
            not_now = screen.wait_for('"Not Now"', 'Not Now', 30, role='push button', window=ONBOARDING)
            click_until(screen, not_now, 'the explanation closed', lambda: not screen.find(EXPLANATION, window=ONBOARDING))
            wait_until('the activity window shown again',
                       lambda: window_state(window_named(ACTIVITY)) == 'Normal' and screen.find(NOTICE, window=ACTIVITY),
                       30)
            promises = [element for element in screen.elements() if 'fills in your day' in element[0]]
            if promises:
                raise StepFailed('a window says Auto Track runs in this session: %s' % promises)
            tray.wait_for_row('Auto Track: Needs Attention', 30, enabled=False)


if __name__ == '__main__':
    main(run)
