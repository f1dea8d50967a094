#!/usr/bin/python3
'''End to end, the tray item readable on light and dark panels whatever the application's colour
scheme: the real application (inside tests/env/with-desktop and tests/e2e/desktop-services, the
latter with TALLYVANE_TEST_WATCHER=none) in xfce4-panel's status tray and mate-panel's notification
area, each panel light, and dark in its own ways: xfce4-panel's dark mode (only the panel is dark;
the portal still says light) and a dark desktop theme given to the panel process alone. The
application's scheme comes from a desktop portal on the session bus (python3-dbusmock), light and
then dark. For each panel the item is looked at idle and, where the panel draws the icon while a
timer runs (xfce4-panel; mate-panel then draws the label instead), with a running timer: in a
screenshot of the panel, the pixels standing out from the panel's ground by 3:1 or more must close
a ring around the glyph's dial. With TALLYVANE_SCREENSHOTS naming a folder, one picture of each
panel's strips is saved there.
usage: panel_contrast_test.py <tallyvane-activity> <tallyvane-devservice> <bundle id>'''

import os
import subprocess
import sys
import time

import dbus

sys.dont_write_bytecode = True  # nothing is written into the source tree

from tallyvane_e2e import RECENT_ROW, WORKSPACE, Scenario, StepFailed, main, sign_in, wait_until
from panels import WATCHER, PanelTray, end_panel, write_xfce_panel

PORTAL = 'org.freedesktop.portal.Desktop'
SCREEN_WIDTH = 1280
# The top panel's height: xfce4-panel's as configured below, mate-panel's default.
HEIGHTS = {'xfce': 32, 'mate': 25}
LEAST_CONTRAST = 3.0
# A dial whose outline is closed all round encloses its inside, 15 to 30 % of the glyph's box as
# panels draw it; one open anywhere encloses nothing.
LEAST_ENCLOSED = 0.12


# (name, panel, xfce4-panel's dark mode, desktop theme of the panel process); mate-panel's dark
# theme, once given to the bus for its applets, stays there for the panels after it.
PANELS = (
    ('mate-light', 'mate', False, None),
    ('mate-dark-theme', 'mate', False, 'Adwaita:dark'),
    ('xfce-light', 'xfce', False, None),
    ('xfce-dark-mode', 'xfce', True, None),
    ('xfce-dark-theme', 'xfce', False, 'Adwaita:dark'),
)
# The portal's "color-scheme": 1 dark, 2 light.
SCHEMES = (('light', 2), ('dark', 1))



class Portal:
    '''The desktop portal's Settings, answering the colour scheme it is given.'''

    def __init__(self, work):
        self.log = open(os.path.join(work, 'portal.log'), 'w', encoding='utf-8')
        self.process = subprocess.Popen(['/usr/bin/python3', '-m', 'dbusmock', '--session', PORTAL,
                                         '/org/freedesktop/portal/desktop', 'org.freedesktop.portal.Settings'],
                                        stdout=self.log, stderr=subprocess.STDOUT)
        bus = dbus.SessionBus()
        wait_until('the portal', lambda: bus.name_has_owner(PORTAL), 30)
        self.mock = dbus.Interface(bus.get_object(PORTAL, '/org/freedesktop/portal/desktop'),
                                   'org.freedesktop.DBus.Mock')

    def answer(self, scheme):
        self.mock.AddMethod('org.freedesktop.portal.Settings', 'Read', 'ss', 'v',
                            "ret = dbus.UInt32(%d) if args[1] == 'color-scheme' else True" % scheme)

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.log.close()


class Panel:
    '''One panel at the top of the screen, light or dark, its output kept in a file.'''

    def __init__(self, work, name, kind, dark_mode, theme):
        self.kind = kind
        bus = dbus.SessionBus()
        if kind == 'xfce':
            write_xfce_panel(HEIGHTS['xfce'])
            # xfconfd reads the file once and outlives the panel: set the dark mode through it.
            subprocess.run(['xfconf-query', '-c', 'xfce4-panel', '-p', '/panels/dark-mode', '-n', '-t', 'bool',
                            '-s', 'true' if dark_mode else 'false'], check=True, timeout=30)
        env = dict(os.environ)
        if theme:
            env['GTK_THEME'] = theme
            if kind == 'mate':
                # mate-panel's applets, the notification area among them, are started by the bus.
                bus.get_object('org.freedesktop.DBus', '/org/freedesktop/DBus').UpdateActivationEnvironment(
                    {'GTK_THEME': theme}, dbus_interface='org.freedesktop.DBus')
        self.log = open(os.path.join(work, name + '-panel.log'), 'w', encoding='utf-8')
        self.process = subprocess.Popen(['xfce4-panel' if kind == 'xfce' else 'mate-panel'], stdout=self.log,
                                        stderr=subprocess.STDOUT, env=env)
        daemon = bus.get_object('org.freedesktop.DBus', '/org/freedesktop/DBus')

        def watcher_of_this_panel():
            try:
                return daemon.GetConnectionUnixProcessID(WATCHER, dbus_interface='org.freedesktop.DBus')
            except dbus.DBusException:
                return None
        self.tray_pid = wait_until('the %s panel\u2019s StatusNotifierWatcher' % name, watcher_of_this_panel, 60)

    def kill(self):
        '''Ends the panel and waits until its tray has left the bus.'''
        end_panel(self.process)
        # xfce4-panel's tray runs in a wrapper process of its own, which ends with the panel.
        bus = dbus.SessionBus()
        wait_until('the panel\u2019s tray gone', lambda: not bus.name_has_owner(WATCHER), 30)
        self.log.close()


