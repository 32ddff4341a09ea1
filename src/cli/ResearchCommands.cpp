// kvelt-cli research / record: the Research information file and the
// records embedded in other files (Run header, module assembly).
#include "cli/Cli.h"

#include "base/AtomicFile.h"
#include "base/Messages.h"
#include "base/Numbers.h"
#include "base/PendingError.h"
#include "research/ResearchExportFile.h"
#include "research/ResearchInfoFile.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

namespace kvelt::cli {

// Handles research dump and record dump. Each parses its arguments, reads the whole file into
// memory and decodes it with the research code. It then prints the resulting JSON object either as
// JSON or through jsonAsText as indented "key = value" lines. research dump checks the Research
// name expected from the file's location, can rewrite a legacy Q7.q7res in place with --convert,
// and lists the run records of an exported file. record dump decodes one Run header or module
// assembly at a byte offset the user gives.
QString jsonAsText(const QJsonValue &v, const QString &indent = {});

namespace {

// The Research name a file must carry: the folder of Q7.q7res, or the
// title of an exported Research file.
QString expectedNameOf(const QString &path)
{
    // For /data/Well12/Q7.q7res, matched case-insensitively, the name is Well12, the folder's
    // name. For /out/Well12.v2.exp it is Well12.v2, everything before the last dot.
    const QFileInfo fi(path);
    if (fi.fileName().compare(QLatin1String("Q7.q7res"), Qt::CaseInsensitive) == 0)
        return QFileInfo(fi.absolutePath()).fileName();
    return fi.completeBaseName();
}

int researchDump(const QStringList &rest)
{
    Args a(rest, {QStringLiteral("--json"), QStringLiteral("--convert")}, {QStringLiteral("--lang")});
    // Exactly one file argument is required, and a language that cannot be applied also falls back
    // to the usage text.
    if (!a.ok() || a.positional().size() != 1 || !applyLanguage(a))
        return usage("research");
    const QString path = pathArgument(a.positional()[0]);
    if (!exists(path))
        return refused();
    QByteArray data;
    if (!readWholeFile(path, &data)) {
        raiseError(msgf(MsgId::FileNotAvailable, {path}));
        return refused();
    }
    const QString name = expectedNameOf(path);
    // The expected name is passed in so the decoder can report nameMatches. An empty result means
    // the bytes could not be decoded as a Research information record, and nothing is printed.
    const std::optional<research::ResearchInfoData> d = research::decodeResearchInfo(data, name);
    if (!d) {
        raiseError(msg(research::kMsgResearchInfoNotAvailable));
        return refused();
    }
    // --convert acts only on legacy records. For a current-format file the flag is ignored, and
    // "converted" below is reported false.
    if (a.flag(QStringLiteral("--convert")) && d->legacy) {
        // Conversion writes back in place, so it is limited to the folder file. An exported file
        // gets the usage exit code here rather than a refusal.
        if (QFileInfo(path).fileName().compare(QLatin1String("Q7.q7res"), Qt::CaseInsensitive) != 0) {
            err(QStringLiteral("--convert rewrites a Research folder's Q7.q7res only; an exported Research file is converted by its import"));
            return kUsage;
        }
        // The same rule as every reader: converted and checked against the
        // folder name before anything is written back.
        if (!d->nameMatches) {
            raiseError(msg(research::kMsgResearchInfoNotAvailable));
            return refused();
        }
        // If the write fails, the command returns without printing anything; on success the
        // printed record is the converted one decoded above.
        if (!research::writeResearchInfoFile(path, d->record))
            return refused();
    }
    QJsonObject o = d->record.toJson();
    // An exported Research file goes on with its run records.
    const bool exported = QFileInfo(path).fileName().compare(QLatin1String("Q7.q7res"), Qt::CaseInsensitive) != 0
        && data.size() > research::kResearchInfoSize + 4;
    if (exported) {
        research::ExportedResearch e;
        // If the run records cannot be parsed, nothing is printed, even though the information
        // record itself decoded.
        if (!research::parseExportedResearch(data.constData(), data.size(), name, &e))
            return refused();
        QJsonArray records;
        for (const research::RunRecordParse &p : e.records) {
            const research::RunRecordHead &h = p.head;
            QJsonObject r;
            r.insert(QStringLiteral("name"), h.name());
            r.insert(QStringLiteral("runType"), h.log.runType());
            r.insert(QStringLiteral("stepMode"), h.stepMode());
            r.insert(QStringLiteral("frames"), qint64(h.log.frames()));
            r.insert(QStringLiteral("frameWidth"), qint64(h.frameWidth()));
            r.insert(QStringLiteral("tool"), h.assembly.info.tool().name());
            r.insert(QStringLiteral("modules"), qint64(h.assembly.modules.size()));
            r.insert(QStringLiteral("channels"), qint64(h.assembly.channels.size()));
            QJsonArray readings;
            // Only the mnemonic of each reading goes into the output; the other reading fields are
            // left out.
            for (const research::SDesParSW &x : h.assembly.readings)
                readings.append(x.mnemonic());
            r.insert(QStringLiteral("readings"), readings);
            r.insert(QStringLiteral("viewEntries"), qint64(h.view.entries.size()));
            records.append(r);
        }
        o.insert(QStringLiteral("runRecords"), records);
    }
    o.insert(QStringLiteral("legacy"), d->legacy);
    o.insert(QStringLiteral("converted"), d->legacy && a.flag(QStringLiteral("--convert")));
    o.insert(QStringLiteral("expectedName"), name);
    o.insert(QStringLiteral("nameMatches"), d->nameMatches);
    if (a.flag(QStringLiteral("--json")))
        printJson(o);
    else
        out(jsonAsText(o));
    // A name mismatch still prints the record and exits with kOk. The mismatch is only reported on
    // the error stream, after the output.
    if (!d->nameMatches)
        err(msg(research::kMsgResearchInfoNotAvailable) + QStringLiteral(" (the start time does not give the name \"") + name + QStringLiteral("\")"));
    return kOk;
}

int researchCommand(const QStringList &args)
{
    // dump is the only subcommand; the remaining words are passed on without it.
    if (args.isEmpty() || args[0] != QLatin1String("dump"))
        return usage("research");
    return researchDump(args.mid(1));
}

int recordDump(const QStringList &rest)
{
    Args a(rest, {QStringLiteral("--json"), QStringLiteral("--legacy")},
           {QStringLiteral("--kind"), QStringLiteral("--offset"), QStringLiteral("--lang")});
    if (!a.ok() || a.positional().size() != 1 || !applyLanguage(a))
        return usage("record");
    const QString kind = a.option(QStringLiteral("--kind"));
    // The offset defaults to "0". parseInt yields an empty result for text that is not a number,
    // which falls through to the usage text.
    const std::optional<std::int64_t> offset = parseInt(a.option(QStringLiteral("--offset"), QStringLiteral("0")));
    if ((kind != QLatin1String("sinfolog") && kind != QLatin1String("assembly")) || !offset || *offset < 0)
        return usage("record");
    const QString path = pathArgument(a.positional()[0]);
    if (!exists(path))
        return refused();
    QByteArray data;
    if (!readWholeFile(path, &data)) {
        raiseError(msgf(MsgId::FileNotAvailable, {path}));
        return refused();
    }
    // An offset equal to the file size passes this check. The reader then starts at the end, and
    // the read below decides whether that fails.
    if (*offset > data.size()) {
        err(QStringLiteral("offset %1 is beyond the end of the file (%2 bytes)").arg(*offset).arg(data.size()));
        return kRefused;
    }
    // The cast cannot overflow, because the offset has just been checked to be no larger than
    // data.size().
    ByteReader r(data, qsizetype(*offset));
    QJsonObject o;
    if (kind == QLatin1String("sinfolog")) {
        research::SInfoLog log;
        if (!log.read(r)) {
            err(QStringLiteral("the file has no complete Run header (140 bytes) at offset %1").arg(*offset));
            return kRefused;
        }
        o = log.toJson();
    } else {
        research::Assembly as;
        const bool legacy = a.flag(QStringLiteral("--legacy"));
        // --legacy selects the older assembly layout. After a successful read, the reader's
        // position is reported as endOffset, the first byte past the assembly.
        if (!(legacy ? as.readLegacy(r) : as.read(r))) {
            err(QStringLiteral("the file has no complete %1module assembly at offset %2 (its counts do not fit the file)")
                    .arg(legacy ? QStringLiteral("legacy ") : QString())
                    .arg(*offset));
            return kRefused;
        }
        o = as.toJson();
        o.insert(QStringLiteral("legacy"), legacy);
        o.insert(QStringLiteral("endOffset"), qint64(r.pos()));
    }
    if (a.flag(QStringLiteral("--json")))
        printJson(o);
    else
        out(jsonAsText(o));
    return kOk;
}

int recordCommand(const QStringList &args)
{
    if (args.isEmpty() || args[0] != QLatin1String("dump"))
        return usage("record");
    return recordDump(args.mid(1));
}

// The usage strings given here are the text printed by usage("research") and usage("record").
Command research("research",
                 "  kvelt-cli research dump FILE [--json] [--convert] [--lang en|ru]   (Q7.q7res, or an exported Research file with its run records)",
                 researchCommand);
Command record("record",
               "  kvelt-cli record dump --kind sinfolog|assembly FILE --offset N [--json] [--legacy] [--lang en|ru]",
               recordCommand);

} // namespace
} // namespace kvelt::cli
