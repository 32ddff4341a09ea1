/*
 * Keeps each setting as one file, the percent-encoded setting name plus .val, in the user or the
 * station settings folder. instance() builds one process-wide store from the Paths folders on
 * first use, and reset() drops it so the next instance() reads the folders again. Reads go through
 * readWholeFile, and writes go through writeFileAtomic after the folder is created. readRecord and
 * the string helpers add a size check and fixed-length UTF-16 on top of the raw bytes.
 */
#include "base/SettingsStore.h"
#include "base/AtomicFile.h"
#include "base/Bytes.h"
#include "base/Paths.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <memory>

namespace kvelt {
namespace {

const QString kSuffix = QStringLiteral(".val");

std::unique_ptr<SettingsStore> &globalStore()
{
    static std::unique_ptr<SettingsStore> s;
    return s;
}

} // namespace

SettingsStore::SettingsStore(QString userDir, QString stationDir) : m_user(std::move(userDir)), m_station(std::move(stationDir)) {}

SettingsStore &SettingsStore::instance()
{
    auto &s = globalStore();
    if (!s)
        s = std::make_unique<SettingsStore>(userSettingsDir(), stationSettingsDir());
    return *s;
}

void SettingsStore::reset() { globalStore().reset(); }

QString SettingsStore::rootDir(SettingsRoot root) const { return root == SettingsRoot::User ? m_user : m_station; }

QString SettingsStore::valuePath(SettingsRoot root, const QString &name) const
{
    // Characters other than letters, digits, - . _ ~ and the listed ones become %XX, e.g. "a/b" is
    // stored as a%2Fb.val.
    const QByteArray enc = QUrl::toPercentEncoding(name, QByteArrayLiteral(" &'()+,;=@[]!$"));
    return joinPath(rootDir(root), QString::fromLatin1(enc) + kSuffix);
}

std::optional<QByteArray> SettingsStore::read(SettingsRoot root, const QString &name) const
{
    QByteArray data;
    if (!readWholeFile(valuePath(root, name), &data))
        return std::nullopt;
    return data;
}

bool SettingsStore::write(SettingsRoot root, const QString &name, const QByteArray &data)
{
    if (!QDir().mkpath(rootDir(root)))
        return false;
    return writeFileAtomic(valuePath(root, name), data);
}

bool SettingsStore::remove(SettingsRoot root, const QString &name) { return QFile::remove(valuePath(root, name)); }

QStringList SettingsStore::names(SettingsRoot root) const
{
    QStringList out;
    const QStringList files = QDir(rootDir(root)).entryList({QStringLiteral("*") + kSuffix}, QDir::Files, QDir::Name);
    for (const QString &f : files)
        out << QUrl::fromPercentEncoding(f.chopped(kSuffix.size()).toLatin1());
    return out;
}

bool SettingsStore::readRecord(SettingsRoot root, const QString &name, qsizetype size, QByteArray *out) const
{
    auto data = read(root, name);
    // A missing file, or one of any other length, is refused, leaving *out as it was.
    if (!data || data->size() != size)
        return false;
    *out = *data;
    return true;
}

std::optional<QString> SettingsStore::readString(SettingsRoot root, const QString &name, int units) const
{
    auto data = read(root, name);
    if (!data)
        return std::nullopt;
    // A shorter value is read as far as it goes; a longer one is cut at the
    // buffer's end; either way the text ends at the first NUL.
    const int available = int(std::min<qsizetype>(data->size() / 2, units));
    ByteReader r(*data);
    return r.utf16(available);
}

bool SettingsStore::writeString(SettingsRoot root, const QString &name, const QString &value, int units)
{
    QByteArray b;
    ByteWriter(&b).utf16(value, units);
    return write(root, name, b);
}

} // namespace kvelt
