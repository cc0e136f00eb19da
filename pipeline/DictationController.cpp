#include "pipeline/DictationController.h"

#include "services/AppSettings.h"
#include "services/CorrectionsDictionary.h"
#include "feedback/FeedbackAudioStore.h"
#include "platform/base/Log.h"
#include "platform/Permissions.h"
#include "audio/TranscriptionEngine.h"
#include "services/HistoryStore.h"
#include "platform/SettingsFile.h"

#include <QHash>

namespace sayloft {

DictationController::Services DictationController::standardServices(TranscriptionEngine& stt,
    AppSettings& settings, CorrectionsDictionary& dictionary, HistoryStore& history)
{
    Services services;
    services.stt = &stt;
    services.settings = &settings;
    services.dictionary = &dictionary;
    services.history = &history;
    services.defaults = &SettingsFile::standard();
    services.insertText = [](const QString& text, bool allowPaste, std::optional<int> run) {
        return TextInserter::insert(
            std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())),
            allowPaste, run);
    };
    services.captureCursorContext = [] { return captureCursorContext(); };
    // Either permission is enough; the post check comes first because it is the cheap one (the
    // accessibility check is a D-Bus round trip on the main thread at every key-up).
    services.mayReadCursorContext = [] { return permissions::cursorContextReadable(); };
    // Linux puts no permission in front of the microphone: a recording start is always authorised.
    services.microphoneAuthorized = [] { return true; };
    services.recordEvent = [](SupportDiagnostics::Event event, std::optional<int> run,
                               std::optional<int64_t> milliseconds, std::optional<int64_t> value) {
        SupportDiagnostics::shared().record(event, run, milliseconds, value);
    };
    return services;
}

DictationController::DictationController(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services))
{
}

DictationController::~DictationController()
{
    *alive_ = false;
}

void DictationController::record(SupportDiagnostics::Event event, std::optional<int> run,
    std::optional<int64_t> milliseconds, std::optional<int64_t> value)
{
    if (services_.recordEvent)
        services_.recordEvent(event, run, milliseconds, value);
}

void DictationController::setStatus(DictationStatus status)
{
    if (status == status_)
        return;
    status_ = std::move(status);
    emit statusChanged();
}

void DictationController::setReadiness(MicrophoneReadiness readiness)
{
    // Changes of readiness always notify, as in-place updates do.
    microphoneReadiness_ = readiness;
    emit microphoneReadinessChanged();
}

void DictationController::setProcessing(bool value)
{
    if (value == processing_)
        return;
    processing_ = value;
    emit processingChanged();
}

void DictationController::setLastOutcome(std::optional<Outcome> outcome)
{
    if (outcome == lastOutcome_)
        return;
    lastOutcome_ = outcome;
    emit lastOutcomeChanged();
}

void DictationController::flash(const QString& text, double seconds)
{
    const int epoch = ++flashEpoch_;
    setStatus(DictationStatus::message(text));
    std::weak_ptr<bool> alive = alive_;
    clock().schedule(seconds, [this, alive, text, epoch] {
        if (alive.expired())
            return;
        if (status_.isMessage(text) && flashEpoch_ == epoch)
            setStatus(DictationStatus::idle());
    });
}

void DictationController::recordStage(const QString& stage, int run)
{
    using Event = SupportDiagnostics::Event;
    static const QHash<QString, Event> events = {
        { "begin", Event::pipelineBegin },
        { "finalize", Event::finalize },
        { "finalize-timeout", Event::finalizeTimeout },
        { "wav-write", Event::wavWrite },
        { "wav-transcribe", Event::wavTranscribe },
        { "context", Event::context },
        { "cleanup", Event::cleanup },
        { "insert", Event::insert },
        { "done", Event::done },
    };
    const auto it = events.find(stage);
    if (it != events.end())
        record(*it, run);
}

QCoro::Task<void> DictationController::prewarm()
{
    co_await services_.stt->prewarm();
}

void DictationController::prewarmCorrections()
{
    const bool on = services_.settings->cleanupLevel() != CleanupLevel::none;
    services_.dictionary->prepare(on, on && services_.settings->developerToolsVocabularyEnabled());
}

} // namespace sayloft
