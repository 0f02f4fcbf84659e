// `zulexp intersect`: argument parsing, the built-in sample, the run, and
// the three output formats.
#include "tools/ZULExpIntersectCommand.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "tools/ZULExpCurveFile.h"
#include "tools/ZULExpIntersectSvg.h"
#include "tools/ZULExpToolOutput.h"

// UsageError prints this after its message. An option added to ParseArgs has to be added by hand
// here and in kIntersectHelp.
const char* const kIntersectUsage =
    "zulexp intersect [FILE | -] [--against FILE2] [--crossings] [--at-extremities] [--sort] [--strict] "
    "[--refined] [--stages LIST] [--stats] [--format table|csv|json] [--hex] [--svg OUT.svg] [--print-sample]";

// The exit codes and the meaning of the columns described here are produced by RunIntersectCommand
// and the three format functions, and have to be changed together with them.
const char* const kIntersectHelp =
    "zulexp intersect: the intersection points of curves read from FILE (standard input for -), each\n"
    "curve with every other one; with --against FILE2, each curve of FILE with each curve of FILE2.\n"
    "Without FILE: the built-in sample drawing, whose picture goes to zulexp-intersect.svg.\n"
    "\n"
    "Curve file: one curve a line,\n"
    "  segment x1 y1 x2 y2\n"
    "  arc x1 y1 xm ym x2 y2 [on|off]   three points of a circle, from (x1, y1) to (x2, y2); on (the\n"
    "                                   default): the arc through (xm, ym), off: the other part\n"
    "  null                             a null element (counts as an index, has no points)\n"
    "'#' starts a comment; blank lines are ignored.  Numbers are decimal or C99 hexadecimal\n"
    "(0x1.8p+3), finite, read exactly as strtod rounds them, so hexadecimal and shortest-decimal\n"
    "output reads back bit for bit.  Curve i is the i-th curve or null line.\n"
    "\n"
    "Options:\n"
    "  --against FILE2    vector against vector: curve1 indexes FILE, curve2 FILE2\n"
    "  --crossings        compute crossing values (compute_crossings)\n"
    "  --at-extremities   crossing values also at curve extremities (crossings_at_extremities)\n"
    "  --sort             order the points along their curves (sort_points)\n"
    "  --strict           overlaps and tangent contacts fail with -1, degenerate curves with -3, and a\n"
    "                     failing pair ends the run; without it a failing pair gives no points\n"
    "  --refined          the refined conversion of exact points to doubles (conversion_flag)\n"
    "  --stages LIST      the cascade stages that may run, any of dynamic,interval,exact separated by\n"
    "                     commas (default all three; an empty LIST switches all off)\n"
    "  --stats            print the statistics of the stages that decided (on standard error with\n"
    "                     --format csv or json, which also gives them in the JSON)\n"
    "  --format F         table (default), csv or json, on standard output\n"
    "  --hex              add each coordinate as C99 hexadecimal\n"
    "  --svg OUT.svg      write the picture (under a temporary name, renamed when complete; not\n"
    "                     written on a negative status)\n"
    "  --print-sample     print the built-in sample as a curve file and stop\n"
    "\n"
    "Each point is listed once, from the lower curve index: curve1, curve2, x, y (the shortest decimal\n"
    "that reads back as the same double), position1 and position2 (0 at extremity1, 1 inside, 2 at\n"
    "extremity2, -2 unknown), crossing (1: curve2 passes from the right of curve1 to its left, or lies\n"
    "on its left at a tangent contact; 0: the other way; -2: not computed), and the flags shared\n"
    "(a defining point of both curves), touching and overlap-end.  The status follows with its meaning.\n"
    "Exit code: 0 success, 1 a negative status, 2 a usage, input or output error.";

