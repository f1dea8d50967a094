#!/usr/bin/python3
'''End to end, timers: the real application against the development service on a private desktop
(run inside tests/env/with-desktop and tests/e2e/desktop-services). Browser sign-in through
xdg-open, the test browser and a second start of the application; a timer started from
"Start Again" and seen in the tray label; stopped; SIGTERM ends the application cleanly.
usage: timers_test.py <tallyvane-activity> <tallyvane-devservice> <bundle id>'''

import datetime
import json
import os
import sys
import tempfile

from tallyvane_e2e import (Application, DevService, StepFailed, Tray, keyring_has_session, main,
                           wait_until)

NOTE = 'Write the release notes'
RECENT_ROW = NOTE + ' \u00b7 Website'
WORKSPACE = 'ws-studio-2'


def iso(moment):
    return moment.strftime('%Y-%m-%dT%H:%M:%S.000Z')


def seeded_state(path):
    '''A service state with one completed entry today, which "Start Again" offers.'''
    now = datetime.datetime.now(datetime.timezone.utc)
    # Never before today's midnight (UTC), so the entry stays today's.
    start = max(now - datetime.timedelta(minutes=50), now.replace(hour=0, minute=0, second=1))
    end = start + datetime.timedelta(minutes=5)
    entry = {
        'id': 'e0a1b2c3-0000-4000-8000-000000000001', 'workspaceId': WORKSPACE,
        'clientId': 'c0a1b2c3-0000-4000-8000-000000000001', 'clientName': 'Acme',
        'projectId': 'a0a1b2c3-0000-4000-8000-000000000001', 'projectName': 'Website',
        'color': '#3366FF', 'billable': True, 'note': NOTE, 'status': 'completed',
        'startedAt': iso(start), 'endedAt': iso(end),
    }
    with open(path, 'w', encoding='utf-8') as out:
        json.dump({'entries': [entry]}, out)


def run(steps):
    activity, devservice, bundle = sys.argv[1:4]
    work = tempfile.mkdtemp(prefix='e2e-', dir=os.environ['HOME'])
    os.environ['TALLYVANE_BROWSER_LOG'] = os.path.join(work, 'browser.log')
    seeded_state(os.path.join(work, 'state.json'))
    service = DevService(devservice, os.path.join(work, 'service.log'),
                         ['--approve', '--state', os.path.join(work, 'state.json')])
    app = None
    try:
        tray = Tray()
        app = Application(activity, ['--server', service.origin], os.path.join(work, 'app.log'))

        with steps.step('the tray item is registered and offers sign-in'):
            wait_until('the tray item', lambda: tray.item_name(app.pid), 90)
            tray.wait_for_row('Sign In\u2026', 30)

        with steps.step('browser sign-in through xdg-open and a second start'):
            tray.click('Sign In\u2026')
            service.wait_for('the sign-in code exchanged', r'POST /api/internal/mac/exchange 200', 90)
            tray.wait_for_row('Start New Timer\u2026', 60)
            wait_until('the session in the keyring', keyring_has_session, 30)
            autostart = os.path.join(os.environ['XDG_CONFIG_HOME'], 'autostart', bundle + '.desktop')
            wait_until('launch at login turned on (%s)' % autostart, lambda: os.path.isfile(autostart), 30)

        with steps.step('a timer started from "Start Again" shows in the label'):
            tray.wait_for_row(RECENT_ROW, 60)
            tray.click(RECENT_ROW)
            service.wait_for('the timer started', r'POST /api/internal/workspaces/%s/timers/start 200' % WORKSPACE, 30)
            label = wait_until('a label with the elapsed time', lambda: (tray.label() or '').strip(), 30)
            if not any(c.isdigit() for c in label):
                raise StepFailed('the label %r shows no elapsed time' % label)
            print('  label: %r' % label)
            tray.wait_for_row('Stop Timer', 30)
            wait_until('the running timer in the menu', lambda: NOTE in tray.labels(), 30)

        with steps.step('the timer stops from the menu and the label goes'):
            tray.click('Stop Timer')
            service.wait_for('the timer stopped', r'POST /api/internal/workspaces/%s/timers/[-0-9a-f]+/stop 200' % WORKSPACE, 30)
            wait_until('the label gone', lambda: tray.label() is None, 30)
            tray.wait_for_row('No timer running', 30, enabled=False)

        with steps.step('SIGTERM ends the application cleanly'):
            status = app.terminate(60)
            if status != 0:
                raise StepFailed('the application ended with status %d' % status)
            socket = os.path.join(os.environ['XDG_RUNTIME_DIR'], bundle, 'instance.socket')
            if os.path.exists(socket):
                raise StepFailed('the instance socket was left behind')
    except StepFailed:
        for name in ('app.log', 'service.log', 'browser.log'):
            path = os.path.join(work, name)
            if os.path.exists(path):
                print('---- %s (last lines)' % name)
                with open(path, encoding='utf-8', errors='replace') as log:
                    print(''.join(log.readlines()[-400:]))
        raise
    finally:
        if app is not None:
            app.kill()
        service.stop()


if __name__ == '__main__':
    main(run)
