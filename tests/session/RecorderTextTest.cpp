/*
 * Tests RecorderText's conversions between the program's UTF-16 and UTF-8 texts and the recorder's
 * code page, chosen through the variable named by RecorderText::kCodePageVariable and left unset
 * for the default. Encode gives bytes only when every character has a byte of its own, and CanHold
 * must agree with it in every case. Decode reads up to the first NUL, and under UTF-8 a byte that
 * starts no complete character becomes U+FFFD.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "session/RecorderText.h"
#include "tests/support/CaseName.h"

namespace {

using testsupport::PrintTo;

struct EncodeCase {
    const char* name;
    const char* codePage;  // nullptr: the default
    std::u16string text;
    // nullopt when the text must be refused.
    std::optional<std::string> bytes;
};

class RecorderTextEncode : public ::testing::TestWithParam<EncodeCase> {
protected:
    // Unset after each case, so the next one starts from the default code page.
    void TearDown() override { unsetenv(RecorderText::kCodePageVariable); }
};

TEST_P(RecorderTextEncode, HoldsATextOnlyWhenEveryCharacterHasItsByte) {
    const EncodeCase& c = GetParam();
    if (c.codePage) setenv(RecorderText::kCodePageVariable, c.codePage, 1);
    EXPECT_EQ(RecorderText::Encode(c.text), c.bytes);
    EXPECT_EQ(RecorderText::CanHold(c.text), c.bytes.has_value());
}

// In the default code page the umlauts and the euro sign take one byte each and a literal '?'
// passes, while Greek, Han, surrogates paired or lone, and NUL are refused, so a refusal never
// becomes a '?'. A hex escape followed by digits is split into two literals, since otherwise the
// digits would be read as part of the escape.
INSTANTIATE_TEST_SUITE_P(
    CodePages, RecorderTextEncode,
    ::testing::Values(EncodeCase{"AsciiPassword", nullptr, u"000000", "000000"},
                      EncodeCase{"Empty", nullptr, u"", ""},
                      EncodeCase{"UmlautsAreOneByteEach", nullptr, u"\u00e4\u00f6\u00fc\u00e4\u00f6\u00fc",
                                 "\xe4\xf6\xfc\xe4\xf6\xfc"},
                      EncodeCase{"EuroSignInWindows1252", nullptr, u"\u20ac12345",
                                 "\x80"
                                 "12345"},
                      EncodeCase{"QuestionMarkItself", nullptr, u"?12345", "?12345"},
                      EncodeCase{"GreekLetterRefused", nullptr, u"12345\u03a9", std::nullopt},
                      EncodeCase{"HanCharacterRefused", nullptr, u"\u4e2d", std::nullopt},
                      EncodeCase{"PairedSurrogatesRefused", nullptr, u"x\U0001F600", std::nullopt},
                      EncodeCase{"LoneSurrogateRefused", nullptr, std::u16string(1, u'\xD800'), std::nullopt},
                      EncodeCase{"NulRefused", nullptr,
                                 std::u16string(u"12\0"
                                                "456",
                                                6),
                                 std::nullopt},
                      EncodeCase{"GreekLetterInGreekCodePage", "ISO-8859-7", u"12345\u03a9", "12345\xd9"},
                      EncodeCase{"EuroSignNotInLatin1", "ISO-8859-1", u"\u20ac", std::nullopt}),
    ::testing::PrintToStringParamName());

struct Utf8Case {
    const char* name;
    std::string utf8;
    bool held;
};

class RecorderTextUtf8 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(RecorderTextUtf8, ChecksTheProvisioningProgramsTexts) {
    // The string_view overload checks UTF-8 input: a character outside the code page, invalid
    // UTF-8 and a lone Latin-1 byte are all refused.
    EXPECT_EQ(RecorderText::CanHold(std::string_view(GetParam().utf8)), GetParam().held);
}

INSTANTIATE_TEST_SUITE_P(Texts, RecorderTextUtf8,
                         ::testing::Values(Utf8Case{"Umlauts", "\xc3\xa4\xc3\xb6\xc3\xbc", true},
                                           Utf8Case{"GreekLetter", "12345\xce\xa9", false},
                                           Utf8Case{"InvalidUtf8", "12345\xff", false},
                                           Utf8Case{"Latin1ByteIsNoUtf8", "caf\xe9", false}),
                         ::testing::PrintToStringParamName());

TEST(RecorderTextDecode, ReadsUpToTheFirstNulInTheCodePage) {
    // The 7-byte view holds a NUL after "abc", and decoding stops there.
    EXPECT_EQ(RecorderText::Decode(std::string_view("abc\0def", 7)), u"abc");
    EXPECT_EQ(RecorderText::Decode("\xc4"), u"\u00c4");
    // In the default code page this byte still decodes, to the code point of the same value.
    EXPECT_EQ(RecorderText::Decode("\x81"), u"\u0081");
    setenv(RecorderText::kCodePageVariable, "UTF-8", 1);
    EXPECT_EQ(RecorderText::Decode("\xc4"), u"\uFFFD");
    // Unset by hand, as this plain TEST has no TearDown; a failed EXPECT does not skip it.
    unsetenv(RecorderText::kCodePageVariable);
}

}  // namespace
