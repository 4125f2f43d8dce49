#!/usr/bin/env python3
"""Builds scenarios/demo.xml: the demo station Каменный Брод and its night shift.

The station is described here as track geometry (lanes, switches, signals) and a list of routes
named by their buttons; the generator walks the track to find each route's sections and switch
positions, draws the panel cells from the same geometry and writes the "Game" document in the
exact text form the program's own writer produces, so that a load and a save give the file back
unchanged.

Usage: make_demo.py [OUTPUT]   (default: demo.xml beside this script)
       make_demo.py --cells       (lists the panel's control cells, for scenario authors)

Python 3 standard library only.
"""

import datetime
import os
import sys

# ---------------------------------------------------------------------------------------------
# Document text in the program's own form: two-space indent, attributes in writer order,
# empty elements as "<Name ... />".


class Element:
    def __init__(self, name):
        self.name = name
        self.attrs = []
        self.children = []

    def set(self, key, value):
        self.attrs.append((key, value))
        return self

    def add(self, name):
        child = Element(name)
        self.children.append(child)
        return child


def escape(text):
    out = []
    for ch in text:
        if ch == "&":
            out.append("&amp;")
        elif ch == "<":
            out.append("&lt;")
        elif ch == ">":
            out.append("&gt;")
        elif ch == '"':
            out.append("&quot;")
        elif ord(ch) < 32:
            out.append("&#%d;" % ord(ch))
        else:
            out.append(ch)
    return "".join(out)


def serialize(root):
    lines = ['<?xml version="1.0" encoding="utf-8"?>']

    def emit(el, depth):
        pad = "  " * depth
        attrs = "".join(' %s="%s"' % (k, escape(v)) for k, v in el.attrs)
        if not el.children:
            lines.append("%s<%s%s />" % (pad, el.name, attrs))
            return
        lines.append("%s<%s%s>" % (pad, el.name, attrs))
        for child in el.children:
            emit(child, depth + 1)
        lines.append("%s</%s>" % (pad, el.name))

    emit(root, 0)
    return "\n".join(lines) + "\n"


def hexflags(value):
    return "$%08X" % (value & 0xFFFFFFFF)


def colour(value):
    return "$%06X" % value


def real(value):
    return "0" if value == 0 else format(float(value), ".15G")


def boolean(value):
    return "true" if value else "false"


# ---------------------------------------------------------------------------------------------
# Bit values of the model, by the names the program uses.

sfOdd, sfEven, sfTrainRoute, sfShuntingRoute = 0x1, 0x2, 0x4, 0x8
sfOddBell, sfEvenBell = 0x100, 0x200
sfNotListed = 0x1000
sfOddBlock = 0x4000
sfOddCrossingApproach = 0x40000

sgOdd, sgEven, sgAutomatic = 0x1, 0x2, 0x40
slYellow, slRed, slBlue = 0x10000, 0x40000, 0x800000

swCommandPlus, swCommandMinus = 0x1, 0x2
swAutoReturnMinus = 0x200
swTrapProtection = 0x40000

rfOdd, rfEven, rfTrain, rfShunting, rfComposite, rfClosesCrossings = 0x1, 0x2, 0x4, 0x8, 0x10, 0x20

efHasAutomations = 0x800

rgOdd, rgEven = 0x10000, 0x20000
rgStaffLock1, rgStaffLock2 = 0x100000, 0x200000
rgConsentRequired = 0x4000000

pfLamp1, pfLamp2 = 0x1, 0x2

pcSwitchPlus = [0x1, 0x4, 0x10]
pcSwitchMinus = [0x2, 0x8, 0x20]

csPlus, csMinus = 0, 1
nfPointsPlus, nfPointsMinus = 0x1, 0x2

etStation, etAutoblock, etAssentBlock, etOpenLine, etBellPost = 0, 1, 2, 3, 4
stEntry, stRoute, stExit, stBlock, stWarning, stRepeater, stShunting = 0, 1, 2, 3, 4, 5, 9

# Picture states of the panel's image bank used here (frame 0 dark, then red, amber, green, and
# blue for the dots).
PIECE_LANE = 1                     # horizontal stroke on the lower lane of the cell
PIECE_TOP_RIGHT, PIECE_BOTTOM_RIGHT, PIECE_BOTTOM_LEFT, PIECE_TOP_LEFT = 29, 30, 31, 32
DOT_TL, DOT_TR, DOT_BR, DOT_BL = 41, 42, 43, 44
BAR_BOTTOM, BAR_TOP = 45, 47
TRIANGLE_RIGHT_TOP, TRIANGLE_LEFT_TOP = 59, 63
TRIANGLE_RIGHT_LOW, TRIANGLE_LEFT_LOW = 61, 57
DASH_TOP_LEFT_V = 53
LEVER = 65
CAP_GREY, CAP_LIGHT, CAP_DARK = 70, 71, 72
BUTTON_GREEN, BUTTON_YELLOW, BUTTON_RED, BUTTON_WHITE, BUTTON_DARK, BUTTON_PLATE = 73, 74, 75, 76, 77, 78
PLATES, THIN_LINES, DECOR_BARS = 0, 79, 80
STOP_WEST, STOP_EAST = 8, 9        # thin lane with an end stop, at the cell's west or east side
ROAD = 13                          # two thin lines across: the road of a level crossing

SEALED = 3                         # phase of a sealed cap

# Hint titles by index.
H = {
    "Приём": 0, "Отправление": 1, "Фидер 1": 2, "Фидер 2": 3, "Выключение звонка взреза": 5,
    "Потеря контроля стрелки": 6, "Автовозврат в [-]": 8, "ДГА": 9, "Топливо": 10,
    "ДГА Пуск": 11, "ДГА Стоп": 12, "Смена направления": 13, "Вспомогательный приём": 14,
    "Вспомогательное отправление": 15, "Дача согласия": 16, "Пригласительный": 17,
    "Путевое отправление": 19, "Получение согласия": 20, "Путевое прибытие": 21,
    "Ограждение": 22, "Снятие ограждения": 23, "Нечётный поездной": 24,
    "Нечётный маневровый": 25, "Чётный маневровый": 26, "Чётный поездной": 27,
    "Вспомогательное управление": 28, "Отмена маршрута": 29, "Отмена поездного маршрута": 30,
    "Отмена маршрута со свободного пути": 31, "Отмена маневрового маршрута": 32,
    "Искусственное размыкание": 33, "Отмена набора": 34, "Восстановление набора": 36,
    "Автодействие чётное": 37, "Автодействие нечётное": 38, "Контроль стрелок": 39,
    "Замыкание стрелок": 40, "Выключение стрелок": 42, "Вспомогательный перевод": 43,
    "Искусственная фиксация прибытия": 45, "Отмена согласия": 46, "Дача прибытия": 47,
    "Фиксация прибытия": 48, "Закрытие переезда": 49, "Ключ-жезл серии III": 51,
    "Ключ-жезл серии IV": 52, "Ключ-жезл серии V": 53, "Заградительная сигнализация": 63,
    "Извещение": 64, "Отмена извещения": 65,
}

# ---------------------------------------------------------------------------------------------
# Posts, regions and sections.

STATION, NEIGHBOUR_EAST, NEIGHBOUR_WEST, LINE_EAST, LINE_WEST = 0, 1, 2, 3, 4
REGION_WEST, REGION_EAST, REGION_SIDING, REGION_PARK = 0, 1, 2, 3
REGION_TRACK1, REGION_TRACK2 = 0, 1      # tracks of the double-track line
REGION_SINGLE = 0

# By name: post, region, flags, place on the train graph (station, yard, track) and the links
# filled in below.
SECTIONS = {}
SECTION_ORDER = []


def section(name, post, region, flags=0, timetable=None):
    SECTIONS[name] = dict(name=name, post=post, region=region, flags=flags, timetable=timetable,
                          switches=[], crossing=-1, crossing_approach=-1, crossing_approach_section=None)
    SECTION_ORDER.append(name)


# Station, west throat.
for n in ("1СП", "3СП", "5СП", "7СП", "9-11СП", "13СП", "15СП"):
    section(n, STATION, REGION_WEST)
section("ВП", STATION, REGION_WEST)
# Receiving and departure tracks, and the siding of the wagon repair point.
TRACK_ROWS = {"1П": 8, "2П": 6, "3П": 10, "4П": 4, "5П": 12, "6П": 2}
for i, n in enumerate(("1П", "2П", "3П", "4П", "5П", "6П")):
    section(n, STATION, REGION_PARK, timetable=(0, 0, i))
# Station, east throat.
for n in ("2СП", "4СП", "6СП", "8СП", "10-12СП", "14СП", "16СП", "18СП"):
    section(n, STATION, REGION_EAST)
section("20СП", STATION, REGION_SIDING)
section("7П", STATION, REGION_SIDING, timetable=(0, 1, 0))
# Single-track line to Студёная: the near approach carries the level crossing.
section("1НП", LINE_WEST, REGION_SINGLE, timetable=(2, 0, 0))
section("2НП", LINE_WEST, REGION_SINGLE, sfOddBell | sfOddCrossingApproach | sfNotListed, timetable=(2, 0, 0))
# Double-track line to Ловчий Бор. No route of the station locks the line's sections, so the
# signalling devices window leaves them out of its route sections.
section("1ЧДП", LINE_EAST, REGION_TRACK1, sfOddBlock | sfNotListed, timetable=(1, 0, 0))
section("2ЧДП", LINE_EAST, REGION_TRACK1, sfEvenBell | sfNotListed, timetable=(1, 0, 0))
section("1ЧП", LINE_EAST, REGION_TRACK2, sfOddBlock | sfNotListed, timetable=(1, 0, 1))
section("2ЧП", LINE_EAST, REGION_TRACK2, sfEvenBell | sfNotListed, timetable=(1, 0, 1))

SECTIONS["1НП"]["crossing"] = 0
SECTIONS["2НП"]["crossing_approach"] = 0
SECTIONS["2НП"]["crossing_approach_section"] = "1НП"

# Routes stop before these: the line beyond the station's first line section.
ROUTE_STOP = {"2НП", "1ЧДП", "2ЧДП", "1ЧП", "2ЧП"}

# ---------------------------------------------------------------------------------------------
# Track geometry on the panel grid (column, row). Tracks run on even rows along the lower lane of
# their cells; a diagonal between two tracks takes one cell of the row between them.

CELLS = {}          # (x, y) -> dict(kind, section, ...)
LINKS = {}          # ((x, y), heading) -> [((x, y), condition)]


def add_link(a, heading, b, cond=None):
    LINKS.setdefault((a, heading), []).append([b, cond])


def lane(row, x0, x1, sec, dead_west=False, dead_east=False):
    for x in range(x0, x1 + 1):
        CELLS[(x, row)] = dict(kind="lane", section=sec, dead_west=dead_west and x == x0,
                               dead_east=dead_east and x == x1)


SWITCHES = {}
SWITCH_ORDER = []


def switch(name, x, y, toe, dy, sec, plus_text, minus_text):
    """A switch whose diagonal leaves away from its toe, one row up (dy -1) or down (dy +1)."""
    s = 1 if toe == "W" else -1
    SWITCHES[name] = dict(name=name, x=x, y=y, toe=toe, dy=dy, s=s, section=sec,
                          diag=(x + s, y + dy), far=(x + 2 * s, y + 2 * dy),
                          plus_text=plus_text, minus_text=minus_text, paired=None, flags=swCommandPlus,
                          state=csPlus, trap=None, plus_joint=None, minus_joint=None)
    SWITCH_ORDER.append(name)
    CELLS[(x, y)] = dict(kind="switch", section=sec, switch=name)


