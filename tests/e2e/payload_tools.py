"""What the installer tests read and build besides the prefix: the product folder, small
payload archives, shell links, UTF-16 INI files and the file manifest."""
from __future__ import annotations

import re
import shutil
import struct
import subprocess
import zlib
from pathlib import Path

from harness import BUILD, REPO, Prefix, installer_with_resources

PRODUCT_ROOT = BUILD / "product" / "root"
# The payload archive as the build packed it into the installer.
PAYLOAD = BUILD / "res" / "payload.7z"
MANIFEST = BUILD / "res" / "file_manifest.utf16"
VERSION = ".".join(re.search(rf"set\(BW_VERSION_{part} (\d+)\)",
                             (REPO / "cmake" / "version.cmake").read_text()).group(1)
                   for part in ("MAJOR", "MINOR", "PATCH", "BUILD"))

# The product's own archive settings: solid 7z with BCJ2 for the executables.
SEVEN_ZIP_OPTIONS = ["-t7z", "-m0=BCJ2", "-m1=LZMA:d25", "-m2=LZMA:d19", "-m3=LZMA:d19",
                     "-mb0:1", "-mb0s1:2", "-mb0s2:3", "-ms=on"]

# A few files of the product that the installer and the tests look at.
SMALL_PAYLOAD = [
    "NvSafeMain.exe",
    "NvService.exe",
    "NvVer.dll",
    "Uninstall.exe",
    "MenuEx.dll",
    "MenuEx64.dll",
    "safemon/NvSafeTray.exe",
    "safemon/NvActiveDefense.exe",
]

DEFAULT_FOLDER = {"win64": "C:\\Program Files (x86)\\Tovren\\Brightwall",
                  "win32": "C:\\Program Files\\Tovren\\Brightwall"}

UNINSTALL_KEY = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
APP_PATHS = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths"
RUN_ONCE = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce"
PENDING = ("HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager",
           "PendingFileRenameOperations")


def archive_listing(archive: Path) -> dict[str, tuple[int, int] | None]:
    """Relative path (with "/") -> (size, CRC-32) of each file of a 7z archive; folders map
    to None."""
    text = subprocess.run(["7zz", "l", "-slt", str(archive)], check=True,
                          stdout=subprocess.PIPE, text=True).stdout
    listing: dict[str, tuple[int, int] | None] = {}
    for block in text.split("\n\n"):
        fields = dict(line.split(" = ", 1) for line in block.splitlines() if " = " in line)
        if "Path" not in fields or "Attributes" not in fields:
            continue
        if fields["Attributes"].startswith("D"):
            listing[fields["Path"]] = None
        else:
            listing[fields["Path"]] = (int(fields["Size"]), int(fields["CRC"] or "0", 16))
    return listing


def payload_files(archive: Path = PAYLOAD) -> dict[str, tuple[int, int]]:
    """The files the packed payload holds: relative path (with "/") -> (size, CRC-32)."""
    return {path: entry for path, entry in archive_listing(archive).items() if entry}


def size_and_crc(path: Path) -> tuple[int, int]:
    data = path.read_bytes()
    return len(data), zlib.crc32(data)


def build_archive(source_root: Path, relative_files: list[str], archive: Path) -> bytes:
    """A solid 7z archive of `relative_files` under `source_root`, as the product ships."""
    archive.unlink(missing_ok=True)
    subprocess.run(["7zz", "a", *SEVEN_ZIP_OPTIONS, str(archive), *relative_files],
                   cwd=source_root, check=True, stdout=subprocess.DEVNULL)
    return archive.read_bytes()


def copy_payload(relative_files: list[str], target_root: Path) -> Path:
    """A copy of some product files, to be changed before they are archived."""
    for relative in relative_files:
        (target_root / relative).parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(PRODUCT_ROOT / relative, target_root / relative)
    return target_root


def tool_prefix(directory: Path) -> Prefix:
    """A 32-bit prefix only for editing installer copies (bwtest set-resource)."""
    return Prefix(directory, "win32")


def small_installer(tools: Prefix, directory: Path, name: str = "SmallSetup.exe",
                    source_root: Path = PRODUCT_ROOT,
                    files: list[str] | None = None) -> Path:
    """The installer with a payload of a few product files instead of the whole product."""
    archive = build_archive(source_root, files or SMALL_PAYLOAD, directory / f"{name}.7z")
    return installer_with_resources(tools, directory, name, {("FILE", 501): archive})


# --- shell links ---------------------------------------------------------------------------

