/*
 * Checks the roster list that StoreCommands::List writes for a store: the hint for an empty store,
 * and, for a filled one, that text stored by stations is printed escaped and that columns line up.
 * Each Listed call opens the store afresh in the test's temporary folder and captures the output
 * in a string.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "provision/StoreCommands.h"
#include "provision/TerminalText.h"
#include "store/Store.h"
#include "tests/support/TempFolder.h"

namespace {

// Terminal columns up to the first place part is found in line.
size_t ColumnOf(const std::string& line, const std::string& part) {
    // Counts terminal columns rather than bytes, so a name such as Jürgen, with ü taking two
    // bytes, still lines up; if part is missing, find gives npos and the whole line is measured.
    return terminaltext::Columns(line.substr(0, line.find(part)));
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class RosterListTest : public ::testing::Test {
protected:
    std::string StoreText() const { return "sqlite:" + (m_folder.Path() / "station.db").string(); }

    std::string Listed() const {
        Store store(StoreLocation::Parse(StoreText()));
        std::ostringstream out;
        StoreCommands::List(store, false, out);
        return out.str();
    }

    TempFolder m_folder{"velmora-roster-list"};
};

TEST_F(RosterListTest, AnEmptyStoreSaysHowToFillIt) {
    EXPECT_EQ(Listed(),
              "The store " + StoreText() +
                  " has no roster rows yet; load a roster with: velmora-provision roster import FILE\n");
}

// A station name written into a shared store by another station reaches the
// terminal as data; columns stay aligned past names that are not ASCII.
TEST_F(RosterListTest, TextFromTheStoreIsShownAsDataInAlignedColumns) {
    {
        Store store(StoreLocation::Parse(StoreText()));
        RosterEntry first;
        first.deviceNumber = "VR101";
        first.officerNumber = "000101";
        RosterEntry second = first;
        second.deviceNumber = "VR102";
        second.officerNumber = "000102";
        store.ImportRoster({first, second});
        // The station text carries escape, bell and right-to-left override characters, which List
        // must print as escapes.
        ASSERT_TRUE(store.Claim("VR101", "000101", {"Süd\x1b]0;owned\x07\u202e", "Jürgen", "VR900-000009"}));
    }
    const std::vector<std::string> lines = Lines(Listed());
    // A header and the two rows, VR101 claimed and VR102 free, in that order.
    ASSERT_EQ(lines.size(), 3U);
    const std::string& claimed = lines[1];
    EXPECT_EQ(claimed.find('\x1b'), std::string::npos) << claimed;
    EXPECT_EQ(claimed.find('\x07'), std::string::npos) << claimed;
    EXPECT_EQ(claimed.find("\u202e"), std::string::npos) << claimed;
    EXPECT_NE(claimed.find("Süd\\x1B]0;owned\\x07\\u202E"), std::string::npos) << claimed;
    EXPECT_EQ(ColumnOf(claimed, "Jürgen"), ColumnOf(lines[0], "operator")) << lines[0] << '\n' << claimed;
    EXPECT_EQ(ColumnOf(lines[2], "free"), ColumnOf(lines[0], "state"));
}

}  // namespace