def diagonal_sections(name, near_sec, far_sec):
    """The diagonal cell of a switch; a crossover splits it between the two switch sections."""
    sw = SWITCHES[name]
    CELLS[sw["diag"]] = dict(kind="diag", switch=name, near=near_sec, far=far_sec)


def curve(name, sec):
    sw = SWITCHES[name]
    x, y = sw["far"]
    # The far end of a single switch's diagonal: the branch turns into a lane there.
    cell = CELLS.get((x, y))
    assert cell is None or cell["kind"] == "lane", (name, cell)
    CELLS[(x, y)] = dict(kind="curve", section=sec, switch=name, dead_west=False, dead_east=False)


def pair(a, b):
    SWITCHES[a]["paired"] = b
    SWITCHES[b]["paired"] = a


def build_switch_links():
    for name, sw in SWITCHES.items():
        x, y, s = sw["x"], sw["y"], sw["s"]
        out = "E" if s == 1 else "W"
        back = "W" if s == 1 else "E"
        plus_cell = (x + s, y)
        # The lane link on the plus side carries the plus position, both ways.
        for link in LINKS.get(((x, y), out), []):
            if link[0] == plus_cell:
                link[1] = (name, csPlus)
        for link in LINKS.get((plus_cell, back), []):
            if link[0] == (x, y):
                link[1] = (name, csPlus)
        add_link((x, y), out, sw["diag"], (name, csMinus))
        add_link(sw["diag"], back, (x, y), (name, csMinus))
        far_cell = CELLS[sw["far"]]
        if far_cell["kind"] != "switch":
            add_link(sw["diag"], out, sw["far"])
            add_link(sw["far"], back, sw["diag"])


# West line: the far approach (lamps only) and the near approach with the level crossing.
lane(8, 0, 3, "2НП")
lane(8, 4, 9, "1НП")
# Shunting lead of the west throat, a dead end.
lane(6, 7, 12, "ВП", dead_west=True)
# West throat.
lane(8, 10, 13, "1СП")
lane(8, 14, 18, "7СП")
lane(6, 13, 14, "3СП")
lane(6, 15, 19, "5СП")
lane(8, 19, 28, "13СП")
lane(10, 24, 28, "15СП")
lane(12, 28, 28, "15СП")
lane(6, 20, 28, "9-11СП")
lane(4, 24, 28, "9-11СП")
lane(2, 28, 28, "9-11СП")
switch("1", 11, 8, "W", -1, "1СП", "1 путь", "2 путь")
switch("3", 13, 6, "E", +1, "3СП", "вытяжной путь", "Студёная")
switch("5", 15, 6, "W", +1, "5СП", "2 путь", "1 путь")
switch("7", 17, 8, "E", -1, "7СП", "Студёная", "вытяжной путь")
switch("9", 21, 6, "W", -1, "9-11СП", "2 путь", "4 и 6 пути")
switch("11", 25, 4, "W", -1, "9-11СП", "4 путь", "6 путь")
switch("13", 21, 8, "W", +1, "13СП", "1 путь", "3 и 5 пути")
switch("15", 25, 10, "W", +1, "15СП", "3 путь", "5 путь")
pair("1", "3")
pair("5", "7")
diagonal_sections("1", "1СП", "3СП")
diagonal_sections("5", "5СП", "7СП")
diagonal_sections("9", "9-11СП", "9-11СП")
diagonal_sections("11", "9-11СП", "9-11СП")
diagonal_sections("13", "13СП", "13СП")
diagonal_sections("15", "15СП", "15СП")
lane(4, 23, 23, "9-11СП")
lane(2, 27, 27, "9-11СП")
lane(10, 23, 23, "13СП")
lane(12, 27, 27, "15СП")
curve("9", "9-11СП")
curve("11", "9-11СП")
curve("13", "13СП")
curve("15", "15СП")

# Tracks.
for name, row in TRACK_ROWS.items():
    lane(row, 29, 44, name)

# East throat.
lane(8, 45, 53, "14СП")
lane(8, 54, 58, "8СП")
lane(8, 59, 62, "2СП")
lane(10, 45, 49, "16СП")
lane(10, 50, 50, "14СП")
lane(12, 45, 45, "18СП")
lane(12, 46, 46, "16СП")
lane(6, 45, 53, "10-12СП")
lane(4, 45, 50, "10-12СП")
lane(2, 45, 46, "10-12СП")
lane(6, 54, 59, "6СП")
lane(6, 60, 62, "4СП")
switch("2", 62, 8, "E", -1, "2СП", "1 путь", "2 путь")
switch("4", 60, 6, "W", +1, "4СП", "II путь перегона", "I путь перегона")
switch("6", 58, 6, "E", +1, "6СП", "2 путь", "1 путь")
switch("8", 56, 8, "W", -1, "8СП", "I путь перегона", "II путь перегона")
switch("10", 52, 6, "E", -1, "10-12СП", "2 путь", "4 и 6 пути")
switch("12", 48, 4, "E", -1, "10-12СП", "4 путь", "6 путь")
switch("14", 52, 8, "E", +1, "14СП", "1 путь", "3 и 5 пути")
switch("16", 48, 10, "E", +1, "16СП", "3 путь", "5 путь")
pair("2", "4")
pair("6", "8")
diagonal_sections("4", "4СП", "2СП")
diagonal_sections("8", "8СП", "6СП")
diagonal_sections("10", "10-12СП", "10-12СП")
diagonal_sections("12", "10-12СП", "10-12СП")
diagonal_sections("14", "14СП", "14СП")
diagonal_sections("16", "16СП", "16СП")
curve("10", "10-12СП")
curve("12", "10-12СП")
curve("14", "14СП")
curve("16", "16СП")

# Siding 7 of the wagon repair point, off the track-5 neck, with its trap switch and catch siding.
switch("18", 45, 12, "W", +1, "18СП", "на горловину", "7 путь")
switch("20", 49, 14, "E", +1, "20СП", "к стрелке 18", "в предохранительный тупик")
diagonal_sections("18", "18СП", "18СП")
diagonal_sections("20", "20СП", "20СП")
curve("18", "18СП")
lane(14, 48, 48, "20СП")
lane(14, 50, 57, "7П", dead_east=True)
curve("20", "20СП")
lane(16, 46, 46, "20СП", dead_west=True)

# The double-track line: two cells per block section beyond each entry signal.
lane(8, 63, 66, "1ЧДП")
lane(8, 67, 70, "2ЧДП")
lane(6, 63, 66, "1ЧП")
lane(6, 67, 70, "2ЧП")


def build_links():
    for (x, y), cell in CELLS.items():
        if cell["kind"] not in ("lane", "switch", "curve"):
            continue
        nb = CELLS.get((x + 1, y))
        if nb and nb["kind"] in ("lane", "switch", "curve"):
            # A curve only continues along the lane away from its diagonal.
            if cell["kind"] == "curve" and SWITCHES[cell["switch"]]["s"] == -1:
                continue
            if nb["kind"] == "curve" and SWITCHES[nb["switch"]]["s"] == 1:
                continue
            add_link((x, y), "E", (x + 1, y))
            add_link((x + 1, y), "W", (x, y))
    build_switch_links()


build_links()


def cell_sections(pos, heading):
    """Sections a movement passes in a cell, in its order of travel."""
    cell = CELLS[pos]
    if cell["kind"] == "diag":
        sw = SWITCHES[cell["switch"]]
        out = "E" if sw["s"] == 1 else "W"
        seq = [cell["near"], cell["far"]]
        return seq if heading == out else seq[::-1]
    return [cell["section"]]


def section_of(pos):
    return CELLS[pos]["section"]


# ---------------------------------------------------------------------------------------------
# Signals.

SIGNALS = {}
SIGNAL_ORDER = []


def signal(name, x, y, facing, kind, post=STATION, matrix="", flags=None, node=True):
    direction = sgOdd if facing == "E" else sgEven
    closed = {stWarning: slYellow, stRepeater: 0}.get(kind, slRed)
    if kind == stShunting and "7" in matrix:
        closed = slBlue
    SIGNALS[name] = dict(name=name, x=x, y=y, facing=facing, kind=kind, post=post, matrix=matrix,
                         flags=(direction | closed) if flags is None else flags, routes=[],
                         repeater=None, previous=None, route_to_setting=-1, counter=None,
                         has_node=node, crossing=-1)
    SIGNAL_ORDER.append(name)


# How the signalling devices window draws each signal: "М" a mast, "К" a dwarf; the heads top to
# bottom ("У" a route indicator below a head); after "-" one lamp code per lens position, head by
# head. A mast head of 2 or 3 lenses takes one position more than it has lenses (the gap to the
# next head, "х"), and a one-lens head goes last; a dwarf head takes three positions, its lenses
# at the bottom. The codes are the lamps each signal really lights: 0 yellow, 1 green, 2 red,
# 5 lower yellow, 6 white (shunting, or the entry signal's invitation), 7 blue.
MAST_ENTRY_INDICATOR = "М32У-012х56"  # Н: its arrivals light a letter in the route indicator
MAST_ENTRY = "М32-012х56"
MAST_EXIT_BLOCK = "М31-012х6"
MAST_EXIT_SINGLE = "М21-12х6"
MAST_ROUTE = "М32-012х56"
DWARF_SHUNTING = "К2-х67"

signal("Н", 9, 8, "E", stEntry, matrix=MAST_ENTRY_INDICATOR)
signal("Ч", 63, 6, "W", stEntry, matrix=MAST_ENTRY)
signal("ЧД", 63, 8, "W", stEntry, matrix=MAST_ENTRY)
signal("НМ", 19, 6, "E", stRoute, matrix=MAST_ROUTE)
signal("М1", 12, 6, "E", stShunting, matrix=DWARF_SHUNTING)
signal("М2", 50, 14, "W", stShunting, matrix=DWARF_SHUNTING)
for track, row in TRACK_ROWS.items():
    n = track[0]
    signal("Ч" + n, 29, row, "W", stExit, matrix=MAST_EXIT_SINGLE)
    signal("Н" + n, 44, row, "E", stExit, matrix=MAST_EXIT_BLOCK)
# Block signals of the double-track line: one per direction and track.
signal("11", 66, 8, "E", stBlock, post=LINE_EAST, matrix="М3-012")
signal("12", 67, 8, "W", stBlock, post=LINE_EAST, matrix="М3-012")
signal("13", 66, 6, "E", stBlock, post=LINE_EAST, matrix="М3-012")
signal("14", 67, 6, "W", stBlock, post=LINE_EAST, matrix="М3-012")
# The warning signal of Н stands out on the line, the repeater of Н1 halfway along track 1.
signal("ПН", 1, 8, "E", stWarning, matrix="М2-01", node=False)
signal("ПН1", 36, 8, "E", stRepeater, matrix="М1-1", node=False)
# Departures to Студёная pass the level crossing: their signals show its obstruction signalling.
for track in TRACK_ROWS:
    SIGNALS["Ч" + track[0]]["crossing"] = 0
