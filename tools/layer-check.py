#!/usr/bin/env python3
"""Checks that includes follow the direction of the folders:

    platform -> records -> serial -> core -> ui (render, settings beside,
    above platform; frames beside serial, above records; pcapng above frames,
    below core),
    and inside ui: shell -> print -> views, shell -> dialogs.

A folder may include its own headers and those of the folders it stands on;
anything else is named with the line that does it, and the check fails.
"""
import pathlib
import re
import sys

# Each folder and the folders it may include, besides itself.
ALLOWED = {
    "res": set(),
    "platform": set(),
    "records": {"platform"},
    "frames": {"records", "platform"},
    "pcapng": {"frames", "records", "platform"},
    "render": {"platform"},
    "settings": {"platform"},
    "serial": {"records", "platform", "res"},
    "core": {"frames", "pcapng", "records", "render", "serial", "settings", "platform", "res"},
    "ui/views": {"frames", "core", "records", "render", "settings", "platform", "res"},
    "ui/print": {"frames", "ui/views", "core", "records", "render", "platform", "res"},
    "ui/dialogs": {"frames", "core", "records", "render", "settings", "platform", "res"},
    "ui/shell": {"frames", "ui/views", "ui/print", "ui/dialogs", "core", "records", "render",
                 "serial", "settings", "platform", "res"},
    "capture": {"frames", "core", "pcapng", "records", "render", "serial", "settings", "platform",
                "res"},
    "tools/linesim": {"platform", "res"},
}


def folder_of(path: str) -> str:
    for folder in sorted(ALLOWED, key=len, reverse=True):
        if path.startswith(folder + "/"):
            return folder
    return ""


def main() -> int:
    root = pathlib.Path(__file__).resolve().parent.parent
    include = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
    faults = []
    for folder, allowed in ALLOWED.items():
        for source in sorted((root / folder).glob("*")):
            if source.suffix not in (".h", ".cpp"):
                continue
            for number, line in enumerate(source.read_text(encoding="utf-8").splitlines(), 1):
                match = include.match(line)
                if not match:
                    continue
                target = folder_of(match.group(1))
                if target and target != folder and target not in allowed:
                    faults.append(f"{source.relative_to(root)}:{number}: {folder} includes "
                                  f"{match.group(1)}")
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print(f"layer-check: {len(faults)} include(s) against the direction of the folders",
              file=sys.stderr)
        return 1
    print(f"layer-check: {len(ALLOWED)} folders include only what they stand on")
    return 0


if __name__ == "__main__":
    sys.exit(main())
