#!/usr/bin/env bash
# Builds the MSI package from zamber.wxs with wixl and msibuild (Debian's
# msitools): the build calls it (installer/CMakeLists.txt), and the wine test
# of the package calls it for a package of a higher version.
# Usage: make_msi.sh VERSION BIN ASSETS UPGRADE_CODE OUT.msi
#   BIN: the programs, the help file and ZamberSetupActions.dll
set -euo pipefail

version="$1" upgrade_code="$4"
bin="$(realpath "$2")" assets="$(realpath "$3")" out="$(realpath -m "$5")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
tmp="$out.part"
rm -f "$tmp"
# wixl finds source files only by relative paths: it runs in a folder that
# links to the two folders.
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
ln -s "$bin" "$stage/bin"
ln -s "$assets" "$stage/assets"
(cd "$stage" && wixl -a x64 -D "Version=$version" -D "Bin=bin" -D "Assets=assets" -D "UpgradeCode=$upgrade_code" \
    -o "$tmp" "$here/zamber.wxs" 2>&1 | grep -v 'builder.vala.*unimplemented' >&2 || true)
[[ -f "$tmp" ]]
# What wixl cannot say: the service is started only when an administrator
# had not disabled it before this installation (the registry search's
# "#4"). The condition is evaluated when the component is installed.
msibuild "$tmp" -q "UPDATE \`Component\` SET \`Condition\` = 'NOT ZBDSTARTTYPE=\"#4\"' WHERE \`Component\` = 'ServiceStart'"
# The event source's message file as "zambersvc.exe -install" writes it:
# REG_EXPAND_SZ, which the Registry table says with "#%" (wixl writes REG_SZ).
msibuild "$tmp" -q "UPDATE \`Registry\` SET \`Value\` = '#%[#zambersvc.exe]' WHERE \`Name\` = 'EventMessageFile'"
# German as the package's language (wixl writes 1033 into the summary), with
# a package code of its own.
msibuild "$tmp" -s "Ostrana™ Zamber $version" "Ostrana" "x64;1031" \
    "{$(tr 'a-z' 'A-Z' </proc/sys/kernel/random/uuid)}"
mv "$tmp" "$out"
