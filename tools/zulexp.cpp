// zulexp: command-line demonstrations of the exact predicates.
//
//   zulexp [intersect] [FILE | -] [options]   (the default command)
//   zulexp grid [--output FILE] [--size N]
//
// intersect: the intersection points of curves read from a file, or of the
// built-in sample drawing; see ZULExpIntersectCommand.h.
//
// grid: the near-degenerate orientation grid
// p = (0.5 + i 2^-53, 0.5 + j 2^-53), 0 <= i, j < N (N = 256), against
// q = (12, 12) and r = (24, 24).  Prints how many naive double signs are
// wrong, how many the adaptive ZULExpShewchuk::orient2d gets wrong (none),
// how many points each cascade stage decided (the counters of the controlled
// cascade), and the time taken, and
// writes an SVG of the naive and the exact sign maps side by side.
#include <ZULMathExactPredicates.h>

#include "curves/ZULExpLazyEvaluationInternal.h"
#include "tools/ZULExpIntersectCommand.h"
#include "tools/ZULExpToolOutput.h"

#include <algorithm>
#include <cerrno>
#include <cfenv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kGridUsage = "zulexp grid [--output FILE] [--size N]";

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
void WriteMap(std::string& svg, const std::vector<int>& signs, int n, int x0, int y0, int cell,
              const std::string& caption) {
  for (int j = 0; j < n; ++j) {
    const int y = y0 + (n - 1 - j) * cell;
    for (int i = 0; i < n;) {
      const int s = signs[static_cast<size_t>(j) * n + i];
      int k = i + 1;
      while (k < n && signs[static_cast<size_t>(j) * n + k] == s) ++k;
      Appendf(svg, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"%s\"/>\n", x0 + i * cell, y,
              (k - i) * cell, cell, Colour(s));
      i = k;
    }
  }
  Appendf(svg, "<text x=\"%d\" y=\"%d\" font-family=\"sans-serif\" font-size=\"14\">%s</text>\n", x0,
          y0 + n * cell + 20, caption.c_str());
}

// The two maps side by side with their captions under them and the legend
// below, inside a margin; a caption wider than its map widens the map's
// column, so that no text reaches the picture's edge.
std::string GridSvg(const std::vector<int>& naive, const std::vector<int>& exact, int n, long wrong) {
  const int cell = n <= 256 ? 2 : 1, side = n * cell, gap = 24, margin = 16;
  const std::string caption1 = "naive doubles (" + std::to_string(wrong) + " wrong)";
  const std::string caption2 = "ZULExpOrientation (exact)";
  const std::string legend = "red: left, blue: right, grey: collinear";
  const auto column = [&](const std::string& caption) {
    return std::max(side, static_cast<int>(std::ceil(EstimatedTextWidth(caption.size(), 14))));
  };
  const int x1 = margin, x2 = x1 + column(caption1) + gap;
  const int width = std::max(x2 + column(caption2),
                             margin + static_cast<int>(std::ceil(EstimatedTextWidth(legend.size(), 11)))) +
                    margin;
  const int height = margin + side + 50 + margin;
  std::string svg;
  Appendf(svg, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\">\n",
          width, height, width, height);
  Appendf(svg, "<rect x=\"0\" y=\"0\" width=\"%d\" height=\"%d\" fill=\"white\"/>\n", width, height);
  WriteMap(svg, naive, n, x1, margin, cell, caption1);
  WriteMap(svg, exact, n, x2, margin, cell, caption2);
  Appendf(svg, "<text x=\"%d\" y=\"%d\" font-family=\"sans-serif\" font-size=\"11\">%s</text>\n</svg>\n", margin,
          margin + side + 42, legend.c_str());
  return svg;
}

int RunGrid(const Options& opt) {
  const int n = opt.size;
  const ZULExpPoint2D q(12, 12), r(24, 24);
  std::vector<ZULExpPoint2D> pts;
  pts.reserve(static_cast<size_t>(n) * n);
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) pts.emplace_back(0.5 + i * 0x1p-53, 0.5 + j * 0x1p-53);
  }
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
  long wrong = 0, signs[3] = {0, 0, 0}, controlled_wrong = 0;
  ZULExpLazinessControl control;
  for (size_t k = 0; k < pts.size(); ++k) {
    wrong += naive[k] != exact[k];
    controlled_wrong += ControlledOrientation(pts[k], q, r, control) != exact[k];
    ++signs[exact[k] + 1];
  }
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
  std::string error;
  if (!WriteFileAtomically(opt.output, GridSvg(naive, exact, n, wrong), error)) {
    std::fprintf(stderr, "zulexp: %s\n", error.c_str());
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

void PrintHelp() {
  std::printf("usage: zulexp [intersect] [FILE | -] [options]   (intersect is the default command)\n"
              "       %s\n       zulexp --help\n\n%s\n\n"
              "zulexp grid: the orientation of the points (0.5 + i*2^-53, 0.5 + j*2^-53), 0 <= i, j < N\n"
              "(N = 256 unless --size), against (12, 12) and (24, 24): how many signs naive doubles get wrong,\n"
              "which cascade stage decided, and an SVG of both sign maps (--output, default zulexp-grid.svg).\n",
              kGridUsage, kIntersectHelp);
}

int RunGridCommand(int argc, char** argv, int i) {
  Options opt;
  for (; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-o" || a == "--output" || a == "--size") {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "zulexp: %s needs a value (usage: %s)\n", a.c_str(), kGridUsage);
        return 2;
      }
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
    std::fprintf(stderr, "zulexp: unknown argument '%s' (usage: %s)\n", a.c_str(), kGridUsage);
    return 2;
  }
  return RunGrid(opt);
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
      PrintHelp();
      return 0;
    }
  }
  if (argc > 1 && std::strcmp(argv[1], "grid") == 0) return RunGridCommand(argc, argv, 2);
  const int first = argc > 1 && std::strcmp(argv[1], "intersect") == 0 ? 2 : 1;
  return RunIntersectCommand(std::vector<std::string>(argv + first, argv + argc));
}
