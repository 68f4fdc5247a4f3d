"""The distribution channel: from the language table, the program's file name and the
/c option, as the installed product's configuration records it."""
import shutil

import pytest

from payload_tools import DEFAULT_FOLDER, read_utf16_ini


@pytest.mark.parametrize("file_name, args, channel", [
    ("BrightwallSetup.exe", [], "RU.3001.1001"),
    ("setup._EN.1234.5678_.exe", [], "EN.1234.5678"),
    ("setup._en.1234.5678_.EXE", [], "en.1234.5678"),
    ("setup_EN.1234.5678_.exe", [], "RU.3001.1001"),  # no dot before the underscore
    ("setup._EN.1234.5678_.exe", ["/c:TR.2000.3000"], "TR.2000.3000"),
])
def test_channel_written_to_the_product_configuration(prefix, small_setup, tmp_path, file_name,
                                                      args, channel):
    setup = tmp_path / file_name
    shutil.copyfile(small_setup, setup)
    assert prefix.install("/s", *args, installer=setup) == 0
    config = read_utf16_ini(prefix.host_path(DEFAULT_FOLDER["win64"] + "\\config.ini"))
    assert config["ui"]["channel"] == channel
