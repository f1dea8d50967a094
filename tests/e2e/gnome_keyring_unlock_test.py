#!/usr/bin/python3
'''End to end, the application while the real gnome-keyring asks for its password, on every path
that calls the keyring: the browser sign-in's save, a workspace switch's save and the start-up
read, each with the login collection locked so that gnome-keyring opens "Unlock Login Keyring"
through its own prompter (gcr-prompter). While that prompt is open the tray's menu answers within
2 s, offering only its standing rows until the sign-in is known, the application answers an
accessibility call, and SIGTERM ends it within 5 s with status 0 while the keyring daemon lives.
A quit while the sign-in's save waits leaves no sign-in behind, even once the prompt is answered,
and the next start asks to sign in; the prompt answered with the keyring's password (which
desktop-services keeps in TALLYVANE_KEYRING_PASSWORD) signs in, and the next start is signed in
without the browser. A start whose read was held by the prompt, once answered, shows the
signed-in menu with its final Auto Track row first. Sign Out with the collection locked unlocks it
through the prompt and removes the saved sign-in.
usage: gnome_keyring_unlock_test.py <tallyvane-activity> <tallyvane-devservice> <bundle id>'''

import os
import sys
import time

sys.dont_write_bytecode = True  # nothing is written into the source tree

import dbus

from gnome_keyring_prompt_test import LOGIN_COLLECTION, PROMPT, cancel_prompt, keyring_daemon, prompt_shown
from tallyvane_e2e import (ONBOARDING, Accessibility, Scenario, StepFailed, Tray, activate, keyring_has_session,
                           main, open_activity_window, wait_until, window_named, window_state, xdotool)

MENU_LIMIT = 2
# Once the prompt is answered the start goes on (the store opened, the screen checked): only the
# menu's rows are looked at then.
SETTLE_LIMIT = 30
QUIT_LIMIT = 5
# The menu's rows while the sign-in is not known yet: the standing ones alone.
STANDING = ['Settings\u2026', 'Open Tallyvane on the Web', 'Quit Tallyvane']
SIGNED_IN = 'Start New Timer\u2026'
ACTIVITY = 'Tallyvane'


def lock_login_collection():
    '''Locks the login collection, locked already or not.'''
    bus = dbus.SessionBus()
    dbus.Interface(bus.get_object('org.freedesktop.secrets', '/org/freedesktop/secrets'),
                   'org.freedesktop.Secret.Service').Lock(dbus.Array([LOGIN_COLLECTION], signature='o'))
    locked = bus.get_object('org.freedesktop.secrets', LOGIN_COLLECTION).Get(
        'org.freedesktop.Secret.Collection', 'Locked', dbus_interface='org.freedesktop.DBus.Properties')
    if not locked:
        raise StepFailed('the login collection did not lock')


def prompt_window():
    found = xdotool('search', '--onlyvisible', '--name', '^%s$' % PROMPT).split()
    return found[0] if found else ''


def answer_prompt(password):
    '''Types the keyring's password into the prompt and confirms it, as the user would.'''
    def answered():
        window = prompt_window()
        if not window:
            return True
        xdotool('windowactivate', '--sync', window)
        if xdotool('getactivewindow') != window:
            return False
        xdotool('type', '--delay', '20', password)
        xdotool('key', 'Return')
        time.sleep(1)
        return not prompt_shown()
    wait_until('the prompt answered', answered, 60)


def menu_within(tray, pid, limit):
    '''The menu's rows read as a panel opening it does (AboutToShow, GetLayout), each call given
    `limit` seconds; fails when the application does not answer in time.'''
    bus = dbus.SessionBus()
    name = tray.item_name(pid)
    if name is None:
        raise StepFailed('no tray item is registered')
    began = time.monotonic()
    try:
        path = bus.get_object(name, '/StatusNotifierItem').Get(
            'org.kde.StatusNotifierItem', 'Menu', dbus_interface='org.freedesktop.DBus.Properties', timeout=limit)
        menu = dbus.Interface(bus.get_object(name, path), 'com.canonical.dbusmenu')
        menu.AboutToShow(0, timeout=limit)
        _, layout = menu.GetLayout(0, -1, dbus.Array([], signature='s'), timeout=limit)
    except dbus.DBusException as error:
        raise StepFailed('the tray menu did not answer within %d s (%s)' % (limit, error.get_dbus_name()))
    if time.monotonic() - began > limit:
        raise StepFailed('the tray menu took %.1f s to answer' % (time.monotonic() - began))
    return layout_labels(layout)


