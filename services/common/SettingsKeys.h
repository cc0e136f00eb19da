#pragma once
// Every key the application keeps in the settings file, with its type and default: the one
// place to look a key up. Names and stored forms never change, so older files keep loading.
// Constants only; any thread.
#include "services/common/SettingKey.h"

#include <array>

namespace sayloft::settingKeys {

using namespace std::string_view_literals;

// The settings properties.
inline constexpr SettingKey cleanupLevel { "cleanupLevel", SettingType::string, "light"sv };
// Right Ctrl: on most non-US layouts right Alt is AltGr, held to type characters such as "@".
// A stored "rightOption" still means right Alt.
inline constexpr SettingKey hotkey { "hotkey", SettingType::string, "rightControl"sv };
inline constexpr SettingKey recordingMode { "recordingMode", SettingType::string, "hold"sv };
inline constexpr SettingKey onboardingComplete { "onboardingComplete", SettingType::boolean, false };
inline constexpr SettingKey onboardingFinished { "onboardingFinished", SettingType::boolean, false };
inline constexpr SettingKey autoPaste { "autoPaste", SettingType::boolean, true };
// Written as false at every start and read by nothing: kept so the stored key stays as it was.
inline constexpr SettingKey useDictationEngine { "useDictationEngine", SettingType::boolean, false };
inline constexpr SettingKey developerToolsVocabularyEnabled { "developerToolsVocabularyEnabled", SettingType::boolean, false };
inline constexpr SettingKey betaUpload { "betaUpload", SettingType::boolean, true };
inline constexpr SettingKey openAtLogin { "openAtLogin", SettingType::boolean, true };
inline constexpr SettingKey deviceID { "deviceID", SettingType::string, {} }; // a new UUID at first launch

// The microphone.
inline constexpr SettingKey microphoneSelection { "dictationMicrophoneSelection", SettingType::string, "built-in"sv };
// The older Bool that the selection replaced: read, never written.
inline constexpr SettingKey preferBuiltInMic { "preferBuiltInMicForDictation", SettingType::boolean, true };
inline constexpr SettingKey microphoneStartupHistory { "microphoneStartupHistory", SettingType::data, {} };
// The devices whose Bluetooth notice was shown.
inline constexpr SettingKey bluetoothNoticeShownFor { "btMicNoticeShownFor", SettingType::array, {} };

// The stored lists.
inline constexpr SettingKey recentHistory { "recentHistory", SettingType::data, {} };
inline constexpr SettingKey correctionsDictionary { "correctionsDictionary", SettingType::data, {} };
inline constexpr SettingKey accuracyStudySession { "accuracyStudySessionV2", SettingType::data, {} };
// Markers of an earlier submission of the accuracy self-test: read, never written.
inline constexpr SettingKey accuracyStudyLastReceipt { "accuracyStudyLastReceipt", SettingType::data, {} };
inline constexpr SettingKey accuracyStudyPendingSubmission { "accuracyStudyPendingSubmission", SettingType::data, {} };
inline constexpr SettingKey flaggedAccuracySamples { "flaggedAccuracySamples", SettingType::data, {} };

// The feedback e-mail's recipient and the first name its greeting uses.
inline constexpr SettingKey supportEmailAddress { "supportEmailAddress", SettingType::string, "support@sayloft.app"sv };
inline constexpr SettingKey supportFirstName { "supportFirstName", SettingType::string, "Sayloft team"sv };

// The launch and relaunch flags.
inline constexpr SettingKey resumeOnboarding { "ZNQ.resumeOnboarding", SettingType::boolean, false };
inline constexpr SettingKey talkKeyListeningConfirmed { "ZNQ.inputMonitoringConfirmed", SettingType::boolean, false };
inline constexpr SettingKey relaunchCount { "ZNQ.relaunchCount", SettingType::integer, int64_t { 0 } };
inline constexpr SettingKey lastRelaunchEpoch { "ZNQ.lastRelaunchEpoch", SettingType::real, 0.0 };

// Software updates: the version last launched, the version last announced, and the
// notification server's id of the update-ready notice with the version it announced (so the
// notice can be closed once that version runs).
inline constexpr SettingKey lastLaunchedPublicVersion { "Sayloft.lastLaunchedPublicVersion", SettingType::string, {} };
inline constexpr SettingKey lastNotifiedUpdateVersion { "Sayloft.lastNotifiedUpdateVersion", SettingType::string, {} };
inline constexpr SettingKey updateNoticeId { "Sayloft.updateReadyNotificationID", SettingType::integer, {} };
inline constexpr SettingKey updateNoticeVersion { "Sayloft.updateReadyNotificationVersion", SettingType::string, {} };

inline constexpr std::array all {
    cleanupLevel, hotkey, recordingMode, onboardingComplete, onboardingFinished, autoPaste, useDictationEngine,
    developerToolsVocabularyEnabled, betaUpload, openAtLogin, deviceID, microphoneSelection, preferBuiltInMic,
    microphoneStartupHistory, bluetoothNoticeShownFor, recentHistory, correctionsDictionary,
    accuracyStudySession, accuracyStudyLastReceipt, accuracyStudyPendingSubmission, resumeOnboarding,
    talkKeyListeningConfirmed, relaunchCount, lastRelaunchEpoch,
    lastLaunchedPublicVersion, lastNotifiedUpdateVersion, updateNoticeId, updateNoticeVersion,
    flaggedAccuracySamples, supportEmailAddress, supportFirstName,
};

} // namespace sayloft::settingKeys
