'''Drives the real application from outside, as a user and the desktop would: the development
service as a child process with its request log, the application as a child process, the tray
item and its menu over D-Bus (read through the test watcher of mocks/watcher.py), and the
keyring. Every wait is bounded and names what it waited for. Run with Debian's /usr/bin/python3
(python3-dbus).'''

import contextlib
import datetime
import json
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

import dbus
import dbus.bus

HERE = os.path.dirname(os.path.abspath(__file__))
SESSION_SCHEMA = 'app.tallyvane.activity.Session'


class StepFailed(Exception):
    pass


class NotYet(StepFailed):
    '''Something a wait may still see: the tray item between two registrations.'''


def wait_until(what, predicate, timeout):
    '''Polls `predicate` until it returns something true; raises StepFailed naming `what`.'''
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = predicate()
            if value:
                return value
        except dbus.DBusException as error:
            last_error = error
        except NotYet:
            pass
        if time.monotonic() >= deadline:
            detail = ' (last D-Bus error: %s)' % last_error.get_dbus_name() if last_error else ''
            raise StepFailed('timed out after %.0f s waiting for %s%s' % (timeout, what, detail))
        time.sleep(0.05)


class Steps:
    '''Numbered steps that print how long each took and which one failed.'''

    def __init__(self):
        self.number = 0
        self.started = time.monotonic()

    @contextlib.contextmanager
    def step(self, name):
        self.number += 1
        began = time.monotonic()
        print('step %d: %s ...' % (self.number, name), flush=True)
        try:
            yield
        except StepFailed as error:
            print('step %d FAILED: %s: %s' % (self.number, name, error), flush=True)
            raise
        print('step %d ok: %s (%.1f s)' % (self.number, name, time.monotonic() - began), flush=True)


class DevService:
    '''tallyvane-devservice on a free loopback port, its request log ("METHOD /path STATUS")
    kept in a file.'''

    def __init__(self, program, log_path, arguments=()):
        self.log_path = log_path
        self.log = open(log_path, 'w', encoding='utf-8')
        self.process = subprocess.Popen([program, *arguments], stdout=subprocess.PIPE, stderr=self.log, text=True)
        line = self.process.stdout.readline().strip()
        match = re.fullmatch(r'listening on (http://127\.0\.0\.1:\d+)', line)
        if not match:
            self.stop()
            raise StepFailed('the development service did not start: %r' % line)
        self.origin = match.group(1)

    def lines(self):
        with open(self.log_path, encoding='utf-8', errors='replace') as log:
            return [line.rstrip('\n') for line in log]

    def count(self, pattern):
        return sum(1 for line in self.lines() if re.fullmatch(pattern, line))

    def wait_for(self, what, pattern, timeout, after=0):
        '''Waits for more than `after` log lines matching `pattern` (a whole-line regex).'''
        return wait_until(what + ' (service log: ' + pattern + ')', lambda: self.count(pattern) > after, timeout)

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()


def sanitizer_environment():
    '''The environment with leak reports that name Qt's frames, so the suppressions of lsan.supp
    (Qt's own never-freed caches) match; harmless for a build without sanitizers.'''
    env = dict(os.environ)
    asan = env.get('ASAN_OPTIONS', '')
    env['ASAN_OPTIONS'] = (asan + ':' if asan else '') + 'fast_unwind_on_malloc=0'
    lsan = env.get('LSAN_OPTIONS', '')
    env['LSAN_OPTIONS'] = (lsan + ':' if lsan else '') + 'suppressions=' + os.path.join(HERE, 'lsan.supp')
    return env


class Application:
    '''tallyvane-activity as a child process, its output kept in a file.'''

    def __init__(self, program, arguments, log_path, accessible=False):
        self.program = program
        self.log = open(log_path, 'a', encoding='utf-8')
        self.started = time.time()
        env = sanitizer_environment()
        if accessible:
            env['QT_LINUX_ACCESSIBILITY_ALWAYS_ON'] = '1'
        self.process = subprocess.Popen([program, *arguments], stdout=self.log, stderr=subprocess.STDOUT, env=env)

    @property
    def pid(self):
        return self.process.pid

    def running(self):
        return self.process.poll() is None

    def terminate(self, timeout):
        '''SIGTERM; returns the exit status, or raises when the process outlives `timeout`.'''
        self.process.send_signal(signal.SIGTERM)
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise StepFailed('the application did not end within %.0f s of SIGTERM' % timeout)
        finally:
            self.log.close()

    def kill(self):
        if self.running():
            self.process.kill()
            self.process.wait()
        self.log.close()


