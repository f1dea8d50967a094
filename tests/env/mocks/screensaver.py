'''org.freedesktop.ScreenSaver on the session bus: GetActive, and SetActive, which sends
ActiveChanged as a real screensaver does when it starts or stops.'''

BUS_NAME = 'org.freedesktop.ScreenSaver'
MAIN_OBJ = '/org/freedesktop/ScreenSaver'
MAIN_IFACE = 'org.freedesktop.ScreenSaver'
SYSTEM_BUS = False


def load(mock, parameters):
    mock.active = bool(parameters.get('Active', False))
    mock.AddMethods(MAIN_IFACE, [
        ('GetActive', '', 'b', 'ret = self.active'),
        ('SetActive', 'b', 'b',
         'self.active = args[0]; self.EmitSignal("org.freedesktop.ScreenSaver", "ActiveChanged", "b", [args[0]]); ret = True'),
    ])
