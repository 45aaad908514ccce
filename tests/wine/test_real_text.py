"""Wine test of the one writer and reader of reals as the Windows program runs them:
real_text_probe.exe writes seeded reals of every magnitude in the shortest form and in both
notations at every precision 0 to 15, and reads texts of numbers and of what is not one, each
against the MinGW runtime's std::to_chars, std::from_chars and strtod, which wrote and read them
before; every text and reading must be the same."""

import subprocess
import sys

import kesrig
import winehost


class RealTextTest(kesrig.KesTestCase):
    def test_reals_are_written_and_read_as_before(self):
        probe = subprocess.run(["wine", winehost.win_program("real_text_probe.exe")],
                               env=self.rig.env, capture_output=True, timeout=120,
                               cwd=self.rig.run_dir)
        out = probe.stdout.decode("latin-1")
        sys.stdout.write(out)
        self.assertEqual(probe.returncode, 0, out + probe.stderr.decode("latin-1")[-2000:])
        self.assertIn(": 0 differences", out)


if __name__ == "__main__":
    kesrig.main()
