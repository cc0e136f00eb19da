// The "This was wrong…" review on the desktop rig. In this process: the review window over the
// real stores, the real WAV encoder, lease folder, PulseAudio player and `xdg-email`, drawn in
// light and dark (saved as screenshots) and driven by real clicks; "Prepare email…" reaches a
// mail handler this test registers for mailto, and without one the error shows and "Save
// recording…" writes the WAV. Then the real application: after a spoken dictation, "This was
// wrong…" on its row in the tray window opens the review window with that dictation, and its
// e-mail reaches the registered handler with the recording the microphone heard.
#include "feedback/FeedbackAttachmentStore.h"
#include "feedback/FeedbackAudioStore.h"
#include "feedback/FeedbackEmailSession.h"
#include "feedback/FeedbackMailHandoff.h"
#include "feedback/FeedbackTexts.h"
#include "feedback/FeedbackWavEncoder.h"
#include "feedback/FlaggedSampleStore.h"
#include "platform/SettingsFile.h"
#include "platform/pulse/PulseSoundPlayer.h"
#include "services/settings/AppSettings.h"
#include "services/words/CorrectionsDictionary.h"
#include "ui/review/SampleReviewTexts.h"
#include "ui/review/SampleReviewWindow.h"
#include "ui/tray/TrayWindowContentModel.h"
#include "ui/common/TrayWindowWidgets.h"
#include "ui/tray/TrayWindow.h"

#include "desktop/AppUnderTest.h"
#include "desktop/DarkPalette.h"
#include "desktop/DesktopRig.h"
#include "desktop/HandlerlessDesktop.h"
#include "desktop/ScreenWindows.h"
#include "support/TempHome.h"
#include "TextTarget.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <QProcess>

#include <X11/keysym.h>

#include <cmath>
#include <cstdlib>

