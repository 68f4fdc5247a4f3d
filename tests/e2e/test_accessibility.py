"""The installer as a screen reader sees it: the accessibility probe (tests/helpers/acc_probe)
lists the tree of each screen (roles, names, values, states, default actions) through
AccessibleObjectFromWindow, and drives an installation only through accDoDefaultAction, as a
screen-reader user would. The trees are kept in $BW_BUILD_DIR/artefacts/accessibility/.

The install owes a restart (a product file is held open), so that the restart prompt stands
over the finished progress view: both are read while they stay, and the prompt is answered
through its tree too.
"""
from __future__ import annotations

import re
from dataclasses import dataclass

from harness import BUILD, wait_until
from payload_tools import DEFAULT_FOLDER
from test_interactive import INSTALLING_HEIGHT, WIDTH, Installer
from test_keyboard import keyboard_screen, restart_setup  # noqa: F401 (the fixtures)
from test_log import log_lines
from test_restart_prompt import hold_old_file, main_program_starts, restart_prompt

PROBE = BUILD / "tests" / "acc_probe.exe"
ARTEFACTS = BUILD / "artefacts" / "accessibility"
LOG = "C:\\accessibility.log"

# ROLE_SYSTEM_* numbers
LINK, STATIC, PROGRESS, PUSH, CHECK, COMBO = 30, 41, 48, 43, 44, 46

LICENCE = "I accept and agree to License Agreement and Privacy Policy"
EXPERIENCE = "Join Tovren User Experience Improvement Program"


@dataclass
class Child:
    role: int
    name: str
    value: str
    states: set
    action: str


def trees(prefix, screen, program: str) -> dict[str, list[Child]]:
    """Window class (and title, for dialogs) -> its children, as the probe lists them."""
    out = prefix.wine(str(PROBE), "tree", program, env={"DISPLAY": screen.display}).stdout
    found, current = {}, None
    for line in out.splitlines():
        window = re.match(r'^window (\S+) "(.*)" children=\d+$', line)
        if window:
            current = found.setdefault(window[1], [])
            continue
        child = re.match(r'^  child \d+ (\d+) "[^"]*" "(.*)" value="(.*)" state=(\S+) '
                         r'action="(.*)"$', line)
        if child and current is not None:
            current.append(Child(int(child[1]), child[2], child[3],
                                 set(child[4].split(",")) - {"-"}, child[5]))
    return found


def keep(name: str, tree: dict[str, list[Child]]) -> None:
    ARTEFACTS.mkdir(parents=True, exist_ok=True)
    lines = []
    for window, children in tree.items():
        lines.append(window)
        lines += [f"  role {c.role} {c.name!r} value={c.value!r} state={','.join(sorted(c.states))}"
                  f" action={c.action!r}" for c in children]
    (ARTEFACTS / f"{name}.txt").write_text("\n".join(lines) + "\n")


def child(tree: dict[str, list[Child]], window: str, role: int, name: str) -> Child:
    matches = [c for c in tree.get(window, []) if c.role == role and c.name == name]
    assert matches, f"no {role} {name!r} in {window}: {tree.get(window)}"
    return matches[0]


def act(prefix, screen, program: str, role: int, name: str) -> None:
    out = prefix.wine(str(PROBE), "do", program, str(role), name,
                      env={"DISPLAY": screen.display})
    assert out.returncode == 0 and "done" in out.stdout, out.stdout


def wait_for_tree(prefix, screen, program: str, what: str,
                  predicate) -> dict[str, list[Child]]:
    latest = []

    def there():
        latest[:] = [trees(prefix, screen, program)]
        return predicate(latest[0])

    assert wait_until(there, timeout=120), f"{what}: {latest and latest[0]}"
    return latest[0]


