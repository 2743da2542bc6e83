"""On scaled screens too small for the window at its designed size, the main window and the About box stand
on the screen with their whole frame, title bar included: at 1.5 on a 1366 x 768 screen and at 2 on a
1280 x 1024 one. The main window is made as tall as the screen allows; it still opens its menus and
boxes by keys."""

import harness
from harness import ABOUT_TITLE, MAIN_TITLE, check, step

SCREENS = [("1.5", (1366, 768)), ("2", (1280, 1024))]


def frame_on_screen(desktop, window, title):
    """The window's frame, as the window manager gives it, within the screen; returns the client geometry."""
    geometry = desktop.wait_settled(window, title)
    left, right, top, bottom = desktop.frame_extents(window)
    frame = (geometry.x - left, geometry.y - top, geometry.x + geometry.width + right,
             geometry.y + geometry.height + bottom)
    width, height = desktop.screen
    check(frame[0] >= 0 and frame[1] >= 0 and frame[2] <= width and frame[3] <= height,
          f'the frame of "{title}" spans {frame} (left, top, right, bottom) on a {width}x{height} screen')
    step(f'"{title}": frame {frame} on the {width}x{height} screen')
    return geometry


def scenario(suite):
    for scale, screen in SCREENS:
        name = f"scale-{scale}-{screen[0]}x{screen[1]}"
        with harness.Desktop(suite.output / name, screen) as desktop:
            program = suite.program_run(name, desktop, {"QT_SCALE_FACTOR": scale})
            try:
                program.start()
                main = frame_on_screen(desktop, program.main, MAIN_TITLE)
                check(main.width >= round(537 * float(scale)),
                      f"the main window is {main.width} wide, less than its designed width at {scale}")
                program.press("alt+h")
                program.press("a")
                about = desktop.wait_window(ABOUT_TITLE)
                frame_on_screen(desktop, about, ABOUT_TITLE)
                desktop.wait_active(about, ABOUT_TITLE)
                program.press("Return")
                desktop.wait_window_gone(ABOUT_TITLE)
                desktop.wait_active(program.main, MAIN_TITLE)
                program.check_ended_cleanly(program.close_by_keys())
            finally:
                program.stop()


if __name__ == "__main__":
    raise SystemExit(harness.main(scenario))
