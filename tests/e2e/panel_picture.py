"""The picture of the README: the demo station's window after a route is set.

usage: panel_picture.py HOLVASTRIN SCENARIO.hvx WORK_DIR   (writes $PANEL_PICTURE)
"""

import os
import shutil
import sys
import time

import e2e


def main(argv):
    e2e.need_tools()
    program, source, work = argv[1], argv[2], argv[3]
    out = os.path.abspath(os.environ.get("PANEL_PICTURE", "panel.png"))
    path = os.path.join(work, "demo.hvx")
    shutil.copyfile(source, path)
    scenario = e2e.Scenario.demo()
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
