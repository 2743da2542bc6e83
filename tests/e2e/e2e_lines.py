"""The Lines window: the Port menu's items reached by keyboard (Alt+P), F8; the lamps after a script
stopped midway and after it ended against the last byte written to the data register; a click on a
status lamp switches that input of the simulated port, which the Test Panel's poll reads and logs; the
trace saved as a value change dump that sigrok-cli reads. Then a substitute driver with only the five
required entry points: the program runs as before and switching the inputs is not offered."""

import re
import subprocess
import time

import harness
from expected import DRIVER_ID, DRIVER_INIT_CALLS, STATUS_PORT, inp
from harness import check, check_equal, fail, step, wait_for

LINES_TITLE = "Lines: simulated port"

# The lamps' layout in design pixels of the window's client area (LineLamps): rows 40 apart from 8, the
# lamps of a row in cells 52 wide after a label column 56 wide, their centres 10 below the row's top.
LAMP_LEFT, CELL, ROW, LAMP_TOP = 8 + 56, 52, 40, 8 + 10
DATA_ROW, STATUS_ROW = 0, 1
ERROR_LAMP = 0  # the first lamp of the status row
LIT_DATA, DARK_DATA = (255, 0, 0), (96, 0, 0)
WRITE = re.compile(r"MMPOutp\(0x378, 0x([0-9A-F]{2})\) = 0")
DATA_READ = re.compile(r"MMPInp\(0x378\) = 0x([0-9A-F]+)")


