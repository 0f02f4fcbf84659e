// The data of one curve at one precision level, in coordinates translated
// by an origin point: the geometry that every pair kernel asks of a curve,
// written once over the three cascade number types T.
//
// Levels are numbered by bit: 1 dynamic filter, 2 interval, 4 exact.  A
// kernel reads data.D, data.X, ... the same way at every level.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "curves/ZULExpArc2D.h"
#include "curves/ZULExpCurveAccessInternal.h"
#include "curves/ZULExpSegment2D.h"
#include "numbers/ZULExpAlgebraicNumberInternal.h"
#include "numbers/ZULExpDifference.h"
#include "numbers/ZULExpDownwardIntervalInternal.h"
#include "numbers/ZULExpDynamic.h"
#include "numbers/ZULExpFloatRingExtensionTS.h"
#include "numbers/ZULExpInterval.h"
#include "numbers/ZULExpNumberOpsInternal.h"
#include "numbers/ZULExpSign.h"

enum ZULExpLevel : std::uint32_t {
  ZULExpLEVEL_DYNAMIC = 1,
  ZULExpLEVEL_INTERVAL = 2,
  ZULExpLEVEL_EXACT = 4,
};

// The level bit of a cascade number type (or of the interval stage's own
// number type).
template <class T>
inline constexpr std::uint32_t ZULExpLevelOf =
    std::is_same_v<T, ZULExpDynamic> ? ZULExpLEVEL_DYNAMIC
    : std::is_same_v<T, ZULExpInterval> || std::is_same_v<T, ZULExpDownwardInterval> ? ZULExpLEVEL_INTERVAL
                                                                                       : ZULExpLEVEL_EXACT;

// The number type a stage computes in: the cascade type itself, except at
// the interval level, which runs under rounding toward minus infinity set
// once for the whole stage and so computes over ZULExpDownwardInterval.
template <class T>
struct ZULExpStageNumberOf {
  using type = T;
};
template <>
struct ZULExpStageNumberOf<ZULExpInterval> {
  using type = ZULExpDownwardInterval;
};
template <class T>
using ZULExpStageNumber = typename ZULExpStageNumberOf<T>::type;

// Memory for the level data of the prepared curves of one batch call:
// blocks filled one after another, each value placed once and its memory
// released with the pool.  A batch builds interval-level data for hundreds
// of curves; from the heap each one cost an allocation and a free of about
// 600 bytes, too many for the allocator's per-thread cache to serve.
class ZULExpLevelPool {
 public:
  ZULExpLevelPool() = default;
  ZULExpLevelPool(const ZULExpLevelPool&) = delete;
  ZULExpLevelPool& operator=(const ZULExpLevelPool&) = delete;

  // `bytes` of memory aligned to `align` (at most that of new).
  void* Allocate(std::size_t bytes, std::size_t align) {
    std::size_t at = (used_ + align - 1) & ~(align - 1);
    if (blocks_.empty() || at + bytes > size_) {
      size_ = bytes > kBlock ? bytes : kBlock;
      blocks_.reserve(blocks_.size() + 1);
      blocks_.push_back(std::make_unique<std::byte[]>(size_));
      at = 0;
    }
    used_ = at + bytes;
    return blocks_.back().get() + at;
  }

 private:
  // Small enough for the allocator to serve from its heap and reuse from
  // one call to the next.
  static constexpr std::size_t kBlock = std::size_t{32} << 10;
  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  std::size_t used_ = 0, size_ = 0;
};

// An optional value kept on the heap or in a ZULExpLevelPool, for the
// levels' data and the exact points, which most curves and records never
// build: held inline they would make every prepared curve and pair record
// several times larger (over a thousand bytes each), and a batch of many
// curves pays for that size in memory traffic.  Used like std::optional
// (!slot, emplace(), *slot); copies copy the value to the heap.  The low
// bit of the pointer marks a value placed in a pool, which is destroyed
// here and whose memory the pool releases.
template <class T>
class ZULExpHeapSlot {
 public:
  ZULExpHeapSlot() noexcept = default;
  ZULExpHeapSlot(const ZULExpHeapSlot& other) : bits_(other ? Bits(new T(*other), false) : 0) {}
  ZULExpHeapSlot(ZULExpHeapSlot&& other) noexcept : bits_(std::exchange(other.bits_, 0)) {}
  ZULExpHeapSlot& operator=(const ZULExpHeapSlot& other) {
    if (this != &other) {
      ZULExpHeapSlot copy(other);
      std::swap(bits_, copy.bits_);
    }
    return *this;
  }
  ZULExpHeapSlot& operator=(ZULExpHeapSlot&& other) noexcept {
    if (this != &other) {
      Reset();
      bits_ = std::exchange(other.bits_, 0);
    }
    return *this;
  }
  ~ZULExpHeapSlot() { Reset(); }

