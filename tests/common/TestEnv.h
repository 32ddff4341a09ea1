#pragma once
// A private program data folder and settings roots for one test, so tests
// never touch the user's files and can run in parallel.

#include <QString>
#include <QTemporaryDir>
#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace kvelt::test {

class TestEnv {
public:
    TestEnv();
    ~TestEnv();
    QString root() const { return m_dir.path(); }
    QString home() const;       // KVELT_HOME
    QString configDir() const;  // KVELT_CONFIG_DIR
    // Writes a file under root(); returns its absolute path.
    QString writeFile(const QString &relative, const QByteArray &data) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome, m_oldConfig;
};

// The whole content of a file (empty when it cannot be read).
QByteArray readFileBytes(const QString &path);
// Writes the bytes as the whole file, making its folder first; false when
// the file cannot be written.
bool writeFileBytes(const QString &path, const QByteArray &data);
// A file whose content does not matter (one byte), its folder made first;
// false when it cannot be written.
bool touch(const QString &path);

// Folder of the test data files (tests/data).
QString testDataDir();
// UTF-16LE text with byte-order mark, lines joined by CR LF (reference files).
QByteArray utf16File(const QString &text, bool bom = true);

} // namespace kvelt::test
