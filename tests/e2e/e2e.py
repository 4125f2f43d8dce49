"""Drives the real program under an X server with real X input (xdotool), as a person would.

Run inside Xvfb (run_case.sh starts one with `xvfb-run -a`). A case script imports this module:

    program, path, work, scenario = e2e.case_setup(sys.argv)   # a copy of the scenario to work on
    with e2e.Program(program, path) as app:     # started, its window found, the audio box answered
        app.start_clock(scenario)               # the "Старт" tool button
        app.set_route(scenario, [(9, 9), (44, 7)], "Н", "Н Н1")   # pressed, then seen on screen
        app.key("ctrl+s")                       # real X key events to the main window
        shot = app.grab()                       # the whole screen, as pixels
        app.cell_count(shot, scenario, 9, 8, e2e.GREEN)   # pixels of a colour inside a cell

Everything is standard-library Python; the screen is grabbed by the e2e_screen_grab helper.
"""

import os
import re
import shutil
import subprocess
import sys
import time
import xml.etree.ElementTree as ET

CELL = 16
TOOL_PANEL_HEIGHT = 41
SKIP = 77

# Colours the panel bank lights (the bright tone of each).
AMBER = (0xFF, 0xBF, 0x1F)   # a track section locked in a route
GREEN = (0x00, 0xFF, 0x00)   # a signal's proceed lamp
RED = (0xFF, 0x00, 0x00)


def fail(message):
    print("FAILED: " + message)
    sys.exit(1)


def need_tools():
    for tool in ("xdotool",):
        if shutil.which(tool) is None:
            print("skipped: %s is not installed" % tool)
            sys.exit(SKIP)
    if not os.environ.get("DISPLAY"):
        print("skipped: no X display")
        sys.exit(SKIP)


def case_setup(argv):
    """A case's command line (HOLVASTRIN SCENARIO.hvx WORK_DIR): the tools checked, the scenario
    copied into the work folder (saving writes over it). Gives the program, the copy's path, the
    work folder and the demo station's plan."""
    need_tools()
    program, source, work = argv[1], argv[2], argv[3]
    os.makedirs(work, exist_ok=True)
    path = os.path.join(work, os.path.basename(source))
    shutil.copyfile(source, path)
    return program, path, work, Scenario.demo()


def xdotool(*args, check=True):
    result = subprocess.run(["xdotool"] + [str(a) for a in args], capture_output=True, text=True)
    if check and result.returncode != 0:
        fail("xdotool %s: %s" % (" ".join(str(a) for a in args), result.stderr.strip()))
    return result.stdout


def find_windows(name):
    out = xdotool("search", "--onlyvisible", "--name", name, check=False)
    return [w for w in out.split() if w]


class Shot:
    """A picture of the whole screen (read from a binary PPM)."""

    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        match = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
        if not match:
            fail("the screen grab is not a PPM picture")
        self.width, self.height = int(match.group(1)), int(match.group(2))
        self.pixels = data[match.end():]

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i:i + 3])

    def count(self, x0, y0, w, h, colour, tolerance=24):
        """How many pixels of the rectangle lie within `tolerance` of the colour in every channel."""
        n = 0
        for y in range(max(0, y0), min(self.height, y0 + h)):
            for x in range(max(0, x0), min(self.width, x0 + w)):
                p = self.pixel(x, y)
                if all(abs(p[i] - colour[i]) <= tolerance for i in range(3)):
                    n += 1
        return n


class Scenario:
    """What a case needs to know of a scenario's panel, read from its text XML."""

    def __init__(self, xml_path):
        root = ET.parse(xml_path).getroot()
        pult = root.find("Pult")
        self.width = int(pult.get("Width"))
        self.height = int(pult.get("Height"))
        self.cells = []
        for c in pult.find("Cells"):
            cell = dict(c.attrib)
            layers = c.find("SubBlockLayers")
            cell["Layers"] = {int(l.get("ID")): int(l.get("SubBlock")) for l in layers} if layers is not None else {}
            self.cells.append(cell)
        self.signals = list(pult.find("Signals"))
        self.sections = [s.get("Name") for s in pult.find("Sections")]

    @staticmethod
    def demo():
        return Scenario(os.path.join(os.environ["HOLVASTRIN_SOURCE_DIR"], "scenarios", "demo.xml"))

    def signal_index(self, name):
        for i, s in enumerate(self.signals):
            if s.get("Name") == name:
                return i
        fail("no signal " + name)

    def route_sections(self, signal, descriptor):
        """The section indexes of the signal's route with this descriptor ("Н Н1")."""
        for route in self.signals[self.signal_index(signal)].find("Routes"):
            if route.get("Descriptor") == descriptor:
                return [int(s.get("ID")) for s in route.find("Sections")]
        fail("no route %s of %s" % (descriptor, signal))

    # The bank's straight lane, lit by its section in layer 0.
    LANE = 1

    def track_cells(self, sections):
        """The straight lane cells of these sections (a switch's stubs draw its branches)."""
        wanted = {str(s) for s in sections}
        return [(int(c["X"]), int(c["Y"])) for c in self.cells
                if c.get("Section1") in wanted and c.get("Algorithm") == "0"
                and c["Layers"] == {0: self.LANE}]

    def signal_cell(self, name):
        """The cell a signal stands on (its lamps)."""
        index = str(self.signal_index(name))
        for c in self.cells:
            if c.get("Signal1") == index and 21 <= int(c.get("Algorithm")) <= 24:
                return int(c["X"]), int(c["Y"])
        fail("signal %s stands on no cell" % name)