namespace sayloft {
namespace {

using desktoptest::artifactsDir;
using desktoptest::onRig;
using testing::pumpFor;
using testing::pumpUntil;

using desktoptest::goForward;

// 16 kHz mono 16-bit samples of a raw or WAV file (a WAV's header skipped by its data chunk).
std::vector<int16_t> pcm16(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = f.readAll();
    if (bytes.startsWith("RIFF")) {
        const qsizetype data = bytes.indexOf("data");
        if (data < 0)
            return {};
        bytes = bytes.mid(data + 8);
    }
    std::vector<int16_t> samples(static_cast<size_t>(bytes.size() / 2));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
    return samples;
}

// How closely `b` follows `a` (normalised correlation over the shorter length).
double likeness(const std::vector<int16_t>& a, const std::vector<int16_t>& b)
{
    const size_t n = std::min(a.size(), b.size());
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < n; ++i) {
        ab += double(a[i]) * b[i];
        aa += double(a[i]) * a[i];
        bb += double(b[i]) * b[i];
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

// The best likeness of `b` to `a` shifted by up to `maxLag` samples either way (a live
// recording starts a little before or after the words).
double alignedLikeness(const std::vector<int16_t>& a, const std::vector<int16_t>& b, int maxLag)
{
    double best = 0;
    for (int lag = -maxLag; lag <= maxLag; lag += 2) {
        const size_t from = lag < 0 ? size_t(-lag) : 0;
        if (from >= b.size())
            break;
        std::vector<int16_t> shifted(b.begin() + static_cast<std::ptrdiff_t>(from), b.end());
        if (lag > 0)
            shifted.insert(shifted.begin(), size_t(lag), int16_t(0));
        best = std::max(best, likeness(a, shifted));
    }
    return best;
}

CapturedAudio recordingOf(const std::vector<int16_t>& samples)
{
    CapturedAudio audio;
    audio.inputFormat = AudioFormat { 16000 };
    for (size_t at = 0; at < samples.size(); at += 1600) {
        auto buffer = std::make_shared<AudioPCMBuffer>();
        buffer->format = AudioFormat { 16000 };
        for (size_t i = at; i < std::min(samples.size(), at + 1600); ++i)
            buffer->samples.push_back(static_cast<float>(samples[i]) / 32768.0f);
        audio.buffers.push_back(buffer);
    }
    return audio;
}

// A mail handler for mailto in this test's own XDG folders: a script that writes its
// arguments, one a line, to `argsFile`.
void registerMailHandler(const testing::TempHome& home, const QString& argsFile)
{
    const QString script = home.root() + "/record-mail.sh";
    QFile s(script);
    ASSERT_TRUE(s.open(QIODevice::WriteOnly));
    s.write(QString("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1.part' && mv '%1.part' '%1'\n").arg(argsFile).toUtf8());
    s.close();
    s.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir().mkpath(home.dataHome() + "/applications");
    QFile desktop(home.dataHome() + "/applications/sayloft-test-mail.desktop");
    ASSERT_TRUE(desktop.open(QIODevice::WriteOnly));
    desktop.write(QString("[Desktop Entry]\nType=Application\nName=Test mail\nExec=%1 %u\nMimeType=x-scheme-handler/mailto;\n").arg(script).toUtf8());
    desktop.close();
    QFile mimeapps(home.configHome() + "/mimeapps.list");
    ASSERT_TRUE(mimeapps.open(QIODevice::WriteOnly));
    mimeapps.write("[Default Applications]\nx-scheme-handler/mailto=sayloft-test-mail.desktop\n");
}

class SampleReviewDesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!onRig())
            GTEST_SKIP() << "runs inside scripts/desktop-rig.sh";
        ASSERT_TRUE(QFile::exists(goForward));
        spoken = pcm16(goForward);
        item = HistoryStore::Item { QUuid::createUuid(), "go forward ten meters", 1.7e9, 2.0, 0.4, QString("light"), {} };
        recordings.generation = 1;
        recordings.remember(recordingOf(spoken), 1);
        recordings.attach(item.id, 1);
    }
    void TearDown() override
    {
        window.close();
        QApplication::setPalette(QPalette());
    }
    QString leaseRoot() const { return FeedbackAttachmentStore::defaultRoot(); }
    QStringList leases() const { return QDir(leaseRoot()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }
    QPushButton* button(const QString& text) { return window.view() ? window.view()->button(text) : nullptr; }
    void click(QWidget* widget)
    {
        ASSERT_TRUE(widget);
        QTest::mouseClick(widget, Qt::LeftButton);
    }
    // On the box itself: a check box takes clicks only on its box and label.
    void tick(QCheckBox* box)
    {
        ASSERT_TRUE(box);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    }

    desktoptest::HandlerlessDesktop desktop;
    testing::TempHome home;
    SettingsFile defaults { home.configHome() + "/sayloft/defaults.json" };
    FlaggedSampleStore samples { defaults };
    FeedbackAudioStore recordings;
    FeedbackAttachmentStore attachments { FeedbackAttachmentStore::defaultRoot(), [] { return clock().now(); }, 3600 };
    FeedbackMailHandoff mail;
    FeedbackWavEncoder encoder;
    PulseSoundPlayer player;
    std::optional<QString> saveTo;
    std::vector<int16_t> spoken;
    HistoryStore::Item item;
    SampleReviewWindow window { SampleReviewWindow::Services {
        &samples,
        &recordings,
        [this](std::optional<CapturedAudio> audio) {
            FeedbackEmailSession::Services s;
            s.encodeAudio = [this](const CapturedAudio& a) { return encoder.encode(a); };
            s.openEmail = [this](const FeedbackEmailDraft& d, const std::optional<QString>& attachment, std::function<void(HandoffResult)> done) {
                return mail.open(d, "help@example.org", "Ana", attachment, std::move(done));
            };
            s.attachments = &attachments;
            s.player = &player;
            s.chooseSaveDestination = [this] { return saveTo; };
            s.supportAddress = "help@example.org";
            return std::make_shared<FeedbackEmailSession>(std::move(audio), std::move(s));
        },
        [] { return SampleReviewView::Context { "help@example.org", "Ana", "1.0.0", "42", "Debian GNU/Linux 12 (bookworm)", {} }; } } };
};

TEST_F(SampleReviewDesktopTest, LightAndDarkThenListenAndPrepareEmailReachTheRegisteredMailHandler)
{
    const QString argsFile = home.root() + "/mail-args";
    registerMailHandler(home, argsFile);

    for (const bool dark : { false, true }) {
        QApplication::setPalette(dark ? desktoptest::darkPalette() : QPalette(QColor(239, 239, 239)));
        window.show(item);
        ASSERT_TRUE(window.window());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.window()));
        pumpFor(0.5);
        EXPECT_EQ(window.window()->windowTitle(), SampleReviewTexts::windowTitle);
        EXPECT_EQ(window.view()->redactedEditor()->toPlainText(), "go forward ten meters");
        EXPECT_TRUE(window.view()->includeRecording()->isEnabled());
        const QImage shot = window.window()->grab().toImage();
        EXPECT_TRUE(shot.save(artifactsDir("feedback") + (dark ? "/review-dark.png" : "/review-light.png")));
    }
    // Each opening flagged the dictation anew; the first window closed when the second opened.
    EXPECT_EQ(samples.items().size(), 2u);

    // Listening plays through the sound server.
    click(button(SampleReviewTexts::listen));
    ASSERT_TRUE(pumpUntil([&] { return !window.session()->isBusy(); }, 10));
    EXPECT_FALSE(window.session()->errorMessage()) << window.session()->errorMessage()->toStdString();
    click(button(SampleReviewTexts::stop));

    window.view()->noteEditor()->setPlainText("ten came out as tan");
    tick(window.view()->includeRecording());
    ASSERT_TRUE(window.view()->includeRecording()->isChecked());
    click(button(SampleReviewTexts::prepareEmail));
    ASSERT_TRUE(pumpUntil([&] { return QFile::exists(argsFile); }, 20))
        << "error " << window.session()->errorMessage().value_or("none").toStdString();
    ASSERT_TRUE(pumpUntil([&] { return mail.pending() == 0; }, 10));
    EXPECT_TRUE(window.session()->emailPrepared());
    EXPECT_EQ(window.view()->statusLine()->text(), SampleReviewTexts::emailPrepared);
    EXPECT_FALSE(button(SampleReviewTexts::prepareEmail)->isEnabled());

    // The handler got one mailto URL with the recipient, subject, body and attachment.
    QFile args(argsFile);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    const QString url = QString::fromUtf8(args.readAll()).trimmed();
    ASSERT_TRUE(url.startsWith("mailto:help@example.org?")) << url.toStdString();
    const QUrlQuery query(url.mid(url.indexOf('?') + 1));
    EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), "Sayloft feedback, v1.0.0 (42)");
    const QString body = query.queryItemValue("body", QUrl::FullyDecoded).replace("\r\n", "\n");
    EXPECT_TRUE(body.startsWith("Hi Ana,\n\nI'm sharing this example to help improve Sayloft.\n\n"
                                "What appeared (reviewed by me):\n\ngo forward ten meters\n\n"
                                "What went wrong:\n\nten came out as tan\n\n")) << body.toStdString();
    EXPECT_TRUE(body.endsWith("I chose to include the attached recording. Editing the text above did not change that recording."));
    const QString attached = query.queryItemValue("attach", QUrl::FullyDecoded);
    EXPECT_TRUE(attached.startsWith(leaseRoot() + "/")) << attached.toStdString();
    EXPECT_TRUE(attached.endsWith("/Recording.wav"));
    const std::vector<int16_t> decoded = pcm16(attached);
    EXPECT_NEAR(double(decoded.size()), double(spoken.size()), spoken.size() * 0.02);
    EXPECT_GT(likeness(spoken, decoded), 0.98);

    // The stored sample carries the edits; closing deletes the session's temporary WAV.
    const QString temporary = window.session()->audioURL().value_or(QString());
    EXPECT_TRUE(QFile::exists(temporary));
    EXPECT_EQ(samples.items().front().note, "ten came out as tan");
    QTest::keyClick(window.window(), Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([&] { return !window.window(); }, 3));
    EXPECT_FALSE(QFile::exists(temporary));
    EXPECT_TRUE(QFile::exists(attached)); // the mail application still reads the lease
}