namespace {

// The built-in drawing: an L-shaped bracket profile with the contacts a CAD
// drawing is made of.  Every defining point of an arc lies exactly on its
// circle (radius-5 circles through 3-4-5 triangle points), so the fillets
// are exactly tangent to their lines.
const char* const kSample =
    "# zulexp intersect: the built-in sample, an L-shaped bracket profile.\n"
    "# The outer boundary, counterclockwise; consecutive curves share extremities.\n"
    "segment 5 0 70 0          # 0  bottom edge, first part\n"
    "# The second part of the bottom edge overlaps the first from x = 50 to 70.  An\n"
    "# overlap is reported by the second extremities that lie on the other curve: drawn\n"
    "# the other way, both ends of the common part are reported.\n"
    "segment 100 0 50 0        # 1\n"
    "segment 100 0 100 20      # 2\n"
    "segment 100 20 25 20      # 3  top of the horizontal leg\n"
    "arc 25 20 22 21 20 25     # 4  inner fillet, radius 5, tangent to curves 3 and 5\n"
    "segment 20 25 20 80       # 5\n"
    "segment 20 80 0 80        # 6\n"
    "segment 0 80 0 5          # 7\n"
    "arc 0 5 1 2 5 0           # 8  outer fillet, radius 5, tangent to curves 7 and 0\n"
    "# A hole: the circle of centre (60, 10) and radius 5, from two arcs.\n"
    "arc 55 10 60 5 65 10      # 9\n"
    "arc 65 10 60 15 55 10     # 10\n"
    "# A gusset across the inner corner: T-junctions on curves 5 and 3.\n"
    "segment 20 60 60 20       # 11\n"
    "# A line tangent to the hole at (60, 5).\n"
    "segment 50 5 70 5         # 12\n"
    "# The hole's top tangent y = 15 moved down by one ulp (2^-49): it crosses the\n"
    "# hole twice, about 1.3e-7 either side of x = 60.\n"
    "segment 50 0x1.dffffffffffffp+3 70 0x1.dffffffffffffp+3   # 13\n";

// Stands in for a file name in the reader's messages, which would begin `<sample>:LINE:`.
constexpr const char* kSampleName = "<sample>";
// A relative name, so the picture goes to the current directory; it is used when neither FILE nor
// --svg is given.
constexpr const char* kSampleSvg = "zulexp-intersect.svg";

enum class Format { kTable, kCsv, kJson };

// The result of ParseArgs. The has_ flags tell an option that was not given from one given with an
// empty value.
struct Args {
  std::string file, against, svg;
  bool has_file = false, has_against = false, has_svg = false;
  ZULExpIntersectOptions options;
  // Carries data both ways: the stage switches go into the run, and the counters that --stats
  // prints are read from it afterwards.
  ZULExpLazinessControl control;
  bool stats = false, hex = false, print_sample = false;
  Format format = Format::kTable;
};

// Returns the exit code for a usage error, so that ParseArgs can report and return in one
// statement.
int UsageError(const std::string& what) {
  std::fprintf(stderr, "zulexp: %s (usage: %s)\n", what.c_str(), kIntersectUsage);
  return 2;
}

bool ParseStages(const std::string& list, ZULExpLazinessControl& control, std::string& bad) {
  // All stages are switched off first, so the list names exactly those that may run, and a
  // repeated --stages replaces the earlier one. An empty list skips the loop and leaves all three
  // off.
  control.use_dynamic = control.use_interval = control.use_exact = false;
  std::size_t start = 0;
  // start may equal the size, which is how a trailing comma is caught: in `exact,` the second name
  // starts at 6, is empty and is refused. For `exact` start becomes 6, past the size of 5, and the
  // loop ends.
  while (start <= list.size() && !list.empty()) {
    // Without a further comma find gives npos, which min turns into the end of the list.
    const std::size_t comma = std::min(list.find(',', start), list.size());
    const std::string name = list.substr(start, comma - start);
    if (name == "dynamic") control.use_dynamic = true;
    else if (name == "interval") control.use_interval = true;
    else if (name == "exact") control.use_exact = true;
    else {
      bad = name;
      return false;
    }
    start = comma + 1;
  }
  return true;
}

// Returns -1 when the arguments are good, else the exit code.
int ParseArgs(const std::vector<std::string>& args, Args& a) {
  for (std::size_t k = 0; k < args.size(); ++k) {
    std::string word = args[k], value;
    bool has_value = false;
    // Accepts `--name=value` beside `--name value`. The split is at the first '=', so
    // `--svg=a=b.svg` gives the file name a=b.svg.
    if (word.rfind("--", 0) == 0 && word.find('=') != std::string::npos) {
      value = word.substr(word.find('=') + 1);
      word = word.substr(0, word.find('='));
      has_value = true;
    }
    // An option with a value must be listed here as well as handled below; otherwise its value,
    // given as a separate word, would be read as an input file.
    const bool takes_value = word == "--against" || word == "--stages" || word == "--format" || word == "--svg";
    if (takes_value && !has_value) {
      if (k + 1 >= args.size()) return UsageError(word + " needs a value");
      // Takes the next argument as it stands and steps over it, so `--against -` works although
      // the value begins with a dash.
      value = args[++k];
    } else if (!takes_value && has_value) {
      return UsageError(word + " takes no value");
    }
    if (word == "--against") {
      a.against = value;
      a.has_against = true;
    } else if (word == "--svg") {
      if (value.empty()) return UsageError("--svg needs a file name");
      a.svg = value;
      a.has_svg = true;
    } else if (word == "--stages") {
      std::string bad;
      if (!ParseStages(value, a.control, bad)) {
        return UsageError("unknown stage '" + bad + "' in --stages (dynamic, interval, exact)");
      }
    } else if (word == "--format") {
      if (value == "table") a.format = Format::kTable;
      else if (value == "csv") a.format = Format::kCsv;
      else if (value == "json") a.format = Format::kJson;
      else return UsageError("unknown format '" + value + "' (table, csv, json)");
    } else if (word == "--crossings") {
      a.options.compute_crossings = true;
    } else if (word == "--at-extremities") {
      a.options.crossings_at_extremities = true;
    } else if (word == "--sort") {
      a.options.sort_points = true;
    } else if (word == "--strict") {
      a.options.strict = true;
    } else if (word == "--refined") {
      a.options.conversion_flag = true;
    } else if (word == "--stats") {
      a.stats = true;
    } else if (word == "--hex") {
      a.hex = true;
    } else if (word == "--print-sample") {
      a.print_sample = true;
    } else if (word == "-" || word.empty() || word[0] != '-') {
      // A lone dash means standard input, so it counts as a file name and not as an option.
      if (a.has_file) return UsageError("more than one input file ('" + a.file + "', '" + word + "')");
      if (word.empty()) return UsageError("empty input file name");
      a.file = word;
      a.has_file = true;
    } else {
      return UsageError("unknown option '" + word + "'");
    }
  }
  // These checks wait until all arguments are read, because options and files may come in any
  // order.
  if (a.has_against && !a.has_file) return UsageError("--against needs a first FILE");
  if (a.has_against && a.against.empty()) return UsageError("empty file name after --against");
  // The first read would use up standard input and leave nothing for the second.
  if (a.has_against && a.file == "-" && a.against == "-") return UsageError("standard input can be read once");
  return -1;
}

bool ReadSample(ZULExpCurveList& out, std::string& error) {
  // The sample takes the same path as a file. strlen leaves out the final NUL, which the reader
  // would refuse as a control byte. fmemopen wants a non-const pointer, but mode "r" does not
  // write through it.
  std::FILE* f = fmemopen(const_cast<char*>(kSample), std::strlen(kSample), "r");
  if (f == nullptr) {
    error = std::string("cannot read the sample: ") + std::strerror(errno);
    return false;
  }
  const bool ok = ReadCurves(f, kSampleName, out, error);
  std::fclose(f);
  return ok;
}

std::string StatusMeaning(int status) {
  // A status of zero or more is the number of points, so 0 is a success that reads `0 intersection
  // points`.
  if (status >= 0) return std::to_string(status) + (status == 1 ? " intersection point" : " intersection points");
  switch (status) {
    case ZULExpINTERSECT_REFUSED:
      return "refused: with --strict, two curves overlap or touch tangentially, or two points at one "
             "place were met in an ordering";
    case ZULExpINTERSECT_UNDECIDED:
      return "undecided: no enabled stage could decide a predicate";
    case ZULExpINTERSECT_DEGENERATE:
      return "a degenerate curve (a segment with equal extremities or an arc with collinear points)";
    default:
      return "failure while preparing a curve";
  }
}

// Every pair point once: from the lower index's side inside one vector,
// from the first vector's side against a second; ordered by the two indices
// (the points of one pair keep their order), or with `along` in the order
// of each deque, which is the order along its curve.
std::vector<ZULExpIntersectionPoint> Rows(const std::vector<std::deque<ZULExpIntersectionPoint>>& out,
                                          bool inside, bool along) {
  std::vector<ZULExpIntersectionPoint> rows;
  for (std::size_t i = 0; i < out.size(); ++i) {
    for (const ZULExpIntersectionPoint& p : out[i]) {
      // Inside one vector a point of curves 3 and 5 is kept from out[3], where index2 is 5, and
      // dropped from out[5], where index2 is 3. Against a second vector the two indices count
      // different lists, so comparing them would mean nothing and every point is kept.
      if (!inside || p.index2 > i) rows.push_back(p);
    }
  }
  // Must come before the sort, which would regroup the points by index2 and lose their order along
  // the curve.
  if (along) return rows;
  // The sort has to be stable: points of the same pair compare equal, and their order in the deque
  // is to be kept.
  std::stable_sort(rows.begin(), rows.end(), [](const ZULExpIntersectionPoint& l, const ZULExpIntersectionPoint& r) {
    return l.index1 != r.index1 ? l.index1 < r.index1 : l.index2 < r.index2;
  });
  return rows;
}

// `none` is returned when no flag is set, so that the last column of the table is not left blank.
std::string Flags(const ZULExpIntersectionPoint& p, const char* none, const char* separator) {
  std::string s;
  const auto add = [&](bool on, const char* name) {
    if (!on) return;
    if (!s.empty()) s += separator;
    s += name;
  };
  add(p.shared_defining_point, "shared");
  add(p.touching, "touching");
  add(p.overlap_end, "overlap-end");
  return s.empty() ? none : s;
}

std::string JsonString(const std::string& s) {
  std::string j = "\"";
  for (const char ch : s) {
    // With a signed char, bytes above 0x7f would be negative and fall into the control byte
    // branch; as unsigned they pass unchanged, which keeps UTF-8 names intact.
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      j += '\\';
      j += ch;
    } else if (c < 0x20 || c == 0x7f) {
      Appendf(j, "\\u%04x", c);
    } else {
      j += ch;
    }
  }
  return j + "\"";
}

