/*
 * Lets a second copy of the program pass file paths to the running copy over a Unix-domain stream
 * socket. The running copy calls listen, which binds a nonblocking socket and watches it with a
 * QSocketNotifier. Each readable event runs acceptOne, which reads one whole request under a byte
 * limit and a one-second deadline, checks every path, answers "OK\n" and only then emits
 * filesReceived. handOver is the client side: it builds the same message, connects, sends it and
 * waits for the exact answer.
 */
#include "app/InstanceChannel.h"
#include "base/Paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace kvelt {
namespace {

constexpr char kHello[] = "KVELT-OPEN 1\n";
constexpr char kAnswer[] = "OK\n";
constexpr int kMaxPaths = 64;
constexpr int kMaxLine = 4096;
constexpr int kReadTimeoutMs = 1000;

// A path that would fill sun_path completely is refused, so the name always keeps a terminating
// NUL in the zeroed structure.
bool fillAddress(const QByteArray &path, sockaddr_un *addr)
{
    std::memset(addr, 0, sizeof *addr);
    addr->sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof addr->sun_path)
        return false;
    std::memcpy(addr->sun_path, path.constData(), size_t(path.size()));
    return true;
}

// Waits until fd is readable (or writable); false on timeout or error.
bool waitFor(int fd, short events, int timeoutMs)
{
    pollfd p{fd, events, 0};
    for (;;) {
        const int r = ::poll(&p, 1, timeoutMs);
        // An interrupted poll is restarted with the full timeoutMs again.
        if (r < 0 && errno == EINTR)
            continue;
        // An error or hang-up shows in revents without the requested bit, and that counts as
        // failure.
        return r > 0 && (p.revents & events);
    }
}

