"""A route set with the mouse locks its sections and opens its signal; saved with Ctrl+S, the
file opens again showing the same panel. Ctrl+X on the way leaves a screenshot of the window in
the program's folder.

usage: route_and_save.py HOLVASTRIN SCENARIO.hvx WORK_DIR
"""

import glob
import os
import struct
import sys
import time

import e2e

SIGNAL = "Н"
ROUTE = "Н Н1"
BUTTONS = [(9, 9), (44, 7)]   # the train buttons of Н and of Н1, the route's end


def main(argv):
    program, path, work, scenario = e2e.case_setup(argv)

    with e2e.Program(program, path) as app:
        locked, cells, proceed = app.route_shown(scenario, app.grab("before.ppm"), SIGNAL, ROUTE)
        if cells < 10 or locked or proceed:
            e2e.fail("before the route: %d of %d track cells locked, %d proceed pixels" % (locked, cells, proceed))
        app.start_clock(scenario)
        app.set_route(scenario, BUTTONS, SIGNAL, ROUTE)
        print("route %s set: %d track cells locked, the signal shows proceed" % (ROUTE, cells))
        app.save(path)
        app.key("ctrl+x")
        deadline = time.time() + 10
        while not glob.glob(os.path.join(work, "Каменный Брод * *.png")):
            if time.time() > deadline:
                e2e.fail("Ctrl+X left no screenshot in " + work)
            time.sleep(0.2)
        time.sleep(0.5)
        shot = glob.glob(os.path.join(work, "Каменный Брод * *.png"))[0]
        with open(shot, "rb") as f:
            head = f.read(24)
        width, height = struct.unpack(">II", head[16:24])
        if head[:8] != b"\x89PNG\r\n\x1a\n" or (width, height) != (app.w, app.h):
            e2e.fail("the screenshot %s is not a %d x %d PNG" % (os.path.basename(shot), app.w, app.h))
        print("screenshot " + os.path.basename(shot))

    with e2e.Program(program, path) as app:
        locked, cells, proceed = app.route_shown(scenario, app.grab("reopened.ppm"), SIGNAL, ROUTE)
        if locked != cells or not proceed:
            e2e.fail("the saved file shows %d of %d track cells locked, %d proceed pixels" % (locked, cells, proceed))
    print("the saved file opens with the same route shown")


if __name__ == "__main__":
    main(sys.argv)