// A JSON number: the shortest decimal, or null for a value JSON cannot
// hold.
std::string JsonNumber(double v) { return std::isfinite(v) ? ShortestDecimal(v) : "null"; }

// `name` is the text shown to the user, for example `<stdin>`, and not necessarily a path that can
// be opened.
struct Input {
  std::string name;
  ZULExpCurveList curves;
};

std::string Table(const std::vector<Input>& inputs, const std::vector<ZULExpIntersectionPoint>& rows, int status,
                  bool hex) {
  std::string t;
  if (inputs.size() == 1) {
    Appendf(t, "%zu curves from %s\n", inputs[0].curves.curves.size(), inputs[0].name.c_str());
  } else {
    Appendf(t, "%zu curves from %s (curve1) against %zu from %s (curve2)\n", inputs[0].curves.curves.size(),
            inputs[0].name.c_str(), inputs[1].curves.curves.size(), inputs[1].name.c_str());
  }
  // After a failed run there are no rows, so the table header is left out too; the caller adds the
  // status line.
  if (status < 0) return t;
  // The widths here and in the hexadecimal header must match those of the row formats below, or
  // the columns no longer line up.
  Appendf(t, "%6s %6s  %-24s %-24s ", "curve1", "curve2", "x", "y");
  if (hex) Appendf(t, "%-24s %-24s ", "x (hex)", "y (hex)");
  Appendf(t, "%9s %9s %8s  %s\n", "position1", "position2", "crossing", "flags");
  for (const ZULExpIntersectionPoint& p : rows) {
    Appendf(t, "%6zu %6zu  %-24s %-24s ", p.index1, p.index2, ShortestDecimal(p.x).c_str(),
            ShortestDecimal(p.y).c_str());
    if (hex) Appendf(t, "%-24s %-24s ", Hexadecimal(p.x).c_str(), Hexadecimal(p.y).c_str());
    Appendf(t, "%9d %9d %8d  %s\n", p.position1, p.position2, p.crossing, Flags(p, "-", ",").c_str());
  }
  return t;
}

