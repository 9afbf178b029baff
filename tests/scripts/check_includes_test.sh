#!/usr/bin/env bash
# scripts/check-includes passes on the source tree and names every include
# that points up the layers in a small tree built here.
set -euo pipefail
root="$1"
check="$root/scripts/check-includes"
"$check" "$root/src"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp"/{core,store,dsp,device,report,app,cli,ui/window,ui/tables,ui/charts,ui/common}
touch "$tmp"/ui/window/main_window.h "$tmp"/ui/charts/chart.h "$tmp"/store/project.h \
  "$tmp"/dsp/fft.h "$tmp"/app/settings.h "$tmp"/ui/common/gui_thread.h
# Allowed: downwards, between rooms, the window reaching a room, main.cpp.
printf '#include "core/x.h"\n' >"$tmp"/store/ok.cpp
printf '#include "ui/charts/chart.h"\n#include "ui/common/gui_thread.h"\n#include "app/settings.h"\n' >"$tmp"/ui/tables/ok.cpp
printf '#include "ui/tables/ok.h"\n#include <QWidget>\n' >"$tmp"/ui/window/ok.cpp
printf '#include "ui/window/main_window.h"\n' >"$tmp"/app/main.cpp
"$check" "$tmp"

# Not allowed: each of these is one fault.
printf '#include "dsp/fft.h"\n' >"$tmp"/store/up.cpp
printf '#include "ui/window/main_window.h"\n' >"$tmp"/ui/tables/up.cpp
printf '#include "ui/charts/chart.h"\n' >"$tmp"/cli/up.cpp
printf '#include "ui/window/main_window.h"\n' >"$tmp"/ui/common/up.h
printf '#include <QLabel>\n' >"$tmp"/dsp/widget.cpp
if "$check" "$tmp" 2>"$tmp/err"; then
  echo "check-includes passed a tree with includes pointing up" >&2
  exit 1
fi
cat "$tmp/err"
for line in "src/store/up.cpp:1: store includes dsp/fft.h" \
            "src/ui/tables/up.cpp:1: ui/tables includes ui/window/main_window.h" \
            "src/cli/up.cpp:1: cli includes ui/charts/chart.h" \
            "src/ui/common/up.h:1: ui/common includes ui/window/main_window.h" \
            "src/dsp/widget.cpp:1: dsp includes the widget header QLabel"; do
  grep -qF "$line" "$tmp/err" || { echo "not reported: $line" >&2; exit 1; }
done
[ "$(grep -c '^src/' "$tmp/err")" = 5 ] || { echo "expected exactly five faults" >&2; exit 1; }
