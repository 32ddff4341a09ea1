/*
 * Each TestEnv owns a temporary folder with home and config subfolders and points KVELT_HOME and
 * KVELT_CONFIG_DIR at them while it lives. The destructor restores the earlier values and resets
 * the settings store again. The free functions read and write whole files and build UTF-16LE text.
 */
#include "common/TestEnv.h"
#include "base/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kvelt::test {

// The old values are captured before the body overwrites them, and a null array marks a variable
// that was unset.
TestEnv::TestEnv() : m_oldHome(qgetenv("KVELT_HOME")), m_oldConfig(qgetenv("KVELT_CONFIG_DIR"))
{
    QDir().mkpath(home());
    QDir().mkpath(configDir());
    qputenv("KVELT_HOME", QFile::encodeName(home()));
    qputenv("KVELT_CONFIG_DIR", QFile::encodeName(configDir()));
    SettingsStore::reset();
}

TestEnv::~TestEnv()
{
    if (m_oldHome.isNull())
        qunsetenv("KVELT_HOME");
    else
        qputenv("KVELT_HOME", m_oldHome);
    if (m_oldConfig.isNull())
        qunsetenv("KVELT_CONFIG_DIR");
    else
        qputenv("KVELT_CONFIG_DIR", m_oldConfig);
    SettingsStore::reset();
}

QString TestEnv::home() const { return m_dir.path() + QStringLiteral("/home"); }
QString TestEnv::configDir() const { return m_dir.path() + QStringLiteral("/config"); }

QString TestEnv::writeFile(const QString &relative, const QByteArray &data) const
{
    const QString path = m_dir.path() + QLatin1Char('/') + relative;
    writeFileBytes(path, data);
    return path;
}

QByteArray readFileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFileBytes(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size() && f.flush();
}

bool touch(const QString &path) { return writeFileBytes(path, QByteArrayLiteral("x")); }

QString testDataDir() { return qEnvironmentVariable("KVELT_TEST_DATA"); }

QByteArray utf16File(const QString &text, bool bom)
{
    QByteArray out;
    if (bom)
        out.append("\xFF\xFE", 2);
    QString t = text;
    // CR LF pairs are first folded to LF so they do not become CR CR LF: "a\r\nb\n" ends as
    // "a\r\nb\r\n".
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    for (QChar c : t) {
        // Each UTF-16 unit is written low byte first, and a character outside the BMP arrives as
        // two surrogate units.
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

} // namespace kvelt::test