MAIN = "VantorInstallerClass"
PANEL = "BrightwallOptionsPanel"
FIRST_SCREEN = [
    # role, name, states that must be there, default action
    (COMBO, "English", {"focusable"}, "Open"),
    (PUSH, "Close", {"focusable"}, "Press"),
    (PUSH, "Install", {"focusable", "focused"}, "Press"),
    (CHECK, LICENCE, {"focusable", "checked"}, "Uncheck"),
    (STATIC, LICENCE, {"readonly"}, ""),
    (LINK, "License Agreement", {"focusable", "linked"}, "Jump"),
    (LINK, "Privacy Policy", {"focusable", "linked"}, "Jump"),
    (CHECK, EXPERIENCE, {"focusable", "checked"}, "Uncheck"),
    (STATIC, EXPERIENCE, {"readonly"}, ""),
    (LINK, "Tovren User Experience Improvement Program", {"focusable", "linked"}, "Jump"),
    (PUSH, "Options", {"focusable"}, "Press"),
]


def test_a_screen_reader_installs_through_the_tree(keyboard_screen, restart_setup):
    prefix, screen = keyboard_screen
    program = restart_setup.name
    with hold_old_file(prefix, "MenuEx.dll"):
        setup = Installer(prefix, screen, restart_setup, args=(f"/log:{LOG}",))
        setup.wait_for_window()

        # The first screen, in reading order; the progress view's parts are not there yet.
        first = wait_for_tree(prefix, screen, program, "no first screen", lambda t: MAIN in t)
        keep("first-screen", first)
        listed = [(c.role, c.name) for c in first[MAIN]]
        assert listed == [(role, name) for role, name, _, _ in FIRST_SCREEN]
        for role, name, states, action in FIRST_SCREEN:
            found = child(first, MAIN, role, name)
            assert states <= found.states, (name, found.states)
            assert found.action == action, (name, found.action)

        # Unchecking the licence makes Install unavailable; checking it again makes it
        # available.
        act(prefix, screen, program, CHECK, LICENCE)
        off = wait_for_tree(prefix, screen, program, "Install stayed available",
                            lambda t: "unavailable" in child(t, MAIN, PUSH, "Install").states)
        keep("licence-unchecked", off)
        assert "checked" not in child(off, MAIN, CHECK, LICENCE).states
        act(prefix, screen, program, CHECK, LICENCE)
        wait_for_tree(prefix, screen, program, "Install stayed unavailable",
                      lambda t: "unavailable" not in child(t, MAIN, PUSH, "Install").states)

        # Options unfolds the panel: its label and the folder field with the folder as value.
        act(prefix, screen, program, PUSH, "Options")
        panel = wait_for_tree(prefix, screen, program, "no panel", lambda t: PANEL in t)
        keep("options-panel", panel)
        folder = child(panel, PANEL, PUSH, "Install Folder:")
        assert folder.value == DEFAULT_FOLDER[prefix.arch]
        assert [c.role for c in panel[PANEL]] == [STATIC, STATIC, PUSH]

        # Install: at the end the restart prompt stands over the finished progress view.
        act(prefix, screen, program, PUSH, "Install")
        restart_prompt(screen)
        prompt = wait_for_tree(prefix, screen, program, "no restart prompt", lambda t: "#32770" in t)
        keep("restart-prompt", prompt)
        assert [(c.role, c.name) for c in prompt["#32770"]] == [
            (STATIC, "You must restart your system to complete the installation."),
            (PUSH, "Restart later"), (PUSH, "Restart now")]
        assert "focused" in child(prompt, "#32770", PUSH, "Restart later").states
        assert screen.window_of_size(WIDTH, INSTALLING_HEIGHT)
        progress = [c for c in prompt[MAIN] if c.role == PROGRESS]
        assert [c.value for c in progress] == ["100%"], prompt[MAIN]
        assert [c.role for c in prompt[MAIN]] == [PUSH, PROGRESS, STATIC], prompt[MAIN]
        assert "unavailable" in prompt[MAIN][0].states, "the close button while installing"

        act(prefix, screen, program, PUSH, "Restart later")
        assert setup.exit_code() == 0
    assert "restart: later" in log_lines(prefix, LOG)
    assert wait_until(lambda: main_program_starts(prefix) == 1, timeout=60), \
        "the product was not started"
