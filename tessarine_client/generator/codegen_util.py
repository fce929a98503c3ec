"""Helpers shared by the record and endpoint generators."""

import os


def write_if_changed(path, text):
    """Writes the file only when its text changes, so untouched outputs are not recompiled."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    try:
        with open(path, encoding="utf-8") as fh:
            if fh.read() == text:
                return
    except OSError:
        pass
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as fh:
        fh.write(text)
    os.replace(tmp, path)
