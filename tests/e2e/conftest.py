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