  explicit operator bool() const noexcept { return bits_ != 0; }
  // A value-initialised T, in `pool` when one is given (which must outlive
  // the slot), else on the heap.
  T& emplace(ZULExpLevelPool* pool = nullptr) {
    Reset();
    T* p = pool != nullptr ? new (pool->Allocate(sizeof(T), alignof(T))) T() : new T();
    bits_ = Bits(p, pool != nullptr);
    return *p;
  }
  T& operator*() const noexcept { return *Get(); }

 private:
  static_assert(alignof(T) > 1, "the low bit of the pointer is a mark");
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "a pool's blocks are aligned as by new");
  static constexpr std::uintptr_t kPooled = 1;
  static std::uintptr_t Bits(T* p, bool pooled) noexcept {
    return reinterpret_cast<std::uintptr_t>(p) | (pooled ? kPooled : 0);
  }
  T* Get() const noexcept { return reinterpret_cast<T*>(bits_ & ~kPooled); }
  void Reset() noexcept {
    if (bits_ == 0) return;
    T* p = Get();
    if ((bits_ & kPooled) != 0) {
      p->~T();
    } else {
      delete p;
    }
    bits_ = 0;
  }

  std::uintptr_t bits_ = 0;
};

// Of three per-level members, the one of the level of T.
template <class T, class D, class I, class E>
constexpr auto& ZULExpAtLevel(D& dynamic, I& interval, E& exact) noexcept {
  if constexpr (ZULExpLevelOf<T> == ZULExpLEVEL_DYNAMIC) {
    return dynamic;
  } else if constexpr (ZULExpLevelOf<T> == ZULExpLEVEL_INTERVAL) {
    return interval;
  } else {
    return exact;
  }
}

// A point at level T: (x - origin.x, y - origin.y).
template <class T>
struct ZULExpTranslatedPoint {
  ZULExpAlgebraicNumber<T> x;
  ZULExpAlgebraicNumber<T> y;
};

// The translated point (x - o.x, y - o.y), both coordinates plain, each a
// difference of two doubles formed in T.
template <class T>
ZULExpTranslatedPoint<T> MakePoint(double x, double y, const double* origin) {
  ZULExpTranslatedPoint<T> p;
  p.x = ZULExpAlgebraicNumber<T>(ZULExpDifference<T>(x, origin[0]));
  p.y = ZULExpAlgebraicNumber<T>(ZULExpDifference<T>(y, origin[1]));
  return p;
}

// An arc's circle at one level.  The center is origin + (X/D, Y/D) and the
// radius squared -K/D^2, so that every later test is division-free: a
// translated point (u, v) lies on the circle exactly when
//   D^2 (u^2 + v^2) - 2 D (X u + Y v) + (X^2 + Y^2 + K) = 0.
// D is twice the signed area of the defining triple; its sign is the arc's
// orientation.  When the orientation is undecided at this level the data
// stops there (D and the points are set, X, Y and K are not).
template <class T>
struct ZULExpArcData {
  ZULExpTranslatedPoint<T> start;  // extremity1 - origin
  ZULExpTranslatedPoint<T> end;    // extremity2 - origin
  T D;
  T X;  // D * (center.x - origin.x)
  T Y;  // D * (center.y - origin.y)
  T K;  // -(D * radius)^2
  ZULExpSign_t orientation = ZULExpSIGNUNKNOWN;
  const ZULExpArc2D* curve = nullptr;
};

// A segment's line a u + b v + c = 0 at one level, in translated
// coordinates.  (a, b) is the direction turned a quarter turn clockwise, so
// a u + b v + c is positive on the right of the directed segment.
template <class T>
struct ZULExpSegmentData {
  ZULExpTranslatedPoint<T> start;  // extremity1 - origin
  ZULExpTranslatedPoint<T> end;    // extremity2 - origin
  T a;                             // y2 - y1
  T b;                             // x1 - x2
  T c;                             // -(a (x1 - o.x)) - b (y1 - o.y)
  const ZULExpSegment2D* curve = nullptr;
};

namespace zulexp_detail {

// -x in T.  The dynamic filter has no negation of its own: 0 - x is the
// exact negation with one more error count, which only widens its bound.
template <class T>
inline T Negative(const T& x) {
  if constexpr (std::is_same_v<T, ZULExpDynamic>) {
    return ZULExpDynamic(0.0) - x;
  } else if constexpr (std::is_same_v<T, ZULExpInterval> || std::is_same_v<T, ZULExpDownwardInterval>) {
    return -x;
  } else {
    T r(x);
    r.FlipSign();
    return r;
  }
}

}  // namespace zulexp_detail

