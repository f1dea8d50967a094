'''org.freedesktop.Secret.Service on the session bus with one locked collection, as a keyring looks
before the user has typed its password: every search finds one locked item, and unlocking it
returns a prompt whose Prompt() never completes, as an unlock dialog left open does. Dismiss()
closes the prompt as a real keyring does (Completed with dismissed true). Only what a password
lookup needs is here.

Test-only methods on org.tallyvane.Test: Prompts() counts the prompts shown so far, Dismissals()
those a caller dismissed; a prompt shown and not dismissed is still open.'''

import dbus

BUS_NAME = 'org.freedesktop.secrets'
MAIN_OBJ = '/org/freedesktop/secrets'
MAIN_IFACE = 'org.freedesktop.Secret.Service'
SYSTEM_BUS = False

COLLECTION = '/org/freedesktop/secrets/collection/login'
ITEM = COLLECTION + '/1'
SESSION = '/org/freedesktop/secrets/session/s1'
PROMPT = '/org/freedesktop/secrets/prompt/p1'


def load(mock, parameters):
    mock.prompts = 0
    mock.dismissals = 0
    mock.AddProperties(MAIN_IFACE, {'Collections': dbus.Array([COLLECTION], signature='o')})
    mock.AddMethods(MAIN_IFACE, [
        # Only the plain transfer: the client then falls back from its encrypted one.
        ('OpenSession', 'sv', 'vo',
         'if args[0] != "plain": raise dbus.exceptions.DBusException("plain only", '
         'name="org.freedesktop.DBus.Error.NotSupported")\n'
         'ret = (dbus.String("", variant_level=1), dbus.ObjectPath("%s"))' % SESSION),
        ('SearchItems', 'a{ss}', 'aoao',
         'ret = (dbus.Array([], signature="o"), dbus.Array([dbus.ObjectPath("%s")], signature="o"))' % ITEM),
        ('Unlock', 'ao', 'aoo', 'ret = (dbus.Array([], signature="o"), dbus.ObjectPath("%s"))' % PROMPT),
        ('Lock', 'ao', 'aoo', 'ret = (dbus.Array([], signature="o"), dbus.ObjectPath("/"))'),
        ('GetSecrets', 'aoo', 'a{o(oayays)}', 'ret = dbus.Dictionary({}, signature="o(oayays)")'),
        ('ReadAlias', 's', 'o', 'ret = dbus.ObjectPath("%s")' % COLLECTION),
    ])
    mock.AddObject(SESSION, 'org.freedesktop.Secret.Session', {}, [('Close', '', '', '')])
    mock.AddObject(COLLECTION, 'org.freedesktop.Secret.Collection', {
        'Items': dbus.Array([ITEM], signature='o'),
        'Label': 'Login',
        'Locked': True,
        'Created': dbus.UInt64(0),
        'Modified': dbus.UInt64(0),
    }, [])
    mock.AddObject(ITEM, 'org.freedesktop.Secret.Item', {
        'Locked': True,
        'Attributes': dbus.Dictionary({}, signature='ss'),
        'Label': 'Locked item',
        'Created': dbus.UInt64(0),
        'Modified': dbus.UInt64(0),
    }, [])
    # The unlock dialog: shown on Prompt(), never answered; closed by Dismiss().
    service = 'objects["%s"]' % MAIN_OBJ
    mock.AddObject(PROMPT, 'org.freedesktop.Secret.Prompt', {}, [
        ('Prompt', 's', '', service + '.prompts += 1'),
        ('Dismiss', '', '',
         service + '.dismissals += 1; '
         'self.EmitSignal("org.freedesktop.Secret.Prompt", "Completed", "bv", '
         '[True, dbus.Array([], signature="o", variant_level=1)])'),
    ])
    mock.AddMethod('org.tallyvane.Test', 'Prompts', '', 'u', 'ret = self.prompts')
    mock.AddMethod('org.tallyvane.Test', 'Dismissals', '', 'u', 'ret = self.dismissals')
