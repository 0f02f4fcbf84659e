// The curve-file reader of `zulexp intersect` on arbitrary bytes:
//  - it returns (no crash, no hang, no sanitizer report);
//  - an accepted file holds finite curves only, with increasing line
//    numbers inside the file; printed again one curve a line, in
//    hexadecimal and in shortest round-trip decimal, each text reads back
//    as the same curves, bit for bit (`null`, segment or arc, every
//    coordinate, is_mid_point);
//  - a refused file gives "NAME:LINE: expected ..." with LINE a line of
//    the input, after the lines of the curves read before it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzInput.h"
#include "tools/ZULExpCurveFile.h"
#include "tools/ZULExpToolOutput.h"

namespace {

constexpr const char* kName = "fuzz.txt";

bool Read(const std::string& text, ZULExpCurveList& out, std::string& error) {
  std::string copy = text;
  // fmemopen refuses an empty buffer: an empty file is a temporary one.
  std::FILE* f = copy.empty() ? std::tmpfile() : fmemopen(copy.data(), copy.size(), "r");
  FUZZ_CHECK(f != nullptr);
  const bool ok = ReadCurves(f, kName, out, error);
  std::fclose(f);
  return ok;
}

// The coordinates of a curve in the reader's order.
int Coordinates(const ZULExpObject2D& c, double* v) {
  v[0] = c.extr1_x();
  v[1] = c.extr1_y();
  if (c.Type() == ZULExpObject2D::Arc) {
    const auto& a = static_cast<const ZULExpArc2D&>(c);
    v[2] = a.mid_x();
    v[3] = a.mid_y();
    v[4] = a.extr2_x();
    v[5] = a.extr2_y();
    return 6;
  }
  v[2] = c.extr2_x();
  v[3] = c.extr2_y();
  return 4;
}

// The curves as a curve file, one a line, numbers written by `number`.
std::string Print(const ZULExpCurveList& list, std::string (*number)(double)) {
  std::string text;
  for (const auto& c : list.curves) {
    if (c == nullptr) {
      text += "null\n";
      continue;
    }
    double v[6];
    const int n = Coordinates(*c, v);
    text += n == 6 ? "arc" : "segment";
    for (int k = 0; k < n; ++k) text += " " + number(v[k]);
    if (n == 6) text += static_cast<const ZULExpArc2D&>(*c).is_mid_point() ? " on" : " off";
    text += "\n";
  }
  return text;
}

bool SameCurves(const ZULExpCurveList& a, const ZULExpCurveList& b) {
  if (a.curves.size() != b.curves.size()) return false;
  for (std::size_t k = 0; k < a.curves.size(); ++k) {
    const ZULExpObject2D* p = a.curves[k].get();
    const ZULExpObject2D* q = b.curves[k].get();
    if ((p == nullptr) != (q == nullptr)) return false;
    if (p == nullptr) continue;
    if (p->Type() != q->Type()) return false;
    double u[6], v[6];
    const int n = Coordinates(*p, u);
    Coordinates(*q, v);
    for (int i = 0; i < n; ++i) {
      if (!zulexp_fuzz::SameBits(u[i], v[i])) return false;
    }
    if (n == 6 && static_cast<const ZULExpArc2D&>(*p).is_mid_point() !=
                      static_cast<const ZULExpArc2D&>(*q).is_mid_point())
      return false;
  }
  return true;
}

// Digits from `at` up to the next ':'; -1 when there are none or another
// byte comes first.
long LineNumber(const std::string& s, std::size_t at) {
  long n = 0;
  std::size_t k = at;
  for (; k < s.size() && s[k] >= '0' && s[k] <= '9' && k < at + 9; ++k) n = 10 * n + (s[k] - '0');
  if (k == at || k >= s.size() || s[k] != ':') return -1;
  return n;
}

const std::string* g_input = nullptr;
const std::string* g_error = nullptr;

void Describe() {
  if (g_input != nullptr) {
    std::fprintf(stderr, "input (%zu bytes):", g_input->size());
    for (const unsigned char c : *g_input) std::fprintf(stderr, " %02x", c);
    std::fprintf(stderr, "\n");
  }
  if (g_error != nullptr) std::fprintf(stderr, "message: %s\n", g_error->c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  long lines = 1;
  for (const char c : input) lines += c == '\n';

  ZULExpCurveList list;
  std::string error;
  g_input = &input;
  g_error = &error;
  zulexp_fuzz::g_describe = Describe;
  const bool ok = Read(input, list, error);
  FUZZ_CHECK(list.lines.size() == list.curves.size());
  for (std::size_t k = 0; k < list.lines.size(); ++k) {
    FUZZ_CHECK(list.lines[k] >= 1 && list.lines[k] <= lines);
    if (k > 0) FUZZ_CHECK(list.lines[k] > list.lines[k - 1]);
  }
  if (!ok) {
    const std::string prefix = std::string(kName) + ":";
    FUZZ_CHECK(error.compare(0, prefix.size(), prefix) == 0);
    const long line = LineNumber(error, prefix.size());
    FUZZ_CHECK(line >= 1 && line <= lines);
    FUZZ_CHECK(list.lines.empty() || list.lines.back() < line);
    const std::string rest = ": expected ";
    const std::size_t after = prefix.size() + std::to_string(line).size();
    FUZZ_CHECK(error.compare(after, rest.size(), rest) == 0);
    return 0;
  }
  FUZZ_CHECK(error.empty());
  for (const auto& c : list.curves) {
    if (c == nullptr) continue;
    double v[6];
    const int n = Coordinates(*c, v);
    for (int i = 0; i < n; ++i) FUZZ_CHECK(std::isfinite(v[i]));
  }
  for (std::string (*number)(double) : {&Hexadecimal, &ShortestDecimal}) {
    const std::string text = Print(list, number);
    ZULExpCurveList again;
    std::string again_error;
    g_error = &again_error;
    FUZZ_CHECK(Read(text, again, again_error));
    FUZZ_CHECK(SameCurves(list, again));
    g_error = &error;
  }
  return 0;
}