SIGNALS["Н"]["repeater"] = "ПН"
SIGNALS["ПН"]["previous"] = "Н"
SIGNALS["Н1"]["repeater"] = "ПН1"
SIGNALS["ПН1"]["previous"] = "Н1"

# Signals that end a walk along the track: main and shunting signals of the station.
ROUTE_END_KINDS = {stEntry, stRoute, stExit, stShunting}


def signal_at(pos, heading):
    for s in SIGNALS.values():
        if (s["x"], s["y"]) == pos and s["facing"] == heading and s["kind"] in ROUTE_END_KINDS:
            return s
    return None


def section_from(sig):
    return section_of((sig["x"], sig["y"]))


def section_to(sig):
    dx = 1 if sig["facing"] == "E" else -1
    return section_of((sig["x"] + dx, sig["y"]))


# ---------------------------------------------------------------------------------------------
# Walking the track.


def walks(start):
    """Every movement from a signal to the next signal, a dead end or the line: (how it ends,
    cells passed, switch positions in order of passing, the end signal or the line section)."""
    sig = SIGNALS[start]
    heading = sig["facing"]
    results = []

    def go(pos, path, conds):
        for nxt, cond in LINKS.get((pos, heading), []):
            if nxt in path:
                continue
            c = conds
            if cond is not None:
                name, state = cond
                partner = SWITCHES[name]["paired"]
                known = dict(c)
                # A crossover's two switches always lie alike.
                if known.get(name, state) != state or (partner and known.get(partner, state) != state):
                    continue
                if name not in known:
                    c = c + [(name, state)]
            secs = cell_sections(nxt, heading)
            if CELLS[nxt]["kind"] != "diag" and secs[0] in ROUTE_STOP:
                results.append(("line", path, c, secs[0]))
                continue
            here = path + [nxt]
            end = signal_at(nxt, heading)
            if end is not None:
                results.append(("signal", here, c, end["name"]))
            elif not LINKS.get((nxt, heading)):
                results.append(("dead", here, c, None))
            else:
                go(nxt, here, c)

    go((sig["x"], sig["y"]), [(sig["x"], sig["y"])], [])
    return results


def route_sections(path, heading):
    seq = []
    for pos in path[1:]:
        for s in cell_sections(pos, heading):
            if not seq or seq[-1] != s:
                seq.append(s)
    return seq


# ---------------------------------------------------------------------------------------------
# Routes. Descriptors are the buttons in pressing order: a train button is the signal's name, a
# shunting button the name in lower case.

ROUTE_TYPE_MAIN, ROUTE_TYPE_DIVERGING, ROUTE_TYPE_GREEN, ROUTE_TYPE_WHITE_ANY = 0, 1, 7, 9

# Departures onto the double-track line end at the entry signal of that track, the block signal
# beyond is the next signal; departures onto the single-track line end at Н.
LINE_END = {"ЧД": (LINE_EAST, REGION_TRACK1, "11", "1ЧДП"), "Ч": (LINE_EAST, REGION_TRACK2, "13", "1ЧП"),
            "Н": (LINE_WEST, REGION_SINGLE, None, "2НП")}
DEAD_END_BUTTON = {"ВП": "М1", "7П": "М2"}


def lower(text):
    return text.lower()


def plan_route(start, end_button, kind, last_section, route_type, name, pointer="", flags_extra=0):
    sig = SIGNALS[start]
    heading = sig["facing"]
    candidates = []
    for how, path, conds, end in walks(start):
        secs = route_sections(path, heading)
        if not secs or secs[-1] != last_section:
            continue
        if how == "signal" and end != end_button:
            continue
        if how == "line" and (end_button not in LINE_END or LINE_END[end_button][3] != end):
            continue
        if how == "dead" and DEAD_END_BUTTON.get(last_section) != end_button:
            continue
        candidates.append((how, path, conds, end, secs))
    assert candidates, (start, end_button, last_section)
    # Of several ways the shortest is the route; an S through both crossovers is not one.
    def cost(c):
        return (len(c[1]), sum(1 for _, st in c[2] if st == csMinus))
    candidates.sort(key=cost)
    assert len(candidates) == 1 or cost(candidates[0]) < cost(candidates[1]), (start, end_button)
    how, path, conds, end, secs = candidates[0]
    # The trap switch of the siding is held by switch 18, not listed by the routes.
    states = [(sw, st) for sw, st in conds if sw != "20"]
    direction = rfOdd if heading == "E" else rfEven
    button = end_button if kind == rfTrain else lower(end_button)
    first = start if kind == rfTrain else lower(start)
    route = dict(name=name, descriptor="%s %s" % (first, button), flags=direction | kind | flags_extra,
                 sections=secs, states=states, next=None, type=route_type, track_ec=-1, track_region=-1,
                 pointer=pointer, activator=None, composite=None, post=sig["post"])
    if how == "signal":
        route["next"] = end
    elif how == "line":
        ec, region, nxt, _ = LINE_END[end_button]
        route["track_ec"], route["track_region"], route["next"] = ec, region, nxt
    sig["routes"].append(route)
    return route


def composite(start, descriptor, parts, kind, name, pointer=""):
    sig = SIGNALS[start]
    direction = rfOdd if sig["facing"] == "E" else rfEven
    refs = []
    for s, d in parts:
        index = [r["descriptor"] for r in SIGNALS[s]["routes"]].index(d)
        refs.append((s, index))
    sig["routes"].append(dict(name=name, descriptor=descriptor, flags=direction | kind | rfComposite,
                              sections=[], states=[], next=None, type=ROUTE_TYPE_MAIN, track_ec=-1,
                              track_region=-1, pointer=pointer, activator=None, composite=refs,
                              post=sig["post"]))


TRAIN, SHUNT = rfTrain, rfShunting

# Arrivals from Студёная.
plan_route("Н", "Н1", TRAIN, "1П", ROUTE_TYPE_MAIN, "Приём с Н на 1 путь", "1")
plan_route("Н", "Н3", TRAIN, "3П", ROUTE_TYPE_DIVERGING, "Приём с Н на 3 путь", "3")
plan_route("Н", "Н5", TRAIN, "5П", ROUTE_TYPE_DIVERGING, "Приём с Н на 5 путь", "5")
plan_route("Н", "НМ", TRAIN, "5СП", ROUTE_TYPE_DIVERGING, "Приём с Н до НМ", "В")
plan_route("НМ", "Н2", TRAIN, "2П", ROUTE_TYPE_MAIN, "Приём с НМ на 2 путь")
plan_route("НМ", "Н4", TRAIN, "4П", ROUTE_TYPE_DIVERGING, "Приём с НМ на 4 путь")
plan_route("НМ", "Н6", TRAIN, "6П", ROUTE_TYPE_DIVERGING, "Приём с НМ на 6 путь")
# Arrivals from Ловчий Бор, by the right track and by the wrong one.
for track in "123456":
    t = ROUTE_TYPE_MAIN if track == "2" else ROUTE_TYPE_DIVERGING
    plan_route("Ч", "Ч" + track, TRAIN, track + "П", t, "Приём с Ч на %s путь" % track)
for track in "123456":
    t = ROUTE_TYPE_MAIN if track == "1" else ROUTE_TYPE_DIVERGING
    plan_route("ЧД", "Ч" + track, TRAIN, track + "П", t, "Приём с ЧД на %s путь" % track)
# Departures to Ловчий Бор (the right track first), and to Студёная.
EAST_LAST = {"ЧД": "2СП", "Ч": "4СП"}
for track in "123456":
    for end in ("ЧД", "Ч"):
        line_track = "I" if end == "ЧД" else "II"
        plan_route("Н" + track, end, TRAIN, EAST_LAST[end], ROUTE_TYPE_MAIN,
                   "Отправление с %s пути на %s путь перегона Ловчий Бор" % (track, line_track))
for track in "123456":
    plan_route("Ч" + track, "Н", TRAIN, "1НП", ROUTE_TYPE_GREEN,
               "Отправление с %s пути на Студёную" % track, flags_extra=rfClosesCrossings)
# Shunting: from the west lead onto every track (tracks 2, 4 and 6 through the route signal),
# back from every track to the lead, into and out of the siding.
plan_route("М1", "НМ", SHUNT, "5СП", ROUTE_TYPE_WHITE_ANY, "Маневровый с М1 до НМ")
for track in "135":
    plan_route("М1", "Н" + track, SHUNT, track + "П", ROUTE_TYPE_WHITE_ANY,
               "Маневровый с М1 на %s путь" % track)
for track in "246":
    plan_route("НМ", "Н" + track, SHUNT, track + "П", ROUTE_TYPE_WHITE_ANY,
               "Маневровый с НМ на %s путь" % track)
for track in "123456":
    plan_route("Ч" + track, "М1", SHUNT, "ВП", ROUTE_TYPE_WHITE_ANY,
               "Маневровый с %s пути на вытяжной путь" % track)
plan_route("Н5", "М2", SHUNT, "7П", ROUTE_TYPE_WHITE_ANY, "Маневровый с 5 пути на 7 путь")
plan_route("М2", "Ч5", SHUNT, "5П", ROUTE_TYPE_WHITE_ANY, "Маневровый с 7 пути на 5 путь")

# Composite routes: arrivals on tracks 2, 4 and 6 through the route signal, and through runs.
for track in "246":
    composite("Н", "Н Н" + track, [("Н", "Н НМ"), ("НМ", "НМ Н" + track)], TRAIN,
              "Приём с Н на %s путь" % track, "В")
composite("Н", "Н ЧД", [("Н", "Н Н1"), ("Н1", "Н1 ЧД")], TRAIN,
          "Безостановочный пропуск по 1 пути на Ловчий Бор", "1")
composite("Ч", "Ч Н", [("Ч", "Ч Ч2"), ("Ч2", "Ч2 Н")], TRAIN,
          "Безостановочный пропуск по 2 пути на Студёную")
composite("М1", "м1 н2", [("М1", "м1 нм"), ("НМ", "нм н2")], SHUNT, "Маневровый с М1 на 2 путь")

# Block routes: each block signal protects the block section ahead of it.
BLOCK = {"11": ("2ЧДП", None), "12": ("1ЧДП", "ЧД"), "13": ("2ЧП", None), "14": ("1ЧП", "Ч")}
for name, (sec, nxt) in BLOCK.items():
    sig = SIGNALS[name]
    direction = rfOdd if sig["facing"] == "E" else rfEven
    sig["routes"].append(dict(name="Блок-участок %s" % sec, descriptor=name, flags=direction | rfTrain,
                              sections=[sec], states=[], next=nxt, type=ROUTE_TYPE_MAIN, track_ec=-1,
                              track_region=-1, pointer="", activator=None, composite=None, post=LINE_EAST))

# The directions the double-track line starts with: its block signals work automatically and
# set their route on the first step.
for name in ("11", "14"):
    SIGNALS[name]["flags"] |= sgAutomatic
    SIGNALS[name]["route_to_setting"] = 0

