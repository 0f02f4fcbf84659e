// The lazy cascade: decide a sign over the dynamic filter, then over
// intervals under directed rounding, then exactly.
//
// A computation object F provides
//   template <class T> ZULExpSign_t operator()() const;   // T = the three types
//   bool Overunderflow() const;  bool& overunderflow_status();
// Over the two filtered types it may answer ZULExpSIGNUNKNOWN; over the exact
// type it must decide.  It reads only its inputs and changes no
// floating-point state beyond the rounding mode that interval operations set.
//
// Floating-point state: the exception flags are cleared once, on entry, and
// tested after each filtered stage; a stage that raised underflow or overflow
// is discarded whatever it answered (its error bound no longer holds).  The
// flags are not saved: the caller's accumulated flags are lost, and the
// stages' own flags are left set.  The interval stage runs under rounding
// toward minus infinity (IntervalStageRounding, the effect of a ZULExpRounding
// guard), left before anything else happens after it, so the exact stage
// and the caller see the caller's rounding mode again.
//
// A thread running with flush-to-zero or denormals-are-zero (set by some
// other code: the library never sets them) gets the exact stage directly:
// subnormals would vanish from the filtered stages without a flag.
#pragma once

#include "numbers/ZULExpDynamic.h"
#include "numbers/ZULExpFPStatusInternal.h"
#include "numbers/ZULExpFloatRingExtensionTS.h"
#include "numbers/ZULExpInterval.h"
#include "numbers/ZULExpSign.h"

template <class F>
inline ZULExpSign_t ZULExpLazyEvaluation(F& computation) {
  using zulexp_detail::FPBarrier;
  using zulexp_detail::FPEscape;
  const bool ieee_subnormals = zulexp_detail::ClearFPFlags();
  if (ieee_subnormals && !computation.Overunderflow()) {
    // The escape keeps the stage's loads, and so its arithmetic, after the
    // flags are cleared; the barrier on r keeps them before the flag test.
    FPEscape(&computation);
    ZULExpSign_t r = computation.template operator()<ZULExpDynamic>();
    FPBarrier(r);
    unsigned int status = zulexp_detail::ReadStageStatus();
    computation.overunderflow_status() = zulexp_detail::OverUnderflowIn(status);
    if (!computation.Overunderflow()) {
      if (r != ZULExpSIGNUNKNOWN) return r;
      bool raised;
      {
        zulexp_detail::IntervalStageRounding rounding(status);
        FPEscape(&computation);
        r = computation.template operator()<ZULExpInterval>();
        FPBarrier(r);
        status = zulexp_detail::ReadStageStatus();
        raised = zulexp_detail::OverUnderflowIn(status);
        rounding.Leave(status);
      }
      computation.overunderflow_status() = raised;
      if (!raised && r != ZULExpSIGNUNKNOWN) return r;
    }
  }
  return computation.template operator()<ZULExpFloatRingExtensionTS>();
}
