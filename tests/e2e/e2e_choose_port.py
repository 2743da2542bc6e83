"""Port > Choose Port... with the menu's mnemonics: the dialog lists the simulated port, typing its first
letter selects it and Return chooses it. The recording driver has only the five entry points, so the log
says the choice takes effect at the next start; the choice is kept in the settings file, and the driver
is never called."""

import harness
from expected import CLOSE
from harness import check, check_equal, step, wait_for

CHOOSE_PORT_TITLE = "Choose Port"


def scenario(suite):
    program = suite.program_run("choose-port").start()
    desktop = program.desktop
    step("Port > Choose Port... with the menu's mnemonics")
    program.press("alt+p")
    program.press("c")
    dialog = desktop.wait_window(CHOOSE_PORT_TITLE)
    desktop.wait_settled(dialog, CHOOSE_PORT_TITLE)
    desktop.wait_active(dialog, CHOOSE_PORT_TITLE)
    desktop.move_pointer_aside()
    desktop.screenshot(dialog, suite.output / "choose-port.png")
    program.press("s")
    program.press("Return")
    desktop.wait_window_gone(CHOOSE_PORT_TITLE)
    desktop.wait_active(program.main, harness.MAIN_TITLE)

    settings = program.home / ".config" / "Quillet2005" / "Quillet2005.conf"
    wait_for(settings.exists, f"the choice to be kept in {settings}")
    check("choice=sim" in settings.read_text(), f"{settings} keeps the choice: {settings.read_text()!r}")
    log_file = program.save_log_as("activity-log.rtf")
    program.check_ended_cleanly(program.close_by_keys())
    check_equal(program.journal(), [CLOSE], "driver calls of the whole run")
    (lines,) = harness.read_rtf_lines([log_file], program.folder)
    check_equal(lines, ["Port chosen: sim; it takes effect when the program starts again."], "the log's lines")


if __name__ == "__main__":
    raise SystemExit(harness.main(scenario))
