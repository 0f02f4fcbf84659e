#!/bin/sh
# `zulexp intersect` end to end: the built-in sample's points, the exact
# round trip of hexadecimal input, every error message and exit code, the
# CSV and JSON forms (read back with python3's csv and json modules), and
# the SVG (well-formed, text inside the picture, rendered by rsvg-convert).
set -u
tool="$1"; work="$2"
rm -rf "$work"; mkdir -p "$work"; cd "$work" || exit 1
fail() { echo "FAIL: $*"; exit 1; }
have_python=1
command -v python3 > /dev/null 2>&1 || { have_python=0; echo "SKIP: python3 absent, no CSV/JSON/SVG checks"; }

# ---- the built-in sample -------------------------------------------------
"$tool" > sample.txt 2> sample.err || fail "sample run exited $?: $(cat sample.err)"
[ -s sample.err ] && fail "sample run wrote to standard error: $(cat sample.err)"
grep -q "^status 17: 17 intersection points$" sample.txt || fail "sample status: $(cat sample.txt)"
grep -q "^picture written to zulexp-intersect.svg$" sample.txt || fail "sample picture not announced"
[ -s zulexp-intersect.svg ] || fail "zulexp-intersect.svg missing"
# The same drawing printed as a curve file and read back gives the same rows.
"$tool" intersect --print-sample > sample-curves.txt || fail "--print-sample"
"$tool" intersect - --svg from-stdin.svg < sample-curves.txt > stdin.txt || fail "sample from stdin"
[ "$(grep -v ' from ' sample.txt | grep -v '^picture')" = "$(grep -v ' from ' stdin.txt | grep -v '^picture')" ] ||
  fail "the printed sample reads back differently"
"$tool" intersect --hex --format csv > sample.csv 2> sample-csv.err || fail "sample csv"
"$tool" intersect --hex --format json --stats > sample.json 2> sample-json.err || fail "sample json"
grep -q "^zulexp: status 17: 17 intersection points$" sample-csv.err || fail "csv status: $(cat sample-csv.err)"
grep -q "Intersections:" sample-json.err || fail "json --stats: statistics not on standard error"
"$tool" intersect --crossings --at-extremities --sort --refined --stats > options.txt || fail "all options: $?"
grep -q "^status 17: " options.txt || fail "options change the sample's points: $(cat options.txt)"
grep -q "^  Intersections:  " options.txt || fail "no statistics table"

if [ $have_python = 1 ]; then
python3 - <<'PY' || fail "sample points"
import csv, json, math
# Every point of the sample: curve1, curve2, x, y, position1, position2,
# flags.  The near-tangent pair (curves 10 and 13) is computed below.
u = 2.0 ** -49
d = math.sqrt(10 * u - u * u)   # (x - 60)^2 + (5 - u)^2 = 25
known = [
  (0, 1, 70, 0, 2, 1, "shared,overlap-end"), (0, 1, 50, 0, 1, 2, "shared,overlap-end"),
  (0, 8, 5, 0, 0, 2, "shared,touching"), (1, 2, 100, 0, 0, 0, "shared"),
  (2, 3, 100, 20, 2, 0, "shared"), (3, 4, 25, 20, 2, 0, "shared,touching"),
  (3, 11, 60, 20, 1, 2, "-"), (4, 5, 20, 25, 2, 0, "shared,touching"),
  (5, 6, 20, 80, 2, 0, "shared"), (5, 11, 20, 60, 1, 0, "-"),
  (6, 7, 0, 80, 2, 0, "shared"), (7, 8, 0, 5, 2, 0, "shared,touching"),
  (9, 10, 55, 10, 0, 2, "shared,touching"), (9, 10, 65, 10, 2, 0, "shared,touching"),
  (9, 12, 60, 5, 1, 1, "touching"),
  (10, 13, 60 - d, 15 - u, 1, 1, "-"), (10, 13, 60 + d, 15 - u, 1, 1, "-"),
]
# Rounded points are within 4 ulps of the exact ones, the ulp taken at the
# larger of the coordinate and the first curve's extremity1 (here (65, 10)).
tol = 4 * math.ulp(65.0)
rows = []
for line in open("sample.txt"):
    w = line.split()
    if len(w) == 8 and w[0].isdigit():
        rows.append((int(w[0]), int(w[1]), float(w[2]), float(w[3]), int(w[4]), int(w[5]), int(w[6]), w[7]))