def lamp_point(scale, row, column):
    """A lamp's centre in the window's client area."""
    return round((LAMP_LEFT + column * CELL + CELL // 2) * scale), round((row * ROW + LAMP_TOP) * scale)


def wait_quiet(program, what):
    """Until the journal has not grown for a second: the script has ended or stopped."""
    last = {"length": -1, "since": 0.0}

    def quiet():
        length, now = len(program.journal()), time.monotonic()
        if length != last["length"]:
            last.update(length=length, since=now)
        return now - last["since"] >= 1.0
    wait_for(quiet, what)


def check_data_lamps(program, lines, scale, what):
    """The eight data lamps against the last byte the journal shows written to the data register."""
    written = [int(found.group(1), 16) for found in map(WRITE.fullmatch, program.journal()) if found]
    data = written[-1]
    step(f"the data lamps {what} against 0x{data:02X}")

    def problems(picture):
        found = []
        for line in range(8):
            expected = DARK_DATA if data >> line & 1 else LIT_DATA
            actual = picture.pixel(*lamp_point(scale, DATA_ROW, line))
            if actual != expected:
                found.append(f"D{line} lamp is {actual}, expected {expected} for 0x{data:02X}")
        return found
    program.desktop.wait_picture(lines, program.folder / f"lines-{what.replace(' ', '-')}.png", problems,
                                 f"the data lamps {what} to show 0x{data:02X}")


def wait_still(desktop, window, title):
    """The window's client area once it has stood still for a moment; the Lines window opens in the
    screen's top left corner, not in its middle."""
    last = {"geometry": None, "since": 0.0}

    def still():
        geometry, now = desktop.geometry(window), time.monotonic()
        if geometry != last["geometry"]:
            last.update(geometry=geometry, since=now)
        return geometry if desktop.frame_extents(window) and now - last["since"] >= harness.SETTLE_TIME else None
    return wait_for(still, f'the window "{title}" to stand still')


def open_by_port_menu(program, key, title):
    program.activate_main()
    program.press("alt+p")
    program.press(key)
    return program.desktop.wait_window(title)


def scenario(suite):
    program = suite.program_run("lines").start()
    desktop = program.desktop
    scale = program.layout.scale

    step("Port > Initialise Driver by keyboard")
    program.press("alt+p")
    program.press("i")
    program.wait_journal(lambda journal: journal[:len(DRIVER_INIT_CALLS)] == DRIVER_INIT_CALLS,
                         "the driver initialisation's calls")

    program.press("F8")
    lines = desktop.wait_window(LINES_TITLE)
    wait_still(desktop, lines, LINES_TITLE)
    desktop.wait_active(lines, LINES_TITLE)
    step("close the Lines window, open it again with Port > Lines")
    program.press("alt+F4")
    desktop.wait_window_gone(LINES_TITLE)
    lines = open_by_port_menu(program, "l", LINES_TITLE)
    geometry = wait_still(desktop, lines, LINES_TITLE)

    program.activate_main()
    program.press("F5")
    time.sleep(0.8)
    program.press("F6")
    wait_quiet(program, "the script to stop")
    check_data_lamps(program, lines, scale, "after Stop")
    program.press("F5")
    wait_quiet(program, "the script to end")
    check_data_lamps(program, lines, scale, "at the end")

    panel = open_by_port_menu(program, "t", harness.TEST_PANEL_TITLE)
    desktop.wait_settled(panel, harness.TEST_PANEL_TITLE)
    step("click the Error lamp")
    x, y = lamp_point(scale, STATUS_ROW, ERROR_LAMP)
    desktop.click(geometry.x + x, geometry.y + y)
    switched = "MMPSimSetStatus(0x70) = 0"
    program.wait_journal(lambda journal: switched in journal, f'"{switched}"')
    poll = inp(STATUS_PORT, 0x70)
    journal = program.wait_journal(lambda journal: poll in journal[journal.index(switched):],
                                   f'the Test Panel\'s next poll "{poll}"')

    step("Save Trace As...")
    desktop.key("alt+s")
    trace = program.fill_save_dialog(desktop.wait_window(harness.SAVE_DIALOG_TITLE), "trace.vcd")
    log_file = program.save_log_as("activity-log.rtf")
    program.check_ended_cleanly(program.close_by_keys())

    (log_lines,) = harness.read_rtf_lines([log_file], program.folder)
    check("Status Byte  inp(0x379) = 0x70" in log_lines, "the log shows the poll of the switched input")
    read = subprocess.run(["sigrok-cli", "-I", "vcd", "-i", str(trace), "--show"], capture_output=True, text=True)
    check(read.returncode == 0 and "pin2_D0" in read.stdout and "pin15_Error" in read.stdout,
          f"sigrok-cli reads the saved trace with its pins: {read.stdout}{read.stderr}")
    # Every change of a data line that the journal shows, and no other, is in the trace (wires A..H); the
    # first value read or written ends the unknown level the trace starts with.
    values = []
    for line in program.journal():
        found = WRITE.fullmatch(line) or DATA_READ.fullmatch(line)
        if found:
            values.append(int(found.group(1), 16) & 0xFF)
    expected = {chr(ord("A") + bit): 1 + sum(1 for before, after in zip(values, values[1:]) if (before ^ after) >> bit & 1)
                for bit in range(8)}
    dump = trace.read_text().splitlines()
    changes = dump[dump.index("$end", dump.index("$dumpvars")) + 1:]
    found = {wire: sum(1 for line in changes if re.fullmatch(f"[01]{wire}", line)) for wire in expected}
    check_equal(found, expected, "changes of each data line in the trace against the journal")
    check(sum(expected.values()) >= 16, f"the script changed the data lines: {expected}")

    five = program.suite.journal_driver_dir.parent / "five"
    substitute = suite.program_run("five-entry-points").start(driver_dir=five)
    step("a driver with only the five entry points")
    substitute.press("alt+p")
    substitute.press("i")
    substitute.wait_journal(lambda journal: journal[:len(DRIVER_INIT_CALLS)] == DRIVER_INIT_CALLS,
                            "the driver initialisation's calls")
    substitute.press("F8")
    title = f"Lines: {DRIVER_ID}"
    lines = substitute.desktop.wait_window(title)
    geometry = wait_still(substitute.desktop, lines, title)
    substitute.desktop.click(geometry.x + x, geometry.y + y)
    substitute.activate_main()
    substitute.press("F7")
    substitute.wait_journal(lambda journal: journal[-2:] == ["MMPOutp(0x378, 0xFF) = 0", "MMPInp(0x378) = 0xFF"],
                            "Stop/Off's calls")
    substitute.check_ended_cleanly(substitute.close_by_keys())
    sim_calls = [line for line in substitute.journal() if line.startswith("MMPSim")]
    check_equal(sim_calls, [], "calls of the simulated port's inputs with a driver that has none")


if __name__ == "__main__":
    raise SystemExit(harness.main(scenario))
