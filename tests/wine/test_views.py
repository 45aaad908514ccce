"""Wine tests of the GPS, Radio and Electrics views beside the Navigation view: kes-pilot flies, a
tap between it and the server keeps what it sent, and every control of each view must show that
converted as the views define; the requests of four open views; each way a view closes."""

import struct
import time

import kesids as ids
import kesrig
from relay import BODY_SIZES, Relay
from waits import wait_for

DEG = "\xb0"

# The User Manager's buttons and the captions of the views they open.
GPS = (ids.IDC_UM_GPS, "GPS")
RADIO = (ids.IDC_UM_RADIO, "Radio")
ELECTRICS = (ids.IDC_UM_ELECTRICS, "ELECTRICS")
NAVIGATION = (kesrig.UM_NAVIGATION, "Navigation")
POLL_ORDER = [b"radi", b"elec", b"gpso", b"navi"]



# ---- the views' texts, computed here from a snapshot body -------------------------------------

def cut(text):
    return text[:31]  # the 32-character display buffer


def i32(body, offset):
    return struct.unpack_from("<i", body, offset)[0]


def i64(body, offset):
    return struct.unpack_from("<q", body, offset)[0]


def f64(body, offset):
    return struct.unpack_from("<d", body, offset)[0]


def on_off(word):
    return "ON" if word == 1 else "OFF"


def wire_text(body, offset, size):
    return body[offset:offset + size].split(b"\0")[0].decode("latin-1")


def gps_texts(b):
    """Control id -> text of the GPS view for a "gpsd" body."""
    two32 = 4294967296.0

    def lat(v):
        return float(v) / two32 * 8.998425275576774e-6

    def lon(v):
        return float(v) / two32 / two32 * 360

    def deg(radians):
        return radians * 360 / 2 / 3.141592654

    t = {ids.IDC_GPS_LATITUDE: "%3.4f" % lat(i64(b, 8)) + DEG,
         ids.IDC_GPS_LONGITUDE: "%3.4f" % lon(i64(b, 16)) + DEG,
         ids.IDC_GPS_WP_NAME: wire_text(b, 176, 8)}
    waypoint = {ids.IDC_GPS_WP_LAT: "%3.4f" % lat(i64(b, 80)) + DEG,
                ids.IDC_GPS_WP_LON: "%3.4f" % lon(i64(b, 88)) + DEG,
                ids.IDC_GPS_WP_DISTANCE: "%4.2f nm" % (f64(b, 128) / 1855),
                ids.IDC_GPS_WP_BEARING: "%3.1f" % deg(f64(b, 136)) + DEG,
                ids.IDC_GPS_CROSS_TRK: "%2.3f nm" % (f64(b, 144) / 1855),
                ids.IDC_GPS_PLN_HDG: "%3.1f" % deg(f64(b, 160)) + DEG}
    plan = {ids.IDC_GPS_ACTIVE_WP: "%3d" % i32(b, 76),
            ids.IDC_GPS_PRV_WP_LAT: "%3.4f" % f64(b, 104) + DEG,
            ids.IDC_GPS_PRV_WP_LON: "%3.4f" % f64(b, 112) + DEG,
            ids.IDC_GPS_WP_HDG: "%3.1f" % deg(f64(b, 152)) + DEG,
            ids.IDC_GPS_PLN_WP_NUM: "%3d" % i32(b, 168)}
    t.update(waypoint if i32(b, 68) != 0 else dict.fromkeys(waypoint, " "))
    t.update(plan if i32(b, 64) == 1 else dict.fromkeys(plan, " "))
    for control, offset in [(ids.IDC_GPS_PLAN_LOADED, 64), (ids.IDC_GPS_PLAN_DIRECT_TO, 72),
                            (ids.IDC_GPS_WP_LOAD, 68)]:
        t[control] = "YES" if i32(b, offset) == 1 else "NO"
    t.update({ids.IDC_GPS_GROUND_SPEED: "%3.1f Kts" % (f64(b, 40) * 1.943844),
              ids.IDC_GPS_HEADING: "%3.1f" % deg(f64(b, 56)) + DEG,
              ids.IDC_GPS_REAL_HEADING: "%3.1f" % deg(f64(b, 48)) + DEG,
              ids.IDC_GPS_ALTITUDE: "%5.1f ft" % (float(i64(b, 24)) * 30.48 / two32 / 100),
              ids.IDC_GPS_MAG_VAR: "%3.2f" % deg(f64(b, 32)) + DEG})
    return {c: cut(text) for c, text in t.items()}


