// Curves decoded from fuzz bytes: a segment or a three-point arc whose
// points are often earlier points exactly (shared extremities, an arc
// through another curve's extremity) or moved from them by a few ulps.
#pragma once

#include <memory>

#include "curves/ZULExpArc2D.h"
#include "curves/ZULExpSegment2D.h"
#include "fuzz/FuzzInput.h"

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

}  // namespace zulexp_fuzz
