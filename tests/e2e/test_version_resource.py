"""The installer's version resource, read as a file's properties and inventory tools read
it (GetFileVersionInfo and VerQueryValue)."""
from __future__ import annotations

import re

from harness import BUILD, INSTALLER, REPO, host_to_windows

PROBE = BUILD / "tests" / "product_probe.exe"
VERSION = ".".join(re.search(rf"set\(BW_VERSION_{part} (\d+)\)",
                             (REPO / "cmake" / "version.cmake").read_text()).group(1)
                   for part in ("MAJOR", "MINOR", "PATCH", "BUILD"))


def test_the_installer_names_product_maker_versions_and_itself(prefix):
    result = prefix.wine(str(PROBE), "version", host_to_windows(INSTALLER), check=True)
    values = dict(line.split("=", 1) for line in result.stdout.splitlines() if "=" in line)
    assert values["version"] == values["product_version"] == VERSION
    assert values["translation"] == "040904b0"  # U.S. English, Unicode
    texts = {k[len("text:"):]: v for k, v in values.items() if k.startswith("text:")}
    assert texts == {
        "CompanyName": "Tovren Security Center",
        "FileDescription": "Tovren Brightwall Setup",
        "FileVersion": VERSION,
        "InternalName": "BrightwallSetup",
        "LegalCopyright": "Copyright (C) Tovren Security Center",
        "OriginalFilename": "BrightwallSetup.exe",
        "ProductName": "Tovren Brightwall",
        "ProductVersion": VERSION,
    }
