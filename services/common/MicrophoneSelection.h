#pragma once
// Which microphone the user wants, which microphones exist, whether the current
// recording's microphone has started to deliver sound, and how long each microphone
// took to start in the past. Plain values: no resources, no input or output except
// MicrophoneSelection::load, which reads the defaults store it is given.
// Any thread, one at a time per value.
#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace sayloft {

class SettingsFile;

// One microphone that can be recorded from. Identified by `id` (the sound server's
// source name, stable across runs).
struct MicrophoneInput {
    QString id;
    QString name;      // human-readable description shown to the user
    bool isBuiltIn = false;

    bool operator==(const MicrophoneInput&) const = default;
};

class MicrophoneSelection {
public:
    enum class Kind { builtIn, systemDefault, device };

    // The default selection is the built-in microphone.
    MicrophoneSelection() = default;
    static MicrophoneSelection builtIn() { return MicrophoneSelection(Kind::builtIn, {}); }
    static MicrophoneSelection systemDefault() { return MicrophoneSelection(Kind::systemDefault, {}); }
    static MicrophoneSelection device(QString id) { return MicrophoneSelection(Kind::device, std::move(id)); }

    // "built-in", "system", or "device:" followed by an identifier (kept exactly, blanks
    // included). Anything else gives no value.
    static std::optional<MicrophoneSelection> fromStorageString(const QString& text);
    QString storageString() const;

    // The stored choice under "dictationMicrophoneSelection"; when that is absent or
    // unreadable, the older Bool "preferBuiltInMicForDictation" stored as false gives
    // systemDefault, anything else builtIn. Writes nothing.
    static MicrophoneSelection load(const SettingsFile& defaults);

    // The source to record from for this choice, or none. A selected device that is not
    // connected gives none: there is no fallback to another microphone.
    std::optional<QString> resolvedDeviceID(const std::vector<MicrophoneInput>& inputs,
                                            const std::optional<QString>& systemDefaultID) const;

    Kind kind() const { return kind_; }
    // The identifier of a `device` selection; empty for the other kinds.
    const QString& deviceID() const { return deviceID_; }

    bool operator==(const MicrophoneSelection&) const = default;

private:
    MicrophoneSelection(Kind kind, QString id) : kind_(kind), deviceID_(std::move(id)) {}

    Kind kind_ = Kind::builtIn;
    QString deviceID_;
};

// The microphone state of one recording. The dictation controller owns the transitions.
struct MicrophoneReadiness {
    uint64_t generation = 0; // number of the recording start this state belongs to
    bool active = false;     // asked for the microphone and not released it
    bool isReady = false;    // the first buffer of real (not digitally silent) audio arrived

    bool operator==(const MicrophoneReadiness&) const = default;
};

// Recent microphone start-up times per device key (the source name): the last five,
// oldest first, each 0 to 60000 ms.
struct MicrophoneStartupHistory {
    static constexpr int kMaxSamplesPerDevice = 5;
    static constexpr int kMaxMilliseconds = 60000;

    std::map<QString, std::vector<int>> samples;

    // Drops an empty key and times outside 0...60000 ms silently.
    void record(int milliseconds, const QString& key);
    // Upper median of the stored times (sorted, element count / 2); none without times.
    std::optional<int> expectedMilliseconds(const std::optional<QString>& key) const;

    // Stored form: {"samples": {"<key>": [412, 380, 455], ...}}. Decoding requires
    // "samples" and ignores other members; any other shape is a decoding error (none).
    QByteArray encoded() const;
    static std::optional<MicrophoneStartupHistory> decode(const QByteArray& json);

    bool operator==(const MicrophoneStartupHistory&) const = default;
};

} // namespace sayloft

template <>
struct std::hash<sayloft::MicrophoneSelection> {
    size_t operator()(const sayloft::MicrophoneSelection& s) const noexcept
    {
        return qHash(s.deviceID()) ^ (static_cast<size_t>(s.kind()) * 0x9e3779b97f4a7c15ULL);
    }
};

namespace sayloft {
inline size_t qHash(const MicrophoneSelection& s, size_t seed = 0) noexcept
{
    return std::hash<MicrophoneSelection>{}(s) ^ seed;
}
} // namespace sayloft
