#include "numbers/ZULExpRounding.h"

#include <cctype>
#include <cfenv>
#include <cstdlib>

#include "numbers/ZULExpFPConfigInternal.h"
#include "numbers/ZULExpFenvInternal.h"
#include "numbers/ZULExpSwitchesInternal.h"

namespace {

ZULExpRounding::RoundingMode ModeOf(int fe_mode) {
  switch (fe_mode) {
    case FE_TONEAREST: return ZULExpRounding::NearestMode;
    case FE_TOWARDZERO: return ZULExpRounding::TowardZeroMode;
    case FE_DOWNWARD: return ZULExpRounding::MinusInfinityMode;
    case FE_UPWARD: return ZULExpRounding::PlusInfinityMode;
    default: return ZULExpRounding::OtherMode;
  }
}

}  // namespace

#if ZULEXP_INLINE_FENV
ZULExpRounding::ZULExpRounding()
    : saved_mode_(_GetRoundingMode()), saved_x87_mode_(ModeOf(zulexp_detail::GetRound())) {}
#else
ZULExpRounding::ZULExpRounding() : saved_mode_(_GetRoundingMode()), saved_x87_mode_(saved_mode_) {}
#endif
ZULExpRounding::ZULExpRounding(const ZULExpRounding& other) = default;
ZULExpRounding& ZULExpRounding::operator=(const ZULExpRounding& other) = default;
ZULExpRounding::~ZULExpRounding() { ResetOriginalMode(); }

#if ZULEXP_INLINE_FENV
// Each field gets its own saved mode back, in one write of both control
// registers, made only when one of them differs.  (Every value of a 2-bit
// field is one of the four modes, so OtherMode is never saved here.)
void ZULExpRounding::ResetOriginalMode() {
  static constexpr int kFe[4] = {FE_TONEAREST, FE_TOWARDZERO, FE_DOWNWARD, FE_UPWARD};
  const unsigned short cw = zulexp_detail::ReadX87Control();
  const unsigned int csr = zulexp_detail::ReadMxcsr();
  const int sse_now = zulexp_detail::SseRoundIn(csr), x87_now = zulexp_detail::X87RoundIn(cw);
  const int sse = saved_mode_ == OtherMode ? sse_now : kFe[saved_mode_];
  const int x87 = saved_x87_mode_ == OtherMode ? x87_now : kFe[saved_x87_mode_];
  if (sse == sse_now && x87 == x87_now) return;
  zulexp_detail::WriteRoundingModes(x87, cw, sse, csr);
}
#else
void ZULExpRounding::ResetOriginalMode() {
  if (_GetRoundingMode() == saved_mode_) return;
  switch (saved_mode_) {
    case NearestMode: _SetNearestMode(); break;
    case TowardZeroMode: _SetTowardZeroMode(); break;
    case MinusInfinityMode: _SetMinusInfinityMode(); break;
    case PlusInfinityMode: _SetPlusInfinityMode(); break;
    case OtherMode: break;
  }
}
#endif

void ZULExpRounding::SetMinusInfinityMode() {
  if (_GetRoundingMode() != MinusInfinityMode) _SetMinusInfinityMode();
}
void ZULExpRounding::SetNearestMode() {
  if (_GetRoundingMode() != NearestMode) _SetNearestMode();
}
void ZULExpRounding::SetPlusInfinityMode() {
  if (_GetRoundingMode() != PlusInfinityMode) _SetPlusInfinityMode();
}
void ZULExpRounding::SetTowardZeroMode() {
  if (_GetRoundingMode() != TowardZeroMode) _SetTowardZeroMode();
}

ZULExpRounding::RoundingMode ZULExpRounding::_GetRoundingMode() { return ModeOf(zulexp_detail::GetSseRound()); }
namespace {
thread_local bool tls_new_approximate = false;
#if defined(ZULEXP_STATIC_FOR_TESTS)
// Mode switches made by this thread, for tests of the guard's economy.
thread_local unsigned long tls_mode_switches = 0;
#endif
}  // namespace

void ZULExpRounding::_SetMinusInfinityMode() { zulexp_detail::SetRound(FE_DOWNWARD); }
void ZULExpRounding::_SetNearestMode() { zulexp_detail::SetRound(FE_TONEAREST); }
void ZULExpRounding::_SetPlusInfinityMode() { zulexp_detail::SetRound(FE_UPWARD); }
void ZULExpRounding::_SetTowardZeroMode() { zulexp_detail::SetRound(FE_TOWARDZERO); }

ZULExpEnableNewApproximate::ZULExpEnableNewApproximate() : ZULExpEnableNewApproximate(true) {}
ZULExpEnableNewApproximate::ZULExpEnableNewApproximate(bool enable) : saved_(tls_new_approximate) {
  tls_new_approximate = enable;
}
ZULExpEnableNewApproximate::~ZULExpEnableNewApproximate() { tls_new_approximate = saved_; }

namespace zulexp_detail {

bool NewApproximateEnabled() noexcept { return tls_new_approximate; }

#if defined(ZULEXP_STATIC_FOR_TESTS)
unsigned long RoundingModeSwitches() noexcept { return tls_mode_switches; }
void CountModeSwitch() noexcept { ++tls_mode_switches; }
#endif

bool ParseLowAccuracyValue(const char* value) noexcept {
  if (value == nullptr) return false;
  // Compare the lower-cased value with each accepted word, character by
  // character, so that parsing cannot allocate.
  auto equals_lowered = [value](const char* word) {
    const char* v = value;
    for (; *v != '\0' && *word != '\0'; ++v, ++word) {
      if (std::tolower(static_cast<unsigned char>(*v)) != *word) return false;
    }
    return *v == '\0' && *word == '\0';
  };
  return equals_lowered("true") || equals_lowered("yes") || equals_lowered("1");
}

bool LowAccuracyConvert() noexcept {
  // A function-local static is initialised exactly once, under the runtime's
  // thread-safe guard: a second thread arriving meanwhile waits for it.
  static const bool on = ParseLowAccuracyValue(std::getenv("ZULMathExpLowAccuracyConvert"));
  return on;
}

}  // namespace zulexp_detail
