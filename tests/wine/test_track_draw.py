"""Wine test of the Track pane's drawing: track_draw_probe.exe draws Track pane pictures with
drawTrackPicture (win32/track_draw.cpp) into a bitmap and checks its pixels (background,
the track's ends in the ramp's low and high colours, the marks, the legend, nothing outside the
pane, the device context left as it was); it also times the drawing of an hour's flight. The
flight's picture is saved in the test's folder, and to KES_TRACK_SHOT when that names a file."""

import os
import shutil
import subprocess
import sys

import kesrig
import winehost


class TrackDrawTest(kesrig.KesTestCase):
    def test_pixels_of_the_drawn_pane(self):
        shot = os.path.join(self.rig.run_dir, "track.bmp")
        probe = subprocess.run(["wine", winehost.win_program("track_draw_probe.exe"), "track.bmp"],
                               env=self.rig.env, capture_output=True, timeout=120,
                               cwd=self.rig.run_dir)
        out = probe.stdout.decode("latin-1")
        sys.stdout.write(out)
        self.assertEqual(probe.returncode, 0, out + probe.stderr.decode("latin-1")[-2000:])
        self.assertIn("checks passed", out)
        self.assertTrue(os.path.isfile(shot))
        if os.environ.get("KES_TRACK_SHOT"):
            shutil.copyfile(shot, os.environ["KES_TRACK_SHOT"])


if __name__ == "__main__":
    kesrig.main()
