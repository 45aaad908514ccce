"""Test rig for the Wine end-to-end tests, as one module: a test module does `import kesrig`,
subclasses `kesrig.KesTestCase` and ends with `kesrig.main()`. The parts live in their own modules:
`processes` (Server, Pilot, ports, process ids and CPU), `rig` (Rig, one test's world) and
`testcase` (KesTestCase and the runner that saves the failure evidence). The server's window names
and the command ids many tests send are here too, from the ids the build generates (kesids).
"""

from kesids import (ID_ABOUT, ID_FILE_CLOSE, ID_SERVER_OPTION, IDC_RADAR, IDC_UM_CLOSE,
                    IDC_UM_NAVIGATION, IDC_USER_MANAGER)
from processes import (PORT_CLAIMS, SERVER_PORTS, Pilot, Server, cpu_seconds, cpu_share,
                       cpu_shares, descendants, free_port, kill_process, pilot_program,
                       wineserver_pid)
from rig import KEEP, MAIN_CLASS, MAIN_TITLE, Rig
from testcase import EvidenceResult, EvidenceRunner, KesTestCase, main

# Menu commands and control ids of the server's resources.
CMD_ABOUT = ID_ABOUT
CMD_SERVER_OPTION = ID_SERVER_OPTION
CMD_FILE_CLOSE = ID_FILE_CLOSE
RADAR_BUTTON = IDC_RADAR  # main window
USER_MANAGER_BUTTON = IDC_USER_MANAGER  # main window
UM_NAVIGATION = IDC_UM_NAVIGATION  # User Manager panel
CLOSE = IDC_UM_CLOSE  # the Close button of the per-user dialogs
OK = 1  # IDOK, Windows' own id of a dialog's OK (or Open) button

__all__ = ["CMD_ABOUT", "CMD_SERVER_OPTION", "CMD_FILE_CLOSE", "RADAR_BUTTON",
           "USER_MANAGER_BUTTON", "UM_NAVIGATION", "CLOSE", "OK", "PORT_CLAIMS", "SERVER_PORTS",
           "Pilot", "Server", "cpu_seconds", "cpu_share", "cpu_shares", "descendants",
           "free_port", "kill_process", "pilot_program", "wineserver_pid", "KEEP", "MAIN_CLASS",
           "MAIN_TITLE", "Rig",
           "EvidenceResult", "EvidenceRunner", "KesTestCase", "main"]
