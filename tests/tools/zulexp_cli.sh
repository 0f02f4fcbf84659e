#!/bin/sh
# zulexp grid: the orientation grid runs and writes its image; bad usage
# fails with one line on standard error and a non-zero status.  (The
# default command, intersect, has its own test: zulexp_intersect.sh.)
set -u
tool="$1"; work="$2"
rm -rf "$work"; mkdir -p "$work"; cd "$work" || exit 1
fail() { echo "FAIL: $*"; exit 1; }

out=$("$tool" grid) || fail "grid run exited $?"
echo "$out" | grep -q "naive double signs wrong: [1-9][0-9]* of 65536" || fail "no wrong-sign count: $out"
echo "$out" | grep -q "ZULExpShewchuk::orient2d signs wrong: 0 of 65536" || fail "adaptive predicate wrong: $out"
echo "$out" | grep -q "decided by stage: filter [0-9]*, interval [0-9]*, exact [0-9]*" || fail "no stage counts"
[ -s zulexp-grid.svg ] || fail "grid image missing"
grep -q "</svg>" zulexp-grid.svg || fail "image truncated"

check_error() {
  err=$("$tool" "$@" 2>&1 >/dev/null); rc=$?
  [ $rc -ne 0 ] || fail "'$*' exited 0"
  [ $rc -lt 128 ] || fail "'$*' crashed ($rc)"
  [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "'$*' printed not one line: $err"
}
check_error grid --bogus
check_error grid --size 0
check_error grid --size abc
check_error grid --size
check_error grid --output /nonexistent-dir/x.svg
check_error grid --output ""
"$tool" grid --size 8 --output small.svg > /dev/null || fail "small grid"
[ -s small.svg ] || fail "small image missing"
echo "zulexp cli ok"
