#pragma once
// Files handed to the running copy of the program. The copy that holds the
// instance lock listens on a local socket of this user (in the session's
// runtime folder, else in the program data folder; mode 0600). A second
// copy started with files (the file manager opening a document) connects,
// sends their absolute paths and ends quietly once the running copy has
// acknowledged them; a second copy without files is refused as before.
//
// The exchange: "KVELT-OPEN 1\n", one UTF-8 path per line, an empty line;
// the answer "OK\n". At most 64 paths of at most 4096 bytes each are read;
// anything else closes the connection without an answer.

#include <QObject>
#include <QStringList>

class QSocketNotifier;

namespace kvelt {

class InstanceChannel : public QObject {
    Q_OBJECT
public:
    explicit InstanceChannel(QObject *parent = nullptr);
    ~InstanceChannel() override;

    // The socket of this user and program data folder.
    static QString socketPath();

    // The running copy: listens (a socket file left by a copy that died is
    // replaced). False when the socket cannot be made; the program runs on.
    bool listen(const QString &path = socketPath());
    bool listening() const { return m_fd >= 0; }
    // Stops listening and removes the socket file (when it is still the
    // one made here: a restarted copy may have made its own).
    void close();

    // The second copy: hands the files over and waits for the answer. True
    // when the running copy took them.
    static bool handOver(const QStringList &absolutePaths, const QString &path = socketPath(), int timeoutMs = 3000);

Q_SIGNALS:
    void filesReceived(const QStringList &paths);

private:
    void acceptOne();
    int m_fd = -1;
    QString m_path;
    quint64 m_dev = 0, m_ino = 0;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace kvelt
