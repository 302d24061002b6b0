"""Runs pytest on the files named, for CTest: exit 77 (skipped) when pytest
itself is not installed, so that a machine without it still builds and
tests the rest."""
import sys

try:
    import pytest
except ImportError:
    print("pytest is not installed: the Python tests are skipped")
    sys.exit(77)

# No cache in the source tree; the tests' own temporary folders only.
sys.exit(pytest.main(["-q", "-p", "no:cacheprovider", *sys.argv[1:]]))