def bcd(word):
    d = word & 0xFFFF
    return 1000 * (d >> 12) + 100 * (d >> 8 & 15) + 10 * (d >> 4 & 15) + (d & 15)


# (signal, flags, id, radial, Morse, distance, speed, bearing, needle, magnetic variation, glide
# slope) offsets and the controls of the same fields, for NAV1 and NAV2.
NAV_RECEIVER_FIELDS = ("SIGNAL", "TYPE", "ID", "RADIAL", "MORSE", "DISTANCE", "SPEED", "BEARING",
                       "NEEDLE", "MAG_VAR", "GS")
NAV_RECEIVERS = [
    ((176, 36, 16, 56, 76, 88, 104, 120, 136, 152, 216),
     tuple(getattr(ids, f"IDC_RADIO_NAV1_{name}") for name in NAV_RECEIVER_FIELDS)),
    ((184, 40, 24, 64, 80, 96, 112, 128, 144, 156, 224),
     tuple(getattr(ids, f"IDC_RADIO_NAV2_{name}") for name in NAV_RECEIVER_FIELDS)),
]


def radio_texts(b):
    """Control id -> text of the Radio view for a "radi" body; controls the body leaves as they
    were are missing."""
    t = {}
    for control, offset in [(ids.IDC_RADIO_COM1_FREQ, 0), (ids.IDC_RADIO_COM2_FREQ, 208),
                            (ids.IDC_RADIO_COM1_STBY_FREQ, 232),
                            (ids.IDC_RADIO_COM2_STBY_FREQ, 236),
                            (ids.IDC_RADIO_NAV1_FREQ, 4), (ids.IDC_RADIO_NAV2_FREQ, 8),
                            (ids.IDC_RADIO_NAV1_FREQ_STBY, 240),
                            (ids.IDC_RADIO_NAV2_FREQ_STBY, 244)]:
        t[control] = "%3.2f Mhz" % ((bcd(i32(b, offset)) + 10000) / 100.0)
    t[ids.IDC_RADIO_ADF_FREQ] = "%4.1f Khz" % bcd(i32(b, 12))
    t[ids.IDC_RADIO_TRANSPONDER_CODE] = "%4.0f" % bcd(i32(b, 168))
    for control, offset in [(ids.IDC_RADIO_COM1_TRANSMIT, 248), (ids.IDC_RADIO_COM2_TRANSMIT, 252),
                            (ids.IDC_RADIO_COM_25KHZ, 276), (ids.IDC_RADIO_ADF_500HZ, 280),
                            (ids.IDC_RADIO_STACK_VISUAL, 260), (ids.IDC_RADIO_NAV1_SOUND, 264),
                            (ids.IDC_RADIO_NAV2_SOUND, 268), (ids.IDC_RADIO_NAV1_DME_SOUND, 292),
                            (ids.IDC_RADIO_NAV2_DME_SOUND, 292)]:
        t[control] = on_off(i32(b, offset))
    t.update({ids.IDC_RADIO_NAV1_SIGNAL: "%5.1f" % f64(b, 176),
              ids.IDC_RADIO_NAV2_SIGNAL: "%5.1f" % f64(b, 184),
              ids.IDC_RADIO_ADF_SIGNAL: "%5.1f" % f64(b, 192),
              ids.IDC_RADIO_NAV1_OBI: "%3d" % i32(b, 160) + DEG,
              ids.IDC_RADIO_NAV2_OBI: "%3d" % i32(b, 164) + DEG})
    for (signal, flags, ident, radial, morse, distance, speed, bearing, needle, mag_var, gs), \
            (_, type_c, id_c, radial_c, morse_c, distance_c, speed_c, bearing_c, needle_c,
             mag_var_c, gs_c) in NAV_RECEIVERS:
        received = f64(b, signal) != 0
        if received and b[ident] != 0:
            t[id_c] = wire_text(b, ident, 8)
        if not received:
            t.update(dict.fromkeys([gs_c, distance_c, speed_c, radial_c, bearing_c, morse_c,
                                    type_c], ""))
            continue
        code = i32(b, flags)
        scale = 2.5 if code & 0x80 else 10
        v = f64(b, radial)
        degrees = v * 360 / 65536 if v >= 0 else (abs(v) + 32768) / 65536 * 360
        t.update({needle_c: "%3.3f" % (f64(b, needle) * scale / 127) + DEG,
                  distance_c: "%4.1f nm" % f64(b, distance), speed_c: "%4.1f kts" % f64(b, speed),
                  mag_var_c: "%3d" % i32(b, mag_var) + DEG,
                  gs_c: "%2.3f" % (f64(b, gs) * 0.7 / 120) + DEG, radial_c: "%2.3f" % degrees + DEG,
                  bearing_c: "%3.1f" % f64(b, bearing) + DEG, morse_c: on_off(i32(b, morse)),
                  type_c: ("ILS " if code & 0x80 else "VOR ") +
                  ("TACAN " if code & 2 else "DME " if code & 1 else "")})
    if f64(b, 192) != 0:
        if b[44] != 0:
            t[ids.IDC_RADIO_ADF_ID] = wire_text(b, 44, 12)
        t.update({ids.IDC_RADIO_ADF_RADIAL: "%3.1f" % (i32(b, 72) * 360.0 / 65536) + DEG,
                  ids.IDC_RADIO_ADF_NEEDLE: "%3.3f" % f64(b, 200) + DEG,
                  ids.IDC_RADIO_ADF_TYPE: "NDB",
                  ids.IDC_RADIO_ADF_MORSE: on_off(i32(b, 288)),
                  ids.IDC_RADIO_ADF_SOUND: on_off(i32(b, 284))})
    return {c: cut(text) for c, text in t.items()}


