/*
 * Checks what rt::parseJson refuses, with which reason, and what it keeps, then that
 * rt::assignInPlace ends equal to a plain copy. Parsing is tried into both json, which sorts its
 * keys, and ordered_json, which keeps them as written. Refusals run from a table whose rows are
 * picked by index.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/json/Json.h"

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Each bracket is one level and the inner text adds none of its own when it is a plain number, so
// nested(64, "7") is 64 levels deep.
std::string nested(size_t levels, const std::string& inner = "") {
  return std::string(levels, '[') + inner + std::string(levels, ']');
}

struct Refused {
  const char* what;
  std::string text;
  // Only a part of the message: the test searches for it, so the rest of the wording is free.
  const char* reason;
};

class JsonRefuses : public ::testing::TestWithParam<size_t> {};

const std::vector<Refused>& refused() {
  // Built on the first call and kept, so the references handed out stay valid. The suite takes its
  // range from the size of this table, and a new row runs without another edit.
  static const std::vector<Refused> all = {
      {"65 levels", nested(65), "nested deeper than 64 levels"},
      {"a hundred thousand levels", nested(100000), "nested deeper than 64 levels"},
      {"deep objects",
       [] {
         std::string s;
         // 70 objects inside each other, to show that the limit of 64 counts objects as well as
         // lists.
         for (int i = 0; i < 70; ++i) s += "{\"a\":";
         s += "1";
         for (int i = 0; i < 70; ++i) s += "}";
         return s;
       }(),
       "nested deeper than 64 levels"},
      {"a key twice", "{\"a\": 1, \"b\": 2, \"a\": 3}", "the key \"a\" is given twice"},
      {"a key twice in a large object",
       [] {
         std::string s = "{";
         // Writes k0 to k39, each followed by a comma, so the closing part can repeat k7 as the
         // 41st entry.
         for (int i = 0; i < 40; ++i) s += "\"k" + std::to_string(i) + "\": 0, ";
         return s + "\"k7\": 1}";
       }(),
       "the key \"k7\" is given twice"},
      {"a key twice, deeper", "[{\"x\": {\"y\": 1, \"y\": 1}}]", "the key \"y\" is given twice"},
      {"trailing bytes", "{\"a\": 1} x", "parse error"},
      {"invalid UTF-8", "[\"\xff\"]", "parse error"},
      {"truncated", "{\"a\": [1, 2", "parse error"},
      {"empty", "", "parse error"},
  };
  return all;
}

TEST_P(JsonRefuses, WithAReason) {
  const Refused& c = refused()[GetParam()];
  for (bool ordered : {true, false}) {
    std::string why;
    // Both kinds of object must refuse the same text, and each parse fills a value of its own that
    // is then dropped.
    bool ok = ordered ? [&] { ordered_json j; return rt::parseJson(c.text, j, &why); }()
                      : [&] { json j; return rt::parseJson(c.text, j, &why); }();
    EXPECT_FALSE(ok) << c.what;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    // The reason must stay short whatever the input; one row is 200000 bytes long.
    EXPECT_LT(why.size(), 300u) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, JsonRefuses, ::testing::Range(size_t(0), refused().size()));

TEST(Json, ReadsUpTo64LevelsAndKeepsKeyOrder) {
  ordered_json j;
  ASSERT_TRUE(rt::parseJson(nested(64, "7"), j));
  EXPECT_EQ(j.dump(), nested(64, "7"));
  // The keys z, a, m are out of alphabetical order on purpose, since a sorting object would write
  // a first. The value already holds the nested list, which the new parse has to replace.
  ASSERT_TRUE(rt::parseJson("{\"z\": 1, \"a\": [true, null, \"s\"], \"m\": {\"q\": 2.5}}", j));
  EXPECT_EQ(j.dump(), "{\"z\":1,\"a\":[true,null,\"s\"],\"m\":{\"q\":2.5}}");
}

// ordered_json keeps its entries in a vector and searches it from the start, so looking up every
// key while reading would cost over a billion comparisons here. No time is checked: such a change
// would show only as a slow test.
TEST(Json, AnObjectOfManyKeysReadsWholeAndInOrder) {
  std::string text = "{";
  for (int i = 0; i < 50000; ++i) text.append(i ? "," : "").append("\"k").append(std::to_string(i)).append("\":").append(std::to_string(i));
  text += "}";
  ordered_json j;
  ASSERT_TRUE(rt::parseJson(text, j));
  ASSERT_EQ(j.size(), 50000u);
  EXPECT_EQ(j.begin().key(), "k0");
  // Comes after the size check because operator[] adds a missing key as null.
  EXPECT_EQ(j["k49999"], 49999);
  EXPECT_EQ(std::prev(j.end()).key(), "k49999");
}

TEST(Json, RepeatedKeysCanBeAllowedAndTheLastWins) {
  rt::JsonLimits loose;
  // The other limits keep their defaults.
  loose.rejectDuplicateKeys = false;
  ordered_json o;
  ASSERT_TRUE(rt::parseJson("{\"a\": 1, \"a\": 2}", o, nullptr, loose));
  EXPECT_EQ(o.dump(), "{\"a\":2}");
  json p;
  ASSERT_TRUE(rt::parseJson("{\"a\": 1, \"a\": 2}", p, nullptr, loose));
  EXPECT_EQ(p.dump(), "{\"a\":2}");
}

// The reason must not grow with the text it complains about: 100000 bad characters still give
// under 200.
TEST(Json, ALongBadLineIsQuotedShort) {
  std::string why;
  json j;
  EXPECT_FALSE(rt::parseJson("[" + std::string(100000, 'x') + "]", j, &why));
  EXPECT_LT(why.size(), 200u) << why;
}

}  // namespace

namespace {

// Assigning in place gives exactly what a plain copy gives, keys in order, whatever the shapes.
struct InPlaceCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits or
  // underscores.
  const char* name;
  const char* to;
  const char* from;
};

class JsonAssignInPlace : public ::testing::TestWithParam<InPlaceCase> {};

TEST_P(JsonAssignInPlace, EqualsACopy) {
  nlohmann::ordered_json to, from;
  ASSERT_TRUE(rt::parseJson(std::string_view(GetParam().to), to));
  ASSERT_TRUE(rt::parseJson(std::string_view(GetParam().from), from));
  rt::assignInPlace(to, from);
  // Equality alone is too weak for numbers, as 2 and 2.0 compare equal; the dumps tell them apart.
  EXPECT_EQ(to, from);
  EXPECT_EQ(to.dump(), from.dump());  // the same keys in the same order, the same number kinds
}

// The pairs change values, key order, length and kind. In signedToUnsigned the new n is 2^64-1,
// which has the same 64 bits as -1, so the number's kind has to change with it; f goes from a
// fraction to a whole number.
INSTANTIATE_TEST_SUITE_P(
    Shapes, JsonAssignInPlace,
    ::testing::Values(
        InPlaceCase{"numbersChanged", R"({"a":1,"b":[1,2,3],"c":{"d":true,"e":"x"}})",
                    R"({"a":7,"b":[4,5,6],"c":{"d":false,"e":"a much longer string than before"}})"},
        InPlaceCase{"keysReordered", R"({"a":1,"b":2})", R"({"b":2,"a":1})"},
        InPlaceCase{"keyRenamed", R"({"a":1,"b":2})", R"({"a":1,"c":2})"},
        InPlaceCase{"keyAdded", R"({"a":{"x":1}})", R"({"a":{"x":1,"y":[]}})"},
        InPlaceCase{"keyDropped", R"({"a":1,"b":2})", R"({"b":2})"},
        InPlaceCase{"listLonger", R"([1,2])", R"([1,2,3])"},
        InPlaceCase{"listShorter", R"([[1],[2]])", R"([[1]])"},
        InPlaceCase{"kindChanged", R"({"a":"text","b":1,"c":[1]})", R"({"a":2,"b":"text","c":{"k":1}})"},
        InPlaceCase{"signedToUnsigned", R"({"n":-1,"f":1.5})", R"({"n":18446744073709551615,"f":2})"},
        InPlaceCase{"nullToObject", "null", R"({"a":null})"}),
    [](const ::testing::TestParamInfo<InPlaceCase>& i) { return std::string(i.param.name); });

}  // namespace
