#!/usr/bin/python3
'''Start-up figures of the running application against the development service, on the private
desktop of tests/env/with-desktop and tests/e2e/desktop-services: from process start to the tray
item registered with the watcher, to the item's first answer to a property read (when a panel
could first paint it), and to the first timer state shown: the first moment a panel can read the
running timer's text in the item's label (on its XAyatanaNewLabel signal, or the first property
read that returns it). Signs
in once through the browser, turns Auto Track on through its screen step ("Allow Screen Access")
and starts a timer, then starts the application afresh RUNS times,
restoring the sign-in from the keyring each time. Before each of those starts the minimal Qt
tray program starts once on the same desktop and is timed to the same two item points: the peer
the application is compared with. With --tick it then waits for Auto Track and reports the
application's CPU time per 15-second tick.
usage: startup_bench.py <tallyvane-activity> <tallyvane-devservice> <bundle id> <minimal tray>
                        [runs] [--tick]'''

import os
import statistics
import sys
import tempfile
import threading
import time

import dbus
from gi.repository import Gio, GLib

sys.dont_write_bytecode = True  # nothing is written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tests', 'e2e'))

from tallyvane_e2e import (RECENT_ROW, Application, DevService, StepFailed, Tray, auto_track_on, main,  # noqa: E402
                           print_logs, sign_in, wait_until, write_seeded_state)

TICK = 15