# The trap switch of the siding: switch 18 at minus needs 20 through (plus) and locks it as
# protective; 20 lies towards the catch siding otherwise and returns there by itself.
SWITCHES["18"]["trap"] = ("20", csPlus)
SWITCHES["18"]["flags"] |= swTrapProtection
SWITCHES["20"]["flags"] = swCommandMinus | swAutoReturnMinus
SWITCHES["20"]["state"] = csMinus
# The joint between 18СП and 20СП lies inside the fouling point of 18's plus branch: wagons on
# 20СП foul the neck.
SWITCHES["18"]["plus_joint"] = ("20СП", None, None)

# ---------------------------------------------------------------------------------------------
# Indexes.

SEC_INDEX = {n: i for i, n in enumerate(SECTION_ORDER)}
SIG_INDEX = {n: i for i, n in enumerate(SIGNAL_ORDER)}
SW_INDEX = {n: i for i, n in enumerate(SWITCH_ORDER)}

for name, sw in SWITCHES.items():
    sec = SECTIONS[sw["section"]]
    sec["switches"].append(name)
for sec in SECTIONS.values():
    sec["switches"].sort(key=lambda n: SWITCH_ORDER.index(n))
    assert len(sec["switches"]) <= 3


def route_index(signal_name, descriptor):
    return [r["descriptor"] for r in SIGNALS[signal_name]["routes"]].index(descriptor)


AUTOMATION1 = [("Н", "Н Н1"), ("Н1", "Н1 ЧД")]
AUTOMATION2 = [("Ч", "Ч Ч2"), ("Ч2", "Ч2 Н")]

# ---------------------------------------------------------------------------------------------
# Track layout: a node at every switch, every joint between sections and every track end; the
# stretches between them are the sub-sections. A switch node lists its toe stretch first, then
# its plus branch, then its minus branch.

X_AXIS = 36.5          # the station axis lies between columns 36 and 37
METRES_PER_CELL = 25.0


def split(pos):
    cell = CELLS[pos]
    return cell["kind"] == "diag" and cell["near"] != cell["far"]


def build_layout():
    # Pieces of track: a cell, or one half of a crossover's diagonal.
    section_of_piece = {}
    for pos, cell in CELLS.items():
        if split(pos):
            section_of_piece[(pos, "near")] = cell["near"]
            section_of_piece[(pos, "far")] = cell["far"]
        else:
            section_of_piece[(pos, None)] = cell["near"] if cell["kind"] == "diag" else cell["section"]

    def piece(pos, other):
        """The piece of pos that touches the cell other."""
        if not split(pos):
            return (pos, None)
        sw = SWITCHES[CELLS[pos]["switch"]]
        return (pos, "near") if other == (sw["x"], sw["y"]) else (pos, "far")

    neighbours = {p: set() for p in section_of_piece}
    for (a, _), links in LINKS.items():
        for b, _ in links:
            pa, pb = piece(a, b), piece(b, a)
            neighbours[pa].add(pb)
            neighbours[pb].add(pa)
    for pos in CELLS:
        if split(pos):
            neighbours[(pos, "near")].add((pos, "far"))
            neighbours[(pos, "far")].add((pos, "near"))

    def is_switch(p):
        return p[1] is None and CELLS[p[0]]["kind"] == "switch"

    def y_metres(row):
        return -(row - 8) * 2.65

    nodes = []
    node_at = {}

    def add_node(key, x, y, sw=None):
        node_at[key] = len(nodes)
        nodes.append(dict(x=(x - X_AXIS) * METRES_PER_CELL, y=y_metres(y), switch=sw, subs=[]))

    for name in SWITCH_ORDER:
        sw = SWITCHES[name]
        add_node(("switch", name), sw["x"] + 0.5, sw["y"], name)
    # A joint between two sections, unless a switch stands right there (its node serves).
    for p in sorted(section_of_piece, key=str):
        for q in sorted(neighbours[p], key=str):
            if str(p) < str(q) and section_of_piece[p] != section_of_piece[q] and not is_switch(p) and not is_switch(q):
                (xp, yp), (xq, yq) = p[0], q[0]
                x = (xp + xq) / 2 + 0.5
                add_node(("joint", p, q), x, (yp + yq) / 2)
                node_at[("joint", q, p)] = node_at[("joint", p, q)]
    for p in sorted(section_of_piece, key=str):
        if len(neighbours[p]) == 1:
            (x, y), _ = p
            add_node(("end", p), x + 0.5, y)

    def walk(came_from, first):
        """From a node into first, along the track to the next node."""
        run = []
        prev, cur = came_from, first
        while True:
            if is_switch(cur):
                return node_at[("switch", CELLS[cur[0]]["switch"])], run
            run.append(cur)
            onward = [n for n in neighbours[cur] if n != prev]
            if not onward:
                return node_at[("end", cur)], run
            assert len(onward) == 1, (cur, onward)
            if ("joint", cur, onward[0]) in node_at:
                return node_at[("joint", cur, onward[0])], run
            prev, cur = cur, onward[0]

    subsections = []
    found = {}

    def stretch(start_node, came_from, first):
        end_node, run = walk(came_from, first)
        assert run, ("no track between nodes", came_from, first)
        key = frozenset(run)
        if key not in found:
            sec = section_of_piece[run[0]]
            assert all(section_of_piece[r] == sec for r in run), run
            found[key] = len(subsections)
            subsections.append(dict(section=sec, n1=start_node, n2=end_node, length=len(run) * METRES_PER_CELL))
        return found[key]

    # Switch nodes first, so that their stretches come out toe, plus, minus.
    switch_subs = {}
    for name in SWITCH_ORDER:
        sw = SWITCHES[name]
        here = ((sw["x"], sw["y"]), None)
        toe = ((sw["x"] - sw["s"], sw["y"]), None)
        plus = ((sw["x"] + sw["s"], sw["y"]), None)
        minus = piece(sw["diag"], (sw["x"], sw["y"]))
        switch_subs[name] = [stretch(node_at[("switch", name)], here, p) for p in (toe, plus, minus)]
    for key, n in list(node_at.items()):
        if key[0] == "joint":
            _, p, q = key
            stretch(n, p, q)
        elif key[0] == "end":
            stretch(n, None, key[1])
    for i, s in enumerate(subsections):
        for n in (s["n1"], s["n2"]):
            if nodes[n]["switch"] is None and i not in nodes[n]["subs"]:
                nodes[n]["subs"].append(i)
    for name in SWITCH_ORDER:
        nodes[node_at[("switch", name)]]["subs"] = switch_subs[name]
    for n in nodes:
        assert len(n["subs"]) <= (3 if n["switch"] else 2), n
    for s in subsections:
        s["c1"], s["c2"] = nodes[s["n1"]]["x"], nodes[s["n2"]]["x"]
    return nodes, subsections, node_at


LAYOUT_NODES, LAYOUT_SUBS, LAYOUT_NODE_AT = build_layout()


def signal_node(sig):
    """The node at which a signal stands: the joint in front of it, or the switch there."""
    if not sig["has_node"]:
        return -1
    x, y = sig["x"], sig["y"]
    dx = 1 if sig["facing"] == "E" else -1
    ahead = (x + dx, y)
    if CELLS[ahead]["kind"] == "switch":
        return LAYOUT_NODE_AT[("switch", CELLS[ahead]["switch"])]
    return LAYOUT_NODE_AT.get(("joint", ((x, y), None), (ahead, None)), -1)


# ---------------------------------------------------------------------------------------------
# Panel cells.

PANEL = {}             # (x, y) -> cell dict
LABELS = []
JOINTS = []


def panel_cell(x, y, algorithm=0, **links):
    assert (x, y) not in PANEL, ("cell taken", x, y)
    c = dict(x=x, y=y, algorithm=algorithm, layers={}, flags=0, hint=-1, section1=-1, section2=-1,
             signal1=-1, signal2=-1, switch=-1, ec=-1, region=-1, crossing=-1)
    for k, v in links.items():
        c[k] = v
    PANEL[(x, y)] = c
    return c


def layer(c, index, block, phase=0):
    c["layers"][index] = (block, phase)
    return c


def label(x, y, dx, dy, text):
    LABELS.append((x, y, dx, dy, text))


def branch_flags():
    """For every track piece, the cell flags of the switch branches it draws."""
    flags = {}

    def mark(start, heading, sw_name, which, sec):
        index = SECTIONS[sec]["switches"].index(sw_name)
        bit = (pcSwitchPlus if which == csPlus else pcSwitchMinus)[index]
        stack = [(start, heading)]
        seen = set()
        while stack:
            pos, h = stack.pop()
            if (pos, h) in seen:
                continue
            seen.add((pos, h))
            cell = CELLS[pos]
            secs = cell_sections(pos, h)
            for half, s in (("near", cell.get("near")), ("far", cell.get("far"))) if cell["kind"] == "diag" else ((None, cell["section"]),):
                if s == sec:
                    flags[(pos, half)] = flags.get((pos, half), 0) | bit
            if sec not in secs:
                continue
            for nxt, _ in LINKS.get((pos, h), []):
                if sec in cell_sections(nxt, h):
                    stack.append((nxt, h))

    for name in SWITCH_ORDER:
        sw = SWITCHES[name]
        out = "E" if sw["s"] == 1 else "W"
        sec = sw["section"]
        plus = (sw["x"] + sw["s"], sw["y"])
        if plus in CELLS and sec in cell_sections(plus, out):
            mark(plus, out, name, csPlus, sec)
        mark(sw["diag"], out, name, csMinus, sec)
        # The stub of the diagonal in the switch's own cell draws the minus branch too.
        flags[((sw["x"], sw["y"]), "stub")] = flags.get(((sw["x"], sw["y"]), "stub"), 0) | \
            pcSwitchMinus[SECTIONS[sec]["switches"].index(name)]
    return flags


BRANCH = branch_flags()

STUB_PIECE = {("W", -1): PIECE_TOP_RIGHT, ("W", +1): PIECE_BOTTOM_RIGHT,
              ("E", +1): PIECE_BOTTOM_LEFT, ("E", -1): PIECE_TOP_LEFT}
ARRIVAL_PIECE = {("W", +1): PIECE_TOP_LEFT, ("W", -1): PIECE_BOTTOM_LEFT,
                 ("E", +1): PIECE_TOP_RIGHT, ("E", -1): PIECE_BOTTOM_RIGHT}


def diagonal_pieces(sw):
    falling = sw["s"] * sw["dy"] > 0
    near, far = ((PIECE_TOP_LEFT, PIECE_BOTTOM_RIGHT) if falling else (PIECE_BOTTOM_LEFT, PIECE_TOP_RIGHT))
    if sw["s"] == -1:
        near, far = far, near
    return near, far


LINE_LAMP_SECTIONS = {"2НП": -32, "1ЧДП": -32, "2ЧДП": -32, "1ЧП": -31, "2ЧП": -31}