# (offset, control, unit) of the readings and (offset, control) of the circuit words.
ELEC_READINGS = [
    (0, ids.IDC_ELEC_BATTERY_LOAD, "V"), (8, ids.IDC_ELEC_BATTERY_VOLT, "V"),
    (16, ids.IDC_ELEC_BUS_VOLT, "V"), (24, ids.IDC_ELEC_BUS_AMP, "A"),
    (32, ids.IDC_ELEC_HOT_BUS_VOLT, "V"), (40, ids.IDC_ELEC_HOT_BUS_AMP, "A"),
    (48, ids.IDC_ELEC_GEN1_VOLT, "V"), (56, ids.IDC_ELEC_GEN1_AMP, "A"),
    (64, ids.IDC_ELEC_GEN2_VOLT, "V"), (72, ids.IDC_ELEC_GEN2_AMP, "A"),
    (80, ids.IDC_ELEC_GEN3_VOLT, "V"), (88, ids.IDC_ELEC_GEN3_AMP, "A"),
    (96, ids.IDC_ELEC_GEN4_VOLT, "V"), (104, ids.IDC_ELEC_GEN4_AMP, "A"),
    (112, ids.IDC_ELEC_MAIN_BUS_VOLT, "V"), (120, ids.IDC_ELEC_MAIN_BUS_AMP, "A"),
    (128, ids.IDC_ELEC_AVIONICS_BUS_VOLT, "V"), (136, ids.IDC_ELEC_AVIONICS_BUS_AMP, "A"),
    (144, ids.IDC_ELEC_TOTAL_AMP, "A")]
ELEC_CIRCUITS = [
    (152, ids.IDC_ELEC_CIRCUIT_PANEL), (156, ids.IDC_ELEC_CIRCUIT_FLAPS),
    (160, ids.IDC_ELEC_CIRCUIT_GEAR), (164, ids.IDC_ELEC_CIRCUIT_AUTOPILOT),
    (168, ids.IDC_ELEC_CIRCUIT_AVIONICS), (176, ids.IDC_ELEC_CIRCUIT_GEAR_WARN),
    (180, ids.IDC_ELEC_CIRCUIT_FEATHER), (184, ids.IDC_ELEC_CIRCUIT_AUTO_BRAKE),
    (188, ids.IDC_ELEC_CIRCUIT_PITOT), (192, ids.IDC_ELEC_CIRCUIT_PROP_SYNC),
    (196, ids.IDC_ELEC_CIRCUIT_HYD_PUMP), (200, ids.IDC_ELEC_CIRCUIT_STBY_VACUUM),
    (204, ids.IDC_ELEC_MASTER_SWITCH), (208, ids.IDC_ELEC_MASTER_ALTERNATOR),
    (212, ids.IDC_ELEC_CIRCUIT_MARKER)]


