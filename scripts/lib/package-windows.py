#!/usr/bin/env python3
"""Lays out the Windows download: the programs, the Czech README, the licence notices
that a statically linked Qt asks for, and what relinking the program with a changed Qt
takes (its object files, the recorded link command and the Qt build's recipe)."""

import argparse
import json
import os
import shutil
import stat
from pathlib import Path

# Parts of qtbase that are not in a Windows build of Core, Gui, Widgets and their
# plugins as configured by scripts/build-windows-panel (other platforms, modules that are
# off, Qt Test which only the tests link). Vulkan is off: every part whose id starts with
# it goes too.
NOT_LINKED = {
    "android-native-style", "android-gradle-wrapper", "forkfd",
    "libpsl", "pixman", "vera_font", "dejayvu", "xcb-xinput", "qeventdispatcher_cf",
    "libdbus-1-headers", "psl", "cocoa-platform-plugin",
    "valgrind", "cycle", "linuxperf",
}


def linked(part_id: str) -> bool:
    return part_id not in NOT_LINKED and not part_id.lower().startswith("vulkan")


def text_file(path: Path, text: str) -> None:
    """Windows line ends and a byte order mark, so Notepad shows the accents."""
    path.write_bytes(b"\xef\xbb\xbf" + text.replace("\r\n", "\n").replace("\n", "\r\n").encode())


def third_party_notices(qt_source: Path) -> str:
    parts = []
    for attribution in sorted(qt_source.glob("src/**/qt_attribution.json")):
        entries = json.loads(attribution.read_text(errors="replace"), strict=False)
        for entry in entries if isinstance(entries, list) else [entries]:
            if not linked(entry.get("Id", "")):
                continue
            copyright_ = entry.get("Copyright", "")
            if isinstance(copyright_, list):
                copyright_ = "\n".join(copyright_)
            lines = [f"== {entry.get('Name')} ==",
                     entry.get('QtUsage', '').strip()]
            if entry.get("Version"):
                lines.append(f"Version: {entry['Version']}")
            lines.append(f"Licence: {entry.get('License', 'public domain')}")
            if copyright_.strip():
                lines += ["", copyright_.strip()]
            files = entry.get("LicenseFiles") or ([entry["LicenseFile"]] if entry.get("LicenseFile") else [])
            for name in files:
                lines += ["", (attribution.parent / name).read_text(errors="replace").strip()]
            parts.append("\n".join(lines))
    return "\n\n\n".join(parts) + "\n"


def relink_kit(kit: Path, build: Path, link_args: Path, qt_prefix: Path, program: str) -> None:
    """Copies every file of the build tree that the program's link read, and writes the
    command with Qt's files relative to ${QT} and the compiler left to the caller."""
    objects = kit / "objekty"
    arguments = link_args.read_text().splitlines()[1:]  # the first is the compiler
    written = []
    skip_next = False
    for index, argument in enumerate(arguments):
        if skip_next:
            skip_next = False
            continue
        if argument == "-o":
            written += ["-o", f"../{program}"]
            skip_next = True
            continue
        if argument.startswith("-Wl,--out-implib,"):
            continue  # an import library of an executable is of no use
        path = Path(argument) if os.path.isabs(argument) else build / argument
        if argument.startswith("-") or not path.is_file():
            written.append(argument)
            continue
        path = path.resolve()
        if path.is_relative_to(qt_prefix):
            written.append("${QT}/" + str(path.relative_to(qt_prefix)))
        elif path.is_relative_to(build):
            relative = path.relative_to(build)
            (objects / relative).parent.mkdir(parents=True, exist_ok=True)
            shutil.copy2(path, objects / relative)
            written.append(str(relative))
        else:
            raise SystemExit(f"package-windows: the link of {program} read {path}, outside the build and Qt")
    (kit / "link.args").write_text("\n".join(written) + "\n")


