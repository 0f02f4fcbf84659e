// Arithmetic on signs, shared by the number types and the algebraic-number
// templates.
#pragma once

#include "numbers/ZULExpSign.h"

namespace zulexp_detail {

// -s for a decided sign (-1 and +1 exchange, 0 stays 0); ZULExpSIGNUNKNOWN
// stays as it is.
inline ZULExpSign_t Negate(ZULExpSign_t s) noexcept {
  return s == ZULExpSIGNUNKNOWN ? s : static_cast<ZULExpSign_t>(-static_cast<int>(s));
}

// Product of two decided signs (0 if either is 0).
inline ZULExpSign_t SignProduct(ZULExpSign_t s, ZULExpSign_t t) noexcept {
  return static_cast<ZULExpSign_t>(static_cast<int>(s) * static_cast<int>(t));
}

}  // namespace zulexp_detail
