// zulexp: command-line demonstrations of the exact predicates.
//
//   zulexp [grid] [--output FILE] [--size N]
//
// grid (the default): the near-degenerate orientation grid
// p = (0.5 + i 2^-53, 0.5 + j 2^-53), 0 <= i, j < N (N = 256), against
// q = (12, 12) and r = (24, 24).  Prints how many naive double signs are
// wrong, how many the adaptive ZULExpShewchuk::orient2d gets wrong (none),
// how many points each cascade stage decided (the counters of the controlled
// cascade), and the time taken, and
// writes an SVG of the naive and the exact sign maps side by side.
#include <ZULMathExactPredicates.h>

#include "curves/ZULExpLazyEvaluationInternal.h"

#include <cerrno>
#include <cfenv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage = "usage: zulexp [grid] [--output FILE] [--size N]";

// Defaults used when main sees no flags; a size given by flag has passed ParseSize, so RunGrid can
// rely on 1 to 4096.
struct Options {
  std::string output = "zulexp-grid.svg";
  int size = 256;
};

// Plain double evaluation of the same determinant as the exact orientation.
int NaiveOrientation(const ZULExpPoint2D& p0, const ZULExpPoint2D& p1, const ZULExpPoint2D& p2) {
  // The subtractions round before the products are formed. With i = 1, j = 0, 12 - (0.5 + 2^-53)
  // rounds to nearest as 11.5, since doubles there are 2^-49 apart, and 24 - (0.5 + 2^-53) gives
  // 23.5; both products are then 270.25 and d is 0, although the point lies off the line.
  const double d = (p1.x - p0.x) * (p2.y - p0.y) - (p1.y - p0.y) * (p2.x - p0.x);
  return (d > 0) - (d < 0);
}

// Indices into control.comparisons, so the values must keep the order in which the cascade counts
// its stages.
enum Stage { kFilter = 0, kInterval = 1, kExact = 2 };

// The orientation through the controlled cascade, all stages on: the sign,
// and in control.comparisons one more decision for the stage that decided.
int ControlledOrientation(const ZULExpPoint2D& p0, const ZULExpPoint2D& p1, const ZULExpPoint2D& p2,
                          ZULExpLazinessControl& control) {
  // A fresh computation for each point; only control outlives the call, which is how the counts
  // add up over the whole grid.
  ZULExpOrientationComputation c(p0, p1, p2);
  zulexp_detail::LazyPlainStep<ZULExpOrientationComputation> step(c);
  return ZULExpControlledLazyEvaluation(step, control, control.comparisons);
}

// The legend text in WriteSvg names these colours, so change both together.
const char* Colour(int sign) { return sign > 0 ? "#d7301f" : sign < 0 ? "#2b8cbe" : "#f0f0f0"; }

// One map: cell (i, j) at column i, row N-1-j (so j grows upward); runs of
// equal signs along a row become one rectangle.
void WriteMap(std::FILE* f, const std::vector<int>& signs, int n, int x0, int cell, const char* caption) {
  for (int j = 0; j < n; ++j) {
    // SVG y grows downward, hence the flip: with n = 256 and cell = 2, j = 0 lands at y = 510 and
    // j = 255 at y = 0.
    const int y = (n - 1 - j) * cell;
    for (int i = 0; i < n;) {
      const int s = signs[static_cast<size_t>(j) * n + i];
      // Starting at i + 1 makes each run at least one cell wide, so the outer loop always
      // advances. Signs 1, 1, 0 from i = 0 give k = 2 and a rectangle 2 * cell wide.
      int k = i + 1;
      while (k < n && signs[static_cast<size_t>(j) * n + k] == s) ++k;
      std::fprintf(f, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"%s\"/>\n", x0 + i * cell, y,
                   (k - i) * cell, cell, Colour(s));
      i = k;
    }
  }
  // The caption is written unescaped, so it must not contain markup characters such as < or &.
  std::fprintf(f, "<text x=\"%d\" y=\"%d\" font-family=\"sans-serif\" font-size=\"14\">%s</text>\n", x0,
               n * cell + 20, caption);
}

bool WriteSvg(const std::string& path, const std::vector<int>& naive, const std::vector<int>& exact, int n,
              long wrong) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  // For n = 256 a side is 512 pixels and the image 2 * 512 + 24 = 1048 wide; the 50 extra pixels
  // of height hold the caption at side + 20 and the legend at side + 42.
  const int cell = n <= 256 ? 2 : 1, side = n * cell, gap = 24;
  std::fprintf(f, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\">\n", 2 * side + gap,
               side + 50);
  WriteMap(f, naive, n, 0, cell, ("naive doubles (" + std::to_string(wrong) + " wrong)").c_str());
  WriteMap(f, exact, n, side + gap, cell, "ZULExpOrientation (exact)");
  std::fprintf(f,
               "<text x=\"0\" y=\"%d\" font-family=\"sans-serif\" font-size=\"11\">red: left, blue: right, "
               "grey: collinear</text>\n</svg>\n",
               side + 42);
  // The error flag must be read while the stream is still open. fclose stands first in the return
  // so that it runs even after a failed write, and its own result catches errors in the final
  // flush.
  const bool ok = std::ferror(f) == 0;
  return std::fclose(f) == 0 && ok;
}