def reads_qt(link_args: Path, build: Path, qt_prefix: Path) -> bool:
    """Whether the recorded link read any file of the Qt build."""
    for argument in link_args.read_text().splitlines()[1:]:
        path = Path(argument) if os.path.isabs(argument) else build / argument
        if not argument.startswith("-") and path.is_file() and path.resolve().is_relative_to(qt_prefix):
            return True
    return False


QT_NOTICE = """Qt: upozornění podle GNU LGPL verze 3
=====================================

Program bodosvit používá knihovnu Qt (moduly Qt Core, Qt Gui, Qt Widgets a zásuvné
moduly platformy a stylu Windows), Copyright (C) The Qt Company Ltd. a další autoři.
Qt smíte používat, šířit a upravovat podle GNU Lesser General Public License verze 3
(LGPL-3.0.txt), která doplňuje GNU General Public License verze 3 (GPL-3.0.txt).

Qt je do programu přilinkována staticky. Zdroj Qt nebyl upraven; jen mu byly přidány
dva hlavičkové soubory, které v něm chyběly (qt-relink\\wintab). Jak program s vlastní
Qt znovu slinkovat, popisuje qt-relink\\README.txt. Licence knihoven, které Qt přináší
a které jsou v programu také, jsou v tretistrany-Qt.txt; běhové knihovny překladače
(MinGW-w64 a GCC) v MinGW-w64.txt a GCC.txt.

Qt used by this program is licensed under the GNU LGPL version 3; it is linked
statically, and qt-relink\\ holds what relinking the program with a modified Qt takes.

{recipe}"""

RELINK_SCRIPT = """#!/bin/sh
# Links {program} again from its object files and the Qt in $QT.
# Usage: QT=/path/to/qt [CXX=compiler] ./relink.sh
set -eu
: "${{QT:?QT must name the installed Qt, built as qt-build.txt says}}"
CXX=${{CXX:-{compiler}}}
cd "$(dirname "$0")/objekty"
set --
while IFS= read -r argument; do
  set -- "$@" "$(printf '%s\\n' "$argument" | sed "s|\\${{QT}}|$QT|g")"
done < ../link.args
"$CXX" "$@"
echo "linked $(cd .. && pwd)/{program}"
"""

RELINK_README = """Nové slinkování {program} s upravenou knihovnou Qt
=====================================================

Knihovna Qt je v programu přilinkována staticky. Licence GNU LGPL verze 3 vám dává
právo Qt upravit a program s upravenou Qt znovu slinkovat; tato složka obsahuje vše,
co k tomu potřebujete kromě samotné Qt:

  objekty\\          objektové soubory a statické knihovny programu, jak vznikly při
                    sestavení tohoto archivu (bez Qt)
  link.args         příkaz linkeru, jeden argument na řádek; soubory Qt jsou zapsány
                    jako ${{QT}}/…
  relink.sh         skript, který příkaz spustí
  qt-build.txt      zdroj Qt, volby sestavení a překladač
  wintab\\           dva hlavičkové soubory, které zdroji Qt chybějí (viz qt-build.txt)

Postup (Linux s překladačem mingw-w64 {compiler}, GCC {gcc_version}; jiný
překladač musí být s ním slučitelný: MinGW-w64, knihovna msvcrt, vlákna posix):

  1. Získejte zdroj Qt podle qt-build.txt, upravte jej a sestavte se stejnými volbami
     (statické knihovny) a nainstalujte do složky, například /opt/qt-win.
  2. QT=/opt/qt-win ./relink.sh
  3. Vznikne nový {program} v této složce.

Zdrojový kód samotného programu bodosvit je k dispozici u jeho autorů; skript
scripts/build-windows-panel v něm sestaví Qt i program právě takto.
"""


