#!/usr/bin/python3
'''End to end, the activity window: the real application against the development service on a
private desktop (inside tests/env/with-desktop and tests/e2e/desktop-services), driven through
real pointer events at the places its accessibility names give. After the browser sign-in and
Auto Track's setup, "View Your Day" opens the window; an episode closed by a screen lock is
summarised and shows as a session card, whose inspector shows the summary and deletes it, the
deletion reaching the service with the next sync; a timer started and stopped from the tray shows
in the timer lane, and dragging its end edge saves the new end on the service; choosing another
workspace in the switcher moves the tray's timers there.
usage: activity_window_test.py <tallyvane-activity> <tallyvane-devservice> <bundle id>'''

import json
import sys
import time

sys.dont_write_bytecode = True  # nothing is written into the source tree

from autotrack_test import logind_session, show_known_window, synced_episodes
from tallyvane_e2e import (RECENT_NOTE, RECENT_ROW, WORKSPACE, Accessibility, Scenario, StepFailed, Tray, activate,
                           auto_track_on, click_until, main, open_activity_window, quietly, scrolled_into_view, sign_in, wait_until,
                           window_named, window_state, xdotool)

ACTIVITY = 'Tallyvane'
SYNC = r'POST /api/internal/workspaces/%s/activity/sync 200' % WORKSPACE


def lane_blocks(screen):
    return [e for e in screen.elements(ACTIVITY) if e[0].startswith('Timer, ') and e[1] == 'push button']


def entries(state_path):
    with open(state_path, encoding='utf-8') as state:
        return json.load(state).get('entries', [])