class Program:
    """The program on one file, its main window found and the board's place on screen known."""

    def __init__(self, program, path, grabber=None, title_part=" v. "):
        self.program = program
        self.path = path
        self.grabber = grabber or os.environ.get("E2E_SCREEN_GRAB")
        self.title_part = title_part
        self.process = None
        self.window = None
        self.work = os.path.dirname(os.path.abspath(path))

    def __enter__(self):
        env = dict(os.environ)
        env.pop("QT_QPA_PLATFORM", None)   # the real X server
        self.log = open(os.path.join(self.work, "program.log"), "ab")
        self.process = subprocess.Popen([self.program, self.path], cwd=self.work, env=env,
                                        stdout=self.log, stderr=self.log)
        deadline = time.time() + 30
        while time.time() < deadline:
            if self.process.poll() is not None:
                fail("the program ended at start with status %d" % self.process.returncode)
            mains = find_windows(self.title_part)
            if mains:
                self.window = mains[0]
                break
            # Without a sound device the program says so once, in a box of its own.
            for box in find_windows("^Holvastrin$"):
                xdotool("windowfocus", box, check=False)
                xdotool("key", "--window", box, "Return", check=False)
            time.sleep(0.3)
        if not self.window:
            fail("the main window did not appear")
        time.sleep(0.5)
        self.locate()
        xdotool("windowfocus", "--sync", self.window, check=False)
        return self

    def __exit__(self, *exc):
        self.stop()
        return False

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
        self.process = None

    def locate(self):
        """The window's place; the board fills its bottom (the panel fits the screen's width)."""
        out = xdotool("getwindowgeometry", "--shell", self.window)
        geometry = dict(line.split("=", 1) for line in out.split() if "=" in line)
        self.x, self.y = int(geometry["X"]), int(geometry["Y"])
        self.w, self.h = int(geometry["WIDTH"]), int(geometry["HEIGHT"])

    def board_origin(self, scenario):
        return self.x, self.y + self.h - scenario.height * CELL

    def click_at(self, x, y, button=1):
        xdotool("mousemove", "--sync", x, y)
        xdotool("click", button)
        time.sleep(0.3)

    def click_cell(self, scenario, col, row, button=1):
        bx, by = self.board_origin(scenario)
        self.click_at(bx + col * CELL + 8, by + row * CELL + 8, button)

    def click_tool_button(self, scenario, index_x):
        """A tool panel button by its x position (0: "Старт", 24: "Пауза", ...)."""
        bx, by = self.board_origin(scenario)
        self.click_at(bx + index_x + 11, by - TOOL_PANEL_HEIGHT + 8 + 11)

    def start_clock(self, scenario):
        self.click_tool_button(scenario, 0)

    def key(self, *keys):
        xdotool("windowfocus", "--sync", self.window, check=False)
        xdotool("key", "--clearmodifiers", *keys)
        time.sleep(0.3)

    def save(self, path, timeout=10):
        """Ctrl+S, as a person saves; waits until the scenario file at `path` has been written."""
        saved_at = os.path.getmtime(path)
        self.key("ctrl+s")
        deadline = time.time() + timeout
        while os.path.getmtime(path) == saved_at:
            if time.time() > deadline:
                fail("Ctrl+S did not write the file")
            time.sleep(0.2)

    def grab(self, name="screen.ppm"):
        path = os.path.join(self.work, name)
        result = subprocess.run([self.grabber, path], capture_output=True, text=True)
        if result.returncode != 0:
            fail("cannot grab the screen: " + result.stderr.strip())
        return Shot(path)

    def grab_window(self, path):
        """The main window's rectangle as a PNG."""
        self.locate()
        result = subprocess.run([self.grabber, path, str(self.x), str(self.y), str(self.w), str(self.h)],
                                capture_output=True, text=True)
        if result.returncode != 0:
            fail("cannot grab the window: " + result.stderr.strip())

    def set_route(self, scenario, buttons, signal, descriptor, timeout=30):
        """Presses the route's buttons in order and waits until every straight track cell of the
        route shows the locked colour and the signal's cell its proceed lamp."""
        for col, row in buttons:
            self.click_cell(scenario, col, row)
        deadline = time.time() + timeout
        while True:
            shown = self.route_shown(scenario, self.grab("route.ppm"), signal, descriptor)
            if shown[0] == shown[1] and shown[2] > 0:
                return shown
            if time.time() > deadline:
                fail("route %s: %d of %d track cells locked, %d proceed pixels" % ((descriptor,) + shown))
            time.sleep(0.5)

    def route_shown(self, scenario, shot, signal, descriptor):
        """(track cells showing the locked colour, all the route's track cells, the signal's
        proceed pixels) on the picture."""
        cells = scenario.track_cells(scenario.route_sections(signal, descriptor))
        locked = sum(1 for c in cells if self.cell_count(shot, scenario, c[0], c[1], AMBER) > 0)
        col, row = scenario.signal_cell(signal)
        return locked, len(cells), self.cell_count(shot, scenario, col, row, GREEN)

    def cell_count(self, shot, scenario, col, row, colour):
        bx, by = self.board_origin(scenario)
        return shot.count(bx + col * CELL, by + row * CELL, CELL, CELL, colour)