std::string Csv(const std::vector<ZULExpIntersectionPoint>& rows, bool hex) {
  // The header and the rows test `hex` separately and must add the two columns at the same place.
  // Without points the result is the header alone.
  std::string t = "curve1,curve2,x,y,";
  if (hex) t += "x_hex,y_hex,";
  t += "position1,position2,crossing,shared_defining_point,touching,overlap_end\n";
  for (const ZULExpIntersectionPoint& p : rows) {
    Appendf(t, "%zu,%zu,%s,%s,", p.index1, p.index2, ShortestDecimal(p.x).c_str(), ShortestDecimal(p.y).c_str());
    if (hex) Appendf(t, "%s,%s,", Hexadecimal(p.x).c_str(), Hexadecimal(p.y).c_str());
    // The flags are three columns of 0 or 1, so no field holds text that would need quoting.
    Appendf(t, "%d,%d,%d,%d,%d,%d\n", p.position1, p.position2, p.crossing, p.shared_defining_point ? 1 : 0,
            p.touching ? 1 : 0, p.overlap_end ? 1 : 0);
  }
  return t;
}

// Taking the array by reference fixes its length at three, so an array of another length does not
// compile.
std::string Counters(const std::uint32_t (&c)[3]) {
  std::string s;
  Appendf(s, "[%u, %u, %u]", static_cast<unsigned>(c[0]), static_cast<unsigned>(c[1]), static_cast<unsigned>(c[2]));
  return s;
}

