"""The picture of the README: the demo station's window after a route is set.

usage: panel_picture.py HOLVASTRIN SCENARIO.hvx WORK_DIR   (writes $PANEL_PICTURE)
"""

import os
import sys
import time

import e2e


def main(argv):
    out = os.path.abspath(os.environ.get("PANEL_PICTURE", "panel.png"))
    program, path, work, scenario = e2e.case_setup(argv)
    with e2e.Program(program, path) as app:
        app.start_clock(scenario)
        app.set_route(scenario, [(9, 9), (44, 7)], "Н", "Н Н1")
        # Away from the panel, so no hint covers it.
        app.click_at(app.x + app.w - 4, app.y + app.h - 4, button=2)
        time.sleep(1.5)
        app.grab_window(out)
    print("wrote " + out)


if __name__ == "__main__":
    main(sys.argv)