def link_target(lnk: Path) -> str:
    """The target of a shell link file: LinkInfo's local base path and common suffix."""
    data = lnk.read_bytes()
    assert struct.unpack_from("<I", data, 0)[0] == 0x4C, f"{lnk} is no shell link"
    flags = struct.unpack_from("<I", data, 0x14)[0]
    offset = 0x4C
    if flags & 0x1:  # HasLinkTargetIDList
        offset += 2 + struct.unpack_from("<H", data, offset)[0]
    assert flags & 0x2, f"{lnk} has no LinkInfo"
    info = offset
    header_size = struct.unpack_from("<I", data, info + 4)[0]
    base_offset, _, suffix_offset = struct.unpack_from("<III", data, info + 16)
    if header_size >= 0x24:
        base_unicode, suffix_unicode = struct.unpack_from("<II", data, info + 28)
        if base_unicode:
            return _utf16z(data, info + base_unicode) + _utf16z(data, info + suffix_unicode)
    return _ansiz(data, info + base_offset) + _ansiz(data, info + suffix_offset)


def _ansiz(data: bytes, at: int) -> str:
    return data[at:data.index(b"\0", at)].decode("latin-1")


def _utf16z(data: bytes, at: int) -> str:
    end = at
    while data[end:end + 2] != b"\0\0":
        end += 2
    return data[at:end].decode("utf-16-le")


# --- INI files -----------------------------------------------------------------------------

def read_utf16_ini(path: Path, require_bom: bool = True) -> dict[str, dict[str, str]]:
    """Sections and keys (lower-cased names) of a UTF-16LE (or, without `require_bom`,
    ANSI) INI file."""
    raw = path.read_bytes()
    if require_bom:
        assert raw[:2] == b"\xff\xfe", f"{path} does not start with the UTF-16LE mark"
    # A file the profile writer created itself is in the ANSI code page.
    text = raw.decode("utf-16-le").lstrip("\ufeff") if raw[:2] == b"\xff\xfe" \
        else raw.decode("latin-1")
    sections: dict[str, dict[str, str]] = {}
    current = None
    for line in text.splitlines():
        line = line.strip()
        if line.startswith("[") and line.endswith("]"):
            current = sections.setdefault(line[1:-1].lower(), {})
        elif current is not None and "=" in line:
            key, _, value = line.partition("=")
            current[key.strip().lower()] = value.strip()
    return sections


def manifest_sections() -> list[tuple[str, str, str]]:
    """(section, ver, path) of the embedded file manifest, in order."""
    raw = MANIFEST.read_bytes()
    text = raw.decode("utf-16-le").lstrip("\ufeff")
    out: list[tuple[str, dict]] = []
    for line in text.splitlines():
        line = line.strip()
        if line.startswith("[") and line.endswith("]"):
            out.append((line[1:-1], {}))
        elif out and "=" in line:
            key, _, value = line.partition("=")
            out[-1][1][key.strip().lower()] = value.strip()
    return [(name, keys.get("ver", ""), keys.get("path", "")) for name, keys in out]


# --- the machine after an install ------------------------------------------------------------

def pending_renames(prefix: Prefix) -> list[tuple[str, str]]:
    """PendingFileRenameOperations as (source, target) pairs."""
    raw = prefix.reg_query(*PENDING) or ""
    parts = raw.split("\\0")
    while parts and parts[-1] == "":
        parts.pop()
    return list(zip(parts[0::2], parts[1::2]))


def work_folders(prefix: Prefix) -> list[Path]:
    """Every "Tovren_install_*" folder in the users' temporary folders and drive roots."""
    found = [p for p in prefix.host_path("C:\\users").rglob("Tovren_install_*")]
    for drive in (prefix.root / "dosdevices").iterdir():
        if len(drive.name) == 2 and drive.name.endswith(":") and drive.name != "z:":
            with_root = drive.resolve()
            if with_root.is_dir():
                found += list(with_root.glob("Tovren_install_*"))
    return found


# Rewritten after deployment with the language table's fonts.
THEME_FILE = "config/newui/themes/default/theme.xml"


def installed_files(root) -> dict:
    """Lower-cased relative path -> host path: Windows folds "SoftMgr" and "softmgr"."""
    return {str(p.relative_to(root)).lower(): p for p in root.rglob("*") if p.is_file()}


def check_files(prefix, folder: str):
    """Every file of the packed payload is installed under `folder` with its bytes (the
    theme file with its fonts rewritten)."""
    installed = prefix.find_host_path(folder)
    assert installed and installed.is_dir(), f"{folder} was not created"
    expected = payload_files()
    assert THEME_FILE in expected, f"the payload {PAYLOAD} has no {THEME_FILE}"
    on_disk = installed_files(installed)
    wrong = [rel for rel, entry in sorted(expected.items()) if rel != THEME_FILE and
             (rel.lower() not in on_disk or size_and_crc(on_disk[rel.lower()]) != entry)]
    assert wrong == [], \
        f"{len(wrong)} of {len(expected)} files missing or different, e.g. {wrong[:5]}"
    theme = on_disk[THEME_FILE.lower()]
    assert theme.stat().st_size and size_and_crc(theme) != expected[THEME_FILE], \
        "theme fonts not rewritten"