def cpu_seconds(pid):
    with open('/proc/%d/stat' % pid, encoding='ascii') as stat:
        fields = stat.read().rsplit(')', 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf('SC_CLK_TCK')


def item_times(tray, before, process):
    '''Seconds from the process's start to its first tray item registered with the watcher, and
    to that item's first answer to a property read, as a panel reads it before painting. Qt's own
    tray item registers under its connection's unique name, so the item is found by its owner.'''
    names = dbus.Interface(tray.bus.get_object('org.freedesktop.DBus', '/org/freedesktop/DBus'),
                           'org.freedesktop.DBus')
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        for at, name in tray.registrations()[before:]:
            try:
                if int(names.GetConnectionUnixProcessID(name)) != process.pid:
                    continue
                tray.bus.get_object(name, '/StatusNotifierItem', introspect=False).GetAll(
                    'org.kde.StatusNotifierItem', dbus_interface='org.freedesktop.DBus.Properties', timeout=60)
                return at - process.started, time.time() - process.started
            except dbus.DBusException:
                continue  # an item already gone again: the next one counts
        time.sleep(0.005)
    raise StepFailed('no tray item of process %d answered within 60 s' % process.pid)


class LabelSignals:
    '''The XAyatanaNewLabel signals with text on the session bus, each as the moment it arrived and
    the process that sent it. A thread of its own takes them in as they come, whatever the
    benchmark is waiting for meanwhile.'''

    def __init__(self):
        self.lock = threading.Lock()
        self.arrived = []
        ready = threading.Event()
        threading.Thread(target=self._listen, args=(ready,), daemon=True).start()
        ready.wait()

    def _listen(self, ready):
        context = GLib.MainContext()
        context.push_thread_default()
        bus = Gio.DBusConnection.new_for_address_sync(
            Gio.dbus_address_get_for_bus_sync(Gio.BusType.SESSION),
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)

        def arrived(connection, sender, path, interface, member, parameters):
            at = time.time()
            if not parameters.unpack()[0]:
                return
            try:
                pid = connection.call_sync(
                    'org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus',
                    'GetConnectionUnixProcessID', GLib.Variant('(s)', (sender,)), None,
                    Gio.DBusCallFlags.NONE, -1, None).unpack()[0]
            except GLib.Error:
                return  # the sender already gone: not a start being timed
            with self.lock:
                self.arrived.append((at, pid))

        bus.signal_subscribe(None, 'org.kde.StatusNotifierItem', 'XAyatanaNewLabel', '/StatusNotifierItem',
                             None, Gio.DBusSignalFlags.NONE, arrived)
        # The subscription is in place once the bus has seen its match rule: a call after it is
        # answered after the rule was added.
        bus.call_sync('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus', 'GetId', None,
                      None, Gio.DBusCallFlags.NONE, -1, None)
        ready.set()
        GLib.MainLoop(context).run()

    def first(self, pid):
        '''When the first label with text from process `pid` arrived, or None.'''
        with self.lock:
            return next((at for at, sender in self.arrived if sender == pid), None)


def label_time(tray, signals, process, answered):
    '''Seconds from the process's start to the first moment a panel can read a label with text:
    its XAyatanaNewLabel signal, or the first property read that returns the label, whichever
    comes first. A label signalled before the item first answered is read with that answer.'''
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        signalled = signals.first(process.pid)
        if signalled is not None:
            return max(signalled - process.started, answered)
        name = tray.item_name(process.pid)
        try:
            if name and tray.label(name):
                return time.time() - process.started
        except dbus.DBusException:
            pass  # an item gone between the lookup and the read: the next one counts
        time.sleep(0.005)
    raise StepFailed('no label with text from process %d within 60 s' % process.pid)


def one_start(activity, origin, work, tray, signals):
    '''Seconds from process start to the item registered, to its first answer, and to the label of
    the running timer.'''
    before = len(tray.registrations())
    app = Application(activity, ['--server', origin], os.path.join(work, 'app.log'))
    try:
        registered, answered = item_times(tray, before, app)
        return registered, answered, label_time(tray, signals, app, answered), app
    except BaseException:
        app.kill()
        raise


def peer_start(minimal, work, tray):
    '''Seconds from the minimal tray program's start to its item registered and answering.'''
    before = len(tray.registrations())
    peer = Application(minimal, [], os.path.join(work, 'minimal.log'))
    try:
        return item_times(tray, before, peer)
    finally:
        peer.kill()


def run(steps):
    arguments = [a for a in sys.argv[1:] if a != '--tick']
    activity, devservice, bundle, minimal = arguments[:4]
    runs = int(arguments[4]) if len(arguments) > 4 else 5
    work = tempfile.mkdtemp(prefix='bench-', dir=os.environ['HOME'])
    state = os.path.join(work, 'state.json')
    write_seeded_state(state)
    service = DevService(devservice, os.path.join(work, 'service.log'), ['--approve', '--state', state])
    app = None
    try:
        tray = Tray()
        signals = LabelSignals()
        app = Application(activity, ['--server', service.origin], os.path.join(work, 'app.log'))
        sign_in(steps, tray, service, app, bundle)
        with steps.step('Auto Track is on, as a user sets it up'):
            auto_track_on(tray)
        with steps.step('a timer runs'):
            tray.wait_for_row(RECENT_ROW, 60)
            tray.click(RECENT_ROW)
            wait_until('the timer in the label', lambda: tray.label(), 30)
            if app.terminate(60) != 0:
                raise StepFailed('the application did not end cleanly')
            app = None

        registered, answered, shown, peer_registered, peer_answered = [], [], [], [], []
        port = service.origin.rsplit(':', 1)[1]
        with steps.step('%d starts with the sign-in restored' % runs):
            for _ in range(runs):
                # A fresh service on the same origin for each start: the event streams of ended
                # instances would otherwise hold the service's workers until a keep-alive fails.
                service.stop()
                service = DevService(devservice, os.path.join(work, 'service.log'),
                                     ['--approve', '--state', state, '--port', port])
                to_item, to_answer = peer_start(minimal, work, tray)
                peer_registered.append(to_item)
                peer_answered.append(to_answer)
                to_item, to_answer, to_label, app = one_start(activity, service.origin, work, tray, signals)
                registered.append(to_item)
                answered.append(to_answer)
                shown.append(to_label)
                if app.terminate(60) != 0:
                    raise StepFailed('the application did not end cleanly')
                app = None

        def line(name, values):
            print('%-40s median %6.0f ms   min %6.0f ms   max %6.0f ms   (%d runs)'
                  % (name, 1000 * statistics.median(values), 1000 * min(values), 1000 * max(values), len(values)))

        line('start -> tray item registered', registered)
        line('start -> tray item answers a panel', answered)
        line('start -> timer shown in the label', shown)
        line('minimal Qt tray: start -> item registered', peer_registered)
        line('minimal Qt tray: start -> item answers', peer_answered)
        for what, mine, theirs in (('registered', registered, peer_registered), ('answers', answered, peer_answered)):
            print('tray item %s vs the minimal Qt tray: %.2fx (medians)'
                  % (what, statistics.median(mine) / statistics.median(theirs)))
        print('each run (ms; item registered / answers / label; minimal registered / answers): ' +
              ', '.join('%.0f/%.0f/%.0f; %.0f/%.0f' % tuple(1000 * v for v in run)
                        for run in zip(registered, answered, shown, peer_registered, peer_answered)))

        if '--tick' in sys.argv:
            with steps.step('CPU time per tick with Auto Track on'):
                app = Application(activity, ['--server', service.origin], os.path.join(work, 'app.log'))
                tray.wait_for_row('Auto Track: On', 120, enabled=False)
                ticks = 4
                first = cpu_seconds(app.pid)
                time.sleep(ticks * TICK)
                spent = cpu_seconds(app.pid) - first
                print('CPU per 15 s tick (whole process)   %.0f ms over %d ticks' % (1000 * spent / ticks, ticks))
    except StepFailed:
        print_logs(work, ('app.log', 'service.log', 'browser.log'))
        raise
    finally:
        if app is not None:
            app.kill()
        service.stop()


if __name__ == '__main__':
    main(run)
