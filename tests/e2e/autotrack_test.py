#!/usr/bin/python3
'''End to end, Auto Track: the real application against the development service on a private
desktop (inside tests/env/with-desktop and tests/e2e/desktop-services). After the browser
sign-in the onboarding's screen step asks before anything is read: "Not Now" leaves Auto Track off
through several ticks with a window in front (nothing stored, nothing sent to be sorted, no screen
access stored); then from the tray's "Set Up Auto Track…" the step's default button, "Allow Screen
Access" (Return), gives screen access, and Auto Track is on after its test capture; a window of known text
captured within one tick, stored redacted and classified; a screen lock from the mocked logind
pausing collection and closing the episode, which is summarised and synced; after the unlock,
SIGTERM ends the application through its shutdown with the open observation saved.
usage: autotrack_test.py <tallyvane-activity> <tallyvane-devservice> <bundle id>'''

import glob
import json
import os
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # nothing is written into the source tree

from tallyvane_e2e import (ONBOARDING, WORKSPACE, Accessibility, Scenario, StepFailed, Tray, activate,
                           allow_screen_access, click_until, main, sign_in, wait_until, xdotool)

WINDOW_TITLE = 'Compile report'
CARD = '4111 1111 1111 1111'
LINES = ['Nightly compile report', 'Build finished without errors', 'Card ' + CARD]
# Seconds between 1970-01-01 and 2001-01-01, the epoch of stored dates.
STORED_EPOCH = 978307200
TICK = 15
FIRST_READING = 240
# The screen step's box on X11: what Auto Track reads, asked before anything is.
ASKING = 'While Auto Track is on'
CLASSIFY = r'POST /api/internal/workspaces/%s/activity/classify \d+' % WORKSPACE


def open_observation():
    '''The newest stored observation while it is still open (ends where it starts): a tick closes it
    before reading the window, so then none is reading.'''
    found = records()
    if not found:
        return None
    newest = max(found, key=lambda r: r['start'])
    return newest if newest['end'] == newest['start'] else None


def stored_now():
    return time.time() - STORED_EPOCH


def records():
    '''Every stored observation of every account.'''
    found = []
    pattern = os.path.join(os.environ['XDG_DATA_HOME'], 'Tallyvane Activity', 'accounts', '*', 'records', '*.json')
    for path in glob.glob(pattern):
        try:
            with open(path, encoding='utf-8') as record:
                found.append(json.load(record))
        except (OSError, ValueError):
            pass  # being replaced right now
    return found


def known_window_records():
    return [r for r in records() if r.get('windowTitle') == WINDOW_TITLE and 'compile' in r.get('text', '').lower()]


def show_known_window(work):
    '''A window of known text in front: a picture of dark text on white shown by ImageMagick.'''
    picture = os.path.join(work, 'known.png')
    command = ['/usr/bin/convert', '-size', '900x300', 'xc:white', '-font',
               '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf', '-pointsize', '30', '-fill', 'black']
    for index, line in enumerate(LINES):
        command += ['-annotate', '+30+%d' % (60 + 80 * index), line]
    subprocess.run(command + [picture], check=True)
    viewer = subprocess.Popen(['display', '-title', WINDOW_TITLE, '-geometry', '+80+80', picture])
    window = wait_until('the known-text window', lambda: xdotool('search', '--name', '^%s$' % WINDOW_TITLE), 30)
    return viewer, window.split()[0]


def bring_to_front(window):
    activate(window, 'the known-text window')


def logind_session(method, *arguments):
    subprocess.run(['gdbus', 'call', '--system', '-d', 'org.freedesktop.login1', '-o',
                    os.environ['TALLYVANE_SESSION_PATH'], '-m', 'org.freedesktop.login1.Session.' + method,
                    *arguments], check=True, capture_output=True, timeout=30)


def synced_episodes(state_path):
    with open(state_path, encoding='utf-8') as state:
        episodes = json.load(state).get('episodes', {})
    return [episode for key, episode in episodes.items() if key.startswith(WORKSPACE + '/')]


def stored_preferences():
    path = os.path.join(os.environ['XDG_CONFIG_HOME'], 'Tallyvane', 'Tallyvane Activity.conf')
    try:
        with open(path, encoding='utf-8') as stored:
            return stored.read()
    except OSError:
        return ''


