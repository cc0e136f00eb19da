#include "app/SingleInstanceGuard.h"

#include "platform/base/Log.h"
#include "platform/base/XdgPaths.h"
#include "services/support/SupportDiagnostics.h"

#include <QByteArray>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sayloft {
namespace {

constexpr int answerTimeoutMs = 2000;
constexpr qint64 requestLimit = 64; // a request longer than this is never the fixed one

} // namespace

SingleInstanceGuard::SingleInstanceGuard() : SingleInstanceGuard(lockFilePath(), reopenSocketPath()) {}

SingleInstanceGuard::SingleInstanceGuard(QString lockPath, QString socketPath)
    : lockPath_(std::move(lockPath))
    , socketPath_(std::move(socketPath))
{
}

SingleInstanceGuard::~SingleInstanceGuard()
{
    release();
}

QString SingleInstanceGuard::lockFilePath()
{
    const QString folder = xdg::applicationSupport();
    xdg::makePath(folder); // an existing folder is fine; a failure shows at the open
    return folder + QStringLiteral("/instance.lock");
}

QString SingleInstanceGuard::reopenSocketPath()
{
    return xdg::runtimeDir() + QStringLiteral("/sayloft-%1.reopen").arg(::getuid());
}

bool SingleInstanceGuard::acquire()
{
    if (fd_ >= 0)
        return true;
    const QByteArray path = QFile::encodeName(lockPath_);
    // No symlink is followed (a planted link can't make us truncate another file) and the
    // descriptor never leaks into the programs we start.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int error = errno;
        applog::error("instance lock unavailable: " + std::string(std::strerror(error)));
        SupportDiagnostics::shared().record(SupportDiagnostics::Event::instanceGuardUnavailable, std::nullopt, std::nullopt, error);
        return true;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        // A fifo or device in its place: nothing to lock safely.
        ::close(fd);
        SupportDiagnostics::shared().record(SupportDiagnostics::Event::instanceGuardUnavailable, std::nullopt, std::nullopt, EINVAL);
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    // A stale file from a crashed copy is simply taken over.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0 && ::write(fd, pid.data(), pid.size()) < 0) {
        // The number is only informative; the lock is what counts.
    }
    fd_ = fd;
    return true;
}

void SingleInstanceGuard::release()
{
    server_.reset();
    if (fd_ < 0)
        return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

void SingleInstanceGuard::listenForReopen(std::function<void()> onReopen)
{
    if (fd_ < 0)
        return;
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    server_->setMaxPendingConnections(4);
    // We hold the lock, so a socket file left behind is a dead copy's.
    QLocalServer::removeServer(socketPath_);
    if (!server_->listen(socketPath_)) {
        applog::error("reopen socket unavailable: " + server_->errorString().toStdString());
        server_.reset();
        return;
    }
    auto handler = std::make_shared<std::function<void()>>(std::move(onReopen));
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [server = server_.get(), handler] {
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            // A peer that never finishes its request is dropped after the answer timeout.
            QTimer::singleShot(answerTimeoutMs, socket, [socket] { socket->abort(); });
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, handler] {
                const QByteArray expected(reopenRequest);
                if (socket->bytesAvailable() > requestLimit) {
                    socket->abort();
                    return;
                }
                if (socket->bytesAvailable() < expected.size())
                    return;
                const QByteArray request = socket->readAll();
                if (request != expected) {
                    socket->abort();
                    return;
                }
                socket->write(reopenAnswer);
                socket->flush();
                socket->disconnectFromServer();
                if (*handler)
                    (*handler)();
            });
        }
    });
}

bool SingleInstanceGuard::activateExistingInstance()
{
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(answerTimeoutMs)) {
        applog::info("no running copy answered the reopen request");
        return false;
    }
    socket.write(reopenRequest);
    if (!socket.waitForBytesWritten(answerTimeoutMs))
        return false;
    QByteArray answer;
    while (answer.size() < qsizetype(std::strlen(reopenAnswer)) && socket.waitForReadyRead(answerTimeoutMs))
        answer += socket.readAll();
    return answer == reopenAnswer;
}

} // namespace sayloft