def click_menu_row(menu, rows, label, what):
    '''Clicks the enabled row with this label in a dbusmenu. The menu can change between reading it
    and clicking (a finished timer renames a "Start Again" row's action); the application then
    refuses the stale row, and like a panel that has read the new layout, the click is tried again
    on the row now bearing the label.'''
    for attempt in range(5):
        found = [identifier for identifier, text, enabled in rows() if text == label and enabled]
        if not found:
            break
        try:
            menu().Event(found[0], 'clicked', dbus.Int32(0, variant_level=1),
                         dbus.UInt32(int(time.time()) & 0xFFFFFFFF))
            return
        except dbus.exceptions.DBusException as error:
            if 'No menu item' not in str(error) or attempt == 4:
                raise
        time.sleep(0.2)
    raise StepFailed('%s has no enabled row %r; it shows %r' % (what, label, [r[1] for r in rows()]))


class Tray:
    '''The application's tray item as a panel sees it.'''

    def __init__(self):
        self.bus = dbus.SessionBus()
        self.watcher = self.bus.get_object('org.kde.StatusNotifierWatcher', '/StatusNotifierWatcher')

    def registrations(self):
        '''Every registration so far as (seconds since the epoch, bus name).'''
        return [(float(at), str(name)) for at, name in
                self.watcher.Registrations(dbus_interface='org.tallyvane.Test')]

    def item_name(self, pid=None):
        '''The bus name of the newest registered item that is still on the bus.'''
        prefix = 'org.kde.StatusNotifierItem-' + ('%d-' % pid if pid is not None else '')
        for _, name in reversed(self.registrations()):
            # A Qt tray icon (the minimal tray program's) registers its connection's unique name: not our item.
            if not name.startswith(prefix):
                continue
            if self.bus.name_has_owner(name):
                return name
        return None

    def properties(self, name=None):
        '''The properties of the item under `name`, by default the current one.'''
        name = name or self.item_name()
        if name is None:
            raise NotYet('no tray item is registered')
        return self.bus.get_object(name, '/StatusNotifierItem').GetAll(
            'org.kde.StatusNotifierItem', dbus_interface='org.freedesktop.DBus.Properties')

    def label(self, name=None):
        '''The label text, or None while the item has no label.'''
        value = self.properties(name).get('XAyatanaLabel')
        return None if value is None else str(value)

    def _menu(self):
        name = self.item_name()
        if name is None:
            raise NotYet('no tray item is registered')
        path = self.bus.get_object(name, '/StatusNotifierItem').Get(
            'org.kde.StatusNotifierItem', 'Menu', dbus_interface='org.freedesktop.DBus.Properties')
        return dbus.Interface(self.bus.get_object(name, path), 'com.canonical.dbusmenu')

    def menu(self):
        '''The menu's rows as a panel would show them when opened: (id, label, enabled).'''
        menu = self._menu()
        menu.AboutToShow(0)
        _, layout = menu.GetLayout(0, -1, dbus.Array([], signature='s'))
        rows = []

        def walk(node):
            for child in node[2]:
                identifier, props = int(child[0]), child[1]
                if props.get('visible', True) and props.get('type', 'standard') != 'separator':
                    label = str(props.get('label', '')).replace('__', '\0').replace('_', '').replace('\0', '_')
                    rows.append((identifier, label, bool(props.get('enabled', True))))
                walk(child)

        walk(layout)
        return rows

    def labels(self):
        return [label for _, label, _ in self.menu()]

    def click(self, label):
        '''Clicks the enabled row with this label, as a panel does; fails when there is none.'''
        click_menu_row(self._menu, self.menu, label, 'the menu')

    def wait_for_row(self, label, timeout, enabled=True):
        try:
            return wait_until('the menu row %r' % label,
                              lambda: any(text == label and (on or not enabled) for _, text, on in self.menu()),
                              timeout)
        except StepFailed as error:
            raise StepFailed('%s; the menu shows %r' % (error, self.labels()))


WORKSPACE = 'ws-studio-2'
RECENT_NOTE = 'Write the release notes'
RECENT_ROW = RECENT_NOTE + ' \u00b7 Website'


def iso(moment):
    return moment.strftime('%Y-%m-%dT%H:%M:%S.000Z')


