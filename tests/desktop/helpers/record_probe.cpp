// Records the chosen microphone for a number of seconds and writes the WAV export, printing
// what it measured. Used by scripts/measure-recording.sh (inside the desktop rig) for the
// start-up time and, under /usr/bin/time -v, the peak memory of a long recording.
//
//   record_probe [seconds] [selection]     e.g. record_probe 60 system
#include "audio/AudioRecorder.h"
#include "platform/base/Clock.h"
#include "platform/logind/SystemWakeMonitor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdio>
#include <filesystem>

using namespace sayloft;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    const QString selectionText = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("system");
    const auto selection = MicrophoneSelection::fromStorageString(selectionText);
    if (!selection || !(seconds > 0)) {
        std::fprintf(stderr, "usage: record_probe [seconds] [built-in|system|device:<source>]\n");
        return 2;
    }

    AudioRecorder recorder(AudioSystem::shared(), SystemWakeMonitor::shared());
    recorder.microphoneSelection = *selection;
    const double requested = sayloft::clock().uptime();
    const auto started = recorder.start(requested);
    const double startReturned = sayloft::clock().uptime();
    if (!started) {
        std::fprintf(stderr, "start failed: code %d %s\n", started.error->code, started.error->description.c_str());
        return 1;
    }
    // Drain the live stream as a recogniser would, so its buffers do not pile up twice.
    std::size_t liveBuffers = 0;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < static_cast<qint64>(seconds * 1000)) {
        liveBuffers += started.stream->takeAvailable().size();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
    recorder.stop(true);
    if (!recorder.waitForStop(5.0)) {
        std::fprintf(stderr, "stop did not finish\n");
        return 1;
    }
    recorder.settleStop();
    liveBuffers += started.stream->takeAvailable().size();

    const CapturedAudio audio = recorder.capturedAudio();
    std::size_t frames = 0;
    for (const auto& buffer : audio.buffers)
        frames += buffer->frameLength();
    const auto exported = AudioRecorder::writeWAV(audio.buffers, audio.inputFormat);
    std::uintmax_t wavBytes = 0;
    if (exported.file) {
        wavBytes = std::filesystem::file_size(*exported.file);
        std::filesystem::remove(*exported.file);
    }
    std::printf("start_call_ms=%.2f startup_ms=%d dropped_zero_ms=%d rate=%.0f buffers=%zu live_buffers=%zu "
                "frames=%zu wav_bytes=%ju stop_ms=%d\n",
                (startReturned - requested) * 1000.0, recorder.startupMs(), recorder.droppedZeroMs(),
                audio.inputFormat ? audio.inputFormat->sampleRate : 0.0, audio.buffers.size(), liveBuffers, frames,
                wavBytes, recorder.lastStopMs());
    return exported.error ? 1 : 0;
}