def elec_texts(b):
    t = {control: ("%3.2f V" if unit == "V" else "%2.2f A") % f64(b, offset)
         for offset, control, unit in ELEC_READINGS}
    t.update({control: on_off(i32(b, offset)) for offset, control in ELEC_CIRCUITS})
    return t


def shown_after(texts_of, bodies):
    """What a view shows after it was given each body in turn."""
    screen = {}
    for body in bodies:
        screen.update(texts_of(body))
    return screen


# ---- a tap between kes-pilot and the server ---------------------------------------------------

class SectionTap(Relay):
    """A relay for one pilot: keeps each snapshot body it forwards (after stamp(tag, body), if
    set) and the arrival time of each request tag. While held it drops the pilot's snapshot
    sections, so that the views stay on the last ones forwarded."""

    def __init__(self, server_port, body_sizes=BODY_SIZES):
        self.stamp = None
        self.held = False
        self._bodies = {tag: [] for tag in body_sizes}  # (time forwarded, body)
        super().__init__(server_port, body_sizes=body_sizes)

    def forward(self, link, tag, body):
        if self.held and tag != b"cont":
            return None
        if self.stamp is not None:
            body = self.stamp(tag, body)
        self._bodies.setdefault(tag, []).append((time.monotonic(), body))
        return body

    def hold(self):
        with self._lock:
            self.held = True

    def release(self):
        with self._lock:
            self.held = False

    def bodies(self, tag):
        with self._lock:
            return [body for _, body in self._bodies[tag]]

    def forwarded(self, tag):
        """(time, body) of every section of tag forwarded so far."""
        with self._lock:
            return list(self._bodies[tag])

    def tags(self, since=0.0):
        with self._lock:
            return [tag for link in self.links for t, tag in link.tags if t >= since]


# ---- the tests ---------------------------------------------------------------------------------