def run(steps):
    activity, devservice, bundle = sys.argv[1:4]
    with Scenario(devservice) as scenario:
        work, service, state_path = scenario.work, scenario.service, scenario.state_path
        tray = Tray()
        app = scenario.application(activity, accessible=True)
        screen = Accessibility(app.pid)
        sign_in(steps, tray, service, app, bundle)

        with steps.step('a window of known text is in front'):
            viewer, window = show_known_window(work)
            scenario.keep(viewer)
            bring_to_front(window)

        with steps.step('the screen step asks first, and "Not Now" leaves Auto Track off'):
            screen.wait_for('the screen step asking for access', ASKING, 60, window=ONBOARDING)
            not_now = screen.wait_for('"Not Now"', 'Not Now', 30, role='push button', window=ONBOARDING)
            click_until(screen, not_now, 'the last step', lambda: screen.find('Done', 'push button', ONBOARDING))
            bring_to_front(window)
            # Several ticks with the known window in front and the user at the desk.
            for _ in range(3):
                xdotool('mousemove_relative', '--', '1', '1')
                time.sleep(TICK)
            if records():
                raise StepFailed('%d observations were stored after "Not Now"' % len(records()))
            if service.count(CLASSIFY):
                raise StepFailed('a reading was sent to be sorted after "Not Now"')
            if 'screenAccessGranted=true' in stored_preferences():
                raise StepFailed('screen access is stored as given after "Not Now"')
            labels = tray.labels()
            if 'Auto Track: Off' not in labels or 'Set Up Auto Track\u2026' not in labels:
                raise StepFailed('the tray does not show Auto Track off with its setup: %s' % labels)

        with steps.step('from the tray\u2019s "Set Up Auto Track\u2026", "Allow Screen Access" turns Auto Track on'):
            allow_screen_access(tray)
            if 'screenAccessGranted=true' not in stored_preferences():
                raise StepFailed('screen access is not stored as given')
            bring_to_front(window)

        with steps.step('the known window is captured and stored redacted'):
            # The first reading loads the recognizer's engines, which under the sanitizers on a loaded machine
            # takes minutes rather than a tick; the wait ends as soon as the observation is stored.
            found = wait_until('a stored observation of the window "%s"' % WINDOW_TITLE, known_window_records,
                               FIRST_READING)
            text = found[0]['text']
            if CARD in text or CARD.replace(' ', '') in text:
                raise StepFailed('the stored text holds the card number: %r' % text)
            if '[redacted card number]' not in text:
                raise StepFailed('the stored text shows no redacted card number: %r' % text)

        with steps.step('the observation is classified'):
            service.wait_for('a classification', r'POST /api/internal/workspaces/%s/activity/classify 200' % WORKSPACE, 60)
            wait_until('a stored classification of the known window',
                       lambda: any('classification' in r for r in known_window_records()), 60)

        with steps.step('a screen lock pauses collection and closes the episode, which is summarised and synced'):
            # As logind and the screen locker do: the Lock signal, then the session's LockedHint.
            logind_session('Lock')
            logind_session('SetLockedHint', 'true')
            locked_at = stored_now()
            service.wait_for('the episode summarised', r'POST /api/internal/workspaces/%s/activity/summarize 200' % WORKSPACE, 120)
            service.wait_for('the episode synced', r'POST /api/internal/workspaces/%s/activity/sync 200' % WORKSPACE, 120)
            wait_until('a synced episode with a title',
                       lambda: any(str(e.get('title', '')).startswith('Worked in ') for e in synced_episodes(state_path)),
                       60)
            # Nothing is captured while locked: wait longer than a tick.
            time.sleep(TICK + 5)
            late = [r for r in records() if r['start'] > locked_at + 2 and r.get('disposition') not in ('idle',)]
            if late:
                raise StepFailed('%d observations began while the screen was locked' % len(late))

        with steps.step('after the unlock collection resumes'):
            logind_session('Unlock')
            logind_session('SetLockedHint', 'false')
            unlocked_at = stored_now()
            bring_to_front(window)
            wait_until('an observation after the unlock',
                       lambda: any(r['start'] >= unlocked_at - 1 for r in records()), TICK + 45)

        with steps.step('SIGTERM ends the application with the open observation saved'):
            # Sent while an observation is open: a tick reading the window has already closed and
            # saved it, and its own is not stored yet, which leaves the shutdown nothing to save. The
            # pointer moves first, so the window is read rather than counted idle, an observation
            # stored only once it closes.
            xdotool('mousemove_relative', '--', '1', '1')
            wait_until('an open observation', open_observation, TICK + 45)
            latest_end = max(r['end'] for r in records())
            terminated_at = stored_now()
            status = app.terminate(60)
            if status != 0:
                raise StepFailed('the application ended with status %d' % status)
            ends = [r['end'] for r in records() if r['end'] > latest_end]
            if not ends:
                raise StepFailed('no observation was saved at shutdown')
            if max(ends) < terminated_at - TICK - 5:
                raise StepFailed('the observation saved at shutdown ended %.0f s before SIGTERM'
                                 % (terminated_at - max(ends)))


if __name__ == '__main__':
    main(run)
