// The curve file of `zulexp intersect`: one curve a line,
//
//   segment x1 y1 x2 y2
//   arc x1 y1 xm ym x2 y2 [on|off]     (is_mid_point, on by default)
//   null                               (a null element of the vector)
//
// `#` starts a comment; blank lines are ignored; words are separated by
// spaces or tabs; a line may end in CR LF.  Numbers are decimal or C99
// hexadecimal floats (0x1.8p+3), read with strtod in the C locale: every
// hexadecimal double and every shortest round-trip decimal comes back bit
// for bit.  A number must be the whole word and finite; a nonzero literal
// that underflows to zero is refused too, since it would silently move a
// point.
//
// The reader refuses, with "NAME:LINE: expected ..." and without reading
// further, a line of more than kMaxLineLength bytes and any control byte
// other than tab (a NUL byte or similar: the input is not a text file).
#pragma once

#include <ZULMathExactPredicates.h>

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct ZULExpCurveList {
  // One element per curve line, in file order; empty for a `null` line.
  std::vector<std::unique_ptr<ZULExpObject2D>> curves;
  // The line number of each element.
  std::vector<int> lines;

  // The elements as the intersection functions take them.
  std::vector<ZULExpObject2D*> Pointers() const;
};

constexpr std::size_t kMaxLineLength = 4096;

// Reads the whole stream; `name` prefixes every message.  Returns false
// with `error` set on the first malformed line or a read error; `out` then
// holds the curves read so far.
bool ReadCurves(std::FILE* in, const std::string& name, ZULExpCurveList& out, std::string& error);

// Opens `path` (standard input for "-", named "<stdin>" in messages) and
// reads it.  An unopenable file gives "cannot open PATH: REASON".
bool ReadCurveFile(const std::string& path, ZULExpCurveList& out, std::string& error);