class ViewsTest(kesrig.KesTestCase):
    def open_panel(self, server):
        self.rig.select_row(server, 0)
        return self.rig.open_dialog(server.main, kesrig.USER_MANAGER_BUTTON, "User Manager")

    def open_view(self, panel, view):
        button, caption = view
        return self.rig.open_dialog(panel, button, caption)

    def wait_texts(self, hwnd, expected, what, timeout=5):
        last = {}

        def probe():
            last.clear()
            last.update({c: self.ui.text(hwnd, c) for c in expected})
            return last == expected

        wait_for(probe, timeout, what, seen=lambda: {
            c: (t, expected[c]) for c, t in last.items() if t != expected[c]})

    def assert_turns(self, tags, order, what):
        """tags, from the start of a turn, are whole turns of `order` (the last may be cut)."""
        self.assertGreater(len(tags), 2 * len(order), what)
        whole = len(tags) // len(order) * len(order)
        self.assertEqual(tags[:whole], order * (whole // len(order)), what)
        self.assertEqual(tags[whole:], order[:len(tags) - whole], what)

    def turns_since(self, tap, since, order):
        """The request tags from the first turn that starts after since."""
        tags = tap.tags(since)
        return tags[tags.index(order[0]):] if order[0] in tags else []

    def test_four_views_show_what_the_pilot_sent_and_close_each_way(self):
        server = self.rig.start_ready_server("4")
        tap = SectionTap(server.port)
        self.addCleanup(tap.close)
        pilot = self.rig.start_pilot(server, "ALPHA", "--port", tap.port, "--drop")
        self.rig.wait_rows(server, ["ALPHA    (CONNECT)"])
        panel = self.open_panel(server)
        time.sleep(0.6)
        self.assertEqual(tap.tags(), [], "requests with no view open")

        views = {v: self.open_view(panel, v) for v in (GPS, RADIO, ELECTRICS, NAVIGATION)}
        all_open = time.monotonic()
        # Cascaded: no two open on one spot.
        corners = {self.ui.rect(w)[:2] for w in views.values()}
        self.assertEqual(len(corners), 4, corners)
        wait_for(lambda: len(self.turns_since(tap, all_open + 0.3, POLL_ORDER)) >= 12, 5,
                 "three turns with the four views open")
        self.assert_turns(self.turns_since(tap, all_open + 0.3, POLL_ORDER), POLL_ORDER,
                          "the requests of the four views")

        # The views settle on the last sections forwarded; every control shows its field.
        tap.hold()
        expected = {GPS: gps_texts(tap.bodies(b"gpsd")[-1]),
                    RADIO: shown_after(radio_texts, tap.bodies(b"radi")),
                    ELECTRICS: elec_texts(tap.bodies(b"elec")[-1])}
        for view, count in [(GPS, 22), (RADIO, 50), (ELECTRICS, 34)]:
            with self.subTest(view=view[1]):
                self.assertEqual(len(expected[view]), count)
                self.wait_texts(views[view], expected[view], f"the {view[1]} view's texts")
        for beyond_arrow in (ids.IDC_GPS_LATITUDE_ARROW_TEXT, ids.IDC_GPS_LONGITUDE_ARROW_TEXT):
            self.assertEqual(self.ui.text(views[GPS], beyond_arrow), "")

        # GPS closed: its requests stop, the other three views go on updating. The tap puts a
        # count of its own into the battery load, which the pilot keeps constant.
        self.ui.command(views[GPS], kesrig.CLOSE)
        self.rig.wait_gone(views[GPS])
        gone = time.monotonic()
        count = iter(range(1, 1000000))
        tap.stamp = lambda tag, body: (struct.pack("<d", next(count) / 100.0) + body[8:]
                                       if tag == b"elec" else body)
        tap.release()
        for view, tag, texts_of in [(RADIO, b"radi", radio_texts), (ELECTRICS, b"elec", elec_texts)]:
            before = len(tap.bodies(tag))
            wait_for(lambda: len(tap.bodies(tag)) >= before + 3, 5, f"three more {tag!r}")
            tap.hold()
            with self.subTest(view=view[1], after="GPS closed"):
                self.wait_texts(views[view], shown_after(texts_of, tap.bodies(tag)),
                                f"the {view[1]} view's texts after the GPS view closed")
            tap.release()
        order = [b"radi", b"elec", b"navi"]
        self.assert_turns(self.turns_since(tap, gone + 0.3, order), order,
                          "the requests once the GPS view closed")

        def position():  # latitude, longitude, altitude
            return [self.ui.text(views[NAVIGATION], c)
                    for c in (ids.IDC_NAV_LATITUDE, ids.IDC_NAV_LONGITUDE, ids.IDC_NAV_ALTITUDE)]

        first = position()
        wait_for(lambda: position() != first, 5, "the Navigation view following the aircraft")

        # The pilot leaves: every view of its user closes, the panel stays.
        code, stats = pilot.finish()
        self.assertEqual(code, 0)
        for view in (RADIO, ELECTRICS, NAVIGATION):
            self.rig.wait_gone(views[view])
        self.rig.wait_rows(server, ["ALPHA    (DISCONNECT)"])
        self.assertTrue(self.ui.exists(panel))
        # Each request was a tag of its own: four bytes a section.
        for tag in (b"radi", b"elec", b"gpso", b"navi"):
            received = stats["received"][tag.decode()]
            self.assertEqual(received["bytes"], 4 * received["sections"], tag)
        self.assertEqual(tap.unknown, b"")

    def test_closing_the_panel_closes_every_view_and_ends_the_requests(self):
        server = self.rig.start_ready_server("4")
        client, _ = self.rig.admit(server, "ABC")
        self.rig.wait_rows(server, ["ABC    (CONNECT)"])
        requests = self.rig.respond(client)
        panel = self.open_panel(server)
        views = [self.open_view(panel, v) for v in (ELECTRICS, RADIO, GPS)]
        # A second press of an open view's button opens no second one.
        self.ui.command(panel, RADIO[0])
        time.sleep(0.5)
        captions = [w.title for w in self.ui.windows(server.winpid) if w.cls == "#32770"]
        self.assertEqual(sorted(captions), sorted(["User Manager", "ELECTRICS", "Radio", "GPS"]))
        wait_for(lambda: requests.count(b"gpso") >= 2, 2, "GPS requests")

        self.ui.command(panel, kesrig.CLOSE)
        self.rig.wait_gone(panel)
        for view in views:
            self.rig.wait_gone(view, timeout=2)
        closed = time.monotonic()
        time.sleep(1.0)
        self.assertEqual(requests.tags(since=closed + 0.3), [], "requests after the panel closed")


if __name__ == "__main__":
    kesrig.main()
