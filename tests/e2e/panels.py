'''What the tests in real panels share: the xfce4-panel layout they start it with, and the item as
the panel's own watcher lists it.'''

import os
import subprocess

import dbus

from tallyvane_e2e import Tray

WATCHER = 'org.kde.StatusNotifierWatcher'

XFCE_PANEL = '''<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="%d"/>
      <property name="plugin-ids" type="array"><value type="int" value="1"/></property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
'''


def write_xfce_panel(height):
    '''One xfce4-panel at the top of the screen, `height` pixels high, holding only the status tray.'''
    folder = os.path.join(os.environ['XDG_CONFIG_HOME'], 'xfce4', 'xfconf', 'xfce-perchannel-xml')
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, 'xfce4-panel.xml'), 'w', encoding='utf-8') as config:
        config.write(XFCE_PANEL % height)


def end_panel(process):
    '''Terminates the panel, and kills it when it does not end within 10 s.'''
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class PanelTray(Tray):
    '''The item as the panel's own watcher lists it.'''

    def registrations(self):
        items = self.watcher.Get(WATCHER, 'RegisteredStatusNotifierItems', dbus_interface=dbus.PROPERTIES_IFACE)
        # Hosts list an item as its bus name, or as the bus name followed by the object path, in an
        # order of their own: the newest of the application's names is the one with the highest count.
        names = sorted(set(str(item).split('/', 1)[0] for item in items),
                       key=lambda name: int(name.rsplit('-', 1)[1]) if name.rsplit('-', 1)[1].isdigit() else -1)
        return [(0.0, name) for name in names]

    def entries(self, pid):
        '''The watcher's entries for the application's items, as it lists them.'''
        items = self.watcher.Get(WATCHER, 'RegisteredStatusNotifierItems', dbus_interface=dbus.PROPERTIES_IFACE)
        return [str(item) for item in items if str(item).startswith('org.kde.StatusNotifierItem-%d-' % pid)]
