/*
 * Tests recordjson. Escaped must map every byte that is not valid UTF-8 to a character of a
 * private-use range, and Original must map it back exactly. Dump must write one line of JSON that
 * Parse turns back into the same value, even with such bytes in keys and values. Ordered objects
 * must keep their key order, and malformed text must come back as a discarded value rather than an
 * exception.
 */
#include "store/RecordJson.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/CaseName.h"

namespace {

using testsupport::PrintTo;

// name labels the case in test names; bytes is the input, and escaped is the exact text Escaped
// must give.
struct TextCase {
    const char* name;
    std::string bytes;
    std::string escaped;
};

class RecordJsonTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(RecordJsonTextTest, EscapesWhatIsNoUtf8AndGivesTheBytesBack) {
    const std::string escaped = recordjson::Escaped(GetParam().bytes);
    EXPECT_EQ(escaped, GetParam().escaped);
    EXPECT_EQ(recordjson::Original(escaped), GetParam().bytes);
    // nlohmann's dump throws on invalid UTF-8 by default, so this proves that the escaped text is
    // valid UTF-8.
    EXPECT_NO_THROW(nlohmann::json(escaped).dump()) << "the escaped text is UTF-8";
}

// U+EFxx as UTF-8: EE, then BE for xx 80 to BF or BF for C0 to FF, then 80 + (xx & 3F).
const TextCase kTexts[] = {
    {"AsciiAsItIs", "Wache-Nord", "Wache-Nord"},
    {"Utf8AsItIs", "Wache-M\xC3\xBCnchen \xE2\x82\xAC \xF0\x9F\x93\xB9",
     "Wache-M\xC3\xBCnchen \xE2\x82\xAC \xF0\x9F\x93\xB9"},
    {"NulAsItIs", std::string("a\0b", 3), std::string("a\0b", 3)},
    {"Latin1Byte", "Wache-M\xFCnchen", "Wache-M\xEE\xBF\xBCnchen"},
    {"LoneContinuationByte", "\x80", "\xEE\xBE\x80"},
    {"SequenceCutShortAtTheEnd", "ab\xE2\x82", "ab\xEE\xBF\xA2\xEE\xBE\x82"},
    {"OverlongSlash", "\xC0\xAF", "\xEE\xBF\x80\xEE\xBE\xAF"},
    {"EncodedSurrogate", "\xED\xA0\x80", "\xEE\xBF\xAD\xEE\xBE\xA0\xEE\xBE\x80"},
    {"PastTheLastCodePoint", "\xF4\x90\x80\x80", "\xEE\xBF\xB4\xEE\xBE\x90\xEE\xBE\x80\xEE\xBE\x80"},
    {"FirstEscapeCharacterInTheText", "\xEE\xBE\x80", "\xEE\xBF\xAE\xEE\xBE\xBE\xEE\xBE\x80"},
    {"LastEscapeCharacterInTheText", "\xEE\xBF\xBF", "\xEE\xBF\xAE\xEE\xBE\xBF\xEE\xBE\xBF"},
    {"CharacterBeforeTheEscapesAsItIs", "\xEE\xBD\xBF", "\xEE\xBD\xBF"},
};

// The cases also pin down that text already in the escape range is itself escaped, so Original can
// tell it from an escape, while the character just below the range passes unchanged.
INSTANTIATE_TEST_SUITE_P(Texts, RecordJsonTextTest, ::testing::ValuesIn(kTexts),
                         ::testing::PrintToStringParamName());

TEST(RecordJsonTest, TextThatIsNoEscapeIsReadAsItIs) {
    // Original decodes only characters of the escape range and leaves all other bytes as they are,
    // even ones that are not UTF-8.
    EXPECT_EQ(recordjson::Original("M\xFCller \xEE\xBD\xBF"), "M\xFCller \xEE\xBD\xBF");
}

TEST(RecordJsonTest, DumpsEveryKeyAndValueAsJsonAndParsesTheBytesBack) {
    // The invalid bytes sit in keys as well as values and at several depths, beside null and bool,
    // so Dump must escape every string it meets.
    const nlohmann::json record = {{"station", "Wache-M\xFCnchen"},
                                   {"roster", {{"file", "/share/\xC4nderung.csv"}, {"line", 2}}},
                                   {"columns",
                                    {{"Stra\xDF"
                                      "e",
                                      "Hauptstra\xDF"
                                      "e 1"}}},
                                   {"steps", {"ok", "M\xFC", nullptr, true}}};
    const std::string text = recordjson::Dump(record);
    EXPECT_FALSE(nlohmann::json::parse(text, nullptr, false).is_discarded()) << text;
    EXPECT_EQ(text.find('\n'), std::string::npos) << "a record is one line";
    // Equality with the input shows that Parse undoes the escaping in keys too.
    EXPECT_EQ(recordjson::Parse(text), record);
    EXPECT_NE(recordjson::Dump(record, 2).find("\n  \""), std::string::npos) << "indented on request";
}

TEST(RecordJsonTest, KeepsTheOrderOfAnOrderedObject) {
    nlohmann::ordered_json columns = nlohmann::ordered_json::object();
    columns["Name"] = "M\xFCller";
    columns["Dienststelle"] = "Nord";
    // Dump accepts an ordered_json as well and writes the keys in insertion order, not sorted.
    const std::string text = recordjson::Dump(columns);
    EXPECT_LT(text.find("Name"), text.find("Dienststelle"));
    EXPECT_EQ(recordjson::ParseOrdered(text), columns);
}

TEST(RecordJsonTest, TextThatIsNoJsonIsDiscarded) {
    // A truncated object, not a thrown exception, gives the discarded value.
    EXPECT_TRUE(recordjson::Parse("{\"time\":").is_discarded());
    EXPECT_TRUE(recordjson::ParseOrdered("not json").is_discarded());
}

}  // namespace
