"""cmake --install puts a package that works on its own: the module and
every Python file beside it, importable from where it was installed."""

import os
import subprocess
import sys

import pytest


def test_installed_package_imports_and_repairs(tmp_path):
    cmake, build = os.environ.get("PLUME_CMAKE"), os.environ.get("PLUME_BUILD_DIR")
    if not cmake or not build:
        pytest.skip("PLUME_CMAKE and PLUME_BUILD_DIR name no build (run through CTest)")
    env = dict(os.environ, DESTDIR=str(tmp_path))
    subprocess.run([cmake, "--install", build, "--component", "python"], env=env, check=True,
                   capture_output=True)
    (init,) = [os.path.join(d, "__init__.py") for d, _, names in os.walk(tmp_path)
               if "__init__.py" in names and os.path.basename(d) == "plume"]
    site = os.path.dirname(os.path.dirname(init))
    names = set(os.listdir(os.path.dirname(init)))
    assert {"__init__.py", "__init__.pyi", "batch.py", "py.typed"} <= names
    assert any(name.startswith("_plume.") and name.endswith(".so") for name in names)
    clean = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    run = subprocess.run(
        [sys.executable, "-c", "import plume, plume.batch; print(plume.__file__); "
                               "print(plume.repair('<p>x', indent='auto').status)"],
        env=dict(clean, PYTHONPATH=site), capture_output=True, text=True, check=True)
    assert run.stdout.splitlines() == [init, "1"]
