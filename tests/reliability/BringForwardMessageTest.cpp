/*
 * Tests the one-line bring-forward message. Parse accepts "raise", optionally followed by one
 * space and a single token, ending in exactly one newline. Tokens over kMaxTokenBytes, holding
 * control or 8-bit bytes, or empty are refused. Format must always produce bytes within kMaxBytes
 * that Parse accepts; a token Parse would refuse is left out instead.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/BringForwardMessage.h"
#include "tests/support/CaseName.h"

namespace {

using testsupport::PrintTo;

struct ParseCase {
    const char* name;
    std::string bytes;
    std::optional<std::string> token;  // nullopt: the message is refused
};

class ParseBringForward : public ::testing::TestWithParam<ParseCase> {};

// Acceptance must match the expectation exactly. The token is compared only when the message is
// accepted, and a bare "raise\n" yields an empty token.
TEST_P(ParseBringForward, AcceptsOnlyOneWellFormedLine) {
    const auto message = BringForwardMessage::Parse(GetParam().bytes);
    ASSERT_EQ(message.has_value(), GetParam().token.has_value());
    if (message) {
        EXPECT_EQ(message->activationToken, *GetParam().token);
    }
}

// Exactly the longest token allowed; appending one 't' makes the "tokenTooLong" case.
const std::string kLongestToken(BringForwardMessage::kMaxTokenBytes, 't');

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseBringForward,
    ::testing::Values(
        ParseCase{"plain", "raise\n", ""},
        ParseCase{"withToken", "raise kwin-42_TIME123\n", "kwin-42_TIME123"},
        ParseCase{"longestToken", "raise " + kLongestToken + "\n", kLongestToken},
        ParseCase{"tokenTooLong", "raise " + kLongestToken + "t\n", std::nullopt},
        ParseCase{"noNewline", "raise", std::nullopt}, ParseCase{"empty", "", std::nullopt},
        ParseCase{"newlineOnly", "\n", std::nullopt}, ParseCase{"otherVerb", "raisex\n", std::nullopt},
        ParseCase{"upperCase", "RAISE\n", std::nullopt}, ParseCase{"emptyToken", "raise \n", std::nullopt},
        ParseCase{"twoSpaces", "raise  token\n", std::nullopt},
        ParseCase{"twoTokens", "raise one two\n", std::nullopt},
        ParseCase{"controlByteInToken", "raise to\tken\n", std::nullopt},
        ParseCase{"eightBitToken", "raise caf\xE9\n", std::nullopt},
        ParseCase{"nulInside", std::string("rai\0se\n", 7), std::nullopt},
        ParseCase{"carriageReturn", "raise\r\n", std::nullopt},
        ParseCase{"secondLine", "raise\nraise\n", std::nullopt},
        ParseCase{"overLongest", std::string(BringForwardMessage::kMaxBytes, 'r') + "\n", std::nullopt}),
    ::testing::PrintToStringParamName());

struct FormatCase {
    const char* name;
    std::string token;
    std::string sentToken;
};

class FormatBringForward : public ::testing::TestWithParam<FormatCase> {};

// Format's output is fed back into Parse, so the writer can never send what the reader refuses.
TEST_P(FormatBringForward, SendsWhatTheReaderAccepts) {
    const std::string bytes = BringForwardMessage::Format(GetParam().token);
    EXPECT_LE(bytes.size(), BringForwardMessage::kMaxBytes);
    const auto message = BringForwardMessage::Parse(bytes);
    ASSERT_TRUE(message.has_value()) << bytes;
    EXPECT_EQ(message->activationToken, GetParam().sentToken);
}

// A token that is too long, or holds a space or a newline, is sent as an empty token; the message
// still goes out.
INSTANTIATE_TEST_SUITE_P(Cases, FormatBringForward,
                         ::testing::Values(FormatCase{"noToken", "", ""},
                                           FormatCase{"token", "abc-123", "abc-123"},
                                           FormatCase{"longestToken", kLongestToken, kLongestToken},
                                           FormatCase{"tooLongTokenLeftOut", kLongestToken + "t", ""},
                                           FormatCase{"tokenWithSpaceLeftOut", "a b", ""},
                                           FormatCase{"tokenWithNewlineLeftOut", "a\nraise", ""}),
                         ::testing::PrintToStringParamName());

}  // namespace
