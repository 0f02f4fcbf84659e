#!/bin/sh
# The library holds no x87 arithmetic: its only x87 instructions are the
# control- and status-word accesses of the floating-point environment
# sequences.  The cascades rely on it: after clearing the x87 flags they test
# the flags a stage raised in MXCSR alone.
set -eu
lib="$1"
found=$(objdump -d --no-show-raw-insn "$lib" | awk -F'\t' 'NF >= 2 { split($2, a, " "); print a[1] }' |
        grep '^f' | sort -u)
bad=$(printf '%s\n' "$found" | grep -v -x -E 'fnstcw|fldcw|fnstsw|fnclex' | grep -v '^$' || true)
if [ -n "$bad" ]; then
  echo "x87 instructions in the library:"; printf '%s\n' "$bad"; exit 1
fi
printf '%s\n' "$found" | grep -q -x fnstsw || { echo "disassembly not read (no fnstsw found)"; exit 1; }