std::string Json(const std::vector<Input>& inputs, const std::vector<ZULExpIntersectionPoint>& rows, int status,
                 const Args& a) {
  std::string j = "{\n";
  Appendf(j, "  \"status\": %d,\n  \"meaning\": %s,\n  \"inputs\": [", status, JsonString(StatusMeaning(status)).c_str());
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    Appendf(j, "%s{\"name\": %s, \"curves\": %zu}", k ? ", " : "", JsonString(inputs[k].name).c_str(),
            inputs[k].curves.curves.size());
  }
  j += "],\n  \"points\": [";
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const ZULExpIntersectionPoint& p = rows[k];
    // The comma is written before each point but the first, because JSON allows none after the
    // last.
    Appendf(j, "%s\n    {\"curve1\": %zu, \"curve2\": %zu, \"x\": %s, \"y\": %s, ", k ? "," : "", p.index1, p.index2,
            JsonNumber(p.x).c_str(), JsonNumber(p.y).c_str());
    // Hexadecimal values are given as strings, as JSON has no hexadecimal numbers.
    if (a.hex) Appendf(j, "\"x_hex\": \"%s\", \"y_hex\": \"%s\", ", Hexadecimal(p.x).c_str(), Hexadecimal(p.y).c_str());
    Appendf(j,
            "\"position1\": %d, \"position2\": %d, \"crossing\": %d, \"shared_defining_point\": %s, "
            "\"touching\": %s, \"overlap_end\": %s}",
            p.position1, p.position2, p.crossing, p.shared_defining_point ? "true" : "false",
            p.touching ? "true" : "false", p.overlap_end ? "true" : "false");
  }
  // Without points the bracket closes on the same line, giving `[]`.
  j += rows.empty() ? "]" : "\n  ]";
  if (a.stats) {
    // The counters must be read after the run; Json is called once ZULExpIntersect has returned.
    Appendf(j, ",\n  \"statistics\": {\"intersections\": %s, \"crossings\": %s, \"comparisons\": %s}",
            Counters(a.control.intersections).c_str(), Counters(a.control.crossings).c_str(),
            Counters(a.control.comparisons).c_str());
  }
  return j + "\n}\n";
}

