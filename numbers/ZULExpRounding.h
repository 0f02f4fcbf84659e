// Rounding-mode guard and the per-thread new-approximation switch.
//
// ZULExpRounding saves the calling thread's rounding mode when it is made and
// puts it back when it is destroyed, on every path out of the block,
// exceptions included.  Guards nest: each one restores the mode that was
// current when it was made.  A guard must be destroyed in the thread that
// made it.  The library makes the equivalent of one around the interval
// stage of each lazy cascade; the public static setters are for callers and
// the library never calls them.
//
// On x86-64 the mode lives in two fields, the x87 control word and MXCSR,
// which a caller may have set apart (SIMD code and _MM_SET_ROUNDING_MODE
// set MXCSR alone).  The guard saves each field's mode and gives each field
// back its own; the mode it reads and compares (_GetRoundingMode, the
// setters' test) is MXCSR's, the unit of the library's double arithmetic.
// A setter that switches writes both fields.  Elsewhere the one mode is the
// one fegetround reports.
#pragma once

#include <cstdint>

#include "numbers/ZULExpExport.h"

class ZULExpInterval;

class ZULEXP_API ZULExpRounding {
 public:
  enum RoundingMode : std::int32_t {
    NearestMode = 0,        // FE_TONEAREST
    TowardZeroMode = 1,     // FE_TOWARDZERO
    MinusInfinityMode = 2,  // FE_DOWNWARD
    PlusInfinityMode = 3,   // FE_UPWARD
    OtherMode = 4,          // any other value fegetround reports
  };

  // Saves the current mode of each field; changes nothing.
  ZULExpRounding();
  ZULExpRounding(const ZULExpRounding& other);
  ZULExpRounding& operator=(const ZULExpRounding& other);
  // Restores the saved mode (ResetOriginalMode).
  virtual ~ZULExpRounding();

  // Puts each field's saved mode back, with one switch only if a current
  // mode differs.  A saved OtherMode leaves the mode as it is.
  void ResetOriginalMode();

  // Each setter reads the mode first and switches (both fields) only if it
  // differs.
  static void SetMinusInfinityMode();
  static void SetNearestMode();
  static void SetPlusInfinityMode();
  static void SetTowardZeroMode();

 private:
  friend class ZULExpInterval;

  static RoundingMode _GetRoundingMode();
  static void _SetMinusInfinityMode();
  static void _SetNearestMode();
  static void _SetPlusInfinityMode();
  static void _SetTowardZeroMode();

  RoundingMode saved_mode_;      // MXCSR's mode (the only mode off x86-64)
  RoundingMode saved_x87_mode_;  // the x87 control word's mode
};

// Scoped switch of the calling thread's new-approximation flag (false at the
// start of every thread).  The flag selects how exact numbers are converted
// to doubles: off, the bounds of an exact binary float come from its double
// estimate with a fixed relative margin; on, from the big-integer bound pairs,
// and the conversions of quadratic and rational numbers use the refined
// method.  Objects nest like guards and belong to the thread that made them.
class ZULEXP_API ZULExpEnableNewApproximate {
 public:
  // Same as ZULExpEnableNewApproximate(true).
  ZULExpEnableNewApproximate();
  // Saves the thread's flag, then sets it to `enable`.
  explicit ZULExpEnableNewApproximate(bool enable);
  // Puts the saved value back.
  ~ZULExpEnableNewApproximate();

  ZULExpEnableNewApproximate(const ZULExpEnableNewApproximate&) = delete;
  ZULExpEnableNewApproximate& operator=(const ZULExpEnableNewApproximate&) = delete;

 private:
  bool saved_;
};
