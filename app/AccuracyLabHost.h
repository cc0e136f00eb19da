#pragma once
// Hosts the Accuracy Lab: builds the lab's own recorder and speech engine (the same kinds, over
// the same microphone choice and recogniser, as a dictation's) and its model once, on first
// use; opens the lab window or brings it forward, pausing the talk key each time, and on close
// abandons any recording and resumes the talk key. Also makes the settings window's card.
// Main thread only; lives until exit.
#include <QString>

#include <memory>

class QWidget;

namespace sayloft {

class AccuracyLabModel;
class AccuracyLabWindow;
class AppEnvironment;
class AudioRecorder;
class SpeechEngine;

class AccuracyLabHost {
public:
    explicit AccuracyLabHost(AppEnvironment& environment);
    ~AccuracyLabHost();

    // Opens the window (creating it, its model and their warm-up the first time) or brings it forward.
    void show();
    // The card for the settings window's Accuracy tab; its button calls show().
    QWidget* makeSettingsCard(QWidget* parent = nullptr);

    // Exist after the first show().
    AccuracyLabModel* model() { return model_.get(); }
    AccuracyLabWindow* window() { return window_.get(); }
    // The lab's recogniser has loaded its model (its warm-up got that far).
    bool recogniserReady() const;

private:
    void windowClosed();

    AppEnvironment& environment_;
    std::unique_ptr<AudioRecorder> recorder_;
    std::unique_ptr<SpeechEngine> engine_;
    std::unique_ptr<AccuracyLabModel> model_;
    std::unique_ptr<AccuracyLabWindow> window_;
};

} // namespace sayloft
