"""The resource ids (IDD_, IDC_, ID_) of the server and of Setup and the sections' sizes
(kNavBodySize, ..., RecordingRequest.kSize), as the build generates them from the headers into
kes_ids.py (write_ids.py).
KES_IDS names that file; without it the native build's copy is used.

    from kesids import IDC_UM_NAVIGATION, kNavBodySize
"""

import os
import runpy

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT = os.path.join(HERE, "..", "..", "build", "native", "tests", "wine", "kes_ids.py")


def _load():
    path = os.environ.get("KES_IDS") or os.path.normpath(DEFAULT)
    if not os.path.isfile(path):
        raise RuntimeError(f"{path} is missing: the native build writes it (`make native`),"
                           " KES_IDS names another")
    return {name: value for name, value in runpy.run_path(path).items()
            if not name.startswith("_")}


globals().update(_load())
