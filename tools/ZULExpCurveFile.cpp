// The reader of the curve file: a byte loop that splits lines and checks
// length and control bytes before anything is parsed, then a parser of one
// line into words and numbers.
#include "tools/ZULExpCurveFile.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// A word of the input as a message shows it: quoted, bytes outside
// printable ASCII as \xNN, long words cut.
std::string Quoted(std::string_view word) {
  // The limit counts bytes of the word, not characters of the message: an escaped byte takes four
  // characters, so 40 of them give 160.
  constexpr std::size_t kShown = 40;
  std::string s = "'";
  for (std::size_t k = 0; k < word.size() && k < kShown; ++k) {
    // Where char is signed, a byte such as 0xff would be negative and print as ffffffff without
    // this conversion.
    const unsigned char c = static_cast<unsigned char>(word[k]);
    if (c >= 0x20 && c < 0x7f) {
      s += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      s += hex;
    }
  }
  if (word.size() > kShown) s += "...";
  return s + "'";
}

// The returned views point into the caller's line and are valid only until that line changes.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t k = 0;
  while (k < line.size()) {
    while (k < line.size() && (line[k] == ' ' || line[k] == '\t')) ++k;
    const std::size_t start = k;
    while (k < line.size() && line[k] != ' ' && line[k] != '\t') ++k;
    // Blanks at the end of a line leave start equal to k, and no empty word is added.
    if (k > start) words.push_back(line.substr(start, k - start));
  }
  return words;
}

// Made anew for each line by ReadCurves. It keeps references to the name and the error text, so it
// must not outlive them.
class LineParser {
 public:
  LineParser(const std::string& name, int line, std::string& error) : name_(name), line_(line), error_(error) {}

  // Parses one line (comment already cut); appends at most one element.
  bool Parse(std::string_view text, ZULExpCurveList& out) {
    const std::vector<std::string_view> w = Words(text);
    // A blank line, or one holding just a comment, succeeds without adding an element.
    if (w.empty()) return true;
    if (w[0] == "null") {
      if (w.size() > 1) return Fail("expected nothing after 'null', found " + Quoted(w[1]));
      Append(out, nullptr);
      return true;
    }
    if (w[0] == "segment") {
      static const char* const kNames[] = {"x1", "y1", "x2", "y2"};
      double v[4];
      // The element is appended after all its numbers have passed, so a refused line leaves
      // nothing in the list.
      if (!Numbers(w, "segment", kNames, 4, w.size() - 1, v)) return false;
      Append(out, std::make_unique<ZULExpSegment2D>(v[0], v[1], v[2], v[3]));
      return true;
    }
    if (w[0] == "arc") {
      static const char* const kNames[] = {"x1", "y1", "xm", "ym", "x2", "y2"};
      std::size_t count = w.size() - 1;
      bool is_mid_point = true;
      // The flag is taken off before the count is checked, so `arc 1 2 3 4 5 on` is reported as
      // having 5 numbers, not 6.
      if (count > 0 && (w.back() == "on" || w.back() == "off")) {
        is_mid_point = w.back() == "on";
        --count;
      } else if (count == 7) {
        // A seventh word that is neither flag is reported as a bad flag; other wrong counts are
        // left to Numbers.
        return Fail("expected 'on' or 'off' after the 6 numbers of 'arc', found " + Quoted(w.back()));
      }
      double v[6];
      if (!Numbers(w, "arc", kNames, 6, count, v)) return false;
      Append(out, std::make_unique<ZULExpArc2D>(v[0], v[1], v[2], v[3], v[4], v[5], is_mid_point));
      return true;
    }
    return Fail("expected 'segment', 'arc' or 'null', found " + Quoted(w[0]));
  }

 private:
  // Returns false so that a caller can fail and return in one statement.
  bool Fail(const std::string& what) {
    error_ = name_ + ":" + std::to_string(line_) + ": " + what;
    return false;
  }

  // The two vectors grow together, null elements included, so lines[i] is the line of curves[i].
  void Append(ZULExpCurveList& out, std::unique_ptr<ZULExpObject2D> curve) {
    out.curves.push_back(std::move(curve));
    out.lines.push_back(line_);
  }

  // Words 1 .. count of `w` as the `expected` numbers named `names`.
  bool Numbers(const std::vector<std::string_view>& w, const char* keyword, const char* const* names,
               std::size_t expected, std::size_t count, double* v) {
    // This check also guarantees that w[k + 1] exists in the loop below.
    if (count != expected) {
      return Fail("expected " + std::to_string(expected) + " numbers after '" + keyword + "', found " +
                  std::to_string(count));
    }
    for (std::size_t k = 0; k < expected; ++k) {
      if (!Number(w[k + 1], keyword, names[k], v[k])) return false;
    }
    return true;
  }