def write_seeded_state(path):
    '''A service state with one completed entry of today, which "Start Again" offers as
    RECENT_ROW.'''
    now = datetime.datetime.now(datetime.timezone.utc)
    # Never before today's midnight (UTC), so the entry stays today's.
    start = max(now - datetime.timedelta(minutes=50), now.replace(hour=0, minute=0, second=1))
    end = start + datetime.timedelta(minutes=5)
    entry = {
        'id': 'e0a1b2c3-0000-4000-8000-000000000001', 'workspaceId': WORKSPACE,
        'clientId': 'c0a1b2c3-0000-4000-8000-000000000001', 'clientName': 'Acme',
        'projectId': 'a0a1b2c3-0000-4000-8000-000000000001', 'projectName': 'Website',
        'color': '#3366FF', 'billable': True, 'note': RECENT_NOTE, 'status': 'completed',
        'startedAt': iso(start), 'endedAt': iso(end),
    }
    with open(path, 'w', encoding='utf-8') as out:
        json.dump({'entries': [entry]}, out)


class Accessibility:
    '''The application's windows as a screen reader sees them, over the AT-SPI bus (the
    application runs with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1): elements are found by role and
    accessible name, and used through real pointer events at their place on the screen.'''

    ROOT = '/org/a11y/atspi/accessible/root'
    ACCESSIBLE = 'org.a11y.atspi.Accessible'

    def __init__(self, pid):
        self.pid = pid
        session = dbus.SessionBus()
        address = session.get_object('org.a11y.Bus', '/org/a11y/bus').GetAddress(dbus_interface='org.a11y.Bus')
        self.bus = dbus.bus.BusConnection(address)

    def _application(self):
        registry = self.bus.get_object('org.a11y.atspi.Registry', self.ROOT)
        for name, _ in registry.GetChildren(dbus_interface=self.ACCESSIBLE):
            try:
                pid = self.bus.get_object('org.freedesktop.DBus', '/org/freedesktop/DBus').GetConnectionUnixProcessID(
                    name, dbus_interface='org.freedesktop.DBus')
            except dbus.DBusException:
                continue
            if pid == self.pid:
                return str(name)
        return None

    def _property(self, name, path, key):
        return self.bus.get_object(name, path).Get(self.ACCESSIBLE, key, dbus_interface=dbus.PROPERTIES_IFACE)

    def elements(self, window=None, with_states=False):
        '''Every shown element as (name, role name, (x, y, width, height)), under the window
        titled `window` when given; with its first word of states when asked.'''
        application = self._application()
        if application is None:
            return []
        found = []

        def walk(path, depth, inside):
            node = self.bus.get_object(application, path)
            try:
                name = str(self._property(application, path, 'Name'))
                role = str(node.GetRoleName(dbus_interface=self.ACCESSIBLE))
                states = node.GetState(dbus_interface=self.ACCESSIBLE)
            except dbus.DBusException:
                return
            showing = bool(states[0] & (1 << 25)) if len(states) else False
            if depth == 1:
                inside = window is None or name == window
            if depth > 0 and not showing:
                return
            if inside and depth > 1:
                try:
                    extents = node.GetExtents(dbus.UInt32(0), dbus_interface='org.a11y.atspi.Component')
                    place = tuple(int(v) for v in extents)
                    found.append((name, role, place, int(states[0])) if with_states else (name, role, place))
                except dbus.DBusException:
                    pass
            if depth > 40:
                return
            try:
                children = node.GetChildren(dbus_interface=self.ACCESSIBLE)
            except dbus.DBusException:
                return
            for _, child in children:
                walk(str(child), depth + 1, inside)

        walk(self.ROOT, 0, window is None)
        return found

    def find(self, name, role=None, window=None, exact=True):
        '''The first shown element whose name is `name` (or starts with it), or None.'''
        for element in self.elements(window):
            matches = element[0] == name if exact else element[0].startswith(name)
            if matches and (role is None or element[1] == role) and element[2][2] > 0:
                return element
        return None

    def wait_for(self, what, name, timeout, role=None, window=None, exact=True):
        return wait_until(what, lambda: self.find(name, role, window, exact), timeout)

    @staticmethod
    def centre(element):
        x, y, width, height = element[2]
        return x + width // 2, y + height // 2

    def click(self, element):
        x, y = self.centre(element)
        # Without --sync: it waits for a move that never comes when the pointer is already there.
        xdotool('mousemove', str(x), str(y))
        time.sleep(0.1)
        xdotool('click', '1')

    def enabled(self, element):
        '''Whether the shown element at the same place with the same name is enabled.'''
        for name, role, extents, states in self.elements(with_states=True):
            if name == element[0] and extents == element[2]:
                return bool(states & (1 << 8))
        return False

    def drag_from(self, x, y, dy, steps=8):
        '''Presses at (x, y), moves the pointer `dy` pixels down in small steps and releases it
        there.'''
        xdotool('mousemove', str(x), str(y))
        time.sleep(0.1)
        xdotool('mousedown', '1')
        for step in range(1, steps + 1):
            xdotool('mousemove', '--sync', str(x), str(y + dy * step // steps))
            time.sleep(0.05)
        xdotool('mouseup', '1')


def xdotool(*arguments):
    '''xdotool's output, or '' when it fails.'''
    try:
        result = subprocess.run(['xdotool', *arguments], capture_output=True, text=True, timeout=10)
    except subprocess.TimeoutExpired:
        return ''
    return result.stdout.strip() if result.returncode == 0 else ''


def window_named(title):
    '''The first X window with exactly this title, or ''.'''
    found = xdotool('search', '--name', '^%s$' % re.escape(title))
    return found.split()[0] if found else ''


def window_box(window):
    '''A window's place on the screen as (x, y, width, height).'''
    geometry = xdotool('getwindowgeometry', '--shell', window)
    values = dict(line.split('=', 1) for line in geometry.splitlines() if '=' in line)
    return int(values['X']), int(values['Y']), int(values['WIDTH']), int(values['HEIGHT'])


def scrolled_into_view(find, window, what, top=80, bottom=30):
    '''The element `find()` answers, after turning the wheel over `window` as a user would (up for
    an element above the view, down otherwise) until all of it shows at least `top` pixels below the
    window's top and `bottom` pixels above its bottom.'''
    x, y, width, height = window_box(window)
    for _ in range(60):
        element = find()
        if element:
            upper, lower = element[2][1], element[2][1] + element[2][3]
            if upper >= y + top and lower <= y + height - bottom:
                return element
        xdotool('mousemove', str(x + width // 2), str(y + height // 2))
        xdotool('click', '4' if element and upper < y + top else '5')
        time.sleep(0.1)
    raise StepFailed('%s never came into view' % what)


def window_state(window):
    '''The ICCCM state of a window ("Normal", "Iconic"), or '' when it has none.'''
    result = subprocess.run(['xprop', '-id', window, 'WM_STATE'], capture_output=True, text=True, timeout=10)
    match = re.search(r'window state: (\w+)', result.stdout)
    return match.group(1) if match else ''


def activate(window, what):
    '''Makes `window` the active one, as a click on it would.'''
    wait_until(what + ' active',
               lambda: xdotool('windowactivate', '--sync', window) is not None and xdotool('getactivewindow') == window,
               30)


def open_activity_window(tray, title='Tallyvane'):
    '''The activity window opened from the tray's "Open Tallyvane", shown and active.'''
    tray.click('Open Tallyvane')
    window = wait_until('the activity window', lambda: window_named(title), 60)
    wait_until('the activity window shown', lambda: window_state(window) == 'Normal', 30)
    activate(window, 'the activity window')
    return window


ONBOARDING = 'Welcome to Tallyvane'


def sign_in(steps, tray, service, app, bundle):
    '''The steps from a fresh start to a signed-in application: the tray item registers and offers
    sign-in; its "Sign In…" brings the onboarding window forward, whose default button opens the
    authorize page through xdg-open in the test browser, whose callback reaches the running
    application through a second start.'''
    with steps.step('the tray item is registered and offers sign-in'):
        wait_until('the tray item', lambda: tray.item_name(app.pid), 90)
        tray.wait_for_row('Sign In\u2026', 30)

    with steps.step('browser sign-in from the onboarding window, through xdg-open and a second start'):
        tray.click('Sign In\u2026')
        window = wait_until('the onboarding window', lambda: window_named(ONBOARDING), 60)
        wait_until('the onboarding window shown', lambda: window_state(window) == 'Normal', 30)
        activate(window, 'the onboarding window')
        xdotool('key', '--clearmodifiers', 'Return')
        service.wait_for('the sign-in code exchanged', r'POST /api/internal/mac/exchange 200', 90)
        tray.wait_for_row('Start New Timer\u2026', 60)
        wait_until('the session in the keyring', keyring_has_session, 30)
        autostart = os.path.join(os.environ['XDG_CONFIG_HOME'], 'autostart', bundle + '.desktop')
        wait_until('launch at login turned on (%s)' % autostart, lambda: os.path.isfile(autostart), 30)


def click_until(screen, element, what, predicate, timeout=30):
    '''Clicks `element` (or what the callable `element` finds at that moment, as a refresh may move
    it) until `predicate` holds: the first click on a window the window manager has not yet
    focused may only focus it.'''
    def clicked():
        found = element() if callable(element) else element
        if found is None:
            return None
        screen.click(found)
        return wait_until(what, predicate, 5)
    return wait_until(what, lambda: quietly(clicked), timeout)


def quietly(attempt):
    '''What `attempt()` answers, or None when it fails a step.'''
    try:
        return attempt()
    except StepFailed:
        return None


def onboarding_in_front(tray):
    '''The onboarding window shown and active: raised at its screen step by the tray's "Set Up Auto
    Track…" when the menu offers it (after the sign-in it is open there anyway).'''
    if 'Set Up Auto Track\u2026' in tray.labels():
        tray.click('Set Up Auto Track\u2026')
    window = wait_until('the onboarding window', lambda: window_named(ONBOARDING), 60)
    wait_until('the onboarding window shown', lambda: window_state(window) == 'Normal', 30)
    activate(window, 'the onboarding window')
    return window


def allow_screen_access(tray):
    '''Auto Track turned on as a user does it on X11: the onboarding's screen step asks first, and
    its default button, "Allow Screen Access" (Return), gives the application screen access; the
    test capture follows and Auto Track is on. Gives the onboarding window, left on its last step.'''
    window = onboarding_in_front(tray)
    xdotool('key', '--clearmodifiers', 'Return')
    tray.wait_for_row('Auto Track: On', 120, enabled=False)
    return window


def auto_track_on(tray):
    '''Auto Track on: through the setup's choice while the menu offers the setup (screen access
    given once stays given, so a later start is on by itself), then on.'''
    if 'Set Up Auto Track\u2026' in tray.labels():
        allow_screen_access(tray)
    tray.wait_for_row('Auto Track: On', 120, enabled=False)


def print_logs(folder, names, lines=400):
    for name in names:
        path = os.path.join(folder, name)
        if os.path.exists(path):
            print('---- %s (last lines)' % name)
            with open(path, encoding='utf-8', errors='replace') as log:
                print(''.join(log.readlines()[-lines:]))


def keyring_has_session():
    '''Whether the keyring holds a sign-in of the application (the secret itself is not read).'''
    bus = dbus.SessionBus()
    service = dbus.Interface(bus.get_object('org.freedesktop.secrets', '/org/freedesktop/secrets'),
                             'org.freedesktop.Secret.Service')
    unlocked, locked = service.SearchItems({'xdg:schema': SESSION_SCHEMA})
    return len(unlocked) + len(locked) > 0


class Scenario:
    '''One run: a scratch folder under $HOME, the development service over the seeded state, and
    what the run starts later (the application, test windows) kept to be ended however the run
    ends. On a failed step the logs are printed, then whatever `on_failure` holds.'''

    LOGS = ('app.log', 'service.log', 'browser.log')

    def __init__(self, devservice):
        self.work = tempfile.mkdtemp(prefix='e2e-', dir=os.environ['HOME'])
        os.environ['TALLYVANE_BROWSER_LOG'] = os.path.join(self.work, 'browser.log')
        self.state_path = os.path.join(self.work, 'state.json')
        write_seeded_state(self.state_path)
        self.service = DevService(devservice, os.path.join(self.work, 'service.log'),
                                  ['--approve', '--state', self.state_path])
        self.on_failure = None
        self._kept = []

    def application(self, program, accessible=False):
        '''Starts the application against this run's service.'''
        return self.keep(Application(program, ['--server', self.service.origin],
                                     os.path.join(self.work, 'app.log'), accessible=accessible))

    def keep(self, process):
        '''Ends `process` (anything with kill(); a child process is also reaped) when the run ends.'''
        self._kept.append(process)
        return process

    def __enter__(self):
        return self

    def __exit__(self, kind, error, trace):
        try:
            if kind is not None and issubclass(kind, StepFailed):
                print_logs(self.work, self.LOGS)
                if self.on_failure is not None:
                    self.on_failure()
        finally:
            for process in reversed(self._kept):
                process.kill()
                if isinstance(process, subprocess.Popen):
                    process.wait()
            self.service.stop()
        return False


def main(run):
    '''Runs `run(steps)`, printing the failing step; exits non-zero on failure.'''
    steps = Steps()
    try:
        run(steps)
    except StepFailed:
        sys.exit(1)
    print('all %d steps passed in %.1f s' % (steps.number, time.monotonic() - steps.started), flush=True)