class Strip:
    '''A screenshot of the panel at the top of the screen, as rows of (r, g, b).'''

    def __init__(self, path, height):
        width = SCREEN_WIDTH
        subprocess.run(['import', '-window', 'root', '-crop', '%dx%d+0+0' % (width, height), '+repage', path],
                       check=True, timeout=60)
        raw = subprocess.run(['convert', path, '-depth', '8', 'rgb:-'], check=True, capture_output=True,
                             timeout=60).stdout
        self.path, self.width, self.height = path, width, height
        self.rows = [[tuple(raw[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)]
                     for y in range(height)]

    def at(self, x, y):
        return self.rows[y][x]


def luminance(pixel):
    def linear(channel):
        c = channel / 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(c) for c in pixel)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(first, second):
    a, b = sorted((luminance(first), luminance(second)))
    return (b + 0.05) / (a + 0.05)


def neighbours(x, y, width, height, diagonal):
    steps = ((1, 0), (-1, 0), (0, 1), (0, -1))
    if diagonal:
        steps += ((1, 1), (1, -1), (-1, 1), (-1, -1))
    for dx, dy in steps:
        if 0 <= x + dx < width and 0 <= y + dy < height:
            yield x + dx, y + dy


def item_box(empty, shown):
    '''The box (left, top, right, bottom; inclusive) of the largest group of touching pixels at
    least 8 by 8 that changed since the panel was empty: the glyph (mate-panel's handle, a column of
    dots, moves too, and its clock's digits change by themselves, one by one).'''
    changed = {(x, y) for y in range(shown.height) for x in range(shown.width) if shown.at(x, y) != empty.at(x, y)}
    best = []
    seen = set()
    for start in changed:
        if start in seen:
            continue
        group, todo = [], [start]
        seen.add(start)
        while todo:
            point = todo.pop()
            group.append(point)
            for other in neighbours(*point, shown.width, shown.height, True):
                if other in changed and other not in seen:
                    seen.add(other)
                    todo.append(other)
        xs, ys = [x for x, _ in group], [y for _, y in group]
        if len(group) > len(best) and max(xs) - min(xs) >= 7 and max(ys) - min(ys) >= 7:
            best = group
    if len(best) < 20:
        return None
    xs, ys = [x for x, _ in best], [y for _, y in best]
    return min(xs), min(ys), max(xs), max(ys)


def ground(empty, box):
    '''The panel's colour around the item: the commonest one just outside its box.'''
    left, top, right, bottom = box
    counts = {}
    for y in range(max(0, top - 4), min(empty.height, bottom + 5)):
        for x in range(max(0, left - 4), min(empty.width, right + 5)):
            if not (left <= x <= right and top <= y <= bottom):
                counts[empty.at(x, y)] = counts.get(empty.at(x, y), 0) + 1
    return max(counts, key=counts.get)


def enclosed_share(shown, box, panel):
    '''The share of the item's box that the pixels reaching LEAST_CONTRAST against the panel
    enclose: what cannot be reached from outside the box without crossing one of them.'''
    left, top, right, bottom = box
    x0, y0 = max(0, left - 2), max(0, top - 2)
    x1, y1 = min(shown.width - 1, right + 2), min(shown.height - 1, bottom + 2)
    width, height = x1 - x0 + 1, y1 - y0 + 1
    strong = {(x, y) for y in range(height) for x in range(width)
              if contrast(shown.at(x0 + x, y0 + y), panel) >= LEAST_CONTRAST}
    outside = set()
    todo = [(x, y) for y in range(height) for x in range(width)
            if (x in (0, width - 1) or y in (0, height - 1)) and (x, y) not in strong]
    outside.update(todo)
    while todo:
        point = todo.pop()
        for other in neighbours(*point, width, height, False):
            if other not in strong and other not in outside:
                outside.add(other)
                todo.append(other)
    enclosed = width * height - len(strong) - len(outside)
    return enclosed / ((right - left + 1) * (bottom - top + 1)), len(strong)


def settled_item(empty, path, height, differs_from=None, timeout=60):
    '''The strip once the item is drawn and two shots a second apart agree (and, when given, it is
    no longer drawn as in `differs_from`), with the item's box.'''
    deadline = time.monotonic() + timeout
    last = None
    while True:
        shown = Strip(path, height)
        box = item_box(empty, shown)
        if box is not None and last is not None and shown.rows == last.rows and \
                (differs_from is None or shown.rows != differs_from.rows):
            return shown, box
        if time.monotonic() > deadline:
            raise StepFailed('the item was not drawn steadily in the panel (%s)' % path)
        last = shown if box is not None else None
        time.sleep(1)


