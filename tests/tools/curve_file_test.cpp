// The curve file reader of `zulexp intersect`: what it accepts (exactly,
// bit for bit) and the message of every refusal.
#include "tools/ZULExpCurveFile.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

namespace {

using namespace std::string_literals;

// The list owns the parsed curves, so references taken from it in the tests stay valid as long as
// the Parsed object lives, well after the stream is closed.
struct Parsed {
  bool ok;
  std::string error;
  ZULExpCurveList list;
};

// Runs the reader on `text` through a memory stream, the path a file takes.
Parsed Parse(const std::string& text) {
  Parsed p{false, "", {}};
  std::string copy = text;
  // The size is passed explicitly, so a NUL byte inside the text reaches the reader as an ordinary
  // byte instead of ending the input.
  std::FILE* f = fmemopen(copy.empty() ? nullptr : copy.data(), copy.size(), "r");
  // An empty text is read from an empty temporary file, where the first getc gives end of file, so
  // no zero-length memory buffer has to be read.
  if (copy.empty()) f = std::tmpfile();
  EXPECT_NE(f, nullptr);
  p.ok = ReadCurves(f, "t.txt", p.list, p.error);
  std::fclose(f);
  return p;
}

// Comparing with == would not do here: it takes 0.0 and -0.0 for equal, and the sign of zero is
// part of what has to survive.
bool SameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

TEST(CurveFile, ReadsCurvesNullsCommentsAndLineNumbers) {
  // The text mixes the accepted line forms: a blank line, tabs around a word, a CR before the
  // newline, bytes above 0x7f in a comment, and a last line ended by end of file instead of a
  // newline.
  const Parsed p = Parse(
      "# a drawing\n"
      "\n"
      "segment 0 1 2 3   # trailing comment\n"
      "\tnull\t\r\n"
      "arc 0 0 1 1 2 0\n"
      "   # indented comment with UTF-8: \xc3\xa9\n"
      "arc -1 0 0 1 1 0 off\n"
      "arc 0x1.8p+3 .5 5. -0 +2 1e1 on#no space before the comment");
  ASSERT_TRUE(p.ok) << p.error;
  const auto& c = p.list.curves;
  // An ASSERT stops the test here, since the indexing below would run past the end of a shorter
  // vector.
  ASSERT_EQ(c.size(), 5u);
  EXPECT_EQ(p.list.lines, (std::vector<int>{3, 4, 5, 7, 8}));
  ASSERT_EQ(c[0]->Type(), ZULExpObject2D::Segment);
  EXPECT_EQ(c[0]->extr2_x(), 2.0);
  EXPECT_EQ(c[0]->extr2_y(), 3.0);
  EXPECT_EQ(c[1], nullptr);
  const auto& on = static_cast<const ZULExpArc2D&>(*c[2]);
  ASSERT_EQ(on.Type(), ZULExpObject2D::Arc);
  EXPECT_TRUE(on.is_mid_point());
  EXPECT_FALSE(static_cast<const ZULExpArc2D&>(*c[3]).is_mid_point());
  const auto& forms = static_cast<const ZULExpArc2D&>(*c[4]);
  // 0x1.8p+3 is 1.5 times 2^3, hence 12. The other words of that line try a missing digit before
  // or after the point, a signed zero, a plus sign and an exponent.
  EXPECT_EQ(forms.extr1_x(), 12.0);
  EXPECT_EQ(forms.extr1_y(), 0.5);
  EXPECT_EQ(forms.mid_x(), 5.0);
  // -0 compares equal to 0, so the sign bit is the one thing that shows the minus was kept.
  EXPECT_TRUE(std::signbit(forms.mid_y()));
  EXPECT_EQ(forms.extr2_x(), 2.0);
  EXPECT_EQ(forms.extr2_y(), 10.0);
  EXPECT_TRUE(forms.is_mid_point());
  EXPECT_EQ(p.list.Pointers().size(), 5u);
  // The null line keeps its slot, so the indices of the curves after it do not shift.
  EXPECT_EQ(p.list.Pointers()[1], nullptr);

  const Parsed empty = Parse("");
  EXPECT_TRUE(empty.ok);
  EXPECT_TRUE(empty.list.curves.empty());
}

// The two printed forms of the tool read back bit for bit: shortest
// decimals (std::to_chars) and C99 hexadecimal (%a), over random bit
// patterns (huge, tiny, subnormal, negative) and the extremes.
TEST(CurveFile, PrintedNumbersReadBackBitForBit) {
  // A fixed seed gives the same bit patterns on every run, so a failure can be repeated.
  std::mt19937_64 gen(17);
  // 15 - 0x1p-49 is the double just below 15, because doubles between 8 and 16 are 2^-49 apart;
  // one wrong rounding in the last place would show.
  std::vector<double> values = {0.1, -0.0, 5e-324, -std::numeric_limits<double>::denorm_min(),
                                std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                                15 - 0x1p-49};
  while (values.size() < 2000) {
    const double v = std::bit_cast<double>(gen());
    // A random pattern can be an infinity or a NaN, which the reader refuses, so those are dropped
    // and drawn again.
    if (std::isfinite(v)) values.push_back(v);
  }
  for (const double v : values) {
    // The longest form of either kind is about 24 characters. std::to_chars writes no terminator,
    // so one byte is held back for it.
    char dec[64], hex[64];
    *std::to_chars(dec, dec + sizeof dec - 1, v).ptr = '\0';
    std::snprintf(hex, sizeof hex, "%a", v);
    // One line tests both forms, the decimal as x1 and the hexadecimal as y1; the 0 and 1 just
    // complete the segment.
    const Parsed p = Parse(std::string("segment ") + dec + " " + hex + " 0 1\n");
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_TRUE(SameBits(p.list.curves[0]->extr1_x(), v)) << dec;
    EXPECT_TRUE(SameBits(p.list.curves[0]->extr1_y(), v)) << hex;
  }
}

TEST(CurveFile, LineLengthLimitIsExact) {
  std::string line = "segment 0 0 1 1 #";
  // The padding lies inside the comment, which shows that comment bytes count towards the limit
  // although they are never parsed.
  line.resize(kMaxLineLength, 'c');
  EXPECT_TRUE(Parse(line + "\nnull\n").ok);
  // One byte more is refused, and the null line in front shows that the message carries the right
  // line number.
  const Parsed longer = Parse("null\n" + line + "c\n");
  EXPECT_FALSE(longer.ok);
  EXPECT_EQ(longer.error, "t.txt:2: expected a line of at most 4096 bytes, found a longer one");
}

TEST(CurveFile, RefusesMalformedLinesWithFileLineAndWhatWasExpected) {
  // The texts are std::string so that one of them can hold a NUL byte. The cases also fix which
  // refusal wins: the count of numbers is checked before their spelling, a final on or off is
  // taken away before counting, and a control byte is refused even in a comment.
  const struct {
    std::string text, error;
  } cases[] = {
      {"segment 1 2 3", "t.txt:1: expected 4 numbers after 'segment', found 3"},
      {"\n# c\nsegment 1 2 3 4 5\n", "t.txt:3: expected 4 numbers after 'segment', found 5"},
      {"segment", "t.txt:1: expected 4 numbers after 'segment', found 0"},
      {"segment 1 2 x 4", "t.txt:1: expected a number for x2 of 'segment', found 'x'"},
      {"segment 1 2 3 4x", "t.txt:1: expected a number for y2 of 'segment', found '4x'"},
      {"segment 0x 2 3 4", "t.txt:1: expected a number for x1 of 'segment', found '0x'"},
      {"segment 1,5 2 3 4", "t.txt:1: expected a number for x1 of 'segment', found '1,5'"},
      {"arc 1 2 3 4 5", "t.txt:1: expected 6 numbers after 'arc', found 5"},
      {"arc 1 2 3 4 5 on", "t.txt:1: expected 6 numbers after 'arc', found 5"},
      {"arc 1 2 3 4 5 6 maybe", "t.txt:1: expected 'on' or 'off' after the 6 numbers of 'arc', found 'maybe'"},
      {"arc 1 2 3 4 5 6 7 off", "t.txt:1: expected 6 numbers after 'arc', found 7"},
      {"arc 1 2 3 4 5 6 ON", "t.txt:1: expected 'on' or 'off' after the 6 numbers of 'arc', found 'ON'"},
      {"arc 1 2 3 q 5 6", "t.txt:1: expected a number for ym of 'arc', found 'q'"},
      {"segment nan 0 1 1", "t.txt:1: expected a finite number for x1 of 'segment', found 'nan'"},
      {"segment 0 -inf 1 1", "t.txt:1: expected a finite number for y1 of 'segment', found '-inf'"},
      {"arc 0 0 1 1 infinity 0", "t.txt:1: expected a finite number for x2 of 'arc', found 'infinity'"},
      {"segment 0 0 1e999 1",
       "t.txt:1: expected a finite number for x2 of 'segment', found '1e999' (beyond the double range)"},
      {"segment 0 0 -0x1p+1024 1",
       "t.txt:1: expected a finite number for x2 of 'segment', found '-0x1p+1024' (beyond the double range)"},
      {"segment 0 1e-400 1 1",
       "t.txt:1: expected a number for y1 of 'segment' that does not underflow to zero, found '1e-400'"},
      {"null 3", "t.txt:1: expected nothing after 'null', found '3'"},
      {"Segment 1 2 3 4", "t.txt:1: expected 'segment', 'arc' or 'null', found 'Segment'"},
      {"circle 0 0 1", "t.txt:1: expected 'segment', 'arc' or 'null', found 'circle'"},
      {"\xff\xfe\x80 1", "t.txt:1: expected 'segment', 'arc' or 'null', found '\\xff\\xfe\\x80'"},
      {"x" + std::string(60, 'y'),
       "t.txt:1: expected 'segment', 'arc' or 'null', found 'x" + std::string(39, 'y') + "...'"},
      {"null\nsegment 1 2 3 4\0\n"s, "t.txt:2: expected text, found the control byte 0x00 (not a curve file?)"},
      {"segment 1\r2 3 4", "t.txt:1: expected text, found the control byte 0x0d (not a curve file?)"},
      {"# \x1b[31m\n", "t.txt:1: expected text, found the control byte 0x1b (not a curve file?)"},
      {"null\x7f", "t.txt:1: expected text, found the control byte 0x7f (not a curve file?)"},
  };
  for (const auto& c : cases) {
    const Parsed p = Parse(c.text);
    // EXPECT lets the loop go on after a failure, and the streamed text tells which case failed.
    EXPECT_FALSE(p.ok) << c.text;
    EXPECT_EQ(p.error, c.error) << c.text;
  }
}

TEST(CurveFile, UnopenableFileGivesItsNameAndTheSystemsReason) {
  ZULExpCurveList list;
  std::string error;
  EXPECT_FALSE(ReadCurveFile("/nonexistent-dir/curves.txt", list, error));
  EXPECT_EQ(error, "cannot open /nonexistent-dir/curves.txt: No such file or directory");
  // Opening a directory for reading succeeds on Linux and the first read fails, so this reaches
  // the read error branch of ReadCurves, not the open error above.
  EXPECT_FALSE(ReadCurveFile("/", list, error));
  EXPECT_EQ(error, "cannot read /: Is a directory");
}

}  // namespace
