#!/usr/bin/python3
'''End to end, a quit while the real gnome-keyring asks for its password: signed in once with the
keyring unlocked, the application quits; the login collection is then locked, so the next start's
read of the saved sign-in makes gnome-keyring open "Unlock Login Keyring" through its own prompter
(gcr-prompter, started over D-Bus on this desktop). Nobody answers it. SIGTERM 8 s after the start
(twice) and at 20 s, and "Quit Tallyvane" at 8 s, must each end the application within a bound
no quit comes near, with status 0 and no sanitizer report; a run that outlives it is killed. The
keyring daemon outlives every quit (gnome-keyring 42 aborts when a client dismisses its unlock
prompt), and the prompt left open is then cancelled as a user would, so the next start opens its
own.
usage: gnome_keyring_prompt_test.py <tallyvane-activity> <tallyvane-devservice> <bundle id>'''

import os
import re
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # nothing is written into the source tree

import dbus

from tallyvane_e2e import Scenario, StepFailed, Tray, main, sign_in, wait_until, xdotool

PROMPT = 'Unlock Login Keyring'
LOGIN_COLLECTION = '/org/freedesktop/secrets/collection/login'
# Far longer than a quit ever takes, even under load; a quit that waits on the keyring never ends.
EXIT_LIMIT = 30
SANITIZER_REPORT = re.compile(r'ERROR: (Address|Leak|UndefinedBehavior)Sanitizer|runtime error:')


def prompt_shown():
    return xdotool('search', '--onlyvisible', '--name', '^%s$' % PROMPT) != ''


def cancel_prompt():
    '''Escape on the prompt, as a user cancels it; true once no prompt shows.'''
    found = xdotool('search', '--onlyvisible', '--name', '^%s$' % PROMPT).split()
    if not found:
        return True
    xdotool('windowactivate', '--sync', found[0])
    if xdotool('getactivewindow') == found[0]:
        xdotool('key', 'Escape')
    time.sleep(0.5)
    return not prompt_shown()


def keyring_daemon():
    '''The process that owns the Secret Service on the bus.'''
    bus = dbus.SessionBus()
    return int(bus.get_object('org.freedesktop.DBus', '/org/freedesktop/DBus').GetConnectionUnixProcessID(
        'org.freedesktop.secrets', dbus_interface='org.freedesktop.DBus'))


def lock_login_collection():
    service = dbus.Interface(dbus.SessionBus().get_object('org.freedesktop.secrets', '/org/freedesktop/secrets'),
                             'org.freedesktop.Secret.Service')
    locked, _ = service.Lock(dbus.Array([LOGIN_COLLECTION], signature='o'))
    if LOGIN_COLLECTION not in [str(path) for path in locked]:
        raise StepFailed('the login collection did not lock')


def application_output(scenario, since):
    with open(os.path.join(scenario.work, 'app.log'), encoding='utf-8', errors='replace') as log:
        log.seek(since)
        return log.read()


def quit_while_prompted(steps, scenario, tray, activity, how, after):
    '''One start that meets the unlock prompt and a quit `after` seconds from the start.'''
    log_size = os.path.getsize(os.path.join(scenario.work, 'app.log'))
    with steps.step('a start opens "%s"; %s %d s after the start' % (PROMPT, how, after)):
        daemon = keyring_daemon()
        app = scenario.application(activity)
        wait_until('"%s" shown' % PROMPT, prompt_shown, 60)
        if how == 'SIGTERM':
            time.sleep(max(0.0, app.started + after - time.time()))
        else:
            wait_until('the tray item', lambda: tray.item_name(app.pid), 60)
            tray.wait_for_row('Quit Tallyvane', 60)
            time.sleep(max(0.0, app.started + after - time.time()))
        if not app.running():
            raise StepFailed('the application ended before it was asked to')
        if not prompt_shown():
            raise StepFailed('the unlock prompt went away before the quit')
        if how == 'SIGTERM':
            status = app.terminate(EXIT_LIMIT)
        else:
            tray.click('Quit Tallyvane')
            try:
                status = app.process.wait(timeout=EXIT_LIMIT)
            except subprocess.TimeoutExpired:
                app.kill()
                raise StepFailed('the application still runs %d s after "Quit Tallyvane"' % EXIT_LIMIT)
            finally:
                app.log.close()
        if status != 0:
            raise StepFailed('the application ended with status %d after %s' % (status, how))
        report = SANITIZER_REPORT.search(application_output(scenario, log_size))
        if report:
            raise StepFailed('the application\'s output holds a sanitizer report (%s)' % report.group(0))
        try:
            if keyring_daemon() != daemon:
                raise StepFailed('the keyring daemon was replaced during the quit')
        except dbus.DBusException:
            raise StepFailed('the keyring daemon ended during the quit')
        wait_until('the prompt cancelled', cancel_prompt, 60)


def run(steps):
    activity, devservice, bundle = sys.argv[1:4]
    with Scenario(devservice) as scenario:
        tray = Tray()

        app = scenario.application(activity)
        sign_in(steps, tray, scenario.service, app, bundle)
        with steps.step('the signed-in application quits, and the login collection is locked'):
            status = app.terminate(EXIT_LIMIT)
            if status != 0:
                raise StepFailed('the application ended with status %d after SIGTERM' % status)
            lock_login_collection()

        for how, after in (('SIGTERM', 8), ('SIGTERM', 8), ('SIGTERM', 20), ('Quit Tallyvane', 8)):
            quit_while_prompted(steps, scenario, tray, activity, how, after)


if __name__ == '__main__':
    main(run)
