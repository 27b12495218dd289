"""Builds the Python module ztime with the project's own CMake.

setuptools lays out the package (python/ztime) and the wheel; the extension
ztime._ztime, with the static libraries it links, is built by CMake
(ZTIME_BUILD_PYTHON) in setuptools' build folder and copied where
setuptools wants it. The version is the one of CMakeLists.txt's project().
CMAKE_BUILD_PARALLEL_LEVEL sets the build's jobs (default: every core).
"""

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

SOURCE = Path(__file__).resolve().parent


def project_version():
    text = (SOURCE / "CMakeLists.txt").read_text()
    return re.search(r"project\(ztime VERSION ([0-9.]+)", text).group(1)


class CMakeExtension(Extension):
    def __init__(self, name):
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        # ZTIME_CMAKE_BUILD_DIR shares a CMake build folder with the tests'
        # (scripts/run-python); otherwise setuptools' own.
        build = Path(os.environ.get("ZTIME_CMAKE_BUILD_DIR") or Path(self.build_temp) / "cmake")
        build = build.resolve()
        target = Path(self.get_ext_fullpath(ext.name)).resolve()
        configure = [
            "cmake",
            "-S",
            str(SOURCE),
            "-B",
            str(build),
            "-DCMAKE_BUILD_TYPE=Release",
            "-DZTIME_BUILD_PYTHON=ON",
            "-DZTIME_BUILD_TESTS=OFF",
            "-DZTIME_BUILD_CLI=OFF",
            "-DZTIME_INSTALL=OFF",
            f"-DPython3_EXECUTABLE={sys.executable}",
        ]
        if shutil.which("ninja") and not (build / "CMakeCache.txt").exists():
            configure += ["-G", "Ninja"]
        subprocess.check_call(configure)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(os.cpu_count() or 2))
        subprocess.check_call(
            ["cmake", "--build", str(build), "--target", "ztime_python", "-j", jobs]
        )
        built = next((build / "python" / "ztime").glob("_ztime*"))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)


setup(
    version=project_version(),
    packages=["ztime"],
    package_dir={"ztime": "python/ztime"},
    package_data={"ztime": ["*.pyi", "py.typed"]},
    ext_modules=[CMakeExtension("ztime._ztime")],
    cmdclass={"build_ext": CMakeBuild},
    # Not build/: that is the test suite's build folder.
    options={"build": {"build_base": "build-pip"}},
    zip_safe=False,
)