def track_cell(pos):
    x, y = pos
    cell = CELLS[pos]
    kind = cell["kind"]
    if kind == "diag":
        sw = SWITCHES[cell["switch"]]
        near, far = diagonal_pieces(sw)
        c = panel_cell(x, y, 0, section1=SEC_INDEX[cell["near"]], section2=SEC_INDEX[cell["far"]])
        half_near = "near" if cell["near"] != cell["far"] else None
        half_far = "far" if cell["near"] != cell["far"] else None
        c["flags"] = BRANCH.get((pos, half_near), 0) | (BRANCH.get((pos, half_far), 0) << 16)
        layer(c, 0, near)
        layer(c, 1, far)
        return c
    sec = cell["section"]
    if sec in LINE_LAMP_SECTIONS:
        # The line's block sections show as lamp strips.
        c = panel_cell(x, y, LINE_LAMP_SECTIONS[sec], section1=SEC_INDEX[sec])
        layer(c, 2, BAR_BOTTOM)
        return c
    c = panel_cell(x, y, 0, section1=SEC_INDEX[sec])
    c["flags"] = BRANCH.get((pos, None), 0)
    layer(c, 0, PIECE_LANE)
    if kind == "switch":
        sw = SWITCHES[cell["switch"]]
        c["section2"] = SEC_INDEX[sec]
        c["flags"] |= (BRANCH.get((pos, None), 0) | BRANCH[(pos, "stub")]) << 16
        layer(c, 1, STUB_PIECE[(sw["toe"], sw["dy"])])
    elif kind == "curve":
        sw = SWITCHES[cell["switch"]]
        c["section2"] = SEC_INDEX[sec]
        c["flags"] |= BRANCH.get((pos, None), 0) << 16
        layer(c, 1, ARRIVAL_PIECE[(sw["toe"], sw["dy"])])
    if cell.get("dead_west"):
        layer(c, 4, THIN_LINES, STOP_WEST)
    if cell.get("dead_east"):
        layer(c, 4, THIN_LINES, STOP_EAST)
    return c


# Signals of the station stand on their track cell; block signals and the warning signal show as
# lamps beside the line instead.
SIGNAL_CELLS = {(s["x"], s["y"]) for s in SIGNALS.values()
                if s["kind"] in ROUTE_END_KINDS or s["kind"] == stRepeater}
for pos in sorted(CELLS):
    if pos in SIGNAL_CELLS:
        continue
    track_cell(pos)


def button_hint(sig, kind):
    odd = sig["facing"] == "E"
    if kind == TRAIN:
        return H["Нечётный поездной"] if odd else H["Чётный поездной"]
    return H["Нечётный маневровый"] if odd else H["Чётный маневровый"]


def has_kind(sig, kind):
    names = {sig["name"] if kind == TRAIN else lower(sig["name"])}
    for s in SIGNALS.values():
        for r in s["routes"]:
            if r["flags"] & kind and set(r["descriptor"].split()) & names:
                return True
    return False


def place_signal(name, button_row):
    sig = SIGNALS[name]
    x, y = sig["x"], sig["y"]
    si = SIG_INDEX[name]
    sec = SEC_INDEX[section_of((x, y))]
    east = sig["facing"] == "E"
    dot = DOT_TL if east else DOT_TR
    triangle = TRIANGLE_RIGHT_TOP if east else TRIANGLE_LEFT_TOP
    back = -1 if east else 1          # buttons extend away from the way the signal looks
    if sig["kind"] == stShunting:
        c = panel_cell(x, y, 22, section1=sec, signal1=si, signal2=si)
        layer(c, 0, PIECE_LANE)
        layer(c, 1, triangle)
        layer(c, 2, dot)
        b = panel_cell(x, button_row, 1, signal1=si, hint=button_hint(sig, SHUNT))
        layer(b, 3, BUTTON_WHITE)
        label(x + back, button_row, 1, 5, name)
        return
    c = panel_cell(x, y, 24, section1=sec, signal1=si, signal2=si)
    layer(c, 0, PIECE_LANE)
    layer(c, 1, triangle)
    layer(c, 2, dot)
    layer(c, 3, dot)
    col = x
    if has_kind(sig, TRAIN):
        b = panel_cell(col, button_row, 2, signal1=si, hint=button_hint(sig, TRAIN))
        layer(b, 3, BUTTON_GREEN)
        col += back
    if has_kind(sig, SHUNT):
        b = panel_cell(col, button_row, 1, signal1=si, hint=button_hint(sig, SHUNT))
        layer(b, 3, BUTTON_WHITE)
        col += back
        w = panel_cell(col, button_row, 22, signal1=si)
        layer(w, 2, DOT_BL if east else DOT_BR)
        col += back
    label(col, button_row, 1, 5, name)


# Exits: buttons on the row above their track.
for track, row in TRACK_ROWS.items():
    place_signal("Ч" + track[0], row - 1)
    place_signal("Н" + track[0], row - 1)
place_signal("НМ", 5)
place_signal("М1", 5)
place_signal("М2", 13)
place_signal("Н", 9)
place_signal("Ч", 5)
place_signal("ЧД", 9)

# Invitation buttons of the entry signals: sealed, with a press counter.
INVITATION = {"Н": (7, 9, 6, 10), "Ч": (62, 5, 61, 3), "ЧД": (62, 9, 61, 10)}
for name, (bx, by, cx, cy) in INVITATION.items():
    si = SIG_INDEX[name]
    b = panel_cell(bx, by, 19, signal1=si, hint=H["Пригласительный"])
    layer(b, 3, CAP_GREY, SEALED)
    lamp = panel_cell(bx - 1, by, -12, signal1=si, hint=H["Пригласительный"])
    layer(lamp, 2, DOT_TL)
    SIGNALS[name]["counter"] = (cx, cy)

# Repeater on track 1 and the warning signal on the single-track line.
rep = SIGNALS["ПН1"]
c = panel_cell(rep["x"], rep["y"], -27, section1=SEC_INDEX["1П"], signal1=SIG_INDEX["ПН1"])
layer(c, 0, PIECE_LANE)
layer(c, 2, DOT_TL)
label(rep["x"], rep["y"] + 1, 1, 0, "ПН1")
warn = SIGNALS["ПН"]
c = panel_cell(warn["x"], warn["y"] - 1, -28, signal1=SIG_INDEX["ПН"])
layer(c, 2, DOT_BL)
label(warn["x"] + 1, warn["y"] - 1, 1, 5, "ПН")
# Block signals: lamps beside their track.
for name, row in (("11", 9), ("12", 9), ("13", 5), ("14", 5)):
    c = panel_cell(SIGNALS[name]["x"], row, 24, signal1=SIG_INDEX[name])
    layer(c, 2, DOT_TL if SIGNALS[name]["facing"] == "E" else DOT_TR)
    layer(c, 3, DOT_TL if SIGNALS[name]["facing"] == "E" else DOT_TR)
    label(SIGNALS[name]["x"], row + (1 if row == 9 else -1), 2, 8 if row == 9 else 8, name)

# Joints: on every lane boundary between sections, and in the middle of a crossover diagonal.
for (x, y), cell in sorted(CELLS.items()):
    if cell["kind"] == "diag":
        if cell["near"] != cell["far"]:
            JOINTS.append((x, y, 8, 8, False))
        continue
    nb = CELLS.get((x + 1, y))
    if nb and nb["kind"] != "diag" and nb.get("section") != cell["section"]:
        oversized = {cell["section"], nb["section"]} == {"18СП", "20СП"}
        JOINTS.append((x + 1, y, 0, 12, oversized))

# Track names.
for track, row in TRACK_ROWS.items():
    label(33, row, 0, 3, track)
label(53, 14, 0, 3, "7П")
label(8, 6, 0, 3, "ВП")
label(1, 8, 4, 3, "2НП")
label(5, 8, 0, 3, "1НП")
for name, sw in SWITCHES.items():
    label(sw["x"], sw["y"] + (1 if sw["dy"] < 0 else -1), 4, 9 if sw["dy"] < 0 else 1, name)

# Level crossing "Заречный" on 1НП: the road is drawn over the track, its controls below.
CROSSING_X = 5
PANEL[(CROSSING_X, 8)]["crossing"] = 0
layer(PANEL[(CROSSING_X, 8)], 4, DECOR_BARS, ROAD)
for dx, alg, block, hint in ((0, -45, BAR_TOP, H["Закрытие переезда"]), (1, -46, BAR_TOP, -1),
                             (2, -47, BAR_TOP, H["Заградительная сигнализация"])):
    c = panel_cell(3 + dx, 10, alg, crossing=0, hint=hint)
    layer(c, 2, block)
for dx, alg, block, hint in ((0, 48, BUTTON_YELLOW, H["Закрытие переезда"]), (1, 49, BUTTON_RED, H["Извещение"]),
                             (2, 50, BUTTON_DARK, H["Отмена извещения"])):
    c = panel_cell(3 + dx, 11, alg, crossing=0, hint=hint)
    layer(c, 3, block)
label(2, 10, 0, -8, "ПЕРЕЕЗД")

# Semi-automatic block with Студёная (post 4, one track; this station is its second end).
W_EC, W_RG = LINE_WEST, REGION_SINGLE
for x, alg, block, hint in ((1, -24, TRIANGLE_RIGHT_LOW, H["Приём"]), (2, -26, TRIANGLE_LEFT_LOW, H["Отправление"]),
                            (4, -37, BAR_TOP, H["Дача согласия"]), (5, -38, BAR_TOP, H["Получение согласия"]),
                            (6, -41, BAR_TOP, H["Путевое прибытие"]), (7, -42, BAR_TOP, H["Путевое отправление"]),
                            (8, -35, BAR_TOP, H["Фиксация прибытия"]), (9, -44, BAR_TOP, H["Отправление"]),
                            (10, -40, BAR_TOP, H["Ключ-жезл серии III"]), (11, -13, BAR_TOP, H["Искусственное размыкание"])):
    c = panel_cell(x, 13, alg, ec=W_EC, region=W_RG if alg != -13 else -1, hint=hint)
    layer(c, 2, block)
for x, alg, block, phase, hint in ((4, 39, BUTTON_GREEN, 0, H["Дача согласия"]),
                                   (5, 41, BUTTON_RED, 0, H["Отмена согласия"]),
                                   (6, 43, BUTTON_YELLOW, 0, H["Дача прибытия"]),
                                   (8, 37, CAP_GREY, SEALED, H["Искусственная фиксация прибытия"]),
                                   (9, 46, BUTTON_WHITE, 0, H["Ключ-жезл серии III"]),
                                   (10, 30, BUTTON_DARK, 0, H["Ключ-жезл серии III"]),
                                   (11, 12, CAP_GREY, SEALED, H["Искусственное размыкание"])):
    c = panel_cell(x, 14, alg, ec=W_EC, region=W_RG if alg != 12 else -1, hint=hint)
    layer(c, 3, block, phase)
label(1, 12, 0, 8, "СТУДЕНАЯ")

# Automatic block with Ловчий Бор (post 3): each track has its direction, consent, auxiliary and
# key staff controls; the reversal buttons act through the entry signal of that track.
EAST_CONTROLS = {REGION_TRACK2: ("Ч", 1, 2, H["Ключ-жезл серии IV"]),
                 REGION_TRACK1: ("ЧД", 12, 13, H["Ключ-жезл серии V"])}
