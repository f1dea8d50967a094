'''org.kde.StatusNotifierWatcher on the session bus with a host present, as a panel provides it.
Every registration is kept with the time it arrived, so a test can find the item's current bus
name and tell when it appeared.'''

import time

import dbus

BUS_NAME = 'org.kde.StatusNotifierWatcher'
MAIN_OBJ = '/StatusNotifierWatcher'
MAIN_IFACE = 'org.kde.StatusNotifierWatcher'
SYSTEM_BUS = False


def load(mock, parameters):
    mock.registrations = []
    mock.time = time
    mock.AddProperties(MAIN_IFACE, {
        'IsStatusNotifierHostRegistered': True,
        'ProtocolVersion': 0,
        'RegisteredStatusNotifierItems': dbus.Array([], signature='s'),
    })
    mock.AddMethods(MAIN_IFACE, [
        ('RegisterStatusNotifierItem', 's', '',
         'self.registrations.append((self.time.time(), args[0]))'),
        ('RegisterStatusNotifierHost', 's', '', ''),
    ])
    # Test-only: every registration so far as (seconds since the epoch, bus name).
    mock.AddMethod('org.tallyvane.Test', 'Registrations', '', 'a(ds)', 'ret = self.registrations')