// The circle data of `arc` at level T.  With (p, q, r) = (e1, m, e2) when
// is_mid_point is true and (m, e1, e2) otherwise (the order that makes the
// sign of D the arc's orientation):
//   b = q - p, c = r - p, Lb = |b|^2, Lc = |c|^2,
//   Nx = by Lc - cy Lb, Ny = bx Lc - cx Lb, D = 2 (bx cy - cx by).
// The center relative to p is (-Nx/D, Ny/D), so X = pu D - Nx and
// Y = pv D + Ny with (pu, pv) = p - origin, and K = -(Nx^2 + Ny^2).
// A decided orientation (0 included) is also stored in the arc's cache.

// The defining triple (p, q, r) of `arc` in that order, and the chords
// b = q - p and c = r - p formed in T.
template <class T>
struct ZULExpArcChords {
  const ZULExpPoint2D* p;
  T bx, by, cx, cy;
};

template <class T>
ZULExpArcChords<T> ArcChords(const ZULExpArc2D& arc) {
  const ZULExpPoint2D& e1 = arc.extremity1();
  const ZULExpPoint2D& e2 = arc.extremity2();
  const ZULExpPoint2D& p = arc.is_mid_point() ? e1 : arc.mid_point();
  const ZULExpPoint2D& q = arc.is_mid_point() ? arc.mid_point() : e1;
  return {&p, ZULExpDifference<T>(q.x, p.x), ZULExpDifference<T>(q.y, p.y), ZULExpDifference<T>(e2.x, p.x),
          ZULExpDifference<T>(e2.y, p.y)};
}

// D = 2 (bx cy - cx by).
template <class T>
T ArcDeterminant(const ZULExpArcChords<T>& h) {
  T d = h.bx * h.cy;
  d -= h.cx * h.by;
  zulexp_detail::ScaleByPowerOfTwo(d, 1);
  return d;
}

// X, Y and K from the chords and D.
template <class T, class Circle>
void ArcCenterAndRadius(const ZULExpArcChords<T>& h, const double* origin, Circle& d) {
  const T lb = h.bx * h.bx + h.by * h.by;
  const T lc = h.cx * h.cx + h.cy * h.cy;
  const T nx = h.by * lc - h.cy * lb;
  const T ny = h.bx * lc - h.cx * lb;
  d.X = ZULExpDifference<T>(h.p->x, origin[0]) * d.D - nx;
  d.Y = ZULExpDifference<T>(h.p->y, origin[1]) * d.D + ny;
  d.K = zulexp_detail::Negative(nx * nx + ny * ny);
}

template <class T>
void ComputeArcData(const ZULExpArc2D& arc, const double* origin, ZULExpArcData<T>& d) {
  d.curve = &arc;
  d.start = MakePoint<T>(arc.extremity1().x, arc.extremity1().y, origin);
  d.end = MakePoint<T>(arc.extremity2().x, arc.extremity2().y, origin);
  const ZULExpArcChords<T> h = ArcChords<T>(arc);
  d.D = ArcDeterminant(h);
  d.orientation = d.D.Sign();
  if (d.orientation == ZULExpSIGNUNKNOWN) return;
  zulexp_detail::CurveAccess::SetOrientationCache(arc, d.orientation);
  ArcCenterAndRadius(h, origin, d);
}

// The line data of `segment` at level T.  Always certain: nothing is
// decided here.
// The line's coefficients a, b, c of `segment` into d (any type with
// members a, b, c of type T).
template <class T, class Line>
void SegmentLine(const ZULExpSegment2D& segment, const double* origin, Line& d) {
  const ZULExpPoint2D& e1 = segment.extremity1();
  const ZULExpPoint2D& e2 = segment.extremity2();
  d.a = ZULExpDifference<T>(e2.y, e1.y);
  d.b = ZULExpDifference<T>(e1.x, e2.x);
  d.c = zulexp_detail::Negative(d.a * ZULExpDifference<T>(e1.x, origin[0]));
  d.c -= d.b * ZULExpDifference<T>(e1.y, origin[1]);
}

template <class T>
void ComputeSegmentData(const ZULExpSegment2D& segment, const double* origin, ZULExpSegmentData<T>& d) {
  d.curve = &segment;
  d.start = MakePoint<T>(segment.extremity1().x, segment.extremity1().y, origin);
  d.end = MakePoint<T>(segment.extremity2().x, segment.extremity2().y, origin);
  SegmentLine<T>(segment, origin, d);
}
