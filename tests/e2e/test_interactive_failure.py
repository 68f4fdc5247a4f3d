"""The end of a failed interactive installation, on a real screen, against the report server
of test_reports.py: a failure of the installer's own (a file that can be placed nowhere)
shows no advice to fetch the installer again, is reported with 110 as every failure of the
main window is, and the run ends with 0."""
from __future__ import annotations

from payload_tools import DEFAULT_FOLDER
from test_interactive import (INSTALL_BUTTON, Installer, centre,
                              screen_prefix)  # noqa: F401 (the fixture)
from test_log import log_lines
from test_reports import query_of, referral, reports, server, setups  # noqa: F401

LOG = "C:\\failure.log"


def block_a_product_folder(prefix, setup) -> None:
    """A plain file where the payload needs a folder: the worker ends with its own 119."""
    installed = prefix.host_path(DEFAULT_FOLDER[prefix.arch])
    installed.mkdir(parents=True)
    (installed / "safemon").write_bytes(b"a file, not a folder")


def test_a_failure_of_the_installers_own_is_reported_as_110_without_advice(
        screen_prefix, setups, reports):
    prefix, go = screen_prefix
    setup_exe = setups("reporting")
    block_a_product_folder(prefix, setup_exe)
    prefix, screen = go()
    setup = Installer(prefix, screen, setup_exe, args=(f"/log:{LOG}",))
    setup.wait_for_window()
    setup.press(*centre(INSTALL_BUTTON), "failure-install")
    assert setup.exit_code() == 0

    # The file in use is no reason to fetch the installer again: no box at all.
    told = [line for line in log_lines(prefix, LOG) if line.startswith("message ")]
    assert told == [], told
    failures = [p for p in reports.paths() if "ins_err.htm" in p]
    assert len(failures) == 1, reports.request_lines
    assert query_of(failures[0], "ins_err.htm").startswith("id=110&"), failures[0]
