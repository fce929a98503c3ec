#!/usr/bin/env python3
"""What the install needs is read from the install scripts and the build graph; an installed file no
rule makes is refused. Then the real build folder passes the check and scripts/stage installs from it.

    install_inputs_test.py INSTALL_INPUTS_PY SOURCE_DIR BUILD_DIR
"""
import os
import subprocess
import sys
import tempfile
import time

tool, source_dir, build_dir = sys.argv[1], sys.argv[2], sys.argv[3]

NINJA = """rule touch
  command = mkdir -p $$(dirname $out) && touch $out
build bin/studio: touch
build icons/48/app.png: touch
build icons/16/app.png: touch
build other/unrelated.o: touch
build all: phony bin/studio icons/48/app.png icons/16/app.png other/unrelated.o
default all
"""


def install_script(build, entries):
    lines = ['if(CMAKE_INSTALL_COMPONENT STREQUAL "Unspecified" OR NOT CMAKE_INSTALL_COMPONENT)']
    for kind, path, extra in entries:
        lines.append(f'  file(INSTALL DESTINATION "${{CMAKE_INSTALL_PREFIX}}/x" TYPE {kind} FILES "{path}"{extra})')
    lines.append('endif()')
    return "\n".join(lines) + "\n"


def run(build, check):
    args = [sys.executable, tool] + (["--check"] if check else []) + [build]
    return subprocess.run(args, capture_output=True, text=True)


failures = 0


def expect(name, result, ok, stdout=None, stderr_has=None):
    global failures
    good = (result.returncode == 0) == ok
    if stdout is not None:
        good = good and result.stdout.split() == stdout
    if stderr_has is not None:
        good = good and stderr_has in result.stderr
    if not good:
        failures += 1
        print(f"FAIL {name}: rc={result.returncode}\n{result.stdout}{result.stderr}")


with tempfile.TemporaryDirectory() as tmp:
    source = os.path.join(tmp, "src")
    os.makedirs(source)
    open(os.path.join(source, "app.desktop"), "w").close()

    def tree(name, entries):
        build = os.path.join(tmp, name)
        os.makedirs(os.path.join(build, "sub"))
        with open(os.path.join(build, "build.ninja"), "w") as f:
            f.write(NINJA)
        open(os.path.join(build, "CMakeCache.txt"), "w").close()
        with open(os.path.join(build, "cmake_install.cmake"), "w") as f:
            f.write(f'if(NOT CMAKE_INSTALL_LOCAL_ONLY)\n  include("{build}/sub/cmake_install.cmake")\nendif()\n')
        with open(os.path.join(build, "sub", "cmake_install.cmake"), "w") as f:
            f.write(install_script(build, [(k, p.replace("@B", build).replace("@S", source), e)
                                           for k, p, e in entries]))
        return build

    # A program, a folder of rendered icons and a source file: the outputs that make them, no more.
    good = tree("good", [("EXECUTABLE", "@B/bin/studio", ""),
                         ("DIRECTORY", "@B/icons/", ' REGEX "/x\\.png$" EXCLUDE'),
                         ("FILE", "@S/app.desktop", "")])
    expect("outputs of a clean tree", run(good, False), True,
           stdout=["bin/studio", "icons/16/app.png", "icons/48/app.png"])

    # An installed file (or folder) that no rule makes: refused with its name, built or not.
    for name, entry in [("file", ("FILE", "@B/gone/changelog.gz", "")),
                        ("folder", ("DIRECTORY", "@B/renamed_icons/", "")),
                        ("source", ("FILE", "@S/missing.txt", ""))]:
        expect(f"nothing makes the {name}", run(tree(f"bad_{name}", [entry]), False), False,
               stderr_has="install_inputs:")

    # Built: a file in an installed folder that no rule names was left there by a side effect.
    built = tree("built", [("DIRECTORY", "@B/icons/", "")])
    subprocess.run(["ninja", "-C", built], check=True, capture_output=True)
    expect("built tree passes", run(built, True), True)
    stray = os.path.join(built, "icons", "32", "app.png")
    os.makedirs(os.path.dirname(stray))
    open(stray, "w").close()
    expect("side effect refused", run(built, True), False, stderr_has="icons/32/app.png")

    # A configured file (written before the cache) is fine; one written later by a build step is not.
    configured = tree("configured", [("EXECUTABLE", "@B/bin/studio", ""), ("FILE", "@B/app.metainfo.xml", "")])
    meta = os.path.join(configured, "app.metainfo.xml")
    open(meta, "w").close()
    past = time.time() - 60
    os.utime(meta, (past, past))
    expect("configured file", run(configured, True), True)
    os.utime(meta, (time.time() + 60, time.time() + 60))
    expect("file left by a build step", run(configured, True), False, stderr_has="no build rule")

# The real build folder: every installed file comes from a rule, and scripts/stage installs from it
# (building nothing more when the folder is up to date).
r = run(build_dir, True)
expect("this build folder", r, True)
with tempfile.TemporaryDirectory() as stage:
    s = subprocess.run([os.path.join(source_dir, "scripts", "stage"), "--build-dir", build_dir,
                        "--prefix", os.path.join(stage, "usr")], capture_output=True, text=True)
    installed = os.path.join(stage, "usr")
    wanted = ["bin/tessarine-studio", "share/applications/com.tessarine.Studio.desktop",
              "share/icons/hicolor/48x48/apps/com.tessarine.Studio.png"]
    if s.returncode != 0 or s.stdout.strip() != installed or \
            not all(os.path.exists(os.path.join(installed, w)) for w in wanted):
        failures += 1
        print(f"FAIL scripts/stage: rc={s.returncode}\n{s.stdout}{s.stderr[-4000:]}")

print(f"{failures} failures")
sys.exit(1 if failures else 0)
