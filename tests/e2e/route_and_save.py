"""A route set with the mouse locks its sections and opens its signal; saved with Ctrl+S, the
file opens again showing the same panel.

usage: route_and_save.py HOLVASTRIN SCENARIO.hvx WORK_DIR
"""

import os
import shutil
import sys
import time

import e2e

SIGNAL = "Н"
ROUTE = "Н Н1"
SIGNAL_BUTTON = (9, 9)     # the train button of Н
TRACK_BUTTON = (44, 7)     # the train button of Н1, the route's end


def route_state(app, scenario, shot, cells, signal_cell):
    """How many of the route's track cells show the locked colour, and the lamp's proceed pixels."""
    locked = sum(1 for c in cells if app.cell_count(shot, scenario, c[0], c[1], e2e.AMBER) > 0)
    proceed = app.cell_count(shot, scenario, signal_cell[0], signal_cell[1], e2e.GREEN)
    return locked, proceed


def main(argv):
    e2e.need_tools()
    program, source, work = argv[1], argv[2], argv[3]
    os.makedirs(work, exist_ok=True)
    path = os.path.join(work, "demo.hvx")
    shutil.copyfile(source, path)
    scenario = e2e.Scenario.demo()
    cells = scenario.track_cells(scenario.route_sections(SIGNAL, ROUTE))
    signal_cell = scenario.signal_cell(SIGNAL)
    if len(cells) < 10:
        e2e.fail("the route has only %d track cells" % len(cells))

    with e2e.Program(program, path) as app:
        before = route_state(app, scenario, app.grab("before.ppm"), cells, signal_cell)
        if before != (0, 0):
            e2e.fail("before the route: %d cells locked, %d proceed pixels" % before)
        app.start_clock(scenario)
        app.click_cell(scenario, *SIGNAL_BUTTON)
        app.click_cell(scenario, *TRACK_BUTTON)
        # The switches throw, the route locks, the signal opens.
        deadline = time.time() + 30
        while True:
            after = route_state(app, scenario, app.grab("after.ppm"), cells, signal_cell)
            if after[0] == len(cells) and after[1] > 0:
                break
            if time.time() > deadline:
                shot = app.grab("after.ppm")
                dark = [c for c in cells if app.cell_count(shot, scenario, c[0], c[1], e2e.AMBER) == 0]
                e2e.fail("after the presses: %d of %d cells locked (not %s), %d proceed pixels"
                         % (after[0], len(cells), dark, after[1]))
            time.sleep(0.5)
        print("route %s set: %d track cells locked, the signal shows proceed" % (ROUTE, len(cells)))
        saved_at = os.path.getmtime(path)
        app.key("ctrl+s")
        deadline = time.time() + 10
        while os.path.getmtime(path) == saved_at:
            if time.time() > deadline:
                e2e.fail("Ctrl+S did not write the file")
            time.sleep(0.2)

    with e2e.Program(program, path) as app:
        again = route_state(app, scenario, app.grab("reopened.ppm"), cells, signal_cell)
        if again[0] != len(cells) or again[1] == 0:
            e2e.fail("the saved file shows %d of %d cells locked, %d proceed pixels" % (again[0], len(cells), again[1]))
    print("the saved file opens with the same route shown")


if __name__ == "__main__":
    main(sys.argv)