def run(steps):
    activity, devservice, bundle = sys.argv[1:4]
    with Scenario(devservice) as scenario:
        work, service, state_path = scenario.work, scenario.service, scenario.state_path
        tray = Tray()
        app = scenario.application(activity, accessible=True)
        screen = Accessibility(app.pid)

        def show_window():
            if app.running():
                print('---- the activity window as the accessibility bus shows it')
                for element in quietly(lambda: screen.elements(ACTIVITY)) or []:
                    print(element)

        scenario.on_failure = show_window
        sign_in(steps, tray, service, app, bundle)

        with steps.step('Auto Track is set up from the onboarding window'):
            auto_track_on(tray)

        with steps.step('"View Your Day" opens the activity window'):
            button = screen.wait_for('the "View Your Day" button', 'View Your Day', 60, role='push button')
            window = click_until(screen, button, 'the activity window', lambda: window_named(ACTIVITY))
            wait_until('the activity window shown', lambda: window_state(window) == 'Normal', 30)

        with steps.step('a timer runs from the tray\u2019s "Start Again"'):
            tray.wait_for_row(RECENT_ROW, 60)
            tray.click(RECENT_ROW)
            service.wait_for('the timer started', r'POST /api/internal/workspaces/%s/timers/start 200' % WORKSPACE, 30)

        with steps.step('an episode closed by a screen lock is summarised and synced'):
            viewer, known = show_known_window(work)
            scenario.keep(viewer)
            activate(known, 'the known-text window')
            wait_until('a stored observation', lambda: service.count(r'POST .*/activity/classify 200') > 0, 90)
            logind_session('Lock')
            logind_session('SetLockedHint', 'true')
            service.wait_for('the episode synced', SYNC, 120)
            episode = wait_until('a synced episode with a title',
                                 lambda: [e for e in synced_episodes(state_path)
                                          if str(e.get('title', '')).startswith('Worked in ')], 60)[0]
            logind_session('Unlock')
            logind_session('SetLockedHint', 'false')
            window = open_activity_window(tray, ACTIVITY)

        with steps.step('the episode shows as a session card, whose inspector shows its summary'):
            screen.wait_for('the session card', episode['title'] + ',', 60, role='push button', window=ACTIVITY,
                            exact=False)
            card = lambda: screen.find(episode['title'] + ',', role='push button', window=ACTIVITY, exact=False)
            click_until(screen, card, 'the summary in the inspector',
                        lambda: screen.find(episode['summary'], role='label', window=ACTIVITY))

        with steps.step('"Delete activity" removes it, and the next sync tells the service'):
            syncs = service.count(SYNC)
            delete = screen.wait_for('the "Delete activity" button', 'Delete activity', 30, role='push button')
            click_until(screen, delete, 'the deletion alert', lambda: screen.find('Delete', role='push button'))
            screen.click(screen.find('Delete', role='push button'))
            wait_until('the card gone', lambda: not screen.find(episode['title'] + ',', window=ACTIVITY, exact=False), 30)
            service.wait_for('the next sync', SYNC, 120, after=syncs)
            wait_until('the episode deleted on the service',
                       lambda: not [e for e in synced_episodes(state_path) if e['episodeId'] == episode['episodeId']], 30)

        with steps.step('the timer stopped from the tray shows in the lane, and dragging its end edge saves it'):
            earlier = set(name for name, _, _ in lane_blocks(screen))
            tray.click('Stop Timer')
            service.wait_for('the timer stopped', r'POST /api/internal/workspaces/%s/timers/[-0-9a-f]+/stop 200' % WORKSPACE, 30)
            stopped = [e for e in entries(state_path) if e.get('note') == RECENT_NOTE][0]
            # A day away and back loads the lane again at once.
            screen.click(screen.find('Next day', role='push button', window=ACTIVITY))
            today = screen.wait_for('the "Today" button', 'Today', 30, role='push button', window=ACTIVITY)
            wait_until('"Today" enabled', lambda: screen.enabled(today), 30)
            screen.click(today)
            new_block = lambda: next((b for b in lane_blocks(screen) if b[0] not in earlier), None)
            wait_until('the new entry in the lane', new_block, 60)
            # Shortly after midnight the day keeps the place the other day was scrolled to (nothing
            # of today lies fifty minutes back), so the entry can be above the view: scroll to it,
            # with room below it for the drag.
            block = scrolled_into_view(new_block, window, 'the new entry in the lane', bottom=100)
            x, y, width, height = block[2]
            # The end edge is the bottom half of the block, at most 10 pixels.
            screen.drag_from(x + width // 2, y + height - 2, 60)
            service.wait_for('the new end saved',
                             r'PATCH /api/internal/workspaces/%s/time-entries/%s 200' % (WORKSPACE, stopped['id']), 30)
            saved = [e for e in entries(state_path) if e['id'] == stopped['id']][0]
            if saved['endedAt'] <= stopped['endedAt']:
                raise StepFailed('the end moved from %s to %s, not later' % (stopped['endedAt'], saved['endedAt']))

        with steps.step('another workspace chosen in the switcher moves the tray\u2019s timers there'):
            tray.click(RECENT_ROW)
            service.wait_for('the timer started again', r'POST /api/internal/workspaces/%s/timers/start 200' % WORKSPACE,
                             30, after=1)
            switcher = screen.wait_for('the workspace switcher', 'Workspace, Studio 2', 30, role='push button',
                                       window=ACTIVITY)
            # The list is a popup, which Qt keeps out of the accessibility tree: it is used with the
            # keyboard, its rows in order (Studio 2, the current one, then Studio 10).
            screen.click(switcher)
            time.sleep(1)
            for key in ('Tab', 'Tab', 'space'):
                xdotool('key', key)
                time.sleep(0.2)
            service.wait_for('the switch to Studio 10', r'GET /api/internal/workspaces/ws-studio-10/activity/context 200', 60)
            tray.wait_for_row('Switch to Studio 2', 60)
            screen.wait_for('the switcher naming Studio 10', 'Workspace, Studio 10', 30, role='push button',
                            window=ACTIVITY, exact=False)
            screen.wait_for('the timer-elsewhere banner', 'Switch to Studio 2', 30, role='push button', window=ACTIVITY)


if __name__ == '__main__':
    main(run)
