#include "pipeline/HotkeyListener.h"

#include "platform/base/Log.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace sayloft {
namespace {

using Event = SupportDiagnostics::Event;

std::optional<RightModifierKey> rightKeyFor(HotkeyChoice choice)
{
    switch (choice) {
    case HotkeyChoice::rightAlt: return RightModifierKey::alt;
    case HotkeyChoice::rightSuper: return RightModifierKey::super;
    case HotkeyChoice::rightControl: return RightModifierKey::control;
    case HotkeyChoice::fn: return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

HotkeyListener::HotkeyListener(std::unique_ptr<KeySource> source, EventRecorder recorder)
    : source_(std::move(source))
    , record_(std::move(recorder))
    , callbackContext_(std::make_unique<QObject>())
{
}

HotkeyListener::~HotkeyListener()
{
    if (source_)
        source_->stop();
}

bool HotkeyListener::start()
{
    const auto key = rightKeyFor(hotkey);
    // fn is handled by the keyboard's firmware and never reaches the X server.
    if (!key)
        return false;
    const bool created = source_->start(
        *key, [this](bool pressed) { handleKey(pressed); }, [this] { handleLost(); });
    if (!created)
        return false;
    tapCreated_ = true;
    record_(Event::inputTapStarted, std::nullopt, std::nullopt);
    return true;
}

void HotkeyListener::stop()
{
    record_(Event::inputTapStopped, std::nullopt, std::nullopt);
    source_->stop();
    tapCreated_ = false;
    keyDown_ = false;
}

bool HotkeyListener::isLive() const
{
    return tapCreated_ && source_->isLive();
}

void HotkeyListener::handleKey(bool pressed)
{
    // A press while held is auto-repeat or a second keyboard; a release while up is the
    // end of a press that began before this start. Neither is an edge.
    setKeyDown(pressed);
}

void HotkeyListener::handleLost()
{
    // The X server went away (or dropped us). The source is dead until the owner's next
    // start builds a new one; nobody can tell whether the key is still held, so it counts
    // as released and a recording under way ends normally.
    record_(Event::inputTapDisabled, std::nullopt, std::nullopt);
    setKeyDown(false);
}

void HotkeyListener::setKeyDown(bool down)
{
    if (down == keyDown_)
        return;
    keyDown_ = down;
    record_(down ? Event::talkDown : Event::talkUp, std::nullopt, std::nullopt);
    applog::info(down ? "hotkey DOWN" : "hotkey UP");
    QMetaObject::invokeMethod(
        callbackContext_.get(),
        [this, down] {
            const auto& callback = down ? onStart : onStop;
            if (callback)
                callback();
        },
        Qt::QueuedConnection);
}

} // namespace sayloft