def check(shown, empty, box, what):
    panel = ground(empty, box)
    share, strong = enclosed_share(shown, box, panel)
    print('%s: panel #%02x%02x%02x, item box %dx%d, %d pixels at %.0f:1 or more enclosing %.0f %% of the box'
          % (what, *panel, box[2] - box[0] + 1, box[3] - box[1] + 1, strong, LEAST_CONTRAST, share * 100),
          flush=True)
    return None if share >= LEAST_ENCLOSED else '%s (%.0f %% enclosed)' % (what, share * 100)


def crop(shown, kind, path):
    '''The panel's strip where the item is, for people to look at: xfce4-panel's left end,
    mate-panel's right end with the clock.'''
    width = 160 if kind == 'xfce' else 330
    left = 0 if kind == 'xfce' else shown.width - width
    subprocess.run(['convert', shown.path, '-crop', '%dx%d+%d+0' % (width, shown.height, left), '+repage', path],
                   check=True, timeout=60)


def settled_strip(path, height, timeout=60):
    '''The strip once two shots a second apart agree: the panel has drawn all it holds.'''
    deadline = time.monotonic() + timeout
    last = Strip(path, height)
    while True:
        time.sleep(1)
        shown = Strip(path, height)
        if shown.rows == last.rows:
            return shown
        if time.monotonic() > deadline:
            raise StepFailed('the panel kept changing')
        last = shown


def run(steps):
    activity, devservice, bundle = sys.argv[1:4]
    folder = os.environ.get('TALLYVANE_SCREENSHOTS')
    failures = []
    timers = 0
    with Scenario(devservice) as scenario:
        work, service = scenario.work, scenario.service
        portal = scenario.keep(Portal(work))
        signed_in = False
        for name, kind, dark_mode, theme in PANELS:
            height = HEIGHTS[kind]
            crops = []
            with steps.step('the %s panel started' % name):
                panel = scenario.keep(Panel(work, name, kind, dark_mode, theme))
                empty = settled_strip(os.path.join(work, name + '-empty.png'), height)

            for scheme, value in SCHEMES:
                row = '%s panel, %s scheme' % (name, scheme)
                portal.answer(value)
                app = scenario.application(activity)
                tray = PanelTray()
                if not signed_in:
                    sign_in(steps, tray, service, app, bundle)
                    signed_in = True

                with steps.step('%s: the idle item stands out' % row):
                    tray.wait_for_row(RECENT_ROW, 60)
                    idle, box = settled_item(empty, os.path.join(work, '%s-%s-idle.png' % (name, scheme)), height)
                    failures.append(check(idle, empty, box, row + ', idle'))
                    crops.append(os.path.join(work, '%s-%s-idle-crop.png' % (name, scheme)))
                    crop(idle, kind, crops[-1])

                with steps.step('%s: with a running timer, %s' % (row, 'the item stands out' if kind == 'xfce' else
                                                                  'the label takes the item\u2019s place')):
                    tray.click(RECENT_ROW)
                    service.wait_for('the timer started',
                                     r'POST /api/internal/workspaces/%s/timers/start 200' % WORKSPACE, 30,
                                     after=timers)
                    timers += 1
                    shot = os.path.join(work, '%s-%s-running.png' % (name, scheme))
                    if kind == 'xfce':
                        running, box = settled_item(empty, shot, height, differs_from=idle)
                        failures.append(check(running, empty, box, row + ', running'))
                    else:
                        # mate-panel draws the label alone once there is one.
                        wait_until('the label', lambda: (tray.label() or '').strip(), 30)
                        wait_until('the panel redrawn with the label',
                                   lambda: item_box(idle, Strip(shot, height)) is not None, 30)
                        running = Strip(shot, height)
                    crops.append(shot.replace('.png', '-crop.png'))
                    crop(running, kind, crops[-1])
                    tray.wait_for_row('Stop Timer', 30)
                    tray.click('Stop Timer')
                    service.wait_for('the timer stopped',
                                     r'POST /api/internal/workspaces/%s/timers/[-0-9a-f]+/stop 200' % WORKSPACE,
                                     30, after=timers - 1)
                    tray.wait_for_row(RECENT_ROW, 30)

                with steps.step('%s: the application ended and its item left the panel' % row):
                    status = app.terminate(30)
                    if status != 0:
                        raise StepFailed('the application ended with status %d' % status)
                    wait_until('the item gone from the panel', lambda: not tray.registrations(), 30)

            panel.kill()
            if folder:
                subprocess.run(['convert', *crops, '-append', '+repage', os.path.join(folder, 'tray-%s.png' % name)],
                               check=True, timeout=60)

        with steps.step('every row stands out'):
            failed = [failure for failure in failures if failure]
            if failed:
                raise StepFailed('no closed outline at %.0f:1 against the panel: %s'
                                 % (LEAST_CONTRAST, '; '.join(failed)))


if __name__ == '__main__':
    main(run)
