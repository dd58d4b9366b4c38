/*
 * Tests the caution prompt through a PromptDriver that answers each modal prompt and records what
 * it showed: button places and visibility, texts, and ShowCaution's result for each way of
 * closing. A parameterised suite cuts the language file's table short. It checks that an error box
 * comes first and that the prompt then keeps its caption and message and the template's button
 * texts and places.
 */
#include <QImage>
#include <QWidget>
#include <string>
#include <utility>
#include <vector>

#include "lang/CLangIni.h"
#include "platform/MessageBox.h"
#include "tests/support/CaseName.h"
#include "tests/ui/UiTestEnv.h"
#include "ui/CCautionDlg.h"

namespace {

using testsupport::PrintTo;

class CautionTest : public UiTest {
protected:
    // Shows one prompt and answers it; returns ShowCaution's result.
    bool Show(bool showCancel, Answer answer, SeenPrompt* seen = nullptr) {
        // The driver is made before ShowCaution so it is in place to answer the modal prompt; the
        // one recorded prompt is copied out only when asked for.
        CLangIni lang = CLangIni::Load();
        CCautionDlg prompt;
        PromptDriver driver({answer});
        const bool result = prompt.ShowCaution(u"Caption", u"Message", lang, showCancel);
        EXPECT_EQ(driver.Seen().size(), 1u);
        if (seen && !driver.Seen().empty()) *seen = driver.Seen().front();
        return result;
    }
};

TEST_F(CautionTest, OkAloneIsCentredFiftyPixelsAboveTheBottom) {
    SeenPrompt seen;
    Show(false, Answer::Ok, &seen);
    EXPECT_FALSE(seen.cancelVisible);
    // OK is 100 wide and 30 tall, with its top 50 pixels above the bottom; for a client 300 wide
    // it spans 100 to 200.
    EXPECT_EQ(seen.ok, (Rect{(seen.client.Width() - 100) / 2, seen.client.bottom - 50,
                             (seen.client.Width() - 100) / 2 + 100, seen.client.bottom - 20}));
    EXPECT_EQ(seen.title, u"Caption");
    EXPECT_EQ(seen.message, u"Message");
}

TEST_F(CautionTest, OkAndCancelAreAPairOf250PixelsCentred) {
    SeenPrompt seen;
    Show(true, Answer::Cancel, &seen);
    ASSERT_TRUE(seen.cancelVisible);
    // The pair spans 250: OK 100, a gap of 50, Cancel 100. For a client 350 wide, x0 is 50, OK
    // spans 50 to 150 and Cancel 200 to 300.
    const int x0 = (seen.client.Width() - 250) / 2;
    const int top = seen.client.bottom - 50;
    EXPECT_EQ(seen.ok, (Rect{x0, top, x0 + 100, top + 30}));
    EXPECT_EQ(seen.cancel, (Rect{x0 + 150, top, x0 + 250, top + 30}));
}

TEST_F(CautionTest, AnswersForEveryWayOfClosing) {
    struct Case {
        bool showCancel;
        Answer answer;
        bool expected;
    };
    // Only OK and Enter give true, whether or not Cancel is shown; Cancel, Escape and the close
    // box all give false.
    const Case cases[] = {
        {false, Answer::Ok, true},     {false, Answer::Enter, true},  {false, Answer::Escape, false},
        {false, Answer::Close, false}, {true, Answer::Ok, true},      {true, Answer::Enter, true},
        {true, Answer::Cancel, false}, {true, Answer::Escape, false}, {true, Answer::Close, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Show(c.showCancel, c.answer), c.expected)
            << "cancel shown " << c.showCancel << ", answer " << static_cast<int>(c.answer);
    }
}

TEST_F(CautionTest, ButtonTextsComeFromTheLanguage) {
    std::string content = ReadLangFile();
    // 6 and 10 are the lengths of the entries replaced; if the demo file lacks either one, find
    // gives npos and replace throws std::out_of_range.
    content.replace(content.find("114=OK"), 6, "114=Yes");
    content.replace(content.find("115=Cancel"), 10, "115=No");
    WriteLangFile(content);
    SeenPrompt seen;
    Show(true, Answer::Ok, &seen);
    EXPECT_EQ(seen.okText, u"Yes");
    EXPECT_EQ(seen.cancelText, u"No");
}

TEST_F(CautionTest, OneObjectShowsCancelThenHidesIt) {
    CLangIni lang = CLangIni::Load();
    CCautionDlg prompt;
    // The driver gets no answers here, yet both prompts are still expected to be recorded.
    PromptDriver driver;
    prompt.ShowCaution(u"Question", u"First", lang, true);
    prompt.ShowCaution(u"Notice", u"Second", lang, false);
    ASSERT_EQ(driver.Seen().size(), 2u);
    EXPECT_TRUE(driver.Seen()[0].cancelVisible);
    EXPECT_FALSE(driver.Seen()[1].cancelVisible);
    EXPECT_EQ(driver.Seen()[1].message, u"Second");
}

// A table that ends before both button texts: the error box, then the prompt
// with its caption and message and both buttons as the template has them.
struct ShortTableCase {
    const char* name;
    // Replacements in the demo file that end every table early.
    std::vector<std::pair<std::string, std::string>> edits;
};

class CautionShortTable : public CautionTest, public ::testing::WithParamInterface<ShortTableCase> {
protected:
    // A button's place in a prompt that nothing has laid out.
    static Rect TemplatePlace(int id) {
        // A plain CDialogEx built from the prompt's template has none of the prompt's layout code,
        // so its button places are the template's own.
        CDialogEx plain(CCautionDlg::kTemplateId);
        EXPECT_TRUE(plain.Create(nullptr));
        const QWidget* button = plain.DlgItemWidget(id);
        const Rect place{button->x(), button->y(), button->x() + button->width(),
                         button->y() + button->height()};
        plain.DestroyWindow();
        return place;
    }
};

TEST_P(CautionShortTable, ShowsErrorThenTemplateButtons) {
    std::string content = ReadLangFile();
    for (const auto& [from, to] : GetParam().edits) {
        // The search resumes after the inserted text, so a replacement that itself contains the
        // searched text is not matched again.
        for (size_t at = content.find(from); at != std::string::npos; at = content.find(from, at + to.size()))
            content.replace(at, from.size(), to);
    }
    WriteLangFile(content);
    const Rect okPlace = TemplatePlace(IDOK);
    const Rect cancelPlace = TemplatePlace(IDCANCEL);
    CLangIni lang = CLangIni::Load();
    CCautionDlg prompt;
    PromptDriver driver;
    // Even with showCancel false, the expectations below have Cancel visible, at its template
    // place with the template's text.
    EXPECT_TRUE(prompt.ShowCaution(u"Caption", u"Message", lang, false));
    ASSERT_EQ(driver.Seen().size(), 2u);
    EXPECT_TRUE(driver.Seen()[0].errorBox);
    EXPECT_EQ(driver.Seen()[0].message, kInvalidArgumentText);
    const SeenPrompt& shown = driver.Seen()[1];
    EXPECT_EQ(shown.title, u"Caption");
    EXPECT_EQ(shown.message, u"Message");
    EXPECT_EQ(shown.okText, u"OK");
    EXPECT_EQ(shown.cancelText, u"Cancel");
    EXPECT_TRUE(shown.cancelVisible);
    EXPECT_EQ(shown.ok, okPlace);
    EXPECT_EQ(shown.cancel, cancelPlace);
}

// Each case's name becomes its test name through the PrintTo brought in above.
const ShortTableCase kShortTables[] = {
    {"EndsAt115", {{"115=Cancel", "115=end"}}},
    {"EndsAt115WithItsOwnOkText", {{"114=OK", "114=Yes"}, {"115=Cancel", "115=end"}}},
    {"EndsAt114", {{"114=OK", "114=end"}}},
};

INSTANTIATE_TEST_SUITE_P(Tables, CautionShortTable, ::testing::ValuesIn(kShortTables),
                         ::testing::PrintToStringParamName());

}  // namespace
