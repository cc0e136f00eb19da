/*
 * Checks the text of a feedback e-mail: the body, the label for the cleanup mode and the subject
 * line. The drafts come from draftWith, which fixes version, build and system so that a case
 * varies only the user's fields. Bodies are compared as whole strings, so the order of the parts
 * and each blank line between them count.
 */
#include "feedback/FeedbackEmailDraft.h"

#include <gtest/gtest.h>

namespace sayloft {
namespace {

FeedbackEmailDraft draftWith(QString reviewed, QString intended, QString note, QString app, std::optional<QString> cleanup)
{
    return { reviewed, intended, note, app, "1.4.0", "812", "Debian GNU/Linux 12 (bookworm)", cleanup };
}

// Ends after "Mode: " so that each case can append the label it expects.
const QString versionBlock = "Sayloft: 1.4.0 (812)\nYour desktop: Debian GNU/Linux 12 (bookworm)\nMode: ";
const QString withRecording = "I chose to include the attached recording. Editing the text above did not change that recording.";

TEST(FeedbackEmailDraft, BodyPartsAppearOnlyWhenTheirFieldHoldsMoreThanWhiteSpace)
{
    struct Case {
        const char* name;
        FeedbackEmailDraft draft;
        bool recording;
        QString expected;
    };
    const QString head = "Hi Ana,\n\nI'm sharing this example to help improve Sayloft.\n\n";
    // White space decides only whether an optional part appears; a part that does appear keeps its
    // text untrimmed. So " Mail" gives two spaces after the colon, while "   " drops the app line.
    // The reviewed text is not optional: when empty it still leaves its heading, followed by four
    // newlines.
    const Case cases[] = {
        { "only the reviewed text: five parts", draftWith("meet at ten", "", "", "", "light"), false,
            head + "What appeared (reviewed by me):\n\nmeet at ten\n\n" + versionBlock + "Tidy\n\nNo recording included." },
        { "every optional part, kept untrimmed", draftWith("meet at ten", "  Meet at 10.  ", "missed the number", " Mail", "none"), true,
            head + "What appeared (reviewed by me):\n\nmeet at ten\n\nHow I wanted it to look:\n\n  Meet at 10.  \n\n"
                + "What went wrong:\n\nmissed the number\n\nApp I was writing in:  Mail\n\n" + versionBlock + "Off\n\n" + withRecording },
        { "blank optional fields are left out", draftWith("x", " \n\t", "\n", "   ", "format"), false,
            head + "What appeared (reviewed by me):\n\nx\n\n" + versionBlock + "Format\n\nNo recording included." },
        { "an empty reviewed text keeps its heading", draftWith("", "", "", "", std::nullopt), false,
            head + "What appeared (reviewed by me):\n\n\n\n" + versionBlock + "Not recorded\n\nNo recording included." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.draft.body(c.recording, "Ana").toStdString(), c.expected.toStdString());
    }
}

TEST(FeedbackEmailDraft, ModeLabelFollowsTheStoredCleanupLevel)
{
    // "medium" shares the label of "format". An unknown level, an empty one and a missing one all
    // read "Not recorded".
    const std::pair<std::optional<QString>, QString> cases[] = {
        { QString("none"), "Off" }, { QString("light"), "Tidy" }, { QString("format"), "Format" },
        { QString("medium"), "Format" }, { QString("heavy"), "Not recorded" }, { QString(""), "Not recorded" },
        { std::nullopt, "Not recorded" },
    };
    for (const auto& [cleanup, label] : cases)
        EXPECT_EQ(FeedbackEmailDraft::modeLabel(cleanup), label) << cleanup.value_or("<none>").toStdString();
}

TEST(FeedbackEmailDraft, SubjectCarriesTheVersionAfterVAndTheBuildInParentheses)
{
    EXPECT_EQ(draftWith("x", "", "", "", std::nullopt).subject(), "Sayloft feedback, v1.4.0 (812)");
}

} // namespace
} // namespace sayloft
