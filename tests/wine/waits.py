"""Bounded polling for the Wine tests: every wait of the rig and of the tests goes through here."""

import time

POLL = 0.05


def wait_for(probe, timeout, what, seen=None):
    """Polls probe() until it returns something true and returns that; fails after timeout,
    naming what it waited for and what it saw last (seen(), or probe's last result)."""
    end = time.monotonic() + timeout
    while True:
        last = probe()
        if last:
            return last
        if time.monotonic() >= end:
            shown = seen() if seen is not None else last
            raise AssertionError(f"timed out after {timeout} s waiting for {what}"
                                 f" (last seen: {shown!r})")
        time.sleep(POLL)
