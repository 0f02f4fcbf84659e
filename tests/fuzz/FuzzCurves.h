// Curves decoded from fuzz bytes: a segment or a three-point arc whose
// points are often earlier points exactly (shared extremities, an arc
// through another curve's extremity) or moved from them by a few ulps; the
// options byte of the intersection targets; and the printing of curves,
// options and points for the failure reports (hexadecimal floats).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "curves/ZULExpArc2D.h"
#include "curves/ZULExpSegment2D.h"
#include "fuzz/FuzzInput.h"
#include "kernels/ZULExpIntersectOptions.h"
#include "kernels/ZULExpIntersectionPoint.h"

namespace zulexp_fuzz {

struct DecodedCurve {
  bool arc = false;
  bool mid = true;
  double v[6] = {};  // e1, (m,) e2
  std::unique_ptr<ZULExpObject2D> object;

  const double* e1() const { return v; }
  const double* e2() const { return arc ? v + 4 : v + 2; }
};

class CurveReader {
 public:
  explicit CurveReader(Reader& r) : r_(r) {}

  void Point(double* out) {
    const std::uint8_t kind = r_.Byte() % 4;
    if (kind >= 2 && count_ > 0) {
      const double* p = points_[(count_ - 1 - r_.Byte() % count_) % kPoints];
      out[0] = p[0];
      out[1] = p[1];
      if (kind == 3) {
        out[0] = MoveUlps(out[0], r_.SignedByte() % 3);
        out[1] = MoveUlps(out[1], r_.SignedByte() % 3);
      }
    } else {
      out[0] = r_.Double();
      out[1] = r_.Double();
    }
    double* slot = points_[count_++ % kPoints];
    slot[0] = out[0];
    slot[1] = out[1];
  }

  DecodedCurve Curve() {
    DecodedCurve c;
    const std::uint8_t kind = r_.Byte();
    c.arc = (kind & 1) != 0;
    c.mid = (kind & 2) == 0;
    for (int i = 0; i < (c.arc ? 3 : 2); ++i) Point(c.v + 2 * i);
    if (c.arc) {
      c.object = std::make_unique<ZULExpArc2D>(c.v[0], c.v[1], c.v[2], c.v[3], c.v[4], c.v[5], c.mid);
    } else {
      c.object = std::make_unique<ZULExpSegment2D>(ZULExpPoint2D(c.v[0], c.v[1]), ZULExpPoint2D(c.v[2], c.v[3]));
    }
    return c;
  }

 private:
  static constexpr int kPoints = 8;
  Reader& r_;
  double points_[kPoints][2] = {};
  int count_ = 0;
};

// The options byte: one bit a switch; bits 5-6 choose the caller's
// rounding mode.
inline ZULExpIntersectOptions OptionsOf(std::uint8_t flags) {
  ZULExpIntersectOptions options;
  options.compute_crossings = (flags & 1) != 0;
  options.sort_points = (flags & 2) != 0;
  options.strict = (flags & 4) != 0;
  options.crossings_at_extremities = (flags & 8) != 0;
  options.conversion_flag = (flags & 16) != 0;
  return options;
}
inline int ModeIndexOf(std::uint8_t flags) { return (flags >> 5) & 3; }

inline void PrintCurve(const char* label, const DecodedCurve& c) {
  std::fprintf(stderr, "%s: %s", label, c.arc ? "arc" : "segment");
  for (int i = 0; i < (c.arc ? 6 : 4); ++i) std::fprintf(stderr, " %a", c.v[i]);
  if (c.arc) std::fprintf(stderr, " is_mid_point=%d", c.mid ? 1 : 0);
  std::fprintf(stderr, "\n");
}

// "options: ..." without an end of line.
inline void PrintOptions(const ZULExpIntersectOptions& o) {
  std::fprintf(stderr, "options: compute_crossings=%d sort_points=%d strict=%d crossings_at_extremities=%d "
               "conversion_flag=%d", o.compute_crossings, o.sort_points, o.strict, o.crossings_at_extremities,
               o.conversion_flag);
}

inline void PrintPoint(const char* label, const ZULExpIntersectionPoint& p) {
  std::fprintf(stderr, "  %s(%a, %a) indices %zu/%zu positions %d %d crossing %d shared %d touching %d overlap_end %d\n",
               label, p.x, p.y, p.index1, p.index2, p.position1, p.position2, p.crossing, p.shared_defining_point,
               p.touching, p.overlap_end);
}

}  // namespace zulexp_fuzz
