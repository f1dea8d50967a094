#!/usr/bin/python3
'''End to end, timers: the real application against the development service on a private desktop
(run inside tests/env/with-desktop and tests/e2e/desktop-services). Browser sign-in through
xdg-open, the test browser and a second start of the application; a timer started from
"Start Again" and seen in the tray label; stopped; SIGTERM ends the application cleanly.
usage: timers_test.py <tallyvane-activity> <tallyvane-devservice> <bundle id>'''

import os
import sys

sys.dont_write_bytecode = True  # nothing is written into the source tree

from tallyvane_e2e import (RECENT_NOTE, RECENT_ROW, WORKSPACE, Scenario, StepFailed, Tray, main, sign_in, wait_until)


def run(steps):
    activity, devservice, bundle = sys.argv[1:4]
    with Scenario(devservice) as scenario:
        service = scenario.service
        tray = Tray()
        app = scenario.application(activity)
        sign_in(steps, tray, service, app, bundle)

        with steps.step('a timer started from "Start Again" shows in the label'):
            tray.wait_for_row(RECENT_ROW, 60)
            tray.click(RECENT_ROW)
            service.wait_for('the timer started', r'POST /api/internal/workspaces/%s/timers/start 200' % WORKSPACE, 30)
            label = wait_until('a label with the elapsed time', lambda: (tray.label() or '').strip(), 30)
            if not any(c.isdigit() for c in label):
                raise StepFailed('the label %r shows no elapsed time' % label)
            tray.wait_for_row('Stop Timer', 30)
            wait_until('the running timer in the menu', lambda: RECENT_NOTE in tray.labels(), 30)

        with steps.step('the timer stops from the menu and the label goes'):
            tray.click('Stop Timer')
            service.wait_for('the timer stopped',
                             r'POST /api/internal/workspaces/%s/timers/[-0-9a-f]+/stop 200' % WORKSPACE, 30)
            wait_until('the label gone', lambda: tray.label() is None, 30)
            tray.wait_for_row('No timer running', 30, enabled=False)

        with steps.step('SIGTERM ends the application cleanly'):
            status = app.terminate(60)
            if status != 0:
                raise StepFailed('the application ended with status %d' % status)
            socket = os.path.join(os.environ['XDG_RUNTIME_DIR'], bundle, 'instance.socket')
            if os.path.exists(socket):
                raise StepFailed('the instance socket was left behind')


if __name__ == '__main__':
    main(run)
