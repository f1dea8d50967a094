#!/usr/bin/python3
'''End to end, scripts/run as a newcomer uses it: in a run folder that has never been used
(TALLYVANE_RUN_HOME) with this build's programs (TALLYVANE_RUN_BUILD, so nothing is built), the
script starts the development service and the application; the tray item comes, browser sign-in
goes through the service's own "Continue" page; Ctrl+C (SIGINT to the script's process group)
stops everything; a second run at once keeps the service's port, so the build's origin and the
sign-in in the keyring still hold.
usage: run_script_test.py <scripts/run> <build folder>'''

import os
import re
import signal
import socket
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # nothing is written into the source tree

from tallyvane_e2e import (ONBOARDING, StepFailed, Tray, activate, keyring_has_session, main,
                           print_logs, sanitizer_environment, wait_until, window_named, window_state, xdotool)


class Run:
    '''One scripts/run in a process group of its own, as a terminal runs it, its output in a file.'''

    def __init__(self, script, build, home, log_path):
        self.home = home
        self.log_path = log_path
        env = sanitizer_environment()
        env['TALLYVANE_RUN_HOME'] = home
        env['TALLYVANE_RUN_BUILD'] = build
        self.log = open(log_path, 'w', encoding='utf-8')
        self.process = subprocess.Popen([script], stdout=self.log, stderr=subprocess.STDOUT, env=env,
                                        start_new_session=True)

    def output(self):
        with open(self.log_path, encoding='utf-8', errors='replace') as log:
            return log.read()

    def origin(self):
        '''The service's origin as the script announced it, once it has.'''
        if self.process.poll() is not None:
            raise StepFailed('scripts/run ended with status %d:\n%s' % (self.process.returncode, self.output()))
        found = re.findall(r'^run: development service at (http://127\.0\.0\.1:(\d+))', self.output(), re.M)
        return found[-1] if found else None

    def service_log(self):
        with open(os.path.join(self.home, 'devservice.log'), encoding='utf-8', errors='replace') as log:
            return log.read()

    def interrupt(self, timeout):
        '''Ctrl+C: SIGINT to the whole process group; waits until the script and everything it
        started have ended.'''
        group = self.process.pid
        os.killpg(group, signal.SIGINT)
        try:
            self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise StepFailed('scripts/run still runs %d s after Ctrl+C' % timeout)

        def group_gone():
            try:
                os.killpg(group, 0)
            except ProcessLookupError:
                return True
            return False

        wait_until('everything scripts/run started ended', group_gone, timeout)
        self.log.close()

    def kill(self):
        try:
            os.killpg(self.process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.process.wait()
        self.log.close()


def close_a_connection_from_the_service(port):
    '''One request the service answers and then closes first, as it does the application's: the
    service's end of the connection stays in TIME-WAIT on the port after it has stopped.'''
    with socket.create_connection(('127.0.0.1', port), timeout=30) as connection:
        connection.sendall(b'GET /app HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n')
        # Read until the service has closed its end; only then is ours closed.
        while connection.recv(4096):
            pass


def forget_the_link_handler():
    '''As the README tells users: delete the handler's launcher entry and its line in mimeapps.list,
    then update-desktop-database; the desktop then opens the scheme with nothing.'''
    applications = os.path.join(os.environ['XDG_DATA_HOME'], 'applications')
    entry = os.path.join(applications, 'app.tallyvane.activity.desktop')
    with open(entry, encoding='utf-8') as launcher:
        schemes = re.findall(r'x-scheme-handler/([A-Za-z0-9.+-]+)', launcher.read())
    if not schemes:
        raise StepFailed('the link handler names no scheme')
    os.remove(entry)
    mimeapps = os.path.join(os.environ['XDG_CONFIG_HOME'], 'mimeapps.list')
    with open(mimeapps, encoding='utf-8') as listed:
        lines = listed.readlines()
    with open(mimeapps, 'w', encoding='utf-8') as listed:
        listed.writelines(line for line in lines if 'app.tallyvane.activity.desktop' not in line)
    subprocess.run(['update-desktop-database', applications], check=True)
    with open(os.path.join(applications, 'mimeinfo.cache'), encoding='utf-8') as cache:
        if 'app.tallyvane.activity.desktop' in cache.read():
            raise StepFailed('mimeinfo.cache still names the removed handler')
    for scheme in schemes:
        default = subprocess.run(['xdg-mime', 'query', 'default', 'x-scheme-handler/' + scheme],
                                 capture_output=True, text=True).stdout.strip()
        if default:
            raise StepFailed('x-scheme-handler/%s still opens with %r' % (scheme, default))


def run(steps):
    script, build = sys.argv[1:3]
    work = tempfile.mkdtemp(prefix='run-script-', dir=os.environ['HOME'])
    home = os.path.join(work, 'never-used-run-folder')
    tray = Tray()
    current = None
    try:
        with steps.step('scripts/run starts in a run folder that has never been used'):
            current = Run(script, build, home, os.path.join(work, 'run-1.log'))
            origin = wait_until('the development service announced', current.origin, 120)
            port = origin[1]
            with open(os.path.join(home, 'devservice-port'), encoding='utf-8') as kept:
                if kept.read().strip() != port:
                    raise StepFailed('the kept port is not the one the service listens on')
            wait_until('the tray item', tray.item_name, 120)
            tray.wait_for_row('Sign In\u2026', 60)

        with steps.step('browser sign-in through the service\'s "Continue" page'):
            tray.click('Sign In\u2026')
            window = wait_until('the onboarding window', lambda: window_named(ONBOARDING), 60)
            wait_until('the onboarding window shown', lambda: window_state(window) == 'Normal', 30)
            activate(window, 'the onboarding window')
            xdotool('key', '--clearmodifiers', 'Return')
            wait_until('the sign-in code exchanged',
                       lambda: 'POST /api/internal/mac/exchange 200' in current.service_log(), 90)
            tray.wait_for_row('Start New Timer\u2026', 60)
            wait_until('the session in the keyring', keyring_has_session, 30)

        with steps.step('Ctrl+C stops the script, the application and the service'):
            close_a_connection_from_the_service(int(port))
            current.interrupt(120)

        with steps.step('a second run at once keeps the port and the sign-in'):
            current = Run(script, build, home, os.path.join(work, 'run-2.log'))
            again = wait_until('the development service announced again', current.origin, 120)
            if again[1] != port:
                raise StepFailed('the second run moved the service from port %s to %s' % (port, again[1]))
            wait_until('the tray item of the second run', tray.item_name, 120)
            tray.wait_for_row('Start New Timer\u2026', 90)
            if 'Sign In\u2026' in tray.labels():
                raise StepFailed('the second run offers to sign in again: %r' % tray.labels())
            if 'POST /api/internal/mac/exchange' in current.service_log():
                raise StepFailed('the second run signed in again')

        with steps.step('Ctrl+C stops the second run'):
            current.interrupt(120)
            current = None

        with steps.step("the README's removal of the link handler leaves the desktop without it"):
            forget_the_link_handler()
    except StepFailed:
        print_logs(work, ['run-1.log', 'run-2.log'])
        print_logs(home, ['devservice.log'], 80)
        raise
    finally:
        if current is not None:
            current.kill()


if __name__ == '__main__':
    main(run)