// PrintStatistics writes to standard output; with a machine-readable
// format on standard output it is sent to standard error instead.
void PrintStatistics(const ZULExpLazinessControl& control, bool to_stderr) {
  // Text still in the buffer belongs to standard output and has to leave before the descriptor is
  // switched.
  std::fflush(stdout);
  // Keeps a second descriptor for the real standard output; -1 means that nothing was switched and
  // nothing has to be restored.
  const int saved = to_stderr ? dup(STDOUT_FILENO) : -1;
  if (saved >= 0) dup2(STDERR_FILENO, STDOUT_FILENO);
  control.PrintStatistics();
  // Flushes while the descriptor still points at standard error; after the restore the buffered
  // statistics would land among the CSV or JSON.
  std::fflush(stdout);
  if (saved >= 0) {
    // Puts standard output back for whatever is printed later, then closes the copy so that it
    // does not stay open.
    dup2(saved, STDOUT_FILENO);
    close(saved);
  }
}

// Gives a warning but does not stop the run; with --strict the run itself reports the degenerate
// curve by its status.
void WarnDegenerate(const Input& in) {
  for (std::size_t i = 0; i < in.curves.curves.size(); ++i) {
    const ZULExpObject2D* c = in.curves.curves[i].get();
    // A null line gives a null pointer, which has to be skipped before the call.
    if (c != nullptr && c->IsDegenerate()) {
      // Prints both the line and the index, which differ: lines count from 1 and include comments
      // and blank lines, curves count from 0.
      std::fprintf(stderr, "zulexp: warning: %s:%d: curve %zu is degenerate (%s)\n", in.name.c_str(),
                   in.curves.lines[i], i,
                   c->Type() == ZULExpObject2D::Segment ? "its extremities are equal"
                                                        : "its three points are collinear");
    }
  }
}

}  // namespace