// The real xdg-email with no mail application on this desktop: it exits 3, and the review says that
// no mail application is set up (preparing again would fail the same way) and keeps the two
// ways that work: copying the text and saving the recording.
TEST_F(SampleReviewDesktopTest, WithoutAMailApplicationTheReviewSaysSoAndSaveWritesTheRecording)
{
    window.show(item);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.window()));
    tick(window.view()->includeRecording());
    click(button(SampleReviewTexts::prepareEmail));
    ASSERT_TRUE(pumpUntil([&] { return window.session()->errorMessage().has_value(); }, 20));
    EXPECT_EQ(*window.session()->errorMessage(), FeedbackTexts::noMailApplication("help@example.org"));
    EXPECT_EQ(window.view()->statusLine()->text(), FeedbackTexts::noMailApplication("help@example.org"));
    ASSERT_TRUE(button(SampleReviewTexts::copyEmailText));
    EXPECT_TRUE(button(SampleReviewTexts::copyEmailText)->isEnabled());
    EXPECT_FALSE(window.session()->emailPrepared());
    EXPECT_TRUE(leases().isEmpty()); // the lease of the failed hand-off is gone
    EXPECT_TRUE(button(SampleReviewTexts::prepareEmail)->isEnabled());
    EXPECT_TRUE(window.window()->grab().toImage().save(artifactsDir("feedback") + "/review-no-mail-handler.png"));

    saveTo = home.root() + "/" + FeedbackTexts::savedFileName;
    click(button(SampleReviewTexts::saveRecording));
    ASSERT_TRUE(pumpUntil([&] { return QFile::exists(*saveTo) && !window.session()->isBusy(); }, 10));
    EXPECT_FALSE(window.session()->errorMessage());
    EXPECT_GT(likeness(spoken, pcm16(*saveTo)), 0.98);
}