  bool Number(std::string_view word, const char* keyword, const char* coordinate, double& v) {
    // strtod needs a terminated string, and the view ends in the middle of a line.
    const std::string s(word);
    const std::string where = std::string(coordinate) + " of '" + keyword + "'";
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old value must be
    // removed first.
    errno = 0;
    v = std::strtod(s.c_str(), &end);
    const bool range = errno == ERANGE;
    // The first test catches a word with no number at its start, the second one with something
    // left over: `4x` stops at x, `1,5` at the comma and `0x` after its zero.
    if (end == s.c_str() || *end != '\0') return Fail("expected a number for " + where + ", found " + Quoted(word));
    // Catches a typed nan or infinity as well as an overflow; range tells them apart, as for
    // 1e999.
    if (!std::isfinite(v)) {
      return Fail("expected a finite number for " + where + ", found " + Quoted(word) +
                  (range ? " (beyond the double range)" : ""));
    }
    // A range error with a nonzero result, as a subnormal may give, is accepted; 1e-400 becomes 0
    // and is refused, while a written 0 raises no range error.
    if (range && v == 0) {
      return Fail("expected a number for " + where + " that does not underflow to zero, found " + Quoted(word));
    }
    return true;
  }

  const std::string& name_;
  const int line_;
  std::string& error_;
};

std::string LinePrefix(const std::string& name, int line) { return name + ":" + std::to_string(line) + ": "; }

}  // namespace

// The pointers are borrowed: the list must outlive them and keep its elements.
std::vector<ZULExpObject2D*> ZULExpCurveList::Pointers() const {
  std::vector<ZULExpObject2D*> p;
  p.reserve(curves.size());
  for (const auto& c : curves) p.push_back(c.get());
  return p;
}

// Appends to `out` without clearing it and leaves the stream open for the caller to close.
bool ReadCurves(std::FILE* in, const std::string& name, ZULExpCurveList& out, std::string& error) {
  std::string line;
  line.reserve(256);
  int number = 1;
  bool comment = false;  // past a '#' on this line: bytes are kept out of the words
  std::size_t comment_at = 0;
  for (;;) {
    const int c = std::getc(in);
    // End of file ends a line like a newline does, so a last line without one is still parsed.
    if (c == EOF || c == '\n') {
      // Tested before parsing, so that a line cut short by a read error is not taken for a
      // complete one.
      if (c == EOF && std::ferror(in)) {
        error = "cannot read " + name + ": " + std::strerror(errno);
        return false;
      }
      std::string_view text(line);
      if (comment) text = text.substr(0, comment_at);
      // A CR ends a line of a CR LF file; anywhere else it is refused below.
      if (!comment && !text.empty() && text.back() == '\r') text.remove_suffix(1);
      if (!LineParser(name, number, error).Parse(text, out)) return false;
      if (c == EOF) return true;
      line.clear();
      comment = false;
      ++number;
      continue;
    }
    // Tested before the byte is added: a line may hold exactly 4096 bytes, and the next byte other
    // than a newline is refused. This also bounds the memory one line can take.
    if (line.size() >= kMaxLineLength) {
      error = LinePrefix(name, number) + "expected a line of at most " + std::to_string(kMaxLineLength) +
              " bytes, found a longer one";
      return false;
    }
    // Looks one byte ahead and puts it back; one byte is what ungetc guarantees. A CR just before
    // end of file is accepted too.
    const bool cr_before_newline = c == '\r' && [&] {
      const int next = std::getc(in);
      if (next != EOF) std::ungetc(next, in);
      return next == '\n' || next == EOF;
    }();
    // getc gives bytes above 0x7f as positive values, so UTF-8 text passes this test.
    if ((c < 0x20 && c != '\t' && !cr_before_newline) || c == 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02x", c);
      error = LinePrefix(name, number) + "expected text, found the control byte " + hex + " (not a curve file?)";
      return false;
    }
    // The first '#' fixes the cut, even directly after a word; later ones are plain comment bytes.
    if (c == '#' && !comment) {
      comment = true;
      comment_at = line.size();
    }
    // Comment bytes are stored too, since line.size() is what the length limit is measured
    // against.
    line += static_cast<char>(c);
  }
}

bool ReadCurveFile(const std::string& path, ZULExpCurveList& out, std::string& error) {
  if (path == "-") return ReadCurves(stdin, "<stdin>", out, error);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  // The reason for a read error is already in `error` when fclose runs, so a change of errno there
  // does no harm.
  const bool ok = ReadCurves(f, path, out, error);
  std::fclose(f);
  return ok;
}
