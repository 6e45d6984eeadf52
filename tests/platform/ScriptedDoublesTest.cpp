#include "platform/Language.h"
#include "platform/testing/CountingClipboard.h"
#include "platform/testing/ScriptedFileDialogs.h"
#include "platform/testing/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

using platform::Answer;
namespace mb = platform::mb;

TEST(ScriptedDoublesTest, MessageBoxesAnswerFromTheQueueThenWithTheFirstButton) {
    platform::testing::ScriptedMessageBoxes boxes;
    boxes.queueAnswer(Answer::No);
    EXPECT_EQ(boxes.show("q", mb::YesNo + mb::Information), Answer::No);
    struct Case {
        int style;
        Answer first;
    };
    for (const auto& c : std::vector<Case>{{mb::Ok, Answer::Ok},
                                           {mb::OkCancel, Answer::Ok},
                                           {mb::AbortRetryIgnore + mb::Critical, Answer::Abort},
                                           {mb::YesNoCancel + mb::Exclamation, Answer::Yes},
                                           {mb::YesNo + mb::Question + mb::DefaultButton2, Answer::Yes},
                                           {mb::RetryCancel, Answer::Retry}})
        EXPECT_EQ(boxes.show("t", c.style, "T"), c.first) << c.style;
    ASSERT_EQ(boxes.count(), 7u);
    EXPECT_EQ(boxes.shown()[0].text, "q");
    EXPECT_EQ(boxes.shown()[0].style, 68);
    EXPECT_EQ(boxes.shown()[0].title, "");
    EXPECT_EQ(boxes.last().title, "T");
}

TEST(ScriptedDoublesTest, FileDialogsAnswerEachKindFromItsOwnQueue) {
    platform::testing::ScriptedFileDialogs dialogs;
    dialogs.queueOpen(std::string("/in\0a.xls\0b.xls", 16));
    dialogs.queueSave("/out/r.xlsx");
    dialogs.queueFolder("/data");
    EXPECT_EQ(dialogs.browseForFolder("pick"), "/data");
    EXPECT_EQ(dialogs.browseForFolder("again"), "");
    EXPECT_EQ(dialogs.openFiles("(*.xls)|*.xls"), std::string("/in\0a.xls\0b.xls", 16));
    EXPECT_EQ(dialogs.saveFile("(*.xlsx)|*.xlsx", "/tmp/x.xlsx"), "/out/r.xlsx");
    EXPECT_EQ(dialogs.openFiles("f"), "");
    EXPECT_EQ(dialogs.folderCalls(), (std::vector<std::string>{"pick", "again"}));
    EXPECT_EQ(dialogs.openCalls(), (std::vector<std::string>{"(*.xls)|*.xls", "f"}));
    ASSERT_EQ(dialogs.saveCalls().size(), 1u);
    EXPECT_EQ(dialogs.saveCalls()[0].suggestedPath, "/tmp/x.xlsx");
}

TEST(ScriptedDoublesTest, LanguageSwitchesBothWays) {
    EXPECT_FALSE(platform::languageIsEnglish());
    platform::setLanguageEnglish(true);
    EXPECT_TRUE(platform::languageIsEnglish());
    platform::setLanguageEnglish(false);
    EXPECT_FALSE(platform::languageIsEnglish());
}

TEST(ScriptedDoublesTest, CountingClipboardCountsAndEmptiesTheEngineClipboard) {
    auto& engine = spreadsheet::Clipboard::instance();
    engine.set(std::make_shared<spreadsheet::ClipboardSnapshot>());
    platform::testing::CountingClipboard clipboard;
    clipboard.clearToolkitClipboard();
    EXPECT_FALSE(engine.empty());
    clipboard.eraseClipboard();
    clipboard.eraseClipboard();
    EXPECT_TRUE(engine.empty());
    EXPECT_EQ(clipboard.eraseCount(), 2);
    EXPECT_EQ(clipboard.toolkitClearCount(), 1);
}
