"""Measures a lesson under Wine with 63 pilots: the CPU of the server and of the wineserver of its
prefix with the Board open and no lesson, then with every pilot in a lesson (asked for "navi"
four times a second, each snapshot graded), over the same seconds. Prints the figures.

    KES_WIN_BIN=$PWD/build/win/bin KES_PILOT=$PWD/build/native/bin/kes-pilot \\
        KES_WINE_TEMPLATE=$PWD/build/native/tests/wine/prefix-template \\
        python3 -B tests/wine/measure_lesson.py [--smoke]

Not a test: the figures depend on the machine and its load. --smoke flies a few pilots and reads
a second of CPU each way, to prove in seconds that the measurement still runs.
"""

import os
import time

import kesids as ids
import kesrig
import measure_navigation
import test_transition
from waits import wait_for

PILOTS = 63
CPU_SECONDS = 20.0
SMOKE_PILOTS = 3
# A hold longer than the measurement: every pilot stays in its lesson throughout.
LESSON = "lesson Long hold\nstep hold altitude 3000 heading 90 speed 100 time 3600\n"
BUDGET = 0.10  # of one core, the server and its wineserver together


class Measure(measure_navigation.Measure):
    def run(self):
        rig = self.rig
        pilots = SMOKE_PILOTS if self.smoke else PILOTS
        seconds = self.cpu_seconds if self.smoke else CPU_SECONDS
        server = rig.start_ready_server(str(pilots + 1))
        pid = wait_for(server.linux_pid, 10, "the process running KES-Server.exe")
        lesson = os.path.join(server.run_dir, "Lessons", "long-hold.txt")
        with open(lesson, "w") as f:
            f.write(LESSON)
        rig.start_pilot(server, "KES", "--pilots", pilots, "--lesson", lesson,
                        "--lesson-lead", 0)
        wait_for(lambda: len(rig.rows(server)) == pilots, 60, f"{pilots} users in the list")
        self.ui.command(server.main, ids.ID_FILE_BOARD)
        board = rig.wait_window("Board", "#32770", server.winpid)
        time.sleep(1 if self.smoke else 3)
        without = measure_navigation.wine_cpu(server, pid, seconds)

        self.assertEqual(self.ui.click(board, ids.IDC_BOARD_LESSON), "pending")
        dialog = rig.wait_window("Open", "#32770", server.winpid)
        self.ui.set_text(dialog, test_transition.FILE_NAME, "Z:" + lesson.replace("/", "\\"))
        self.ui.click(dialog, kesrig.OK)
        rig.wait_gone(dialog)
        wait_for(lambda: all(row[14] == "1/1 hold" for row in self.ui.cells(board, ids.IDC_BOARD_LIST)),
                 10, "every pilot in the lesson")
        time.sleep(1 if self.smoke else 3)
        with_lesson = measure_navigation.wine_cpu(server, pid, seconds)
        text = measure_navigation.cpu_text
        print(f"CPU, {pilots} users, Board open, no lesson: {text(without)} over {seconds:.0f} s")
        print(f"CPU, {pilots} users, Board open, lesson:    {text(with_lesson)} over "
              f"{seconds:.0f} s (budget {BUDGET * 100:.0f} %)")

    def assertEqual(self, got, expected):
        if got != expected:
            raise AssertionError(f"{got!r} != {expected!r}")


def main():
    measure_navigation.run_measure(Measure, "Lesson", __doc__.split("\n")[0], samples=None)


if __name__ == "__main__":
    main()
