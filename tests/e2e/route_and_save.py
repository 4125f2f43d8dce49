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
BUTTONS = [(9, 9), (44, 7)]   # the train buttons of Н and of Н1, the route's end


def main(argv):
    e2e.need_tools()
    program, source, work = argv[1], argv[2], argv[3]
    os.makedirs(work, exist_ok=True)
    path = os.path.join(work, "demo.hvx")
    shutil.copyfile(source, path)
    scenario = e2e.Scenario.demo()

    with e2e.Program(program, path) as app:
        locked, cells, proceed = app.route_shown(scenario, app.grab("before.ppm"), SIGNAL, ROUTE)
        if cells < 10 or locked or proceed:
            e2e.fail("before the route: %d of %d track cells locked, %d proceed pixels" % (locked, cells, proceed))
        app.start_clock(scenario)
        app.set_route(scenario, BUTTONS, SIGNAL, ROUTE)
        print("route %s set: %d track cells locked, the signal shows proceed" % (ROUTE, cells))
        saved_at = os.path.getmtime(path)
        app.key("ctrl+s")
        deadline = time.time() + 10
        while os.path.getmtime(path) == saved_at:
            if time.time() > deadline:
                e2e.fail("Ctrl+S did not write the file")
            time.sleep(0.2)

    with e2e.Program(program, path) as app:
        locked, cells, proceed = app.route_shown(scenario, app.grab("reopened.ppm"), SIGNAL, ROUTE)
        if locked != cells or not proceed:
            e2e.fail("the saved file shows %d of %d track cells locked, %d proceed pixels" % (locked, cells, proceed))
    print("the saved file opens with the same route shown")


if __name__ == "__main__":
    main(sys.argv)