for region, (entry, lamp_row, button_row, staff_hint) in EAST_CONTROLS.items():
    si = SIG_INDEX[entry]
    for x, alg, block, hint in ((56, -25, TRIANGLE_LEFT_LOW, H["Приём"]), (57, -23, TRIANGLE_RIGHT_LOW, H["Отправление"]),
                                (58, -43, BAR_TOP, H["Путевое отправление"])):
        c = panel_cell(x, lamp_row, alg, ec=LINE_EAST, region=region, hint=hint)
        layer(c, 2, block)
        if alg in (-25, -23):
            layer(c, 3, DASH_TOP_LEFT_V)
    for x, alg, block, phase, hint in ((56, 33, BUTTON_YELLOW, 0, H["Смена направления"]),
                                       (57, 34, BUTTON_GREEN, 0, H["Дача согласия"]),
                                       (58, 35, BUTTON_WHITE, 0, H["Вспомогательный приём"]),
                                       (59, 36, CAP_LIGHT, SEALED, H["Вспомогательное отправление"]),
                                       (60, 29, BUTTON_DARK, 0, staff_hint)):
        sig_link = si if alg in (33, 34, 35, 36) else -1
        c = panel_cell(x, button_row, alg, signal1=sig_link, ec=LINE_EAST, region=region, hint=hint)
        layer(c, 3, block, phase)
label(56, 0, 0, 8, "ЛОВЧИЙ БОР 2")
label(56, 11, 0, 8, "ЛОВЧИЙ БОР 1")

# Artificial release and barrier of the repair point's tracks.
BARRIER_TRACKS = {"3П": (38, 11), "4П": (38, 5), "5П": (38, 13), "6П": (38, 3), "7П": (52, 15)}
for name, (x, y) in BARRIER_TRACKS.items():
    sec = SEC_INDEX[name]
    c = panel_cell(x, y, -14, section1=sec, hint=H["Ограждение"])
    layer(c, 2, BAR_TOP)
    c = panel_cell(x + 1, y, 13, section1=sec, hint=H["Ограждение"])
    layer(c, 3, BUTTON_RED)
    c = panel_cell(x + 2, y, 14, section1=sec, hint=H["Снятие ограждения"])
    layer(c, 3, BUTTON_DARK)

# Switch controls along the bottom: key, position lamps, loss of control, auxiliary throw.
KEY_ORDER = ["1", "5", "9", "11", "13", "15", "2", "6", "10", "12", "14", "16", "18", "20"]
for i, name in enumerate(KEY_ORDER):
    x = 2 + 2 * i
    sw = SWITCHES[name]
    si = SW_INDEX[name]
    ec = STATION
    region = SECTIONS[sw["section"]]["region"]
    title = name if sw["paired"] is None else "%s/%s" % (name, sw["paired"])
    label(x, 18, 0, 8, title)
    c = panel_cell(x, 19, 4, switch=si)
    layer(c, 3, LEVER)
    c = panel_cell(x, 20, 5, switch=si)
    layer(c, 2, DOT_TL)
    layer(c, 3, DOT_TR)
    c = panel_cell(x, 21, 6, switch=si, hint=H["Потеря контроля стрелки"])
    layer(c, 2, DOT_BR)
    c = panel_cell(x, 22, 7, switch=si, hint=H["Вспомогательный перевод"])
    layer(c, 3, CAP_DARK, SEALED)
    if sw["flags"] & swAutoReturnMinus:
        c = panel_cell(x + 1, 21, -1, switch=si, hint=H["Автовозврат в [-]"])
        layer(c, 2, DOT_TL)

# Buttons of the station's post: lamps on row 19, buttons on row 20.
POST = STATION
post_controls = [
    (32, -7, 15, BUTTON_RED, H["Отмена маршрута"]),
    (33, -8, None, None, H["Отмена поездного маршрута"]),
    (34, -9, None, None, H["Отмена маршрута со свободного пути"]),
    (35, -10, None, None, H["Отмена маневрового маршрута"]),
    (37, -13, 12, CAP_GREY, H["Искусственное размыкание"]),
    (39, -3, 16, BUTTON_DARK, H["Нечётный поездной"]),
    (40, -4, 47, BUTTON_WHITE, H["Нечётный маневровый"]),
    (41, -5, None, None, H["Чётный маневровый"]),
    (42, -6, None, None, H["Чётный поездной"]),
    (44, -34, 25, BUTTON_RED, H["Выключение стрелок"]),
    (46, -11, 18, BUTTON_YELLOW, H["Замыкание стрелок"]),
    (48, -29, 31, BUTTON_GREEN, H["Автодействие нечётное"]),
    (49, -30, 32, BUTTON_GREEN, H["Автодействие чётное"]),
]
for x, lamp_alg, button_alg, block, hint in post_controls:
    c = panel_cell(x, 19, lamp_alg, ec=POST, hint=hint)
    layer(c, 2, BAR_TOP)
    if button_alg is not None:
        bh = {16: H["Отмена набора"], 47: H["Восстановление набора"]}.get(button_alg, hint)
        c = panel_cell(x, 20, button_alg, ec=POST, hint=bh)
        layer(c, 3, block, SEALED if block == CAP_GREY else 0)
# Bells and the diesel generator belong to the panel itself.
c = panel_cell(51, 19, -33, hint=H["Потеря контроля стрелки"])
layer(c, 2, BAR_TOP)
c = panel_cell(51, 20, 20, hint=H["Выключение звонка взреза"])
layer(c, 3, BUTTON_YELLOW)
c = panel_cell(52, 20, 26)
layer(c, 3, BUTTON_DARK)
for x, alg, block, hint in ((54, -19, BAR_TOP, H["ДГА"]), (55, -20, BAR_TOP, H["Топливо"]),
                            (57, -15, BAR_TOP, H["Фидер 1"]), (58, -16, BAR_TOP, H["Фидер 2"])):
    c = panel_cell(x, 19, alg, hint=hint)
    layer(c, 2, block)
for x, alg, block, hint in ((54, 27, BUTTON_GREEN, H["ДГА Пуск"]), (55, 28, BUTTON_RED, H["ДГА Стоп"])):
    c = panel_cell(x, 20, alg, hint=hint)
    layer(c, 3, block)
# Regions of the post: switch indication, and local control of the siding.
for x, region in ((32, REGION_WEST), (33, REGION_EAST), (34, REGION_SIDING)):
    c = panel_cell(x, 23, 8, ec=POST, region=region, hint=H["Контроль стрелок"])
    layer(c, 3, BUTTON_WHITE)
c = panel_cell(36, 22, -2, ec=POST, region=REGION_SIDING, hint=H["Вспомогательное управление"])
layer(c, 2, BAR_TOP)
c = panel_cell(36, 23, 9, ec=POST, region=REGION_SIDING, hint=H["Вспомогательное управление"])
layer(c, 3, BUTTON_YELLOW)
c = panel_cell(37, 23, 10, ec=POST, region=REGION_SIDING)
layer(c, 3, BUTTON_DARK)
# The post's ammeter: a dial over two cells, and under it the instrument's case, which lies over
# the needle's layer and takes the needle's foot below the dial.
AMMETER = (60, 20)
for dx, frame in ((0, 6), (1, 7)):
    c = panel_cell(AMMETER[0] + dx, AMMETER[1], 0)
    layer(c, 4, PLATES, frame)
    c = panel_cell(AMMETER[0] + dx, AMMETER[1] + 1, 0)
    layer(c, 2, PLATES, frame + 2)
POST_COUNTER = (37, 21)
LINE_WEST_COUNTER = (11, 15)
ARRIVAL_COUNTER = (8, 15)

# Artificial release of single sections, two cells apart along the bottom.
IR_SECTIONS = [n for n in SECTION_ORDER if SECTIONS[n]["post"] == STATION] + ["1НП"]
for i, name in enumerate(IR_SECTIONS):
    x = 2 + 2 * i
    c = panel_cell(x, 25, 11, section1=SEC_INDEX[name], hint=H["Искусственное размыкание"])
    layer(c, 3, BUTTON_DARK)
    label(x, 24, 0, 8, name.replace("СП", ""))

# Group labels.
label(2, 17, 0, 6, "СТРЕЛКИ")
label(32, 17, 0, 6, "ОТМЕНА")
label(37, 17, 0, 6, "ИР")
label(39, 17, 0, 6, "НАБОР")
label(44, 17, 0, 6, "ПИТАНИЕ")
label(48, 17, 0, 6, "АВТОДЕЙСТВИЕ")
label(54, 17, 0, 6, "ДГА")
label(32, 22, 0, 6, "КС")
label(2, 23, 0, 12, "ИСКУССТВЕННОЕ РАЗМЫКАНИЕ")

# ---------------------------------------------------------------------------------------------
# The rest of the game.

WIDTH = 72
HEIGHT = 28
assert all(0 <= x < WIDTH and 0 <= y < HEIGHT for x, y in PANEL)

DAY0 = datetime.date(1899, 12, 30)
SHIFT_DAY = (datetime.date(2024, 3, 14) - DAY0).days
START = SHIFT_DAY + 20.0 / 24          # night shift, 20:00 to 08:00
STOP = START + 0.5
CHECK = START + 0.25


def ec_object(el, flags, index, name, ec, counter=-1, cx=-1, cy=-1):
    el.set("Flags", hexflags(flags)).set("ID", str(index)).set("Name", name).set("EC", str(ec))
    el.set("Counter", str(counter)).set("CounterX", str(cx)).set("CounterY", str(cy))


def write_cells(pult):
    cells = pult.add("Cells")
    order = sorted(PANEL.values(), key=lambda c: (c["x"], c["y"]))
    for i, c in enumerate(order):
        el = cells.add("Cell")
        el.set("Flags", hexflags(c["flags"])).set("ID", str(i)).set("X", str(c["x"])).set("Y", str(c["y"]))
        for key, attr in (("section1", "Section1"), ("section2", "Section2"), ("signal1", "Signal1"),
                          ("signal2", "Signal2"), ("switch", "Switch"), ("ec", "EC"), ("region", "Region"),
                          ("crossing", "Crossing")):
            el.set(attr, str(c[key]))
        el.set("Algorithm", str(c["algorithm"])).set("SealDateTime", "0").set("CellHintIndex", str(c["hint"]))
        layers = el.add("SubBlockLayers")
        for index in sorted(c["layers"]):
            block, phase = c["layers"][index]
            layers.add("SubBlockLayer").set("ID", str(index)).set("SubBlock", str(block)).set("Phase", str(phase))


def write_sections(pult):
    el = pult.add("Sections")
    for i, name in enumerate(SECTION_ORDER):
        s = SECTIONS[name]
        x = el.add("Section")
        ec_object(x, s["flags"], i, name, s["post"])
        sw = [SW_INDEX[n] for n in s["switches"]] + [-1, -1, -1]
        for k in range(3):
            x.set("Switch%d" % (k + 1), str(sw[k]))
        x.set("Region", str(s["region"])).set("Crossing", str(s["crossing"]))
        x.set("CrossingApproach", str(s["crossing_approach"]))
        cas = s["crossing_approach_section"]
        x.set("CrossingApproachSection", str(SEC_INDEX[cas] if cas else -1))
        for attr in ("PreviousInRoute", "NextInRoute", "RouteSignal", "RouteNumber"):
            x.set(attr, "-1")
        x.set("AxleCount", "0").set("TimeToUnlocking", "0")
        tt = s["timetable"] or (-1, -1, -1)
        x.set("TimeTableStation", str(tt[0])).set("TimeTableYard", str(tt[1])).set("TimeTableTrackLine", str(tt[2]))