assert len(rows) == len(known), rows
for r, k in zip(rows, known):
    assert r[:2] == k[:2] and r[4:6] == k[4:6] and r[7] == k[6], (r, k)
    assert r[6] == -2, ("crossing computed without --crossings", r)
    if k[6] == "-" and k[0] == 10:
        assert abs(r[2] - k[2]) <= tol and abs(r[3] - k[3]) <= tol, (r, k)
    else:
        assert r[2] == k[2] and r[3] == k[3], (r, k)   # exact: copied extremities and integer points
near = [r for r in rows if r[:2] == (10, 13)]
assert near[0][2] < 60 < near[1][2], near   # two crossings an ulp inside, not one tangent point

# CSV and JSON hold the same points as the table, the decimal and the
# hexadecimal forms agree bit for bit.
c = list(csv.DictReader(open("sample.csv")))
j = json.load(open("sample.json"))
assert j["status"] == 17 and j["meaning"] == "17 intersection points", j["status"]
assert j["inputs"] == [{"name": "the built-in sample", "curves": 14}], j["inputs"]
assert len(c) == len(j["points"]) == len(rows)
for r, cr, jr in zip(rows, c, j["points"]):
    assert float.fromhex(cr["x_hex"]) == float(cr["x"]) == r[2] == jr["x"] == float.fromhex(jr["x_hex"])
    assert float.fromhex(cr["y_hex"]) == float(cr["y"]) == r[3] == jr["y"] == float.fromhex(jr["y_hex"])
    assert (int(cr["curve1"]), int(cr["curve2"])) == r[:2] == (jr["curve1"], jr["curve2"])
    assert (int(cr["position1"]), int(cr["position2"]), int(cr["crossing"])) == r[4:7]
    assert (jr["position1"], jr["position2"], jr["crossing"]) == r[4:7]
    flags = [n for n, f in (("shared", "shared_defining_point"), ("touching", "touching"),
                            ("overlap-end", "overlap_end")) if jr[f]]
    assert (",".join(flags) or "-") == r[7] and [cr[f] for f in ("shared_defining_point", "touching",
        "overlap_end")] == [("1" if jr[f] else "0") for f in ("shared_defining_point", "touching", "overlap_end")]
s = j["statistics"]
assert sorted(s) == ["comparisons", "crossings", "intersections"] and all(len(v) == 3 for v in s.values())
assert sum(s["intersections"]) > 0
PY
fi

# ---- hexadecimal input: shared points come back bit for bit --------------
cat > hex.txt <<'EOF'
# Shared defining points whose decimals are long, and a subnormal one.
segment 0x1.5555555555555p-2 0x1.999999999999ap-4 0x1.3333333333333p+1 0x1.c71c71c71c71cp-1
segment 0x1.3333333333333p+1 0x1.c71c71c71c71cp-1 -0x1.0000000000001p+0 0x1.fffffffffffffp+1
arc 0x1.5555555555555p-2 0x1.999999999999ap-4 0x1p+2 0x1p+3 -0x1.0000000000001p+0 0x1.fffffffffffffp+1
segment 0x0.0000000000001p-1022 0 1 1
segment 0x0.0000000000001p-1022 0 -1 1
EOF
"$tool" hex.txt --hex --format csv > hex.csv 2> /dev/null || fail "hex run exited $?"
if [ $have_python = 1 ]; then
python3 - <<'PY' || fail "hexadecimal round trip"
import csv
# Each shared point is one of these literals, exactly.
literals = {("0x1.5555555555555p-2", "0x1.999999999999ap-4"), ("0x1.3333333333333p+1", "0x1.c71c71c71c71cp-1"),
            ("-0x1.0000000000001p+0", "0x1.fffffffffffffp+1"), ("0x0.0000000000001p-1022", "0")}
wanted = {(float.fromhex(x), float.fromhex(y)) for x, y in literals}
got = set()
for r in csv.DictReader(open("hex.csv")):
    if r["shared_defining_point"] == "1":
        p = (float.fromhex(r["x_hex"]), float.fromhex(r["y_hex"]))
        assert p in wanted, r
        assert (float(r["x"]), float(r["y"])) == p, r   # the shortest decimal reads back the same
        got.add(p)
assert got == wanted, (got, wanted)
PY
fi

# ---- vector against vector -----------------------------------------------
printf 'segment 0 0 4 0\nnull\nsegment 0 2 4 2\n' > a.txt
printf 'segment 1 -1 1 3\n' > b.txt
"$tool" a.txt --against b.txt --format csv > against.csv 2> /dev/null || fail "--against exited $?"
if [ $have_python = 1 ]; then
python3 - <<'PY' || fail "--against"
import csv
rows = [(int(r["curve1"]), int(r["curve2"]), float(r["x"]), float(r["y"])) for r in csv.DictReader(open("against.csv"))]
assert rows == [(0, 0, 1.0, 0.0), (2, 0, 1.0, 2.0)], rows
PY
fi