def layout_labels(layout):
    labels = []

    def walk(node):
        for child in node[2]:
            props = child[1]
            if props.get('visible', True) and props.get('type', 'standard') != 'separator':
                labels.append(str(props.get('label', '')).replace('__', '\0').replace('_', '').replace('\0', '_'))
            walk(child)

    walk(layout)
    return labels


def accessibility_answers(pid, limit):
    '''An accessibility call into the application (its root's children) answers within `limit`.'''
    screen = Accessibility(pid)
    application = wait_until('the application on the accessibility bus', screen._application, 60)
    began = time.monotonic()
    try:
        screen.bus.get_object(application, Accessibility.ROOT).GetChildren(
            dbus_interface=Accessibility.ACCESSIBLE, timeout=limit)
    except dbus.DBusException as error:
        raise StepFailed('the accessibility call did not answer within %d s (%s)' % (limit, error.get_dbus_name()))
    return time.monotonic() - began


def responsive_while_prompted(steps, tray, app, what, standing_only):
    '''The three checks while the prompt is open; the menu's rows are given back.'''
    with steps.step('while "%s" is open for %s, the menu and an accessibility call answer' % (PROMPT, what)):
        wait_until('"%s" shown' % PROMPT, prompt_shown, 60)
        time.sleep(1)
        began = time.monotonic()
        labels = menu_within(tray, app.pid, MENU_LIMIT)
        menu_took = time.monotonic() - began
        if standing_only and labels != STANDING:
            raise StepFailed('the menu shows %r, not its standing rows alone' % labels)
        print('the menu answered in %.2f s, the accessibility call in %.2f s'
              % (menu_took, accessibility_answers(app.pid, MENU_LIMIT)), flush=True)
        if not prompt_shown():
            raise StepFailed('the prompt went away on its own')
    return labels


def terminate_while_prompted(steps, app, what):
    with steps.step('SIGTERM while "%s" is open for %s ends the application at once' % (PROMPT, what)):
        daemon = keyring_daemon()
        began = time.monotonic()
        status = app.terminate(QUIT_LIMIT)
        print('ended %.2f s after SIGTERM' % (time.monotonic() - began), flush=True)
        if status != 0:
            raise StepFailed('the application ended with status %d after SIGTERM' % status)
        try:
            if keyring_daemon() != daemon:
                raise StepFailed('the keyring daemon was replaced during the quit')
        except dbus.DBusException:
            raise StepFailed('the keyring daemon ended during the quit')


def browser_sign_in(tray, service, after):
    '''"Sign In…" from the tray, the onboarding window's default button, the browser's callback;
    returns once the service has exchanged the code (the keyring's save comes next).'''
    tray.click('Sign In\u2026')
    window = wait_until('the onboarding window', lambda: window_named(ONBOARDING), 60)
    wait_until('the onboarding window shown', lambda: window_state(window) == 'Normal', 30)
    activate(window, 'the onboarding window')
    xdotool('key', '--clearmodifiers', 'Return')
    service.wait_for('the sign-in code exchanged', r'POST /api/internal/mac/exchange 200', 90, after=after)


def exchanges(service):
    return service.count(r'POST /api/internal/mac/exchange 200')


