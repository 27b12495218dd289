# The module under test: the package of a CMake build (ZTIME_PYTHON_PATH,
# as scripts/run-python sets it), else whatever ztime the interpreter has
# installed.
import os
import sys

path = os.environ.get("ZTIME_PYTHON_PATH")
if path:
    sys.path.insert(0, path)


def pytest_configure(config):
    config.addinivalue_line("markers", "cluster: starts a Dask LocalCluster of worker processes")