int RunIntersectCommand(const std::vector<std::string>& args) {
  Args a;
  // ParseArgs gives -1 when the command should go on; a value of zero or more is the exit code.
  if (const int code = ParseArgs(args, a); code >= 0) return code;
  // The other arguments have been checked by now, so a wrong option is refused even with
  // --print-sample, but no input is read.
  if (a.print_sample) {
    std::fputs(kSample, stdout);
    // The flush makes a write error, such as a full disk, show up in the exit code.
    return std::fflush(stdout) == 0 ? 0 : 2;
  }
  // The second input exists only with --against; every use of inputs[1] below depends on the same
  // flag.
  std::vector<Input> inputs(a.has_against ? 2 : 1);
  std::string error;
  bool ok = true;
  if (a.has_file) {
    inputs[0].name = a.file == "-" ? "<stdin>" : a.file;
    ok = ReadCurveFile(a.file, inputs[0].curves, error);
    // The second file is not opened when the first failed, so `error` still tells about the first.
    if (ok && a.has_against) {
      inputs[1].name = a.against == "-" ? "<stdin>" : a.against;
      ok = ReadCurveFile(a.against, inputs[1].curves, error);
    }
  } else {
    inputs[0].name = "the built-in sample";
    ok = ReadSample(inputs[0].curves, error);
    // An --svg given by the user takes precedence over the default picture name.
    if (!a.has_svg) {
      a.svg = kSampleSvg;
      a.has_svg = true;
    }
  }
  if (!ok) {
    std::fprintf(stderr, "zulexp: %s\n", error.c_str());
    return 2;
  }
  for (const Input& in : inputs) WarnDegenerate(in);
  // Without --strict such a pair leaves no trace in the status, so the user is told before the run
  // that points may be absent.
  if (!a.control.use_exact && !a.options.strict) {
    std::fprintf(stderr, "zulexp: note: without the exact stage a pair that no stage decides gives no points "
                         "(--strict reports it)\n");
  }

  // The rows are taken from out1 alone. With two vectors it already has each point from the side
  // of the first, and out2 just receives the second side.
  std::vector<std::deque<ZULExpIntersectionPoint>> out1, out2;
  const int status = a.has_against ? ZULExpIntersect(inputs[0].curves.Pointers(), inputs[1].curves.Pointers(),
                                                  a.options, a.control, out1, out2)
                                   : ZULExpIntersect(inputs[0].curves.Pointers(), a.options, a.control, out1);
  // A negative status gives no rows, even if the run left points in out1 before it failed.
  const std::vector<ZULExpIntersectionPoint> rows =
      status >= 0 ? Rows(out1, !a.has_against, a.options.sort_points) : std::vector<ZULExpIntersectionPoint>{};

  std::string text;
  if (a.format == Format::kTable) {
    text = Table(inputs, rows, status, a.hex);
    Appendf(text, "status %d: %s\n", status, StatusMeaning(status).c_str());
  } else if (a.format == Format::kCsv) {
    text = Csv(rows, a.hex);
  } else {
    text = Json(inputs, rows, status, a);
  }
  std::fputs(text.c_str(), stdout);
  // The CSV text has no place for the status, so it goes to standard error and standard output
  // stays plain CSV.
  if (a.format == Format::kCsv) std::fprintf(stderr, "zulexp: status %d: %s\n", status, StatusMeaning(status).c_str());
  // In table format the statistics follow the status on standard output; for CSV and JSON they are
  // diverted.
  if (a.stats) PrintStatistics(a.control, a.format != Format::kTable);

  if (a.has_svg && status >= 0) {
    std::vector<ZULExpSvgCurveSet> sets;
    // The sets take the address of the curves in `inputs`, which must not be resized until the
    // picture is built. The labels A and B are used when there are two inputs to tell apart.
    sets.push_back({&inputs[0].curves, a.has_against ? "A" : "", (a.has_against ? "A: " : "curves of ") + inputs[0].name});
    if (a.has_against) sets.push_back({&inputs[1].curves, "B", "B: " + inputs[1].name});
    const std::string title = "zulexp intersect: " + inputs[0].name +
                              (a.has_against ? " against " + inputs[1].name : "") + ", " + StatusMeaning(status);
    // The text has been handed to standard output by now, so a picture that cannot be written
    // changes the exit code to 2 but does not withhold the results.
    if (!WriteFileAtomically(a.svg, IntersectionSvg(sets, rows, title), error)) {
      std::fprintf(stderr, "zulexp: %s\n", error.c_str());
      return 2;
    }
    // Left out for CSV and JSON, where an extra line would spoil the output for a program reading
    // it.
    if (a.format == Format::kTable) std::printf("picture written to %s\n", a.svg.c_str());
  }
  // The flush finds errors in the text still buffered, while ferror remembers one from an earlier
  // write that a later successful flush would hide.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "zulexp: cannot write the output: %s\n", std::strerror(errno));
    return 2;
  }
  // The number of points is not passed on as the exit code: a status of 5 gives 0, and any
  // negative status gives 1.
  return status < 0 ? 1 : 0;
}