def run(steps):
    activity, devservice = sys.argv[1:3]
    password = os.environ.get('TALLYVANE_KEYRING_PASSWORD')
    if not password:
        raise StepFailed('desktop-services kept no keyring password (TALLYVANE_KEYRING_PASSWORD)')
    with Scenario(devservice) as scenario:
        tray = Tray()
        scenario.on_failure = lambda: prompt_shown() and cancel_prompt()

        # The sign-in's save waits on the prompt; the quit leaves nothing saved.
        app = scenario.application(activity, accessible=True)
        with steps.step('signed out, the login collection locked, a browser sign-in opens "%s"' % PROMPT):
            wait_until('the tray item', lambda: tray.item_name(app.pid), 90)
            tray.wait_for_row('Sign In\u2026', 30)
            lock_login_collection()
            browser_sign_in(tray, scenario.service, 0)
        responsive_while_prompted(steps, tray, app, 'the sign-in\u2019s save', True)
        terminate_while_prompted(steps, app, 'the sign-in\u2019s save')
        with steps.step('nothing was saved, even with the prompt then answered, and the next start asks to sign in'):
            if prompt_shown():
                print('the prompt stays after the quit; answered now', flush=True)
                answer_prompt(password)
            if keyring_has_session():
                raise StepFailed('the keyring holds a sign-in after a quit during its save')
            app = scenario.application(activity, accessible=True)
            wait_until('the tray item', lambda: tray.item_name(app.pid), 90)
            tray.wait_for_row('Sign In\u2026', 60)

        # The same sign-in, the prompt answered this time.
        with steps.step('a browser sign-in with the collection locked, the prompt answered with the password'):
            lock_login_collection()
            browser_sign_in(tray, scenario.service, 1)
            wait_until('"%s" shown' % PROMPT, prompt_shown, 60)
            menu_within(tray, app.pid, MENU_LIMIT)
            answer_prompt(password)
            tray.wait_for_row(SIGNED_IN, 60)
            wait_until('the session in the keyring', keyring_has_session, 30)
            if app.terminate(60) != 0:
                raise StepFailed('the signed-in application did not end with status 0')

        # The start-up read waits on the prompt: standing rows until it is answered, then the final rows.
        app = scenario.application(activity, accessible=True)
        with steps.step('a signed-in start with the collection locked offers only its standing rows'):
            lock_login_collection()
            wait_until('the tray item', lambda: tray.item_name(app.pid), 90)
            first = menu_within(tray, app.pid, MENU_LIMIT)
            if 'Sign In\u2026' in first:
                raise StepFailed('the first menu offers "Sign In\u2026": %r' % first)
        responsive_while_prompted(steps, tray, app, 'the start-up read', True)
        with steps.step('answered, the first signed-in menu has its final Auto Track row'):
            answer_prompt(password)
            seen = []
            deadline = time.monotonic() + 60
            while time.monotonic() < deadline:
                labels = menu_within(tray, app.pid, SETTLE_LIMIT)
                if labels != (seen[-1] if seen else None):
                    seen.append(labels)
                if SIGNED_IN in labels:
                    break
            else:
                raise StepFailed('never signed in; the menu went %r' % seen)
            time.sleep(5)
            settled = menu_within(tray, app.pid, SETTLE_LIMIT)
            auto_track = [label for label in settled if label.startswith('Auto Track:')]
            for labels in seen:
                if 'Sign In\u2026' in labels:
                    raise StepFailed('a signed-in start offered "Sign In\u2026": %r' % seen)
            first_signed_in = [labels for labels in seen if labels != STANDING][0]
            if [label for label in first_signed_in if label.startswith('Auto Track:')] != auto_track:
                raise StepFailed('the first signed-in menu %r is not the settled one %r' % (first_signed_in, settled))
            if exchanges(scenario.service) != 2:
                raise StepFailed('the start went through the browser again')

        # A workspace switch's save waits on the prompt.
        with steps.step('the collection locked, a workspace chosen in the activity window'):
            window = open_activity_window(tray, ACTIVITY)
            screen = Accessibility(app.pid)
            switcher = screen.wait_for('the workspace switcher', 'Workspace, Studio 2', 60, role='push button',
                                       window=ACTIVITY)
            lock_login_collection()
            # The list is a popup, which Qt keeps out of the accessibility tree: it is used with the
            # keyboard, its rows in order (Studio 2, the current one, then Studio 10).
            screen.click(switcher)
            time.sleep(1)
            for key in ('Tab', 'Tab', 'space'):
                xdotool('key', key)
                time.sleep(0.2)
            scenario.service.wait_for('the switch to Studio 10',
                                      r'GET /api/internal/workspaces/ws-studio-10/activity/context 200', 60)
        responsive_while_prompted(steps, tray, app, 'the switch\u2019s save', False)
        terminate_while_prompted(steps, app, 'the switch\u2019s save')
        with steps.step('the prompt left open is cancelled as a user would'):
            wait_until('the prompt cancelled', cancel_prompt, 60)

        # Sign Out's removal unlocks the collection first: a clear alone would skip the locked item.
        app = scenario.application(activity, accessible=True)
        with steps.step('signed in again through the start’s prompt, then Sign Out with the collection locked'):
            wait_until('"%s" shown' % PROMPT, prompt_shown, 60)
            answer_prompt(password)
            tray.wait_for_row(SIGNED_IN, 60)
            lock_login_collection()
            tray.click('Settings\u2026')
            screen = Accessibility(app.pid)
            sign_out = screen.wait_for('the settings’ "Sign Out"', 'Sign Out', 60, role='push button')
            screen.click(sign_out)
        responsive_while_prompted(steps, tray, app, 'Sign Out’s removal', False)
        with steps.step('answered, the saved sign-in is gone and nothing is said'):
            answer_prompt(password)
            wait_until('the sign-in gone from the keyring', lambda: not keyring_has_session(), 30)
            tray.wait_for_row('Sign In\u2026', 30)
            if screen.find('Signed out. Couldn\u2019t remove the saved sign-in from this computer.', exact=False):
                raise StepFailed('the removal was said to have failed')
            if app.terminate(60) != 0:
                raise StepFailed('the signed-out application did not end with status 0')


if __name__ == '__main__':
    main(run)