def write_route(el, index, r):
    ec_object(el, r["flags"], index, r["name"], r["post"])
    el.set("Descriptor", r["descriptor"])
    el.set("NextSignal", str(SIG_INDEX[r["next"]] if r["next"] else -1))
    el.set("RouteType", str(r["type"])).set("TrackEC", str(r["track_ec"])).set("TrackRegion", str(r["track_region"]))
    el.set("RoutePointer", r["pointer"])
    el.set("CrossingActivator", str(SEC_INDEX[r["activator"]] if r["activator"] else -1))
    if r["composite"] is not None:
        simple = el.add("SimpleRoutes")
        for s, ri in r["composite"]:
            simple.add("SimpleRoute").set("Signal", str(SIG_INDEX[s])).set("Route", str(ri))
        return
    if r["states"]:
        states = el.add("ControlledStates")
        for sw, state in r["states"]:
            states.add("SwitchState").set("SwitchID", str(SW_INDEX[sw])).set("NeededState", str(state))
    secs = el.add("Sections")
    for s in r["sections"]:
        secs.add("Sections").set("ID", str(SEC_INDEX[s]))


def write_signals(pult):
    el = pult.add("Signals")
    for i, name in enumerate(SIGNAL_ORDER):
        s = SIGNALS[name]
        x = el.add("Signal")
        counter = s["counter"]
        ec_object(x, s["flags"], i, name, s["post"], 0 if counter else -1,
                  counter[0] if counter else -1, counter[1] if counter else -1)
        x.set("TrackNode", str(signal_node(s))).set("Crossing", str(s["crossing"]))
        if s["kind"] in (stWarning, stRepeater):
            x.set("SectionFrom", "-1").set("SectionTo", "-1")
        elif s["kind"] == stBlock:
            sec = BLOCK[name][0]
            frm = {"11": "1ЧДП", "12": "2ЧДП", "13": "1ЧП", "14": "2ЧП"}[name]
            x.set("SectionFrom", str(SEC_INDEX[frm])).set("SectionTo", str(SEC_INDEX[sec]))
        else:
            x.set("SectionFrom", str(SEC_INDEX[section_from(s)])).set("SectionTo", str(SEC_INDEX[section_to(s)]))
        x.set("Matrix", s["matrix"])
        x.set("Repeater", str(SIG_INDEX[s["repeater"]] if s["repeater"] else -1))
        x.set("SignalType", str(s["kind"]))
        x.set("PreviousSignal", str(SIG_INDEX[s["previous"]] if s["previous"] else -1))
        x.set("RouteToSetting", str(s["route_to_setting"])).set("RouteLocked", "-1").set("DCCounter", "0")
        if s["routes"]:
            routes = x.add("Routes")
            for ri, r in enumerate(s["routes"]):
                write_route(routes.add("Route"), ri, r)


def switch_state(el, name, sw_name, state):
    el.add(name).set("SwitchID", str(SW_INDEX[sw_name])).set("NeededState", str(state))


def write_switches(pult):
    el = pult.add("Switches")
    for i, name in enumerate(SWITCH_ORDER):
        s = SWITCHES[name]
        x = el.add("Switch")
        ec_object(x, s["flags"], i, name, STATION)
        x.set("TrackNode", str(LAYOUT_NODE_AT[("switch", name)]))
        x.set("Paired", str(SW_INDEX[s["paired"]] if s["paired"] else -1))
        x.set("Section", str(SEC_INDEX[s["section"]])).set("ControlledState", str(s["state"]))
        x.set("TimeToSwitching", "0").set("TimeToAutoReturn", "0")
        x.set("PlusText", s["plus_text"]).set("MinusText", s["minus_text"])
        if s["trap"]:
            switch_state(x, "TrapSwitch", s["trap"][0], s["trap"][1])
        for key, tag in (("plus_joint", "PlusOversizedJoint"), ("minus_joint", "MinusOversizedJoint")):
            if s[key]:
                sec, s1, s2 = s[key]
                j = x.add(tag).set("Flags", hexflags(0)).set("ID", "0").set("OversizedSection", str(SEC_INDEX[sec]))
                if s1:
                    switch_state(j, "Switch1", s1[0], s1[1])
                if s2:
                    switch_state(j, "Switch2", s2[0], s2[1])


def write_region(el, index, flags, name, post, staffs, counter):
    # The arrival-fixing button counts its presses on the region.
    ec_object(el, flags, index, name, post, 0 if counter else -1, counter[0] if counter else -1,
              counter[1] if counter else -1)
    for attr in ("RouteSignal1", "RouteNumber1", "RouteSignal2", "RouteNumber2"):
        el.set(attr, "-1")
    el.set("TimeToUnlocking", "0").set("TimeToReverse", "0")
    for tag, staff_name, series, number, pos in staffs:
        st = el.add(tag)
        ec_object(st, 0, 0, staff_name, post, -1, pos[0], pos[1])
        st.set("Region", str(index)).set("Series", series).set("Number", str(number))


def write_ecs(pult):
    el = pult.add("ECs")
    posts = [
        dict(name="Каменный Брод", type=etStation, flags=efHasAutomations, s1=-1, s2=-1,
             regions=[("Нечётная горловина", 0, ()), ("Чётная горловина", 0, ()),
                      ("Тупик ПТОВ", 0, ()), ("Парк", 0, ())],
             ammeter=AMMETER, counter=POST_COUNTER, automation=True),
        dict(name="Ловчий Бор", type=etBellPost, flags=0, s1=-1, s2=-1, regions=[], ammeter=(0, 0),
             counter=None, automation=False),
        dict(name="Студёная", type=etBellPost, flags=0, s1=-1, s2=-1, regions=[], ammeter=(0, 0),
             counter=None, automation=False),
        dict(name="Перегон Каменный Брод — Ловчий Бор", type=etAutoblock, flags=0, s1=STATION, s2=NEIGHBOUR_EAST,
             regions=[("I путь", rgOdd | rgStaffLock1 | rgStaffLock2 | rgConsentRequired,
                       (("Staff1", "Ключ-жезл V-3107", "V", 3107, (69, 10)),)),
                      ("II путь", rgEven | rgStaffLock1 | rgStaffLock2,
                       (("Staff1", "Ключ-жезл IV-2214", "IV", 2214, (69, 0)),))],
             ammeter=(0, 0), counter=None, automation=False),
        dict(name="Перегон Студёная — Каменный Брод", type=etAssentBlock, flags=0, s1=NEIGHBOUR_WEST, s2=STATION,
             regions=[("Главный путь", rgStaffLock1 | rgStaffLock2,
                       (("Staff2", "Ключ-жезл III-1047", "III", 1047, (14, 12)),))],
             ammeter=(0, 0), counter=LINE_WEST_COUNTER, automation=False),
    ]
    for i, p in enumerate(posts):
        x = el.add("EC")
        counter = p["counter"]
        ec_object(x, p["flags"], i, p["name"], i, 0 if counter else -1,
                  counter[0] if counter else -1, counter[1] if counter else -1)
        x.set("ECType", str(p["type"])).set("RouteDescriptor", "").set("RouteSignal", "-1")
        x.set("IRTimer", "0").set("CancellingTimer", "0").set("CancellingSignal", "-1").set("CancellingRoute", "-1")
        x.set("Station1", str(p["s1"])).set("Station2", str(p["s2"])).set("SwitchesOffTimer", "0")
        regions = x.add("Regions")
        for ri, (rname, rflags, staffs) in enumerate(p["regions"]):
            counter = ARRIVAL_COUNTER if i == LINE_WEST else None
            write_region(regions.add("Region"), ri, rflags, rname, i, staffs, counter)
        am = x.add("Ammeter")
        am.set("Flags", hexflags(0)).set("ID", "0").set("X", str(p["ammeter"][0])).set("Y", str(p["ammeter"][1]))
        am.set("Current", "0").set("State", "0").set("SwitchesCount", "0")
        if p["flags"] & efHasAutomations:
            autos = x.add("Automations")
            for tag, lst in (("Automation1", AUTOMATION1), ("Automation2", AUTOMATION2)):
                a = autos.add(tag)
                for sname, desc in lst:
                    a.add("Route").set("RouteSignal", str(SIG_INDEX[sname])).set("RouteNumber",
                                                                                 str(route_index(sname, desc)))


def write_crossings(pult):
    el = pult.add("Crossings")
    x = el.add("Crossing")
    ec_object(x, 0, 0, "Заречный", STATION)
    x.set("ActivationDateTime", "0").set("ActivationInterval", real(30))
    secs = x.add("Sections")
    secs.add("Section").set("ID", str(SEC_INDEX["1НП"])).set("Approach1", "false").set("Approach2", "false") \
        .set("ApproachFromTrack", "false")


BANNERS = [
    (2 * 16, 26 * 16, "ПТО", "РАБОТАЕТ", 0x0000C0, 0x4040FF, 0x000060),
    (6 * 16, 26 * 16, "ОКНО", "", 0x00A0E0, 0x60E0FF, 0x005070),
    (10 * 16, 26 * 16, "ПОЕЗД", "2417", 0x207020, 0x60C060, 0x103010),
    (14 * 16, 26 * 16, "ЗАКРЫТ", "", 0x404040, 0x909090, 0x202020),
]


def write_pult(game):
    p = game.add("Pult")
    p.set("Flags", hexflags(pfLamp1 | pfLamp2)).set("ID", "0").set("FrameCounter", "0")
    p.set("Width", str(WIDTH)).set("Height", str(HEIGHT))
    p.set("OccupiedColor", "1").set("InRouteColor", "2").set("FreeColor", "0")
    p.set("SwitchingCount", "0").set("SwitchingTime", "0")
    options = dict(Pause6sec=False, SectionHighLighting=False, LongTrainRoutes=True, LongShuntingRoutes=True,
                   RoutePreSetting=False, FlashingRouteSetting=True, Approach2Off=False, AutoReturnInterval15=False,
                   UnusedTrainRouteUnlock=False, AutoBlockAutoReverse=False, NonZRFlashing=False,
                   ShowSwitches=False, AutomationReOpen=True, CrossingApproachFromTrack=True)
    for k, v in options.items():
        p.set(k, boolean(v))
    for k, v in (("Interval5Sec", 5), ("Interval6Sec", 6), ("Interval15Sec", 15), ("Interval60Sec", 60),
                 ("Interval210Sec", 210)):
        p.set(k, str(v))
    write_cells(p)
    write_sections(p)
    write_signals(p)
    write_switches(p)
    write_ecs(p)
    write_crossings(p)
    joints = p.add("Joints")
    for x, y, dx, dy, oversized in JOINTS:
        joints.add("Joint").set("X", str(x)).set("Y", str(y)).set("Dx", str(dx)).set("Dy", str(dy)) \
            .set("Oversized", boolean(oversized))
    labels = p.add("Labels")
    for x, y, dx, dy, text in LABELS:
        labels.add("Label").set("X", str(x)).set("Y", str(y)).set("Dx", str(dx)).set("Dy", str(dy)) \
            .set("LabelText", text)
    banners = p.add("Banners")
    for i, (bx, by, t1, t2, c0, c1, c2) in enumerate(BANNERS):
        b = banners.add("Banner")
        b.set("Flags", hexflags(0)).set("ID", str(i)).set("X", str(bx)).set("Y", str(by))
        b.set("BaseX", str(bx)).set("BaseY", str(by)).set("Text1", t1).set("Text2", t2)
        b.set("Color", colour(c0)).set("TopLeftColor", colour(c1)).set("BottomRightColor", colour(c2))
    d = p.add("Diesel")
    d.set("Flags", hexflags(0)).set("ID", "0").set("FuelCapacity", real(0.5)).set("FuelLimit", real(0.0625))
    d.set("FuelLifeTime", real(0.25)).set("StartingTime", "0").set("Started", "false")
    c = p.add("Clock")
    c.set("Flags", hexflags(0)).set("ID", "0").set("X", str(66 * 16)).set("Y", str(18 * 16))
    c.set("Hour", "20").set("Minute", "0")


