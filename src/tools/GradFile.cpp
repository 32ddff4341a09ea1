/*
 * Reads, writes, names and lists graduation files. Every path is built through gradFilePath, which
 * uses gradFileName and refuses name parts that could leave the graduations folder; read, write,
 * create and copy all start there. parse and toBytes convert between the fixed-size byte layout
 * and GradFile. readModuleGraduations joins reading with sorting one-code points and computing
 * every block's coefficients.
 */
#include "tools/GradFile.h"

#include "base/AtomicFile.h"
#include "base/Bytes.h"
#include "base/Messages.h"
#include "base/Paths.h"
#include "base/PendingError.h"
#include "base/UserInteraction.h"
#include "tools/ToolTexts.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace kvelt::tools {

namespace {

const QString kNumero = QStringLiteral(" \u2116 ");

// A part is refused if it is empty or holds a slash, a backslash, "..", or a NUL.
bool usablePart(const QString &part)
{
    return !part.isEmpty() && !part.contains(QLatin1Char('/')) && !part.contains(QLatin1Char('\\'))
        && !part.contains(QLatin1String("..")) && !part.contains(QChar(0));
}

} // namespace

bool GradFile::parse(const QByteArray &data, int readings, GradFile *out)
{
    ByteReader r(data);
    const std::uint32_t count = r.u32();
    // A negative readings value skips the count check; otherwise the stored count must equal it.
    if (!r.ok() || (readings >= 0 && count != std::uint32_t(readings)))
        return false;
    // The size must be exact. With 3 readings that is 24 + 3 × kGradBlockSize bytes. The 64-bit
    // product keeps a huge stored count from overflowing the comparison.
    if (std::int64_t(data.size()) != kGradFileHeadSize + std::int64_t(count) * kGradBlockSize)
        return false;
    GradFile f;
    // The 20 bytes after the count are kept so that toBytes writes them back.
    f.reserved = r.bytes(20);
    f.blocks.resize(count);
    for (SGradBlock &b : f.blocks) {
        // A bad block leaves *out untouched, because f is built locally and only moved out after
        // every block has been read.
        if (!b.read(r) || b.storedCount() > kGradMaxPoints)
            return false;
    }
    *out = std::move(f);
    return true;
}

QByteArray GradFile::toBytes() const
{
    ByteWriter w;
    w.u32(std::uint32_t(blocks.size()));
    // reserved is truncated or zero-padded to exactly 20 bytes, so the output size is always one
    // that parse accepts.
    QByteArray rest = reserved.left(20);
    rest.resize(20, '\0');
    w.bytes(rest);
    for (const SGradBlock &b : blocks)
        b.write(w);
    return w.take();
}

QString gradFileName(const QString &tool, const QString &module, const QString &factory)
{
    if (!usablePart(tool) || !usablePart(module) || !usablePart(factory))
        return {};
    // For example, tool "T", module "M" and factory "012a" give "T M № 012a".
    return tool + QLatin1Char(' ') + module + kNumero + factory;
}

std::optional<QString> gradFilePath(const QString &gradDir, const QString &tool, const QString &module, const QString &factory)
{
    const QString name = gradFileName(tool, module, factory);
    if (name.isEmpty()) {
        raiseError(msgf(ToolMsg::GradNotAvailable, {module}));
        return std::nullopt;
    }
    return joinPath(gradDir, name);
}

bool readGradFile(const QString &gradDir, const QString &tool, const QString &module, const QString &factory,
                  int readings, GradFile *out)
{
    const std::optional<QString> path = gradFilePath(gradDir, tool, module, factory);
    if (!path)
        return false;
    QByteArray data;
    if (!QFileInfo(*path).isFile() || !readWholeFile(*path, &data))
        return raiseError(msgf(ToolMsg::GradNotAvailable, {module}));
    if (!GradFile::parse(data, readings, out))
        return raiseError(msgf(ToolMsg::GradInvalidSize, {module}));
    return true;
}

