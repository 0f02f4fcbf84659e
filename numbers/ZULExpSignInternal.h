// Sign helpers shared by the exact number types.
#pragma once

#include "numbers/ZULExpSign.h"

namespace zulexp_detail {

// -1 and +1 exchange; 0 and ZULExpSIGNUNKNOWN stay as they are.
inline ZULExpSign_t Negated(ZULExpSign_t s) noexcept {
  if (s == ZULExpPOSITIVE) return ZULExpNEGATIVE;
  if (s == ZULExpNEGATIVE) return ZULExpPOSITIVE;
  return s;
}

}  // namespace zulexp_detail