def write_layout(game):
    t = game.add("TrackLayout")
    t.set("Flags", hexflags(0)).set("ID", "0")
    subs = t.add("SubSections")
    for i, s in enumerate(LAYOUT_SUBS):
        x = subs.add("SubSection")
        x.set("Flags", hexflags(0)).set("ID", str(i)).set("Section", str(SEC_INDEX[s["section"]]))
        platform = 0 if s["section"] in ("1П", "2П") else -1
        x.set("Platform", str(platform)).set("SpeedIndex", "0")
        x.set("TrackNode1", str(s["n1"])).set("TrackNode2", str(s["n2"]))
        x.set("Length", real(s["length"])).set("Coordinate1", real(round(s["c1"], 3)))
        x.set("Coordinate2", real(round(s["c2"], 3))).set("Profile", "0").set("Radius", "0")
    nodes = t.add("TrackNodes")
    for i, n in enumerate(LAYOUT_NODES):
        x = nodes.add("TrackNode")
        flags = 0
        if n["switch"]:
            flags = nfPointsPlus if SWITCHES[n["switch"]]["state"] == csPlus else nfPointsMinus
        subs3 = n["subs"] + [-1, -1, -1]
        x.set("Flags", hexflags(flags)).set("ID", str(i)).set("X", real(round(n["x"], 3))).set("Y", real(round(n["y"], 3)))
        x.set("Switch", str(SW_INDEX[n["switch"]] if n["switch"] else -1))
        x.set("SubSection1", str(subs3[0])).set("SubSection2", str(subs3[1])).set("SubSection3", str(subs3[2]))
        x.set("Intersection", "-1")


def write_service_points(game):
    sp = game.add("ServicePoints")
    for i, (kind, secs) in enumerate(((0, ["3П", "4П", "5П", "6П"]), (1, ["7П"]))):
        x = sp.add("ServicePoint")
        x.set("Flags", hexflags(0)).set("ID", str(i)).set("ServicePointType", str(kind))
        s = x.add("Sections")
        for name in secs:
            s.add("Section").set("ID", str(SEC_INDEX[name]))


WORKERS = [
    ("Соловьёва", "Ирина", "Викторовна", "ДСП ст. Каменный Брод", 0xFFFFFF),
    ("Кравцов", "Пётр", "Ильич", "ДСП ст. Ловчий Бор", 0x80FFFF),
    ("Демидова", "Ольга", "Сергеевна", "ДСП ст. Студёная", 0xFFC080),
    ("Шубин", "Артём", "Олегович", "Электромеханик СЦБ", 0x80FF80),
    ("Лапина", "Вера", "Николаевна", "Электромеханик связи", 0xFF80FF),
    ("Тарасов", "Глеб", "Андреевич", "Дежурный по переезду", 0x40C0FF),
    ("Мельникова", "Светлана", "Юрьевна", "Оператор ПТОВ", 0xC0C0FF),
    ("Ерохин", "Денис", "Маратович", "Оператор ППВ", 0xA0E0E0),
    ("Баранов", "Игорь", "Семёнович", "Поездной диспетчер", 0xFF8080),
]

# Subscribers of the selector: caption, worker, first and second object, task kinds.
ABONENTS = [
    ("ДНЦ", 8, -1, -1, []),
    ("ДСП Студёная", 2, NEIGHBOUR_WEST, LINE_WEST, [9, 10, 11, 12]),
    ("ДСП Лов. Бор", 1, NEIGHBOUR_EAST, LINE_EAST, [2, 3]),
    ("ШН СЦБ", 3, -1, -1, [4, 5, 6, 7]),
    ("ШН связи", 4, -1, -1, [8]),
    ("Переезд", 5, 0, -1, [13, 14, 15, 16]),
    ("ПТОВ", 6, 0, -1, [0, 1]),
    ("ППВ", 7, 1, -1, [0, 1]),
    ("ДС", -1, -1, -1, []),
    ("ДСЦ", -1, -1, -1, []),
    ("ЭЧК", -1, -1, -1, []),
    ("ПЧ", -1, -1, -1, []),
    ("ТЧД", -1, -1, -1, []),
    ("ВЧД", -1, -1, -1, []),
    ("Вокзал", -1, -1, -1, []),
    ("Пост ЭЦ", -1, -1, -1, []),
    ("Линейный пункт", -1, -1, -1, []),
    ("Составитель", -1, -1, -1, []),
    ("Пожарная", -1, -1, -1, []),
    ("Медпункт", -1, -1, -1, []),
]
while len(ABONENTS) < 50:
    ABONENTS.append(("", -1, -1, -1, []))


def write_telephone(game):
    t = game.add("Telephone").set("ChatText", "")
    ab = t.add("Abonents")
    for i, (caption, worker, o1, o2, kinds) in enumerate(ABONENTS):
        x = ab.add("Abonent")
        x.set("Flags", hexflags(0)).set("ID", str(i)).set("Object1ID", str(o1)).set("Object2ID", str(o2))
        x.set("ButtonCaption", caption).set("Worker", str(worker))
        if kinds:
            tasks = x.add("Tasks")
            for k in kinds:
                tasks.add("Task").set("ID", str(k))


TIMETABLE = [
    ("Каменный Брод", 0, [("Главный", [("I", True, 850), ("II", True, 850), ("3", False, 780), ("4", False, 760),
                                       ("5", False, 720), ("6", False, 700)]),
                          ("Вагонный", [("7", False, 310)])]),
    ("Ловчий Бор", 1, [("Перегон Каменный Брод — Ловчий Бор", [("I", True, 7400), ("II", True, 7400)])]),
    ("Студёная", 2, [("Перегон Студёная — Каменный Брод", [("главный", True, 11300)])]),
]


def write_timetable(game):
    t = game.add("TimeTable")
    st = t.add("Stations")
    for i, (caption, worker, yards) in enumerate(TIMETABLE):
        s = st.add("Station")
        s.set("Flags", hexflags(0)).set("ID", str(i)).set("Caption", caption).set("Worker", str(worker))
        ys = s.add("Yards")
        for j, (ycap, tracks) in enumerate(yards):
            y = ys.add("Yard")
            y.set("Flags", hexflags(0)).set("ID", str(j)).set("Caption", ycap)
            tl = y.add("TrackLines")
            for k, (tcap, main, length) in enumerate(tracks):
                tl.add("TrackLine").set("Flags", hexflags(0)).set("ID", str(k)).set("Caption", tcap) \
                    .set("MainTrack", boolean(main)).set("Length", real(length))


def write_workers(game):
    w = game.add("Workers")
    for surname, first, last, post, col in WORKERS:
        w.add("Worker").set("Surname", surname).set("FirstName", first).set("LastName", last).set("Post", post) \
            .set("TextColor", colour(col)).set("ErrorPossibility", "0")


def build_game():
    g = Element("Game")
    g.set("Build", "164").set("Name", "Каменный Брод").set("Version", "1.0")
    g.set("StartDateTime", real(START)).set("CurrentDateTime", real(START))
    g.set("CheckDateTime", real(CHECK)).set("StopDateTime", real(STOP))
    g.set("ShowDebugInfo", "false").set("ToggleByAdmin", "true").set("AutoPauseInterval", "10")
    g.set("NotebookText", "Смена с 20:00 до 08:00. На 7 пути ПТОВ ведёт ремонт вагонов.")
    for k, v in (("ShowPultGrid", False), ("ColoredBoard", True), ("RandomCellColors", False), ("ShowJoints", True),
                 ("ShowPultLabels", True)):
        g.set(k, boolean(v))
    g.set("PultColor", colour(0x5A6E7A))
    for k, v in (("ActiveOnly", False), ("AutoPause", False), ("HourBeeps", True), ("AutoSaveOnExit", False),
                 ("NotebookAutoOpen", False), ("PNGScreenshot", True), ("TelephoneAutoClose", True),
                 ("TelephoneAutoScroll", True), ("ClicableSignals", False), ("SoundClick", True),
                 ("ShowClock", True)):
        g.set(k, boolean(v))
    write_pult(g)
    write_layout(g)
    g.add("Tasks")
    write_service_points(g)
    write_telephone(g)
    write_timetable(g)
    write_workers(g)
    return g


ALGORITHM_NAMES = {
    1: "маневровая кнопка", 2: "поездная кнопка", 4: "стрелочный коммутатор", 5: "контроль стрелки",
    6: "коммутатор: среднее положение", 7: "вспомогательный перевод", 8: "контроль стрелок района",
    9: "передача на местное управление", 10: "возврат с местного управления", 11: "ИР участка",
    12: "ИР поста", 13: "ограждение пути", 14: "снятие ограждения", 15: "групповая отмена",
    16: "отмена набора", 18: "без перевода стрелок", 19: "пригласительный", 20: "выключение звонка взреза",
    25: "выключение питания стрелок", 26: "звонок", 27: "ДГА пуск", 28: "ДГА стоп",
    29: "ключ-жезл, 1 конец", 30: "ключ-жезл, 2 конец", 31: "автодействие нечётное",
    32: "автодействие чётное", 33: "смена направления", 34: "дача согласия на смену направления",
    35: "вспомогательный приём (держать)", 36: "вспомогательное отправление", 37: "искусственная фиксация прибытия",
    39: "дача согласия", 41: "отмена согласия", 43: "дача прибытия", 46: "выдача ключа-жезла",
    47: "восстановление набора", 48: "закрытие переезда", 49: "извещение на переезд",
    50: "отмена извещения",
}


def cell_table():
    rows = ["| cell | Algorithm | button | object |", "|---|---|---|---|"]
    for (x, y), c in sorted(PANEL.items(), key=lambda kv: (kv[0][1], kv[0][0])):
        # Buttons only; signal cells take presses only with the clickable-signals option.
        if c["algorithm"] <= 0 or 21 <= c["algorithm"] <= 24:
            continue
        obj = []
        if c["signal1"] >= 0:
            obj.append("signal " + SIGNAL_ORDER[c["signal1"]])
        if c["switch"] >= 0:
            obj.append("switch " + SWITCH_ORDER[c["switch"]])
        if c["section1"] >= 0:
            obj.append("section " + SECTION_ORDER[c["section1"]])
        if c["ec"] >= 0:
            obj.append("post %d" % c["ec"] + (" region %d" % c["region"] if c["region"] >= 0 else ""))
        if c["crossing"] >= 0:
            obj.append("crossing %d" % c["crossing"])
        rows.append("| %d %d | %d | %s | %s |" % (x, y, c["algorithm"], ALGORITHM_NAMES.get(c["algorithm"], ""),
                                                   ", ".join(obj)))
    return "\n".join(rows) + "\n"


def main():
    if sys.argv[1:] == ["--cells"]:
        sys.stdout.write(cell_table())
        return
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "demo.xml")
    text = serialize(build_game())
    with open(out, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


if __name__ == "__main__":
    main()
