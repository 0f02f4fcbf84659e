#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into tests/fuzz/seeds/<target>/.

Each seed is a byte string in the encoding the target decodes (FuzzInput.h,
FuzzCurves.h and the targets' entry points): the degenerate configurations of
the tests (shared extremities, T-junctions, collinear overlaps and end-to-end
contacts, tangent lines and tangent circles, lenses through lattice points,
arcs of one circle), moved to other scales and offsets, and perturbed by an
ulp; sets of such curves meeting at common places for the inside-vector
target; curve files, accepted and refused, for the reader's target; plus
collinear, cocircular and cospherical point sets and number programs that
reach the long-multiplication and alignment paths.

Deterministic: running it again rewrites the same files.
    python3 tests/fuzz/make_seeds.py
"""
import math
import os
import shutil
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
SEEDS = os.path.join(HERE, "seeds")


def raw(x):
    """A double in the reader's raw form (kind 2, eight little-endian bytes)."""
    return bytes([2]) + struct.pack("<d", x)


def point(x, y):
    return bytes([0]) + raw(x) + raw(y)


def segment(a, b):
    return bytes([0]) + point(*a) + point(*b)


def arc(e1, m, e2, is_mid_point=True):
    return bytes([1 | (0 if is_mid_point else 2)]) + point(*e1) + point(*m) + point(*e2)


def up(x):
    return math.nextafter(x, math.inf)


# ---- the two-curve target ------------------------------------------------------

# Configurations on the integer lattice: circles of radius 5 and 10 through
# lattice points, so that contacts and crossings are exact.
S, A = "segment", "arc"
PAIR_CONFIGS = {
    "segments_crossing": ((S, (0, 0), (2, 2)), (S, (0, 2), (2, 0))),
    "segments_t_junction": ((S, (0, 0), (2, 0)), (S, (1, 0), (1, 2))),
    "segments_shared_extremity": ((S, (0, 0), (1, 1)), (S, (1, 1), (2, 0))),
    "segments_collinear_overlap": ((S, (0, 0), (2, 0)), (S, (1, 0), (3, 0))),
    "segments_collinear_contained": ((S, (0, 0), (4, 4)), (S, (3, 3), (1, 1))),
    "segments_end_to_end": ((S, (0, 0), (1, 0)), (S, (1, 0), (2, 0))),
    "segments_same": ((S, (0, 0), (3, 1)), (S, (3, 1), (0, 0))),
    "segment_degenerate": ((S, (1, 1), (1, 1)), (S, (0, 0), (2, 2))),
    "arc_degenerate": ((A, (0, 0), (1, 1), (2, 2)), (S, (0, 2), (2, 0))),
    "segment_tangent_to_arc": ((S, (-6, 5), (6, 5)), (A, (5, 0), (0, 5), (-5, 0))),
    "segment_tangent_to_arc_reversed": ((S, (6, 5), (-6, 5)), (A, (-5, 0), (0, 5), (5, 0))),
    "segment_tangent_to_major_arc": ((S, (5, -6), (5, 6)), (A, (0, 5), (-5, 0), (0, -5), False)),
    "segment_tangent_at_arc_extremity": ((S, (-6, 5), (6, 5)), (A, (0, 5), (-3, 4), (-5, 0))),
    "segment_lattice_chord": ((S, (0, 7), (7, 0)), (A, (5, 0), (0, 5), (-5, 0))),
    "segment_through_arc_extremities": ((S, (5, 0), (-5, 0)), (A, (5, 0), (0, 5), (-5, 0))),
    "segment_from_arc_point": ((S, (3, 4), (3, 9)), (A, (5, 0), (0, 5), (-5, 0))),
    "arcs_external_tangent": ((A, (3, 4), (4, -3), (0, -5)), (A, (7, 4), (6, -3), (10, -5))),
    "arcs_external_tangent_at_mid": ((A, (0, 5), (5, 0), (0, -5)), (A, (10, 5), (5, 0), (10, -5))),
    "arcs_internal_tangent": ((A, (6, 8), (8, -6), (0, -10)), (A, (8, 4), (9, -3), (5, -5))),
    "arcs_internal_tangent_nested_other_way": ((A, (8, 4), (9, -3), (5, -5)), (A, (0, -10), (8, -6), (6, 8))),
    "arcs_lens": ((A, (0, 5), (5, 0), (0, -5)), (A, (6, 5), (1, 0), (6, -5))),
    "arcs_one_circle_overlap": ((A, (5, 0), (3, 4), (0, 5)), (A, (4, 3), (0, 5), (-3, 4))),
    "arcs_one_circle_end_to_end": ((A, (5, 0), (3, 4), (0, 5)), (A, (0, 5), (-3, 4), (-5, 0))),
    "arcs_one_circle_both_ends": ((A, (5, 0), (0, 5), (-5, 0)), (A, (-5, 0), (0, -5), (5, 0))),
    "arcs_concentric": ((A, (5, 0), (0, 5), (-5, 0)), (A, (10, 0), (0, 10), (-10, 0))),
}

# (name, scale, offset): exact moves of the lattice for magnitudes far from 1.
MOVES = [("", 1.0, 0.0), ("_tiny", 2.0**-1000, 0.0), ("_huge", 2.0**990, 0.0),
         ("_far", 1.0, 2.0**40), ("_fine", 2.0**-30, 3.0)]

# Option bytes: crossings on (the first, used for every variant); crossings
# at extremities and sorting; strict, every switch and the refined
# conversion, in upward rounding.
FLAGS = [0x01, 0x0B, 0x1F | (1 << 5)]


def encode_curve(c, scale, offset, perturb):
    kind = c[0]
    pts = [(scale * x + offset, scale * y + offset) for (x, y) in c[1:4] if isinstance(x, (int, float))]
    if perturb:
        pts[-1] = (up(pts[-1][0]), pts[-1][1])
    if kind == S:
        return segment(*pts[:2])
    return arc(pts[0], pts[1], pts[2], c[4] if len(c) > 4 else True)


def pair_seeds():
    out = {}
    for name, (c1, c2) in PAIR_CONFIGS.items():
        for move, scale, offset in MOVES:
            for perturb in (False, True):
                if move and perturb:
                    continue
                for k, flags in enumerate(FLAGS):
                    # Every option byte for the plain lattice; one per variant.
                    if (move or perturb) and k != 0:
                        continue
                    data = bytes([flags]) + encode_curve(c1, scale, offset, False) + \
                        encode_curve(c2, scale, offset, perturb)
                    out["%s%s%s_f%02x" % (name, move, "_ulp" if perturb else "", flags)] = data
    return out


# ---- the inside-vector target --------------------------------------------------------

# Sets of curves on the lattice where several pairs meet at one place: a
# star of segments through one point, closed chains of shared extremities,
# fillets tangent to two lines, arcs of one circle with a chord, mutually
# tangent circles with their common tangent, collinear overlaps, and sets
# with a degenerate curve.
SETS = {
    "star": [(S, (0, 0), (4, 4)), (S, (0, 4), (4, 0)), (S, (2, 0), (2, 4)), (S, (0, 2), (4, 2))],
    "square_chain": [(S, (0, 0), (4, 0)), (S, (4, 0), (4, 4)), (S, (4, 4), (0, 4)), (S, (0, 4), (0, 0)),
                     (S, (0, 0), (4, 4))],
    "fillet": [(S, (10, 0), (3, 0)), (A, (3, 0), (-1, 1), (-2, 5)), (S, (-2, 5), (-2, 10)),
               (S, (-1, -2), (12, 11))],
    "bracket": [(S, (5, 0), (70, 0)), (S, (100, 0), (50, 0)), (S, (100, 20), (25, 20)),
                (A, (25, 20), (22, 21), (20, 25)), (S, (20, 25), (20, 80)), (S, (20, 60), (60, 20)),
                (A, (55, 10), (60, 5), (65, 10)), (A, (65, 10), (60, 15), (55, 10)), (S, (50, 5), (70, 5))],
    "one_circle_with_chord": [(A, (5, 0), (3, 4), (0, 5)), (A, (4, 3), (0, 5), (-3, 4)),
                              (A, (-5, 0), (0, -5), (5, 0)), (S, (5, 0), (-5, 0))],
    "tangent_circles_and_line": [(A, (0, 5), (5, 0), (0, -5)), (A, (10, 5), (5, 0), (10, -5)),
                                 (S, (5, -6), (5, 6)), (A, (-3, 4), (0, 5), (3, 4))],
    "collinear_overlaps": [(S, (0, 0), (4, 2)), (S, (2, 1), (6, 3)), (S, (6, 3), (-2, -1)),
                           (S, (4, 2), (8, 4))],
    "with_degenerate": [(S, (1, 1), (1, 1)), (A, (0, 0), (1, 1), (2, 2)), (S, (0, 0), (2, 2)),
                        (A, (5, 0), (0, 5), (-5, 0)), (S, (0, 2), (2, 0))],
}

# Set bytes: the count, then the stages (0 all, 1 the exact stage alone,
# 2 the filters alone) in bits 3-4, a null element (bit 5) at bits 6-7.
STAGES = [("", 0), ("_exact", 1 << 3), ("_filters", 2 << 3)]


def vector_seeds():
    out = {}
    for name, curves in SETS.items():
        for move, scale, offset in MOVES:
            for perturb in (False, True):
                if move and perturb:
                    continue
                for k, flags in enumerate(FLAGS):
                    for stage_name, stage in STAGES:
                        if (move or perturb) and (k != 0 or stage):
                            continue
                        if stage and k != 0:
                            continue
                        set_byte = (len(curves) - 2) | stage
                        data = bytes([flags, set_byte]) + b"".join(
                            encode_curve(c, scale, offset, perturb and i == len(curves) - 1)
                            for i, c in enumerate(curves))
                        out["%s%s%s%s_f%02x" % (name, move, "_ulp" if perturb else "", stage_name, flags)] = data
        # One with a null element in the middle.
        data = bytes([0x01, (len(curves) - 2) | 0x20 | (1 << 6)]) + b"".join(
            encode_curve(c, 1.0, 0.0, False) for c in curves)
        out["%s_null_f01" % name] = data
    return out


# ---- the curve-file target ----------------------------------------------------------

FILE_SEEDS = {
    "sample": (
        "# an L-shaped bracket profile\n"
        "segment 5 0 70 0          # 0  bottom edge, first part\n"
        "segment 100 0 50 0        # 1\n"
        "segment 100 0 100 20      # 2\n"
        "arc 25 20 22 21 20 25     # 4  inner fillet\n"
        "arc 0 5 1 2 5 0\n"
        "segment 50 0x1.dffffffffffffp+3 70 0x1.dffffffffffffp+3   # 13\n"),
    "forms": (
        "\tnull\t\r\n"
        "arc -1 0 0 1 1 0 off\n"
        "arc 0x1.8p+3 .5 5. -0 +2 1e1 on#no space before the comment\n"
        "segment 4.9e-324 -1.7976931348623157e308 0x1p-1074 -0x1.fffffffffffffp+1023\n"
        "segment 0.1 0.2 0.30000000000000004 1e+22"),
    "crlf": "segment 0 1 2 3\r\narc 0 0 1 1 2 0 on\r\nnull\r\n",
    "bad_keyword": "segment 0 0 1 1\nline 0 0 1 1\n",
    "bad_count": "arc 0 0 1 1 2\n",
    "bad_flag": "arc 0 0 1 1 2 0 maybe\n",
    "bad_number": "segment 0 0 1 1x\n",
    "not_finite": "segment nan 0 inf 1\n",
    "overflow": "segment 1e400 0 1 1\n",
    "underflow": "segment 1e-400 0 1 1\n",
    "after_null": "null 1\n",
    "control_byte": "segment 0 0 1 1\x01\n",
    "cr_inside": "segment 0 0\r 1 1\n",
    "long_line": "segment 0 0 1 1 #" + "x" * 4100 + "\n",
}


# ---- the predicates target ---------------------------------------------------------

def predicate_seed(kind, mode, coords):
    return bytes([kind, mode]) + b"".join(raw(float(x)) for x in coords)


def predicate_seeds():
    out = {}
    half = 0.5
    out["orientation_collinear"] = predicate_seed(0, 0, [0, 0, 1, 1, 2, 2])
    out["orientation_near_collinear_upward"] = predicate_seed(0, 1, [half, half, 12, 12, up(24), 24])
    out["orientation_subnormal"] = predicate_seed(0, 2, [5e-324, 0, 0, 5e-324, 1e-323, 1e-323])
    out["orientation_huge"] = predicate_seed(0, 3, [1.7e308, -1.7e308, -1.7e308, 1.7e308, 0, 0])
    out["orientation_shared_points"] = predicate_seed(0, 0, [3, 4, 3, 4, 5, 6])
    out["orient2d_near_collinear"] = predicate_seed(1, 0, [half, half, 12, 12, up(24), 24])
    out["orient2d_four_points"] = predicate_seed(2, 0, [1, 2, 3, 6, 0, 0, 1, 1])
    out["orient2dexact_collinear"] = predicate_seed(3, 0, [1e-10, 1e-10, 3e-10, 3e-10, 7e-10, 7e-10])
    out["orient3d_coplanar"] = predicate_seed(4, 0, [0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0])
    out["orient3d_six_points"] = predicate_seed(5, 0, [1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, up(0.0), 0, 0])
    out["orient3dexact_near_coplanar"] = predicate_seed(6, 0, [0, 0, 0, 1, 0, 0, 0, 1, 0, up(1.0), 1, 0])
    out["vector_orient3d_coplanar"] = predicate_seed(7, 0, [1, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0])
    out["incircle_cocircular"] = predicate_seed(8, 0, [5, 0, 0, 5, -5, 0, 3, 4])
    out["incircle_cocircular_ulp"] = predicate_seed(8, 0, [5, 0, 0, 5, -5, 0, 3, up(4.0)])
    out["incircleexact_cocircular"] = predicate_seed(9, 0, [5, 0, 0, 5, -5, 0, -3, -4])
    out["insphere_cospherical"] = predicate_seed(10, 0, [1, 0, 0, 0, 1, 0, 0, 0, 1, -1, 0, 0, 0, -1, 0])
    out["insphereexact_cospherical"] = predicate_seed(11, 0, [1, 0, 0, 0, 1, 0, 0, 0, 1, -1, 0, 0, 0, 0, -1])
    # Expansions: eight terms each of very different magnitudes.
    terms = [1.0, 2.0**-60, 2.0**100, -(2.0**-200), 3.0, 2.0**300, -1.0, 2.0**-399]
    out["expansions_sparse"] = bytes([12, 0, 7, 7]) + b"".join(raw(t) for t in terms) + \
        b"".join(raw(-t) for t in terms) + bytes([3]) + raw(2.0**-30)
    return out


# ---- the numbers target -------------------------------------------------------------

def number_seeds():
    out = {}
    def regs(i, j=0, k=0, mode=0):
        return i | (j << 2) | (k << 4) | (mode << 6)
    ones = struct.pack("<I", 0xFFFFFFFF)
    # Two-limb all-ones numbers squared again and again: schoolbook, then
    # beyond the Karatsuba threshold; conversions in each rounding mode.
    prog = bytes([1, regs(0)]) + ones + ones + bytes([2])
    for _ in range(9):
        prog += bytes([8, regs(0, 0)])
    prog += bytes([4, regs(1, 0, 0)]) + bytes([12, regs(0, mode=1)]) + bytes([12, regs(0, mode=2)])
    out["big_repeated_squares"] = prog
    # Carries and borrows through whole limbs: (2^64 - 1) + 1, then - 1.
    out["big_carry_chain"] = bytes([1, regs(0)]) + ones + ones + bytes([2]) + bytes([0, regs(1)]) + \
        struct.pack("<i", 1) + bytes([3, regs(2, 0, 1), 4, regs(3, 2, 1), 10, regs(2, 3)]) + bytes([40]) + \
        bytes([11, regs(2), 12, regs(2, mode=3)])
    # Binary floats at the two ends of the double range, added (a 2100-bit
    # alignment), multiplied and compared, with their bounds.
    out["ring_range_ends"] = bytes([13, regs(0)]) + raw(5e-324) + bytes([13, regs(1)]) + raw(1.7e308) + \
        bytes([15, regs(2, 0, 1), 16, regs(3, 2, 1), 17, regs(2, 2, 3), 21, regs(3, 0),
               23, regs(3, mode=2), 23, regs(2, mode=1), 22, regs(2)]) + bytes([0x7F]) + bytes([23, regs(2, mode=3)])
    # A zero operand with converted doubles (low limbs zero), and cancellation.
    out["ring_zero_operand"] = bytes([13, regs(0)]) + raw(10.0) + bytes([18, regs(1, 0), 19, regs(1, 0),
                                                                         24, regs(2)]) + raw(1.0) + raw(1.0) + \
        bytes([21, regs(2, 1)])
    # Quotients: sums of thirds-like values and their conversion.
    out["field_sums"] = bytes([25, regs(0)]) + raw(1.0 / 3.0) + bytes([25, regs(1)]) + raw(-1e-300) + \
        bytes([26, regs(0, 1), 27, regs(0, 1), 26, regs(1, 0), 28, regs(0, 1, mode=1)])
    return out


def write(target, seeds):
    d = os.path.join(SEEDS, target)
    if os.path.isdir(d):
        shutil.rmtree(d)
    os.makedirs(d)
    for name, data in sorted(seeds.items()):
        with open(os.path.join(d, name), "wb") as f:
            f.write(data)
    print("%s: %d seeds" % (target, len(seeds)))


if __name__ == "__main__":
    write("fuzz_pair", pair_seeds())
    write("fuzz_curve_vector", vector_seeds())
    write("fuzz_curve_file", {k: v.encode("latin-1") for k, v in FILE_SEEDS.items()})
    write("fuzz_predicates", predicate_seeds())
    write("fuzz_numbers", number_seeds())
