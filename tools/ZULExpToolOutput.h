// Text helpers of the zulexp tool: formatted appending, the two exact
// number forms it prints, XML escaping, and a file written whole or not at
// all.
#pragma once

#include <cstddef>
#include <string>

// Appends printf-style formatted text.
void Appendf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The shortest decimal that reads back as the same double (std::to_chars):
// "0.1", "-0", "1e+300", "inf", "nan".
std::string ShortestDecimal(double v);

// C99 hexadecimal, exact: "0x1.8p+3".
std::string Hexadecimal(double v);

// `text` with &, <, >, " and ' as XML entities.
std::string XmlEscaped(const std::string& text);

// An upper estimate of the width in pixels of `chars` characters of a
// sans-serif font of `size` pixels: 0.62 em a character, wider than the
// digits and most letters of common fonts, so that text placed by it stays
// inside the picture.
inline double EstimatedTextWidth(std::size_t chars, double size) { return static_cast<double>(chars) * 0.62 * size; }

// Writes `content` to a new file in the folder of `path`, then renames it
// to `path`, so that `path` is either its old self or the whole new
// content.  On failure removes the temporary file and returns false with
// "cannot write PATH: REASON" in `error`.
bool WriteFileAtomically(const std::string& path, const std::string& content, std::string& error);
