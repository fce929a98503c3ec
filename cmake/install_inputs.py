#!/usr/bin/env python3
"""What `cmake --install` of a build folder copies out of it, as the build outputs that make it.

    install_inputs.py BUILD_DIR          prints, one a line, the build outputs (paths relative to
                                         BUILD_DIR, as Ninja names them) the install needs
    install_inputs.py --check BUILD_DIR  also checks a built folder: every file the install takes
                                         from it is made by a build rule, so that building the
                                         printed outputs on a clean tree makes all of them

The list is read from the install scripts CMake generates, so a renamed or added target needs no
edit anywhere else. Exits 1 with a message naming each file nothing in the build makes.
"""

import os
import re
import subprocess
import sys

_INSTALL = re.compile(r'file\(INSTALL DESTINATION "[^"]*" TYPE (\w+)(.*)$')
_INCLUDE = re.compile(r'^\s*include\("([^"]*cmake_install\.cmake)"\)')
_QUOTED = re.compile(r'"((?:[^"\\]|\\.)*)"')


def installed_paths(build_dir):
    """(type, absolute path) of every file or folder an install rule names."""
    found = []
    scripts = [os.path.join(build_dir, "cmake_install.cmake")]
    while scripts:
        with open(scripts.pop(), encoding="utf-8") as script:
            for line in script:
                # The install script of each folder includes those of its subfolders.
                sub = _INCLUDE.search(line)
                if sub:
                    scripts.append(sub.group(1))
                    continue
                match = _INSTALL.search(line)
                if not match:
                    continue
                rest = match.group(2)
                files_at = rest.find(" FILES ")
                if files_at < 0:
                    continue
                # The quoted words after FILES, up to the first option (REGEX, PATTERN, …).
                tail = rest[files_at + len(" FILES "):]
                for word in re.split(r'\s+(?=[A-Z_]+(?:\s|$))', tail, maxsplit=1)[:1]:
                    for path in _QUOTED.findall(word):
                        found.append((match.group(1), path))
    return found


def build_outputs(build_dir):
    """Every output the Ninja graph of the build folder knows, relative to the folder."""
    listing = subprocess.run(["ninja", "-C", build_dir, "-t", "targets", "all"], check=True,
                             capture_output=True, text=True).stdout
    outputs = set()
    for line in listing.splitlines():
        name, _, rule = line.rpartition(": ")
        if not name or rule == "phony":
            continue
        if os.path.isabs(name):
            name = os.path.relpath(name, build_dir)
        outputs.add(name)
    return outputs


def inputs(build_dir, check):
    build_dir = os.path.realpath(build_dir)
    outputs = build_outputs(build_dir)
    cache = os.path.join(build_dir, "CMakeCache.txt")
    needed, problems = set(), []
    for kind, path in installed_paths(build_dir):
        path = os.path.realpath(path) if os.path.isabs(path) else path
        if not path.startswith(build_dir + os.sep):
            if not os.path.exists(path):
                problems.append(f"{path}: installed from the sources, but it is not there")
            continue
        rel = os.path.relpath(path, build_dir)
        if kind == "DIRECTORY":
            inside = {o for o in outputs if o.startswith(rel.rstrip("/") + "/")}
            if not inside and not os.path.isdir(path):
                problems.append(f"{rel}/: installed as a folder, but no build rule writes into it")
            needed |= inside
            if check and os.path.isdir(path):
                for folder, _, files in os.walk(path):
                    for name in files:
                        made = os.path.relpath(os.path.join(folder, name), build_dir)
                        if made not in inside:
                            problems.append(f"{made}: installed, but no build rule names it as an output")
        elif rel in outputs:
            needed.add(rel)
        elif not os.path.exists(path):
            problems.append(f"{rel}: installed, but no build rule makes it")
        elif check and os.path.getmtime(path) > os.path.getmtime(cache) + 1:
            # CMake writes configured files (configure_file) before the cache; a file that is
            # newer was left by some build step as a side effect, which a clean tree may lack.
            problems.append(f"{rel}: installed, but no build rule names it as an output")
    return sorted(needed), problems


def main(argv):
    check = "--check" in argv
    args = [a for a in argv if a != "--check"]
    if len(args) != 1:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    build_dir = args[0]
    if not os.path.exists(os.path.join(build_dir, "build.ninja")):
        print(f"install_inputs: {build_dir} is not a configured Ninja build", file=sys.stderr)
        return 2
    needed, problems = inputs(build_dir, check)
    for problem in problems:
        print(f"install_inputs: {problem}", file=sys.stderr)
    if problems:
        return 1
    if not needed:
        print("install_inputs: the install takes nothing from the build", file=sys.stderr)
        return 1
    print("\n".join(needed))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
