"""An order given by telephone: the selector opened with F2, the maintenance operator called, his
order chosen with a double click, a track picked in its dialog and Ок pressed; after the task's
delay the operator answers in the chat, and the file saved with Ctrl+S holds both lines.

usage: telephone_order.py HOLVASTRIN SCENARIO.hvx WORK_DIR
"""

import os
import subprocess
import sys
import time
import xml.etree.ElementTree as ET

import e2e

OPERATOR_BUTTON = 6            # "ПТОВ", answered by worker 6
ORDER_ROW = 1                  # "Снимите централизованное ограждение с пути"
TRACK_ROW = 1                  # "4П" of the operator's four tracks
ORDER = "Оператор ПТОВ, снимите ограждение с пути 4П."
ANSWER = "Путь 4П не был ограждён!"
OPERATOR_COLOUR = (0xFF, 0xC0, 0xC0)   # worker 6's chat colour
BLACK = (0, 0, 0)


def window(name, timeout=10):
    """The geometry (x, y, w, h) and id of the first visible window of that exact title."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        found = e2e.find_windows("^%s$" % name)
        if found:
            out = e2e.xdotool("getwindowgeometry", "--shell", found[0])
            g = dict(line.split("=", 1) for line in out.split() if "=" in line)
            return found[0], int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"])
        time.sleep(0.2)
    e2e.fail("no window \"%s\"" % name)


def black_box(shot, x0, y0, x1, y1):
    """The first black list box met walking right along y0 + 40 and then down: its left and top."""
    y = y0 + 40
    left = next((x for x in range(x0, x1) if shot.pixel(x, y) == BLACK), None)
    if left is None:
        e2e.fail("no list box in the window")
    top = next((v for v in range(y0, y1) if shot.pixel(left + 20, v) == BLACK), None)
    return left, top


def double_click_at(x, y):
    e2e.xdotool("mousemove", "--sync", x, y)
    e2e.xdotool("click", "--repeat", 2, "--delay", 80, 1)
    time.sleep(0.5)


def saved_chat(path, work):
    xml = os.path.join(work, "saved.xml")
    result = subprocess.run([os.environ["E2E_HVX"], "unpack", path, xml], capture_output=True, text=True)
    if result.returncode != 0:
        e2e.fail("hvx unpack: " + result.stderr.strip())
    return ET.parse(xml).getroot().find("Telephone").get("ChatText")


def main(argv):
    if not os.environ.get("E2E_HVX"):
        print("skipped: the scenario tool is not known")
        sys.exit(e2e.SKIP)
    program, path, work, scenario = e2e.case_setup(argv)

    with e2e.Program(program, path) as app:
        app.start_clock(scenario)
        app.key("F2")
        sel, sx, sy, sw, sh = window("Селектор")
        # The subscriber buttons stand ten a row, 88 pixels apart, inside the window's border.
        app.click_at(sx + 5 + OPERATOR_BUTTON * 88 + 37, sy + 5 + 12)
        shot = app.grab("selector.ppm")
        list_left, list_top = black_box(shot, sx + 5 + 10 * 88, sy, sx + sw, sy + sh)
        double_click_at(list_left + 40, list_top + ORDER_ROW * 18 + 9)

        # The scenario closes the selector when a dialog is chosen.
        dlg, dx, dy, dw, dh = window("Снятие ограждения")
        shot = app.grab("dialog.ppm")
        track_left, track_top = black_box(shot, dx, dy + 50, dx + dw, dy + dh)
        app.click_at(track_left + 30, track_top + TRACK_ROW * 18 + 9)
        # Ок: the button under the list, in the middle of the dialog's bottom.
        app.click_at(dx + dw // 2, dy + dh - 22)
        deadline = time.time() + 5
        while e2e.find_windows("^Снятие ограждения$"):
            if time.time() > deadline:
                app.grab("dialog-left-open.ppm")
                e2e.fail("the dialog stayed open after Ок")
            time.sleep(0.2)

        # The operator answers after two to six seconds, in his own colour.
        app.key("F2")
        sel, sx, sy, sw, sh = window("Селектор")
        deadline = time.time() + 20
        while True:
            shot = app.grab("chat.ppm")
            if shot.count(sx, sy + 200, sw, sh - 250, OPERATOR_COLOUR, tolerance=8) > 20:
                break
            if time.time() > deadline:
                e2e.fail("no answer of the operator appeared in the chat")
            time.sleep(0.5)
        print("the operator answered in the chat")

        app.save(path)

    chat = saved_chat(path, work)
    lines = chat.replace("\r\n", "\n").split("\n")
    officer = [i for i, l in enumerate(lines) if l == ORDER]
    answer = [i for i, l in enumerate(lines) if l == ANSWER]
    if not officer or not answer or answer[0] < officer[0]:
        e2e.fail("the saved chat lacks the order and its answer: %r" % chat)
    if not lines[officer[0] - 1].endswith("ДСП ст. Каменный Брод Соловьёва И.В."):
        e2e.fail("the order is not headed by the duty officer: %r" % lines[officer[0] - 1])
    if not lines[answer[0] - 1].endswith("Оператор ПТОВ Мельникова С.Ю."):
        e2e.fail("the answer is not headed by the operator: %r" % lines[answer[0] - 1])
    print("the saved file's chat holds the order and the answer")


if __name__ == "__main__":
    main(sys.argv)
