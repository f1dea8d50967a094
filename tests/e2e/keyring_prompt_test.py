#!/usr/bin/python3
'''End to end, a quit while the keyring asks for its password: the keyring stays locked and its
unlock prompt is never answered (tests/env/mocks/locked_keyring.py, through
TALLYVANE_DESKTOP_KEYRING=locked), so the saved sign-in's read waits on it. SIGTERM, and then
"Quit Tallyvane" from the tray menu, must each end the application while that prompt is still
open; the wait for the exit is bounded only by a generous limit, so a loaded machine cannot fail it.
Meanwhile the tray menu, from its first layout, offers only its standing rows.
usage: keyring_prompt_test.py <tallyvane-activity> <tallyvane-devservice> <bundle id>'''

import subprocess
import sys

sys.dont_write_bytecode = True  # nothing is written into the source tree

import dbus

from tallyvane_e2e import Scenario, StepFailed, Tray, main, wait_until

# Far longer than a quit ever takes; a quit that waits on the prompt never ends at all.
EXIT_LIMIT = 120
STANDING = ['Settings\u2026', 'Open Tallyvane on the Web', 'Quit Tallyvane']


def keyring():
    return dbus.Interface(dbus.SessionBus().get_object('org.freedesktop.secrets', '/org/freedesktop/secrets'),
                          'org.tallyvane.Test')


def open_prompts():
    '''How many unlock prompts are shown and not dismissed.'''
    return int(keyring().Prompts()) - int(keyring().Dismissals())


def start_waiting_on_prompt(steps, scenario, tray, activity, shown_before):
    with steps.step('the application starts and its keyring read waits on the unlock prompt'):
        app = scenario.application(activity)
        wait_until('the tray item', lambda: tray.item_name(app.pid), 90)
        first = wait_until('the menu', tray.labels, 30)
        wait_until('the unlock prompt shown', lambda: int(keyring().Prompts()) > shown_before, 90)
        tray.wait_for_row('Quit Tallyvane', 30)
        # Whether a sign-in is saved is not known while the read waits: the menu offers its
        # standing rows alone, never "Sign In…".
        for labels in (first, tray.labels()):
            if labels != STANDING:
                raise StepFailed('the menu shows %r while the saved sign-in is read' % labels)
        if not app.running():
            raise StepFailed('the application ended before it was asked to')
        if open_prompts() < 1:
            raise StepFailed('the unlock prompt was dismissed before any quit')
    return app


def wait_for_exit(app, how):
    try:
        status = app.process.wait(timeout=EXIT_LIMIT)
    except subprocess.TimeoutExpired:
        app.kill()
        raise StepFailed('the application still runs %d s after %s, waiting on the unlock prompt'
                         % (EXIT_LIMIT, how))
    finally:
        app.log.close()
    if status != 0:
        raise StepFailed('the application ended with status %d after %s' % (status, how))


def run(steps):
    activity, devservice = sys.argv[1:3]
    with Scenario(devservice) as scenario:
        tray = Tray()

        app = start_waiting_on_prompt(steps, scenario, tray, activity, 0)
        with steps.step('SIGTERM ends it while the prompt is open'):
            status = app.terminate(EXIT_LIMIT)
            if status != 0:
                raise StepFailed('the application ended with status %d after SIGTERM' % status)

        app = start_waiting_on_prompt(steps, scenario, tray, activity, int(keyring().Prompts()))
        with steps.step('"Quit Tallyvane" ends it while the prompt is open'):
            tray.click('Quit Tallyvane')
            wait_for_exit(app, '"Quit Tallyvane"')


if __name__ == '__main__':
    main(run)