def main() -> None:
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", type=Path, required=True)
    parser.add_argument("--programs", type=Path, required=True, help="folder with the installed .exe files")
    parser.add_argument("--build", type=Path, required=True)
    parser.add_argument("--links", type=Path, required=True, help="folder of recorded link commands")
    parser.add_argument("--qt-prefix", type=Path, required=True)
    parser.add_argument("--qt-source", type=Path, required=True)
    parser.add_argument("--qt-recipe", type=Path, required=True, help="how Qt was built, for qt-build.txt")
    parser.add_argument("--wintab", type=Path, required=True, help="folder with the added wintab headers")
    parser.add_argument("--readme", type=Path, required=True)
    parser.add_argument("--compiler", required=True)
    parser.add_argument("--gcc-version", required=True)
    parser.add_argument("--runtime-notice", type=Path, action="append", default=[],
                        help="NAME=FILE: a notice of a runtime linked in, kept as licence/NAME")
    parser.add_argument("--licence", type=Path, required=True, help="the programs' own licence")
    parser.add_argument("--translation", type=Path, action="append", default=[],
                        help="a Qt .qm file, kept in translations/ beside the programs")
    parser.add_argument("--examples", type=Path, help="folder of example pattern files, kept as examples/")
    parser.add_argument("--program-notice", action="append", default=[],
                        help="PROGRAM:NAME=FILE: a notice kept as licence/NAME when PROGRAM is packed")
    args = parser.parse_args()

    out = args.out
    if out.exists():
        shutil.rmtree(out)
    licence = out / "licence"
    licence.mkdir(parents=True)

    programs = sorted(args.programs.glob("*.exe"))
    for required in ("bodosvit.exe", "bodosvit-cli.exe"):
        if not any(program.name == required for program in programs):
            raise SystemExit(f"package-windows: no {required} in {args.programs}")
    for program in programs:
        shutil.copy2(program, out / program.name)
    text_file(out / "README.txt", args.readme.read_text())
    # Qt's own dialogs in Czech: the program looks in translations/ beside itself.
    for translation in args.translation:
        (out / "translations").mkdir(exist_ok=True)
        shutil.copy2(translation, out / "translations" / translation.name)
    if args.examples:
        shutil.copytree(args.examples, out / "examples")

    text_file(licence / "bodosvit.txt", args.licence.read_text())
    for notice in args.program_notice:
        program_name, _, rest = notice.partition(":")
        name, _, path = rest.partition("=")
        if any(program.name == program_name for program in programs):
            shutil.copy2(path, licence / name)

    qt_licences = args.qt_source / "LICENSES"
    shutil.copy2(qt_licences / "LGPL-3.0-only.txt", licence / "LGPL-3.0.txt")
    shutil.copy2(qt_licences / "GPL-3.0-only.txt", licence / "GPL-3.0.txt")
    text_file(licence / "Qt.txt", QT_NOTICE.format(recipe=args.qt_recipe.read_text()))
    text_file(licence / "tretistrany-Qt.txt", third_party_notices(args.qt_source))
    for notice in args.runtime_notice:
        name, _, path = str(notice).partition("=")
        shutil.copy2(path, licence / name)

    records = {}
    for program in programs:
        record = args.links / f"{program.name}.args"
        if not record.is_file():
            raise SystemExit(f"package-windows: no recorded link for {program.name}")
        records[program] = record
    # Only a program with Qt inside needs a relinking kit (bodosvit-cli.exe has none).
    with_qt = [program for program in programs if reads_qt(records[program], args.build.resolve(),
                                                           args.qt_prefix.resolve())]
    for program in with_qt:
        record = records[program]
        kit = licence / "qt-relink" / program.stem if len(with_qt) > 1 else licence / "qt-relink"
        kit.mkdir(parents=True, exist_ok=True)
        relink_kit(kit, args.build.resolve(), record, args.qt_prefix.resolve(), program.name)
        script = kit / "relink.sh"
        script.write_text(RELINK_SCRIPT.format(program=program.name, compiler=args.compiler))
        script.chmod(script.stat().st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)
        text_file(kit / "README.txt", RELINK_README.format(program=program.name, compiler=args.compiler,
                                                           gcc_version=args.gcc_version))
        text_file(kit / "qt-build.txt", args.qt_recipe.read_text())
        shutil.copytree(args.wintab, kit / "wintab")


if __name__ == "__main__":
    main()
