/*
 * Prepares a libFuzzer process once and gives the targets shared helpers. initialize keeps a
 * QCoreApplication for the whole process, makes a scratch temporary folder, points the program
 * data folder and the settings into it, installs the silent interaction and English, and starts
 * the subsystems. In seed mode it runs the target's seed writer and ends the process at once. The
 * other helpers write inputs into the scratch folder, build the demo database once, pick its
 * smallest files and copy files as seeds under names taken from a hash of their paths.
 */
#include "FuzzCommon.h"

#include "base/AtomicFile.h"
#include "base/Messages.h"
#include "base/UserInteraction.h"
#include "db/demo/DemoDatabase.h"
#include "plotting/DemoPlottings.h"
#include "init/Subsystems.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace kvelt::fuzz {
namespace {

// Stays empty until initialize fills it; until then scratchDir() falls back to QDir::tempPath().
std::unique_ptr<QTemporaryDir> &scratch()
{
    static std::unique_ptr<QTemporaryDir> d;
    return d;
}

// Questions answer No and messages go nowhere: readers run quiet.
ScriptedInteraction &silent()
{
    // One object for the whole process, so the pointer given to setInteraction stays valid.
    static ScriptedInteraction ui;
    return ui;
}

} // namespace

int initialize(int *argc, char ***argv, const SeedWriter &seeds)
{
    // Made on the first call and never deleted, so the application object outlives every input
    // run.
    static QCoreApplication *app = new QCoreApplication(*argc, *argv);
    (void)app;
    scratch() = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kvelt-fuzz-XXXXXX"));
    // The program data folder and the settings are the scratch folder's, so
    // nothing of the user's is read or written.
    qputenv("KVELT_HOME", QFile::encodeName(scratchDir() + QStringLiteral("/home")));
    qputenv("KVELT_CONFIG_DIR", QFile::encodeName(scratchDir() + QStringLiteral("/config")));
    // The interaction, the language and the environment are all set before initSubsystems runs.
    setInteraction(&silent());
    setInterfaceLanguage(Language::English);
    initSubsystems();
    const QString seedDir = qEnvironmentVariable("KVELT_FUZZ_SEEDS_DIR");
    if (!seedDir.isEmpty()) {
        QDir().mkpath(seedDir);
        seeds(seedDir);
        // std::_Exit runs no atexit handlers or static destructors, so the C stdio buffers are
        // flushed by hand first.
        std::fflush(nullptr);
        std::_Exit(0);
    }
    return 0;
}

QByteArray bytes(const std::uint8_t *data, std::size_t size)
{
    // The result points into data and is valid only while the fuzzer's buffer is.
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
}

QString scratchDir() { return scratch() ? scratch()->path() : QDir::tempPath(); }

QString writeScratch(const QString &relative, const QByteArray &data)
{
    const QString path = scratchDir() + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // When the file cannot be opened, nothing is written but the path is still returned.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(data);
    return path;
}

QString demoDatabase()
{
    // Cached after the first call: a later call returns the same folder without checking it again.
    static QString dir;
    if (!dir.isEmpty())
        return dir;
    QString shared = qEnvironmentVariable("KVELT_FUZZ_DEMO_DB");
    dir = shared.isEmpty() ? scratchDir() + QStringLiteral("/demo") : QDir(shared).absolutePath();
    // A non-empty shared folder is reused as it is, so only the first target to find it empty
    // builds it.
    if (QFileInfo(dir).isDir() && !QDir(dir).isEmpty())
        return dir;
    QString error;
    int plottings = 0;
    // On failure the error is printed and the folder is still returned; it may be partly built or
    // empty.
    if (!db::buildDemoDatabase(dir, nullptr, &error) || !plotting::createDemoPlottingsInDatabase(dir, &plottings, &error))
        std::fprintf(stderr, "demo database: %s\n", qPrintable(error));
    return dir;
}

QStringList smallestDemoFiles(const QString &pattern, int count)
{
    QDirIterator it(demoDatabase(), {pattern}, QDir::Files, QDirIterator::Subdirectories);
    std::vector<QFileInfo> files;
    while (it.hasNext())
        files.emplace_back(it.next());
    // Ascending by size; std::sort is not stable, so files of equal size can come in any order.
    std::sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) { return a.size() < b.size(); });
    QStringList out;
    for (size_t i = 0; i < files.size() && int(i) < count; ++i)
        out << files[i].absoluteFilePath();
    return out;
}

void writeSeed(const QString &dir, const QString &name, const QByteArray &data)
{
    QFile f(dir + QLatin1Char('/') + name);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(data);
}

void copySeed(const QString &dir, const QString &file)
{
    QByteArray data;
    if (readWholeFile(file, &data))
        writeSeed(dir, QString::fromLatin1(QCryptographicHash::hash(file.toUtf8(), QCryptographicHash::Sha1).toHex().left(16)), data);
}

} // namespace kvelt::fuzz