TEST_F(SampleReviewDesktopTest, AnExpiredRecordingLeavesOnlyTheTextToShare)
{
    recordings.clear();
    window.show(item);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.window()));
    EXPECT_FALSE(window.view()->includeRecording()->isEnabled());
    EXPECT_FALSE(button(SampleReviewTexts::listen));
    EXPECT_FALSE(button(SampleReviewTexts::saveRecording));
    const QList<QLabel*> labels = window.view()->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel* l) { return l->text() == SampleReviewTexts::recordingGone; }));
    EXPECT_TRUE(window.window()->grab().toImage().save(artifactsDir("feedback") + "/review-recording-expired.png"));
}

// Where a widget of the review window sits inside it, measured on the same window built here
// with a recording held and the same texts.
std::optional<QPoint> reviewOffset(const QString& supportAddress, const std::function<QWidget*(SampleReviewView&)>& pick)
{
    testing::TempHome scratch;
    SettingsFile defaults(scratch.configHome() + "/sayloft/defaults.json");
    FlaggedSampleStore samples(defaults);
    FeedbackAudioStore recordings;
    const HistoryStore::Item item { QUuid::createUuid(), "Go forward ten meters.", 1.7e9, {}, {}, QString("light"), {} };
    recordings.generation = 1;
    recordings.remember(recordingOf(std::vector<int16_t>(16000, 100)), 1);
    recordings.attach(item.id, 1);
    FeedbackAttachmentStore attachments(FeedbackAttachmentStore::defaultRoot(), [] { return 0.0; }, 3600);
    SampleReviewWindow window({ &samples, &recordings,
        [&](std::optional<CapturedAudio> audio) {
            FeedbackEmailSession::Services s;
            s.attachments = &attachments;
            return std::make_shared<FeedbackEmailSession>(std::move(audio), std::move(s));
        },
        [&] { return SampleReviewView::Context { supportAddress, "x", "1", "1", "Linux", {} }; } });
    window.show(item);
    pumpFor(0.5);
    QWidget* widget = pick(*window.view());
    if (!widget)
        return std::nullopt;
    const QPoint at = widget->mapTo(window.window(), QPoint(8, widget->height() / 2));
    window.close();
    pumpFor(0.3);
    return at;
}

