import itertools
import os
from pathlib import Path

import pytest

from harness import BUILD, Prefix

_counter = itertools.count()


def _prefix_root(name: str) -> Path:
    worker = os.environ.get("PYTEST_XDIST_WORKER", "main")
    return BUILD / "wine" / "e2e" / f"{worker}-{next(_counter)}-{name}"


@pytest.fixture
def prefix(request):
    """A fresh 64-bit (WoW64) prefix; parametrize indirectly with "win32" for 32-bit."""
    arch = getattr(request, "param", "win64")
    p = Prefix(_prefix_root(request.node.name[:40].replace("/", "_")), arch)
    yield p
    p.close()


@pytest.fixture
def prefix32(request):
    p = Prefix(_prefix_root("w32-" + request.node.name[:36]), "win32")
    yield p
    p.close()


@pytest.fixture(scope="module")
def small_setup(tmp_path_factory, resource_tools):
    """The installer with a payload of a few product files, built once per module."""
    from payload_tools import small_installer
    return small_installer(resource_tools, tmp_path_factory.mktemp("small_setup"))


@pytest.fixture(scope="module")
def resource_tools():
    """A prefix for editing installer copies, shared by one module's tests."""
    from payload_tools import tool_prefix
    tools = tool_prefix(_prefix_root("resource-tools"))
    yield tools
    tools.close()
