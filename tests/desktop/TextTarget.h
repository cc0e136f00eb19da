#pragma once
// Drives the text_target helper window from a desktop test. Every wait keeps this process's
// event loop running: the window may be waiting for our clipboard while we wait for it.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QThread>

#include <functional>
#include <optional>

namespace sayloft::testing {

// Runs the event loop until `done` holds or `seconds` pass; returns whether it held.
inline bool pumpUntil(const std::function<bool()>& done, double seconds = 5.0)
{
    QDeadlineTimer deadline(static_cast<qint64>(seconds * 1000));
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

inline void pumpFor(double seconds)
{
    pumpUntil([] { return false; }, seconds);
}

class TextTarget {
public:
    TextTarget()
    {
        process_.setProgram(QCoreApplication::applicationDirPath() + "/text_target");
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
        started_ = process_.waitForStarted(10000) && readLine(15).value_or("") == "ready";
    }
    ~TextTarget()
    {
        if (process_.state() == QProcess::Running) {
            process_.write("quit\n");
            pumpUntil([this] { return process_.state() != QProcess::Running; }, 3);
            process_.kill();
            process_.waitForFinished(3000);
        }
    }

    bool started() const { return started_; }
    qint64 processId() const { return process_.processId(); }

    // Sends one command and returns its answer (nothing when the window did not answer in time).
    std::optional<QString> send(const QString& command, double seconds = 10)
    {
        process_.write((command + "\n").toUtf8());
        return readLine(seconds);
    }

    bool focus(const QString& field) { return send("focus " + field).value_or("") == "focused " + field + " active"; }
    bool set(const QString& field, const QString& text) { return send("set " + field + " " + escape(text)) == "ok"; }
    std::optional<QString> text(const QString& field)
    {
        const auto answer = send("get " + field);
        if (!answer || !answer->startsWith("text "))
            return std::nullopt;
        return unescape(answer->mid(5));
    }

    static QString escape(const QString& text)
    {
        QString out;
        for (QChar c : text)
            out += c == '\\' ? QString("\\\\") : c == '\n' ? QString("\\n") : QString(c);
        return out;
    }
    static QString unescape(const QString& text)
    {
        QString out;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == '\\' && i + 1 < text.size()) {
                const QChar next = text[++i];
                out += next == 'n' ? QChar('\n') : next;
            } else {
                out += text[i];
            }
        }
        return out;
    }

private:
    std::optional<QString> readLine(double seconds)
    {
        if (!pumpUntil([this] { return process_.canReadLine() || process_.state() != QProcess::Running; }, seconds))
            return std::nullopt;
        if (!process_.canReadLine())
            return std::nullopt;
        QString line = QString::fromUtf8(process_.readLine());
        if (line.endsWith('\n'))
            line.chop(1);
        return line;
    }

    QProcess process_;
    bool started_ = false;
};

} // namespace sayloft::testing
