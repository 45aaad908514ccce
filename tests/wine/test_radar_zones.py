"""Wine test of the zones on the Radar: east-sector.zones uploaded to kes-pilot ALPHA through the
Transition window, then the Radar's pixels in the selected user's zone colour must be the
triangle's outline where the Radar's projection puts it (one user: centred on its position, 60
pixels to the nautical mile), with nothing of that colour before the client holds the zone."""

import math
import os
import shutil
import time

import kesrig
from kesids import IDC_TR_ADD_LOAD, IDC_TR_OPEN, IDC_TR_TOT_TRANS, IDC_UM_TRANSITION_LOAD
from test_radar import PilotsTap, grab
from waits import wait_for

EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")
FILE_NAME = 1148  # the file name box of Windows' open-file dialog
ZONE_SELECTED = bytes((0x50, 0xB4, 0xFF))  # radar/radar_picture.h
PX_PER_NM = 60  # the Radar's scale for a single user
# east-sector.zones: the field, then 5 km east and 4 km either side.
TRIANGLE = [(45.63, 8.723), (45.594006298897696, 8.787230630578328),
            (45.66599370110231, 8.787230630578328)]
LABEL = (110, 16)  # room of "1  1000-2500 ft" from its top-left corner


def project(centre, width, height, p):
    east = (p[1] - centre[1]) * 60 * math.cos(math.radians(centre[0]))
    north = (p[0] - centre[0]) * 60
    return width / 2 + east * PX_PER_NM, height / 2 - north * PX_PER_NM


def distance_to_segment(p, a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    t = max(0.0, min(1.0, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / (dx * dx + dy * dy)))
    return math.hypot(p[0] - a[0] - t * dx, p[1] - a[1] - t * dy)


def coloured(width, height, pixels, colour):
    return [(i % width, i // width) for i in range(width * height)
            if pixels[3 * i:3 * i + 3] == colour]


class RadarZonesTest(kesrig.KesTestCase):
    def test_the_selected_users_zone_outline(self):
        server = self.rig.start_ready_server("4")
        tap = PilotsTap(server.port, 1)
        self.addCleanup(tap.close)
        self.rig.start_pilot(server, "ALPHA", "--port", tap.port)
        self.rig.wait_rows(server, ["ALPHA    (CONNECT)"])
        self.rig.select_row(server, 0)

        radar = self.rig.open_dialog(server.main, kesrig.RADAR_BUTTON, "Radar")
        self.ui.move(radar, 0, 0, 1000, 740)
        time.sleep(1.2)
        x, y, w, h = self.ui.client(radar)
        self.assertEqual(coloured(*grab(self.rig.display, x, y, w, h), ZONE_SELECTED), [],
                         "zone colour before any upload")

        panel = self.rig.open_dialog(server.main, kesrig.USER_MANAGER_BUTTON, "User Manager")
        window = self.rig.open_dialog(panel, IDC_UM_TRANSITION_LOAD, "Transition")
        shutil.copy(os.path.join(EXAMPLES, "east-sector.zones"),
                    os.path.join(server.run_dir, "e.zones"))
        self.assertEqual(self.ui.click(window, IDC_TR_OPEN), "pending")
        dialog = self.rig.wait_window("Open", "#32770", server.winpid)
        self.ui.set_text(dialog, FILE_NAME,
                         "Z:" + os.path.join(server.run_dir, "e.zones").replace("/", "\\"))
        self.ui.click(dialog, kesrig.OK)
        self.rig.wait_gone(dialog)
        self.assertEqual(self.ui.click(window, IDC_TR_ADD_LOAD), "done")
        self.wait_text(window, IDC_TR_TOT_TRANS, "Tot trans:   1")
        # The panel and the Transition window go; the zone stays the client's.
        self.ui.command(panel, kesrig.CLOSE)
        self.rig.wait_gone(panel)

        wait_for(lambda: len(tap.positions()) == 1, 10, "a navi from the pilot")
        tap.hold(True)
        time.sleep(1.2)  # two refreshes of the picture with the last position
        centre = tap.positions()["ALPHA"]
        x, y, w, h = self.ui.client(radar)
        width, height, pixels = grab(self.rig.display, x, y, w, h)
        tap.hold(False)
        seen = coloured(width, height, pixels, ZONE_SELECTED)
        corners = [project(centre, width, height, p) for p in TRIANGLE]
        sides = [(corners[k], corners[(k + 1) % 3]) for k in range(3)]
        label = (sum(c[0] for c in corners) / 3, sum(c[1] for c in corners) / 3)

        # Along each side, every few pixels, a pixel of the outline.
        seen_set = set(seen)
        for a, b in sides:
            steps = int(math.hypot(b[0] - a[0], b[1] - a[1]) // 4)
            for k in range(1, steps):
                px = a[0] + (b[0] - a[0]) * k / steps
                py = a[1] + (b[1] - a[1]) * k / steps
                near = any((round(px) + dx, round(py) + dy) in seen_set
                           for dx in (-1, 0, 1) for dy in (-1, 0, 1))
                self.assertTrue(near, f"no outline at {px:.1f}, {py:.1f} of the side {a} {b}")
        # And nothing else of that colour but the label: the outline is not filled.
        stray = [p for p in seen
                 if min(distance_to_segment(p, a, b) for a, b in sides) > 1.5
                 and not (label[0] - 1 <= p[0] <= label[0] + LABEL[0]
                          and label[1] - 1 <= p[1] <= label[1] + LABEL[1])]
        self.assertEqual(stray, [], "pixels of the zone colour off its outline")
        inside_label = [p for p in seen if p not in stray
                        and min(distance_to_segment(p, a, b) for a, b in sides) > 1.5]
        self.assertGreater(len(inside_label), 20, "the zone's label")


if __name__ == "__main__":
    kesrig.main()
