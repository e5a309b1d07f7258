# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the one-scenario benchmarks with a short name: a fresh folder $work (removed on
# exit) holding a private HOME, config home, runtime directory and data home, the recover
# directory $work/bin and the sources $work/src, so nothing touches the user's own files.
work=$(mktemp -d "/tmp/vok-bench-$1-XXXXXX")
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run XDG_DATA_HOME=$work/data
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
mkdir -p "$HOME" "$XDG_CONFIG_HOME/vok" "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME" "$work/bin" "$work/src"
# The recover directory is private, as VOK asks of one.
chmod 700 "$XDG_RUNTIME_DIR" "$work/bin"
ini=$XDG_CONFIG_HOME/vok/VOK.INI