# ---- negative statuses: exit code 1, the status with its meaning ---------
printf 'segment 0 0 2 2\nsegment 0 2 2 0\n' > cross.txt
printf 'segment 0 0 2 2\nsegment 1 1 1 1\n' > degenerate.txt
expect_status() {  # expected-status expected-meaning-start args...
  want="$1"; meaning="$2"; shift 2
  out=$("$tool" "$@" 2> status.err); rc=$?
  [ $rc -eq 1 ] || fail "'$*' exited $rc, not 1"
  printf '%s\n' "$out" | grep -q "^status $want: $meaning" || fail "'$*' printed: $out"
}
expect_status -1 "refused: with --strict, two curves overlap" intersect --strict
expect_status -2 "undecided: no enabled stage could decide" cross.txt --strict --stages ""
expect_status -3 "a degenerate curve" degenerate.txt --strict
grep -q "degenerate.txt:2: curve 1 is degenerate" status.err || fail "no degenerate warning: $(cat status.err)"
out=$("$tool" cross.txt --stages dynamic,interval 2> stages.err) || fail "--stages dynamic,interval exited $?"
printf '%s\n' "$out" | grep -q "^status 1: 1 intersection point$" || fail "filtered stages: $out"
grep -q "without the exact stage" stages.err || fail "no note about the exact stage being off"
"$tool" intersect --strict --format json > strict.json 2> /dev/null; [ $? -eq 1 ] || fail "json negative status"
if [ $have_python = 1 ]; then
  python3 -c 'import json; j = json.load(open("strict.json")); assert j["status"] == -1 and j["points"] == []' ||
    fail "json of a negative status"
fi

# ---- usage and input errors: exit code 2, one line naming the fault ------
check_error() {  # expected-message args...
  want="$1"; shift
  err=$("$tool" "$@" 2>&1 > /dev/null); rc=$?
  [ $rc -eq 2 ] || fail "'$*' exited $rc, not 2 ($err)"
  [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "'$*' printed not one line: $err"
  case "$err" in "$want"*) ;; *) fail "'$*' printed '$err', expected '$want...'" ;; esac
}
usage_tail=" (usage: zulexp intersect [FILE | -] [--against FILE2]"
check_error "zulexp: unknown option '--bogus'$usage_tail" --bogus
check_error "zulexp: unknown option '--size'$usage_tail" intersect --size 3
check_error "zulexp: unknown format 'xml' (table, csv, json)$usage_tail" --format xml
check_error "zulexp: unknown stage 'quick' in --stages (dynamic, interval, exact)$usage_tail" --stages dynamic,quick
check_error "zulexp: --svg needs a value$usage_tail" cross.txt --svg
check_error "zulexp: --svg needs a file name$usage_tail" cross.txt --svg=
check_error "zulexp: --hex takes no value$usage_tail" --hex=1
check_error "zulexp: --against needs a first FILE$usage_tail" --against b.txt
check_error "zulexp: more than one input file ('a.txt', 'b.txt')$usage_tail" a.txt b.txt
check_error "zulexp: standard input can be read once$usage_tail" - --against -
check_error "zulexp: cannot open missing.txt: No such file or directory" missing.txt
check_error "zulexp: cannot open missing.txt: No such file or directory" a.txt --against missing.txt
mkdir -p folder
check_error "zulexp: cannot read folder: Is a directory" folder
printf 'segment 0 0 1 1\nsegment 1 2 3\n' > short.txt
check_error "zulexp: short.txt:2: expected 4 numbers after 'segment', found 3" short.txt
printf 'arc 0 0 1 1 2 0 sideways\n' > word.txt
check_error "zulexp: word.txt:1: expected 'on' or 'off' after the 6 numbers of 'arc', found 'sideways'" word.txt
printf '# ok\nsegment 0 0 1 nan\n' > nan.txt
check_error "zulexp: nan.txt:2: expected a finite number for y2 of 'segment', found 'nan'" nan.txt
printf 'segment 0 0 1e999 1\n' > huge.txt
check_error "zulexp: huge.txt:1: expected a finite number for x2 of 'segment', found '1e999' (beyond the double range)" huge.txt
printf 'segment 0 0 1 1\nwhat\n' | check_error "zulexp: <stdin>:2: expected 'segment', 'arc' or 'null', found 'what'" -
if [ $have_python = 1 ]; then
  python3 -c 'print("segment 0 0 1 1 #" + "x" * 5000)' > long.txt
  check_error "zulexp: long.txt:1: expected a line of at most 4096 bytes, found a longer one" long.txt
  # Binary garbage: an executable and seeded random bytes, every one refused.
  check_error "zulexp: $tool:1: expected text, found the control byte 0x7f (not a curve file?)" "$tool"
  python3 - <<'PY'