bool writeGradFile(const QString &gradDir, const QString &tool, const QString &module, const QString &factory,
                   const GradFile &file)
{
    const std::optional<QString> path = gradFilePath(gradDir, tool, module, factory);
    if (!path)
        return false;
    if (!writeFileAtomic(*path, file.toBytes()))
        return raiseError(msgf(ToolMsg::FileCannotBeCreated, {*path}));
    return true;
}

bool createGradFile(const QString &gradDir, const QString &tool, const QString &module, const QString &factory,
                    int readings)
{
    GradFile f;
    const SystemTime now = SystemTime::fromDateTime(QDateTime::currentDateTime());
    f.blocks.resize(size_t(std::max(readings, 0)));
    for (SGradBlock &b : f.blocks)
        b.setTime(now);
    return writeGradFile(gradDir, tool, module, factory, f);
}

CopyResult copyGradFile(const QString &gradDir, const QString &tool, const QString &module, const QString &from,
                        const QString &to)
{
    const std::optional<QString> source = gradFilePath(gradDir, tool, module, from);
    // The target is only checked when the source name is usable, so at most one name error is
    // raised.
    const std::optional<QString> target = source ? gradFilePath(gradDir, tool, module, to) : std::nullopt;
    if (!target)
        return CopyResult::Failed;
    QByteArray data;
    if (!QFileInfo(*source).isFile() || !readWholeFile(*source, &data)) {
        raiseError(msgf(ToolMsg::GradNotAvailable, {module}));
        return CopyResult::Failed;
    }
    // When both numbers name the same file, nothing is written; the source has already been
    // confirmed readable.
    if (*source == *target)
        return CopyResult::Copied;
    // Replacing an existing target needs a Yes; No is the default answer and cancels.
    if (QFileInfo::exists(*target) && !askYesNo(msgf(ToolMsg::FileExistsReplace, {*target}), Answer::No))
        return CopyResult::Cancelled;
    if (!writeFileAtomic(*target, data)) {
        raiseError(msgf(ToolMsg::FileCannotBeCreated, {*target}));
        return CopyResult::Failed;
    }
    return CopyResult::Copied;
}

QStringList gradFactoryNumbers(const QString &gradDir, const QString &tool, const QString &module)
{
    // A placeholder "0" is used because an empty factory number would be refused. Chopping it
    // gives the prefix "<tool> <module> № ", and the rest of each matching file name is a factory
    // number.
    const QString prefix = gradFileName(tool, module, QStringLiteral("0"));
    if (prefix.isEmpty())
        return {};
    const QString head = prefix.chopped(1);
    QStringList out;
    const QStringList files = QDir(gradDir).entryList(QDir::Files | QDir::NoDotAndDotDot);
    for (const QString &f : files)
        if (f.startsWith(head) && f.size() > head.size())
            out << f.mid(head.size());
    out.sort();
    return out;
}

QString factoryNumberText(int number, QChar index)
{
    // Clamped to 0..999 and zero-padded, so 7 with 'a' gives "007a" and 1234 gives "999" plus the
    // letter.
    return QString::asprintf("%03d", std::clamp(number, 0, 999)) + index;
}

bool readModuleGraduations(const QString &gradDir, const QString &tool, const QString &module, const QString &factory,
                           std::span<SGradBlock> blocks, std::span<const bool> twoCode, int *failedBlocks)
{
    GradFile f;
    if (!readGradFile(gradDir, tool, module, factory, int(blocks.size()), &f))
        return false;
    int failed = 0;
    QString failure;
    // readGradFile checked the count against blocks.size(), so f.blocks[i] exists for every i.
    for (size_t i = 0; i < blocks.size(); ++i) {
        SGradBlock b = f.blocks[i];
        const bool two = i < twoCode.size() && twoCode[i];
        if (!two)
            b.sortByCode();
        // Every block is computed even after a failure. takePendingError clears each message, and
        // only the last failure is set again after the loop.
        if (!computeCoefficients(b, two)) {
            ++failed;
            failure = takePendingError();
        }
        blocks[i] = b;
    }
    if (failed > 0)
        setPendingError(failure);
    if (failedBlocks)
        *failedBlocks = failed;
    return true;
}

} // namespace kvelt::tools
