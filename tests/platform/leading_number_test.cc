/*
 * Checks the two steps that turn the text of a field into a whole number. ReadLeadingNumber takes
 * a double from the start of the text, and ToInt16, ToInt32 and ToInt64 round that double and give
 * no value where the result does not fit the type. Text without a number reads as 0, so a missing
 * value speaks of the range and not of the spelling. The tests take each step alone and then both
 * in a chain. One test changes the numeric locale of the whole process and puts it back before it
 * ends.
 */
#include "platform/leading_number.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace vok::platform {
namespace {

TEST(ReadLeadingNumber, ReadsTheNumberAtTheStartOfTheText) {
  // Blanks and tabs in front are skipped, but a newline is not, so "\n5" gives 0. An exponent
  // counts only when digits follow it: "1e+" reads as 1. "0x1A" stops at the x after its 0, and
  // "inf" and "nan" hold no digits to read.
  const std::pair<std::string, double> cases[] = {
      {"  12abc", 12},  {"\t-3.5", -3.5},
      {" \t 42", 42},   {"1e3", 1000},
      {"1E3", 1000},    {"2.5e-1", 0.25},
      {"1e+2", 100},    {"1e", 1},
      {"1e+", 1},       {"1ex", 1},
      {"+7", 7},        {"-0", 0},
      {".5", 0.5},      {"-.5", -0.5},
      {"5.", 5},        {"5.x", 5},
      {"3.25.7", 3.25}, {"12 34", 12},
      {"007", 7},       {"1,5", 1},
      {"abc", 0},       {"", 0},
      {"   ", 0},       {"+", 0},
      {"-", 0},         {".", 0},
      {"-.", 0},        {"e5", 0},
      {"- 5", 0},       {"\n5", 0},
      {"0x1A", 0},      {"inf", 0},
      {"nan", 0},       {"99999999999", 99999999999.0},
  };
  for (const auto& [text, expected] : cases) {
    // This comparison takes 0 and -0 as equal, so the "-0" case does not fix the sign of the zero.
    EXPECT_DOUBLE_EQ(ReadLeadingNumber(text), expected) << '"' << text << '"';
  }
}

TEST(ReadLeadingNumber, ReadsTheWholeViewAndNothingBeyondIt) {
  const std::string text = "123456";
  // The view ends inside a longer run of digits; a reader that went on to the terminating NUL
  // would give 123456.
  EXPECT_DOUBLE_EQ(ReadLeadingNumber(std::string_view(text).substr(0, 3)), 123);
  // The literal is split because "\05" would be one octal escape. The length of 3 keeps the NUL
  // and the 5 behind it, and reading must stop at the NUL.
  const std::string with_nul(
      "4\0"
      "5",
      3);
  EXPECT_DOUBLE_EQ(ReadLeadingNumber(with_nul), 4);
}

TEST(ReadLeadingNumber, MagnitudesBeyondDoubleStayOutOfEveryWholeRange) {
  // Whatever double stands for a magnitude this large, it must keep its sign and must not fit a
  // whole type.
  EXPECT_FALSE(ToInt32(ReadLeadingNumber("1e999")).has_value());
  EXPECT_FALSE(ToInt32(ReadLeadingNumber("-1e999")).has_value());
  EXPECT_GT(ReadLeadingNumber("1e999"), 0);
  EXPECT_LT(ReadLeadingNumber("-1e999"), 0);
  // The opposite extreme is no failure: a magnitude too small for a double comes out as 0.
  EXPECT_EQ(ToInt32(ReadLeadingNumber("1e-999")), 0);
  // Here the exponent itself has 20 digits and would overflow a 64-bit integer.
  EXPECT_EQ(ToInt32(ReadLeadingNumber("1e99999999999999999999")), std::nullopt);
}

// A locale whose decimal point is a comma, built for the test from a
// definition of its numbers alone: no locale needs to be installed. localedef
// warns about the categories the definition leaves out and writes the
// locale all the same.
TEST(ReadLeadingNumber, DecimalPointIsAFullStopWhateverTheLocale) {
  // A Qt application adopts the user's locale, where the decimal point may be
  // a comma; field texts are read with a full stop all the same.
  const testing::TempDir dir;
  testing::WriteFile(dir.File("comma"),
                     "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3;3\n"
                     "END LC_NUMERIC\n");
  // The output name holds a slash, so localedef writes a directory there and leaves the system's
  // locale archive alone.
  const std::string build =
      "localedef -i '" + dir.File("comma") + "' '" + dir.File("xx_XX") + "' >/dev/null 2>&1";
  [[maybe_unused]] const int status = std::system(build.c_str());
  // The file decides, not the exit status, which may be nonzero after mere warnings.
  if (!testing::FileExists(dir.File("xx_XX/LC_NUMERIC")))
    GTEST_SKIP() << "localedef could not build a locale with a decimal comma";

  // LOCPATH has to be set before setlocale, which looks there for "xx_XX".
  const testing::ScopedEnv locale_path("LOCPATH", dir.path());
  // A null locale only asks for the current name. It is copied because a later setlocale may
  // overwrite the returned text.
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  ASSERT_NE(std::setlocale(LC_NUMERIC, "xx_XX"), nullptr);
  // Shows that the comma is really in force; without that the reads below would prove nothing.
  EXPECT_STREQ(std::localeconv()->decimal_point, ",");
  EXPECT_DOUBLE_EQ(ReadLeadingNumber("3.5"), 3.5);
  EXPECT_DOUBLE_EQ(ReadLeadingNumber("3,5"), 3);
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(ToWhole, RoundsHalvesToTheEvenNeighbour) {
  // A tie goes to the even side: 2.5 falls to 2 while 3.5 rises to 4, and negative values mirror
  // this.
  const std::pair<double, std::int32_t> cases[] = {
      {2.5, 2}, {3.5, 4}, {0.5, 0},  {1.5, 2},   {-2.5, -2}, {-3.5, -4},
      {2.4, 2}, {2.6, 3}, {-0.4, 0}, {-2.6, -3}, {0, 0},     {7, 7},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(ToInt32(value), expected) << value;
    // Each expected value here also fits 16 bits, so the cast loses nothing.
    EXPECT_EQ(ToInt16(value), static_cast<std::int16_t>(expected)) << value;
  }
}

TEST(ToWhole, ReportsValuesOutsideTheTargetRangeAsNoValue) {
  EXPECT_EQ(ToInt16(32767), 32767);
  // The range is judged after rounding: 32767.4 becomes 32767 and fits, although it is above the
  // largest value.
  EXPECT_EQ(ToInt16(32767.4), 32767);
  EXPECT_EQ(ToInt16(32767.5), std::nullopt);  // rounds to 32768
  EXPECT_EQ(ToInt16(-32768), -32768);
  EXPECT_EQ(ToInt16(-32768.5), -32768);  // even neighbour stays in range
  EXPECT_EQ(ToInt16(-32769), std::nullopt);
  EXPECT_EQ(ToInt16(40000), std::nullopt);

  EXPECT_EQ(ToInt32(2147483647.0), 2147483647);
  // A double holds this tie exactly; its even neighbour is 2147483648, one past the largest value.
  EXPECT_EQ(ToInt32(2147483647.5), std::nullopt);
  EXPECT_EQ(ToInt32(-2147483648.0), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(ToInt32(-2147483649.0), std::nullopt);
  EXPECT_EQ(ToInt32(ReadLeadingNumber("99999999999")), std::nullopt);
  EXPECT_EQ(ToInt32(std::numeric_limits<double>::infinity()), std::nullopt);
  EXPECT_EQ(ToInt32(std::numeric_limits<double>::quiet_NaN()), std::nullopt);

  EXPECT_EQ(ToInt64(ReadLeadingNumber("99999999999")), 99999999999);
  EXPECT_EQ(ToInt64(ReadLeadingNumber("-9999999999")), -9999999999);
  // A double holds -2^63 exactly, but not the largest value 2^63 - 1, so the upper bound has to
  // exclude 2^63 itself.
  EXPECT_EQ(ToInt64(-9223372036854775808.0), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(ToInt64(9223372036854775808.0), std::nullopt);  // 2^63, just past the largest
  EXPECT_EQ(ToInt64(ReadLeadingNumber("1e19")), std::nullopt);
  EXPECT_EQ(ToInt64(std::numeric_limits<double>::infinity()), std::nullopt);
}

TEST(ToWhole, FieldTextsThroughTheWholeRule) {
  // Both steps together: "\t-3.5" skips the tab, reads -3.5 and rounds the tie to -4. "abc" gives
  // 0, not a missing value.
  const std::pair<std::string, std::optional<std::int32_t>> cases[] = {
      {"  12abc", 12},         {"2.5", 2}, {"3.5", 4}, {"\t-3.5", -4},
      {"1e3", 1000},           {"abc", 0}, {"", 0},    {"99999999999", std::nullopt},
      {"-1e10", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(ToInt32(ReadLeadingNumber(text)), expected) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace vok::platform