// Where the latest dictation's row sits inside a tray window showing one dictation after setup,
// measured on the same window class built here with the same fonts.
std::optional<QPoint> latestRowOffset(const HistoryStore::Item& dictated)
{
    testing::TempHome scratch;
    SettingsFile defaults(scratch.configHome() + "/sayloft/defaults.json");
    AppSettings settings(defaults, [](bool) {});
    settings.setOnboardingFinished(true);
    CorrectionsDictionary dictionary(defaults);
    HistoryStore history(defaults);
    history.add(dictated);
    TrayWindowContentModel::Hooks hooks;
    hooks.record = [](SupportDiagnostics::Event) {};
    hooks.flagWrong = [](const HistoryStore::Item&) {};
    TrayWindowContentModel model(settings, history, hooks);
    TrayWindow window(model, dictionary);
    window.present(QRect());
    pumpFor(0.5);
    const auto rows = window.findChildren<DictationRow*>();
    auto latest = std::find_if(rows.begin(), rows.end(), [](DictationRow* r) { return r->isLatest() && r->isVisible(); });
    if (latest == rows.end())
        return std::nullopt;
    const QPoint offset = (*latest)->mapTo(&window, QPoint(40, (*latest)->height() / 2));
    window.hide();
    return offset;
}

class SampleReviewAppTest : public desktoptest::AppUnderTest {
protected:
    SampleReviewAppTest() : AppUnderTest({ .afterClick = 0, .afterTap = 0.15 }) {}
    std::vector<FlaggedSampleStore::Sample> storedSamples()
    {
        SettingsFile file(settingsPath());
        const auto raw = file.dataValue("flaggedAccuracySamples");
        return raw ? FlaggedSampleStore::decode(*raw).value_or(std::vector<FlaggedSampleStore::Sample> {})
                   : std::vector<FlaggedSampleStore::Sample> {};
    }
};

