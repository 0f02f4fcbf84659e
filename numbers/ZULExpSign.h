// The result of every sign decision of the library.
#pragma once

#include <cstdint>

// ZULExpSIGNUNKNOWN is produced only by a filtered number type (the dynamic
// filter or an interval) that cannot decide; it sends a cascade to its next
// stage and is never an error.  Exact number types answer -1, 0 or +1 for
// every number that has been given a value.  Negate only decided signs.
enum ZULExpSign_t : std::int32_t {
  ZULExpSIGNUNKNOWN = -2,
  ZULExpNEGATIVE = -1,
  ZULExpZERO = 0,
  ZULExpPOSITIVE = 1,
};