import random
rng = random.Random(17)
for k in range(20):
    open("garbage%d.bin" % k, "wb").write(bytes(rng.randrange(256) for _ in range(rng.randrange(1, 20000))))
PY
  for k in $(seq 0 19); do
    err=$("$tool" garbage$k.bin 2>&1 > /dev/null); rc=$?
    [ $rc -eq 2 ] || fail "garbage$k.bin exited $rc ($err)"
    case "$err" in "zulexp: garbage$k.bin:"*": expected "*) ;; *) fail "garbage$k.bin: $err" ;; esac
  done
fi

if [ -w /dev/full ]; then
  err=$("$tool" cross.txt 2>&1 > /dev/full); rc=$?
  [ $rc -eq 2 ] && [ "$err" = "zulexp: cannot write the output: No space left on device" ] ||
    fail "a full standard output: exit $rc, '$err'"
fi

# ---- the SVG is written whole or not at all ------------------------------
echo old > keep.svg
check_error "zulexp: cannot write /nonexistent-dir/x.svg: No such file or directory" cross.txt --svg /nonexistent-dir/x.svg
check_error "zulexp: cannot write folder: Is a directory" cross.txt --svg folder
[ "$(cat keep.svg)" = old ] || fail "keep.svg changed"
"$tool" cross.txt --svg keep.svg > /dev/null || fail "--svg keep.svg"
grep -q "</svg>" keep.svg || fail "keep.svg not replaced by a whole picture"
leftovers=$(find . -name '.*.svg.*')
[ -z "$leftovers" ] || fail "temporary files left: $leftovers"
"$tool" grid --size 16 --output grid.svg > /dev/null || fail "grid"

# ---- the pictures: well-formed, text inside, renderable ------------------
if [ $have_python = 1 ]; then
python3 - zulexp-intersect.svg grid.svg <<'PY' || fail "SVG structure"
import sys, xml.etree.ElementTree as ET
ns = "{http://www.w3.org/2000/svg}"
for name in sys.argv[1:]:
    root = ET.parse(name).getroot()
    w, h = float(root.get("width")), float(root.get("height"))
    assert root.get("viewBox") == "0 0 %g %g" % (w, h), root.get("viewBox")
    for t in root.iter(ns + "text"):
        # An upper bound of the text's extent: 0.62 em a character.
        size, x, y = float(t.get("font-size")), float(t.get("x")), float(t.get("y"))
        width = 0.62 * size * len(t.text)
        left = x - width / 2 if t.get("text-anchor") == "middle" else x
        assert 0 <= left and left + width <= w and size <= y + size / 2 and y <= h, (name, t.text, x, y, w, h)
root = ET.parse("zulexp-intersect.svg").getroot()
texts = [t.text for t in root.iter(ns + "text")]
for kind in ("overlap end", "shared defining point", "touching", "crossing"):
    assert any(t.startswith(kind) for t in texts), kind
assert [str(i) for i in range(14)] == sorted((t for t in texts if t.isdigit()), key=int), texts
titles = [c.find(ns + "title").text for c in root.iter(ns + "circle") if c.find(ns + "title") is not None]
# One marker per place: the near-tangent pair's two points share one.
assert len(titles) == 16 and sum(t.count("\n") + 1 for t in titles) == 17, titles
assert any("(55, 10) curves 9 and 10: positions 0, 2; crossing -2; shared defining point; touching" in t
           for t in titles), titles
PY
fi
if command -v rsvg-convert > /dev/null 2>&1; then
  for svg in zulexp-intersect.svg grid.svg keep.svg; do
    rsvg-convert "$svg" -o "$svg.png" 2> render.err || fail "rsvg-convert $svg: $(cat render.err)"
    [ "$(head -c 4 "$svg.png" | od -An -c | tr -d ' ')" = "211PNG" ] || fail "$svg.png is not a PNG"
  done
else
  echo "SKIP: rsvg-convert absent (librsvg2-bin), SVGs not rendered"
fi
echo "zulexp intersect ok"
