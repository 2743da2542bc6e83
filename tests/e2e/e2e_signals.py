"""Ending from outside: SIGTERM, SIGHUP and SIGINT (a session ending, a terminal closing, Ctrl+C) while a
typed value is pending end the program as its close box does: the value is stored, the driver closed, exit
status 0. When the X server goes away, the driver is closed and the value stored all the same."""

import signal
import time

import harness
from expected import CLOSE, DRIVER_INIT_CALLS
from harness import check_equal, step

# The keys reach the program through the X server; nothing on screen or in the driver's journal tells when it
# has taken them, so the run waits this long before it is ended from outside.
TYPING_SETTLES = 1.0


def data_of_first_row(program):
    return program.query('SELECT "Data" FROM "Script" ORDER BY "SortKey" LIMIT 1')


def start_with_pending_value(suite, name, value):
    program = suite.program_run(name).start()
    program.initialise_driver()
    step(f"click the first row's Data cell, type {value} and Enter: taken into the row, not yet stored")
    program.desktop.click(*program.layout.script_cell(0, "Data"))
    program.desktop.type_text(value)
    program.press("Return")
    time.sleep(TYPING_SETTLES)
    return program


def ended_by_signal(suite, number, value):
    name = signal.Signals(number).name
    program = start_with_pending_value(suite, name.lower(), value)
    step(f"send {name}")
    program.process.send_signal(number)
    program.check_ended_cleanly(program.wait_exit())
    check_equal(program.journal(), DRIVER_INIT_CALLS + [CLOSE], f"driver calls of a run ended by {name}")
    check_equal(data_of_first_row(program), [[value]], f"the first row's Data after {name}")


def display_lost(suite, value):
    program = start_with_pending_value(suite, "display-lost", value)
    step("kill the X server")
    suite.desktop.processes[0].kill()
    check_equal(program.wait_exit(), 1, "exit status (Qt's X11 platform ends the program with 1)")
    check_equal(program.journal(), DRIVER_INIT_CALLS + [CLOSE], "driver calls of a run whose display went away")
    check_equal(data_of_first_row(program), [[value]], "the first row's Data after the display went away")


def scenario(suite):
    for number, value in ((signal.SIGTERM, "121"), (signal.SIGHUP, "122"), (signal.SIGINT, "123")):
        ended_by_signal(suite, number, value)
    # Last: the desktop is gone afterwards.
    display_lost(suite, "124")


if __name__ == "__main__":
    raise SystemExit(harness.main(scenario))