TEST_F(SampleReviewAppTest, AfterASpokenDictationThisWasWrongOpensTheReviewAndItsEmailCarriesTheRecording)
{
    seedFinishedSetup();
    const QString argsFile = home.root() + "/mail-args";
    registerMailHandler(home, argsFile);
    ASSERT_TRUE(launch());

    // A real dictation: the talk key held while the recording plays into the microphone.
    x.key(XK_Control_R, true);
    QProcess feeder;
    feeder.start(QString::fromLocal8Bit(std::getenv("SAYLOFT_RIG_FEED")), { "--wait", goForward });
    ASSERT_TRUE(feeder.waitForStarted(5000));
    ASSERT_TRUE(pumpUntil([&] { return feeder.state() != QProcess::Running; }, 30));
    pumpFor(0.3);
    x.key(XK_Control_R, false);
    ASSERT_TRUE(pumpUntil([&] { return !storedHistory().empty(); }, 30)) << log.toStdString();
    const HistoryStore::Item dictated = storedHistory().front();
    ASSERT_TRUE(dictated.text.contains("forward", Qt::CaseInsensitive)) << dictated.text.toStdString();

    // Measured first: showing a window here would close the application's tray window.
    const auto offset = latestRowOffset(dictated);
    ASSERT_TRUE(offset);
    const auto includeAt = reviewOffset("support@sayloft.app", [](SampleReviewView& v) -> QWidget* { return v.includeRecording(); });
    const auto prepareAt = reviewOffset("support@sayloft.app", [](SampleReviewView& v) -> QWidget* { return v.button(SampleReviewTexts::prepareEmail); });
    ASSERT_TRUE(includeAt && prepareAt);
    pumpFor(0.5);

    // The tray window from its icon, then a right click on the dictation's row. Every window is
    // taken where it is shown, once shown: xwininfo also lists windows not (or no longer) mapped,
    // this test's own measured copies among them, and a window being framed by the window manager
    // moves when it is mapped.
    ASSERT_TRUE(iconInTray());
    const auto tray = openTrayWindow();
    ASSERT_TRUE(tray) << "no tray window";
    const QPoint row = tray->topLeft() + *offset;
    x.click(row, 3);
    // A loaded machine may take longer to show the menu than a user takes to look at it.
    ASSERT_TRUE(pumpUntil([&] { return desktoptest::shownAt(row); }, 10)) << "no menu at the row";
    x.tap(XK_Down);
    x.tap(XK_Down); // "Copy", then "This was wrong…"
    x.tap(XK_Return);

    std::optional<QRect> review;
    const bool reviewShown = pumpUntil([&] {
        const auto shown = desktoptest::shownOnScreen("\"Review a dictation sample\"", 300, 2000);
        return (review = shown ? std::optional(shown->client) : std::nullopt).has_value();
    }, 10);
    if (!reviewShown)
        QGuiApplication::primaryScreen()->grabWindow(0).save(artifactsDir("feedback") + "/review-app-not-shown.png");
    ASSERT_TRUE(reviewShown) << log.toStdString();
    pumpFor(1.0);
    EXPECT_EQ(review->width(), 590);
    EXPECT_EQ(review->height(), 730);
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, review->x(), review->y(), review->width(), review->height()).toImage();
    EXPECT_TRUE(shot.save(artifactsDir("feedback") + "/review-app.png"));

    // Opening flagged the dictation: one stored sample with its text and history item.
    const auto flagged = storedSamples();
    ASSERT_EQ(flagged.size(), 1u);
    EXPECT_EQ(flagged[0].originalText, dictated.text.trimmed());
    EXPECT_EQ(flagged[0].historyID, dictated.id);
    EXPECT_EQ(flagged[0].cleanup, dictated.cleanup);

    // With the recording included, "Prepare email…" reaches the registered mail handler with
    // the dictation's text and the recording the microphone heard.
    x.click(review->topLeft() + *includeAt);
    pumpFor(0.3);
    x.click(review->topLeft() + *prepareAt);
    ASSERT_TRUE(pumpUntil([&] { return QFile::exists(argsFile); }, 20)) << log.toStdString();
    QFile args(argsFile);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    const QString url = QString::fromUtf8(args.readAll()).trimmed();
    ASSERT_TRUE(url.startsWith("mailto:support@sayloft.app?")) << url.toStdString();
    const QUrlQuery query(url.mid(url.indexOf('?') + 1));
    EXPECT_TRUE(query.queryItemValue("subject", QUrl::FullyDecoded).startsWith("Sayloft feedback, v"));
    const QString body = query.queryItemValue("body", QUrl::FullyDecoded).replace("\r\n", "\n");
    EXPECT_TRUE(body.contains("What appeared (reviewed by me):\n\n" + dictated.text.trimmed() + "\n\n")) << body.toStdString();
    EXPECT_TRUE(body.endsWith("I chose to include the attached recording. Editing the text above did not change that recording."));
    const QString attached = query.queryItemValue("attach", QUrl::FullyDecoded);
    EXPECT_TRUE(attached.endsWith("/Recording.wav")) << attached.toStdString();
    const std::vector<int16_t> heard = pcm16(attached);
    EXPECT_GT(alignedLikeness(pcm16(goForward), heard, 8000), 0.9) << heard.size() << " samples";
}

} // namespace
} // namespace sayloft
