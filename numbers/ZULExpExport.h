// Symbol visibility of the library.  The library is built with hidden
// visibility; ZULEXP_API marks the few classes and functions that callers
// link against.  ZULEXP_HIDDEN keeps a member of an exported class internal.
#pragma once

#define ZULEXP_API __attribute__((visibility("default")))
#define ZULEXP_HIDDEN __attribute__((visibility("hidden")))