bool writeAll(int fd, const QByteArray &data, int timeoutMs)
{
    qsizetype done = 0;
    while (done < data.size()) {
        if (!waitFor(fd, POLLOUT, timeoutMs))
            return false;
        // MSG_NOSIGNAL makes a closed peer return an error instead of raising SIGPIPE, which would
        // end the process.
        const ssize_t n = ::send(fd, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Reads until `end` is seen, at most `limit` bytes, within the time given.
bool readUntil(int fd, const QByteArray &end, qsizetype limit, int timeoutMs, QByteArray *out)
{
    QElapsedTimer clock;
    clock.start();
    char buf[1024];
    while (!out->endsWith(end)) {
        // The deadline covers the whole read, not each recv: the time left shrinks as time passes.
        const int left = timeoutMs - int(clock.elapsed());
        if (left <= 0 || !waitFor(fd, POLLIN, left))
            return false;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        out->append(buf, n);
        // Going past the limit fails even when the terminator arrived in the same chunk, because
        // this check runs before the loop tests endsWith again.
        if (out->size() > limit)
            return false;
    }
    return true;
}

} // namespace

InstanceChannel::InstanceChannel(QObject *parent) : QObject(parent) {}

InstanceChannel::~InstanceChannel() { close(); }

void InstanceChannel::close()
{
    if (m_fd < 0)
        return;
    delete m_notifier;
    m_notifier = nullptr;
    ::close(m_fd);
    m_fd = -1;
    const QByteArray native = QFile::encodeName(m_path);
    struct stat st;
    // lstat does not follow a symlink, so the check compares the path entry itself with the device
    // and inode recorded at listen.
    if (::lstat(native.constData(), &st) == 0 && quint64(st.st_dev) == m_dev && quint64(st.st_ino) == m_ino)
        ::unlink(native.constData());
}

QString InstanceChannel::socketPath()
{
    // One per program data folder (the instance lock lives there too), in a
    // folder only this user can use.
    const QString data = programDataDir();
    // A hash of the data folder gives a short name of 12 hex characters. Each data folder gets its
    // own socket, and the path stays within sun_path.
    const QByteArray tag = QCryptographicHash::hash(data.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // The runtime folder is used only when it is an absolute path to an existing folder. Otherwise
    // the data folder is used.
    const QString dir = !runtime.isEmpty() && QFileInfo(runtime).isAbsolute() && QFileInfo(runtime).isDir() ? runtime : data;
    return joinPath(dir, QStringLiteral("kvelt-") + QString::fromLatin1(tag) + QStringLiteral(".socket"));
}

bool InstanceChannel::listen(const QString &path)
{
    if (m_fd >= 0)
        return true;
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un addr;
    if (!fillAddress(native, &addr))
        return false;
    // A socket left by a copy that died: only a socket of this user is
    // replaced, never another kind of file.
    struct stat st;
    if (::lstat(native.constData(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode) || st.st_uid != ::getuid())
            return false;
        ::unlink(native.constData());
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    // With umask 077 during bind, the socket file is created accessible to its owner only. The
    // previous mask is restored right after.
    const mode_t old = ::umask(077);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) == 0;
    ::umask(old);
    if (!bound || ::listen(fd, 8) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_path = path;
    // These are the device and inode that close compares before unlinking. If this lstat fails
    // they stay 0.
    if (::lstat(native.constData(), &st) == 0) {
        m_dev = quint64(st.st_dev);
        m_ino = quint64(st.st_ino);
    }
    m_notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &InstanceChannel::acceptOne);
    return true;
}

void InstanceChannel::acceptOne()
{
    // The client socket is blocking, but readUntil and writeAll bound every wait with poll.
    const int client = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0)
        return;
    QByteArray data;
    QStringList paths;
    // The limit allows for the greeting (sizeof also counts its NUL), 64 lines of up to 4096 bytes
    // each with their newlines, and the final empty line.
    const bool complete = readUntil(client, QByteArrayLiteral("\n\n"), qsizetype(sizeof kHello) + qsizetype(kMaxPaths) * (kMaxLine + 1) + 1,
                                     kReadTimeoutMs, &data);
    // The request must start with the exact greeting and end with an empty line ("\n\n"). Anything
    // else is closed without an answer.
    if (complete && data.startsWith(kHello)) {
        const QList<QByteArray> lines = data.mid(qsizetype(std::strlen(kHello))).split('\n');
        bool ok = true;
        for (const QByteArray &line : lines) {
            if (line.isEmpty())
                continue;
            const QString p = QString::fromUtf8(line);
            // One bad line refuses the whole request. Paths are checked as received and are
            // cleaned only when stored.
            if (line.size() > kMaxLine || paths.size() >= kMaxPaths || !QFileInfo(p).isAbsolute() || p.contains(QChar(0))) {
                ok = false;
                break;
            }
            paths << QDir::cleanPath(p);
        }
        // The answer is sent and the socket closed before the signal, so the second copy can exit
        // before the files are opened. A request with no paths still gets "OK" but emits nothing.
        if (ok && writeAll(client, QByteArray(kAnswer), kReadTimeoutMs) && !paths.isEmpty()) {
            ::close(client);
            Q_EMIT filesReceived(paths);
            return;
        }
    }
    ::close(client);
}

bool InstanceChannel::handOver(const QStringList &absolutePaths, const QString &path, int timeoutMs)
{
    // Too many paths are refused before any connection is made, since the receiving side would
    // reject them anyway.
    if (absolutePaths.isEmpty() || absolutePaths.size() > kMaxPaths)
        return false;
    QByteArray message(kHello);
    for (const QString &p : absolutePaths) {
        const QByteArray line = p.toUtf8();
        // A path containing a newline would split into two lines on the receiving side, so it is
        // refused here.
        if (line.isEmpty() || line.size() > kMaxLine || line.contains('\n') || !QFileInfo(p).isAbsolute())
            return false;
        message += line + '\n';
    }
    // This empty line ends the request.
    message += '\n';
    sockaddr_un addr;
    if (!fillAddress(QFile::encodeName(path), &addr))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool ok = ::connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) == 0 && writeAll(fd, message, timeoutMs);
    QByteArray answer;
    // At most 16 bytes are read and the reply must be exactly "OK\n". A peer that closes without
    // answering gives false.
    ok = ok && readUntil(fd, QByteArray(kAnswer), 16, timeoutMs, &answer) && answer == kAnswer;
    ::close(fd);
    return ok;
}

} // namespace kvelt