int RunGrid(const Options& opt) {
  const int n = opt.size;
  const ZULExpPoint2D q(12, 12), r(24, 24);
  std::vector<ZULExpPoint2D> pts;
  pts.reserve(static_cast<size_t>(n) * n);
  for (int j = 0; j < n; ++j) {
    // Both sums are exact, because doubles in [0.5, 1) are 2^-53 apart. With j outermost, point
    // (i, j) gets index j * n + i, the layout WriteMap reads.
    for (int i = 0; i < n; ++i) pts.emplace_back(0.5 + i * 0x1p-53, 0.5 + j * 0x1p-53);
  }
  // Sized before the clock starts, so allocation stays out of the timings; comparing the results
  // also waits until after t3.
  std::vector<int> naive(pts.size()), exact(pts.size()), adaptive(pts.size());
  using Clock = std::chrono::steady_clock;
  const auto t0 = Clock::now();
  for (size_t k = 0; k < pts.size(); ++k) naive[k] = NaiveOrientation(pts[k], q, r);
  const auto t1 = Clock::now();
  for (size_t k = 0; k < pts.size(); ++k) exact[k] = ZULExpOrientation(pts[k], q, r);
  const auto t2 = Clock::now();
  const double qd[2] = {q.x, q.y}, rd[2] = {r.x, r.y};
  for (size_t k = 0; k < pts.size(); ++k) {
    const double pd[2] = {pts[k].x, pts[k].y};
    const double v = ZULExpShewchuk::orient2d(pd, qd, rd);
    adaptive[k] = (v > 0) - (v < 0);
  }
  const auto t3 = Clock::now();
  long adaptive_wrong = 0;
  for (size_t k = 0; k < pts.size(); ++k) adaptive_wrong += adaptive[k] != exact[k];
  // signs is indexed by sign + 1: 0 for right, 1 for collinear, 2 for left. The true determinant
  // is 12 (j - i) 2^-53, so n = 256 should give 256 collinear points and 32640 on each side.
  long wrong = 0, signs[3] = {0, 0, 0}, controlled_wrong = 0;
  ZULExpLazinessControl control;
  for (size_t k = 0; k < pts.size(); ++k) {
    wrong += naive[k] != exact[k];
    controlled_wrong += ControlledOrientation(pts[k], q, r, control) != exact[k];
    ++signs[exact[k] + 1];
  }
  // A disagreement here ends the run before any statistics or file are written, whereas
  // adaptive_wrong is only printed and leaves the exit code alone.
  if (controlled_wrong != 0) {
    std::fprintf(stderr, "zulexp: the controlled cascade disagrees on %ld points\n", controlled_wrong);
    return 1;
  }
  const std::uint32_t* stages = control.comparisons;
  const double naive_ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
  const double exact_ms = std::chrono::duration<double, std::milli>(t2 - t1).count();
  const double adaptive_ms = std::chrono::duration<double, std::milli>(t3 - t2).count();
  std::printf("orientation grid: %zu points p = (0.5 + i*2^-53, 0.5 + j*2^-53), q = (12, 12), r = (24, 24)\n",
              pts.size());
  std::printf("exact signs: %ld left, %ld collinear, %ld right\n", signs[2], signs[1], signs[0]);
  std::printf("naive double signs wrong: %ld of %zu\n", wrong, pts.size());
  std::printf("ZULExpShewchuk::orient2d signs wrong: %ld of %zu\n", adaptive_wrong, pts.size());
  std::printf("decided by stage: filter %lu, interval %lu, exact %lu\n",
              static_cast<unsigned long>(stages[kFilter]), static_cast<unsigned long>(stages[kInterval]),
              static_cast<unsigned long>(stages[kExact]));
  std::printf("time: naive %.3f ms, ZULExpOrientation %.3f ms, ZULExpShewchuk::orient2d %.3f ms\n", naive_ms,
              exact_ms, adaptive_ms);
  if (!WriteSvg(opt.output, naive, exact, n, wrong)) {
    std::fprintf(stderr, "zulexp: cannot write %s: %s\n", opt.output.c_str(), std::strerror(errno));
    return 1;
  }
  std::printf("sign maps written to %s\n", opt.output.c_str());
  return 0;
}

bool ParseSize(const char* s, int& out) {
  char* end = nullptr;
  // strtol sets errno on overflow but never clears it, so a stale value would reject good input.
  errno = 0;
  const long v = std::strtol(s, &end, 10);
  // end == s means no digits were read, and *end catches trailing text such as "12x". On failure
  // out keeps its old value.
  if (errno != 0 || end == s || *end != '\0' || v < 1 || v > 4096) return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  int i = 1;
  // The word is accepted only as the first argument; anywhere else it is reported as unknown.
  if (i < argc && std::strcmp(argv[i], "grid") == 0) ++i;
  for (; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-h" || a == "--help") {
      std::printf("%s\n", kUsage);
      return 0;
    }
    if (a == "-o" || a == "--output" || a == "--size") {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "zulexp: %s needs a value (%s)\n", a.c_str(), kUsage);
        return 2;
      }
      // Takes the next argument whatever it looks like, even one starting with a dash. If an
      // option is repeated, the last value wins.
      const char* v = argv[++i];
      if (a == "--size") {
        if (!ParseSize(v, opt.size)) {
          std::fprintf(stderr, "zulexp: bad value for --size: '%s' (an integer from 1 to 4096)\n", v);
          return 2;
        }
      } else {
        if (*v == '\0') {
          std::fprintf(stderr, "zulexp: empty output path\n");
          return 2;
        }
        opt.output = v;
      }
      continue;
    }
    std::fprintf(stderr, "zulexp: unknown argument '%s' (%s)\n", a.c_str(), kUsage);
    return 2;
  }
  // Exit codes: 2 for bad arguments, 1 for a failed run, 0 for success or help.
  return RunGrid(opt);
}
