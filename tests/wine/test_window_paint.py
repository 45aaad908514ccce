"""Wine test: windows that open wholly inside a polled Navigation view show their own pixels on the
screen, and the part of the view they covered shows the view again once they close. The pixels
are read from the screen as the rig's screenshots read it (winehost.grab_screen)."""

import time

import kesids as ids
import kesrig
import winehost
from waits import wait_for

# Time for a window to paint after it shows.
SETTLE = 1.0
# A painted dialog is mostly its face colour; an unpainted one is one flat colour, black here.
MOST_BLACK = 0.2


def inside(inner, outer):
    x, y, w, h = inner
    ox, oy, ow, oh = outer
    return ox <= x and oy <= y and x + w <= ox + ow and y + h <= oy + oh


class WindowPaintTest(kesrig.KesTestCase):
    def assert_painted(self, rect, what):
        """The screen's pixels in rect are not one flat colour and mostly not black."""
        width, height = rect[2], rect[3]
        rgb = winehost.grab_screen(self.rig.display, "rgb:-", rect, ["-depth", "8"])
        self.assertEqual(len(rgb), width * height * 3, what)
        pixels = [rgb[i:i + 3] for i in range(0, len(rgb), 3)]
        black = pixels.count(b"\0\0\0") / len(pixels)
        self.assertLess(black, MOST_BLACK, f"{what}: {black:.0%} of its pixels are black")
        self.assertGreater(len(set(pixels)), 2, f"{what}: one flat colour")

    def test_windows_over_a_polled_navigation_view_paint(self):
        server, _, panel = self.open_panel_for_pilot()
        view = self.rig.open_dialog(panel, kesrig.UM_NAVIGATION, "Navigation")
        # Polled and answered: kes-pilot's position is in the view.
        wait_for(lambda: self.ui.text(view, ids.IDC_NAV_LATITUDE).endswith("\xb0"), 10,
                 "the view's first snapshot")
        view_rect = self.ui.rect(view)
        # (window title, owner, command that opens it, its button that closes it)
        windows = [("Server Option", server.main, kesrig.CMD_SERVER_OPTION, kesrig.OK),
                   ("Flight recorder on file", panel, ids.IDC_UM_FLIGHT_RECORDER, kesrig.CLOSE),
                   ("GPS", panel, ids.IDC_UM_GPS, kesrig.CLOSE)]
        for title, owner, command, close in windows:
            with self.subTest(window=title):
                window = self.rig.open_dialog(owner, command, title)
                rect = self.ui.rect(window)
                self.assertTrue(inside(rect, view_rect),
                                f"{title} at {rect} does not lie inside the view at {view_rect}")
                time.sleep(SETTLE)
                self.assert_painted(rect, title)
                self.ui.click(window, close)
                self.rig.wait_gone(window)
                time.sleep(SETTLE)
                self.assert_painted(rect, f"the view where {title} was")


if __name__ == "__main__":
    kesrig.main()
