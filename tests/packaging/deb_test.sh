#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian packages as a distribution meets them: built from the tree by scripts/deb, listed
# with dpkg-deb -c, their dependencies read back (the command alone needs nothing of Qt),
# unpacked into a scratch root where vok --version and a drop run from there, checked by
# lintian (no error, no warning) and by hardening-check. Skips (77), saying why, where the tools
# are missing.
#   tests/packaging/deb_test.sh SOURCE_DIR WORK_DIR
set -euo pipefail

source_dir=$1
work=$2

skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*" >&2; failed=1; }
failed=0

for tool in dpkg-deb dpkg-buildpackage dh; do
  command -v "$tool" >/dev/null || skip "$tool is not installed here (scripts/deps test installs it)"
done

rm -rf -- "$work"
mkdir -p -- "$work"
"$source_dir/scripts/deb" "$work/deb" > "$work/build.log" 2>&1 || { tail -30 "$work/build.log"; fail "scripts/deb"; exit 1; }

cli=$(echo "$work"/deb/vok_*.deb)
desktop=$(echo "$work"/deb/vok-desktop_*.deb)
[ -f "$cli" ] && [ -f "$desktop" ] || { fail "no vok and vok-desktop packages in $work/deb"; exit 1; }

# What each package holds: the command and its companions alone in vok, the rest in vok-desktop.
files_of() { dpkg-deb -c "$1" | awk '{ print $6 }' | grep -v '/$' | sed 's|^\./||' | sort; }
expect_files() {
  local package=$1; shift
  local want; want=$(printf '%s\n' "$@" | sort)
  local got; got=$(files_of "$package")
  [ "$got" = "$want" ] || fail "$(basename "$package") holds:"$'\n'"$got"$'\n'"but should hold:"$'\n'"$want"
}
libdir=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
expect_files "$cli" usr/bin/vok usr/share/man/man1/vok.1.gz usr/share/man/de/man1/vok.1.gz \
  usr/share/bash-completion/completions/vok \
  usr/share/zsh/vendor-completions/_vok usr/share/fish/vendor_completions.d/vok.fish \
  usr/share/locale/de/LC_MESSAGES/vok.mo usr/share/doc/vok/changelog.gz usr/share/doc/vok/copyright
expect_files "$desktop" usr/bin/vok-dropper "usr/lib/$libdir/vok/vok-gui.so" usr/lib/systemd/user/vok-dropper.service \
  usr/share/applications/vok.desktop usr/share/applications/vok-dropper.desktop \
  usr/share/vok/autostart/vok-dropper.desktop usr/share/metainfo/io.github.vok.vok.metainfo.xml \
  usr/share/icons/hicolor/scalable/apps/vok.svg usr/share/icons/hicolor/32x32/apps/vok.png \
  usr/share/icons/hicolor/48x48/apps/vok.png usr/share/icons/hicolor/64x64/apps/vok.png \
  usr/share/man/man1/vok-dropper.1.gz usr/share/man/de/man1/vok-dropper.1.gz \
  usr/share/doc/vok-desktop/changelog.gz usr/share/doc/vok-desktop/copyright \
  usr/share/lintian/overrides/vok-desktop

# Their dependencies, as dpkg-shlibdeps found them: the command needs the C library and no Qt.
cli_depends=$(dpkg-deb -f "$cli" Depends)
[[ $cli_depends == *libc6* ]] || fail "vok does not depend on libc6: $cli_depends"
[[ $cli_depends != *qt* && $cli_depends != *libstdc++* ]] || fail "vok depends on more than the C library: $cli_depends"
desktop_depends=$(dpkg-deb -f "$desktop" Depends)
[[ $desktop_depends == *libqt6widgets6* && $desktop_depends == *"vok (= "* ]] ||
  fail "vok-desktop does not depend on Qt and vok: $desktop_depends"

# Unpacked into a scratch root, vok runs from there and drops a file.
root=$work/root
dpkg -x "$cli" "$root"
dpkg -x "$desktop" "$root"
version=$("$root/usr/bin/vok" --version | head -1)
package_version=$(dpkg-deb -f "$cli" Version)
[ "$version" = "vok $package_version" ] || fail "vok --version says '$version', the package is $package_version"
home=$work/home
mkdir -p "$home/bin" "$home/src" "$home/run"
chmod 700 "$home/bin" "$home/run"
echo kept > "$home/src/a file"
run() { env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run" \
  XDG_DATA_HOME="$home/share" "$root/usr/bin/vok" "$@"; }
run --recover-dir "$home/bin" || fail "vok --recover-dir"
run "$home/src/a file" < /dev/null || fail "a drop from the unpacked package"
[ "$(cat "$home/bin/a file" 2>/dev/null)" = kept ] || fail "the dropped file is not in the recover directory"
grep -qxF "a file=$home/src/" "$home/config/vok/VOK.INI" || fail "VOK.INI does not record where the file came from"
"$root/usr/bin/vok-dropper" --version | grep -qxF "vok-dropper $package_version" || fail "vok-dropper --version"

if command -v lintian >/dev/null; then
  lintian --fail-on error,warning --tag-display-limit 0 "$work"/deb/vok_*.changes > "$work/lintian.log" 2>&1 ||
    { cat "$work/lintian.log"; fail "lintian"; }
  grep -v 'running with root privileges' "$work/lintian.log" || true
else
  echo "lintian is not installed here: not run"
fi

# PIE, stack protector, fortify, read-only relocations and immediate binding, all "yes" (stack
# clash protection leaves no trace the tool can always find, and counts only when found
# missing). Control-flow protection is left out: Debian 12's dpkg-buildflags does not ask for it.
if command -v hardening-check >/dev/null; then
  hardening-check --nocfprotection "$root/usr/bin/vok" "$root/usr/bin/vok-dropper" \
    "$root/usr/lib/$libdir/vok/vok-gui.so" || fail "hardening-check"
else
  echo "hardening-check (devscripts) is not installed here: not run"
fi

[ "$failed" -eq 0 ] || exit 1
echo "the Debian packages build, install, run and pass their checkers"
