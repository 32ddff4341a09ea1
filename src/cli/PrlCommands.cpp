// kvelt-cli prl: run record files (dump, legacy conversion, decoding, and
// the conversion into a database Run of the record's Research).
#include "cli/Cli.h"

#include "app/refs/ReferenceData.h"
#include "base/FileFormat.h"
#include "base/Messages.h"
#include "base/Numbers.h"
#include "base/Paths.h"
#include "base/PendingError.h"
#include "base/UserInteraction.h"
#include "db/RunConversion.h"
#include "research/SInfoPrlW.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QtEndian>

#include <bit>

namespace kvelt::cli {

// Declared at namespace level, outside the anonymous namespace, so the text output below calls the
// kvelt::cli function of this name.
QString jsonAsText(const QJsonValue &v, const QString &indent = {});

namespace {

// The view's levels and strips, plus the name, mnemonic, left, width and level of each entry.
QJsonObject viewToJson(const research::BlankView &view)
{
    QJsonObject o;
    o.insert(QStringLiteral("levels"), view.levels());
    o.insert(QStringLiteral("strips"), view.strips());
    QJsonArray entries;
    for (const research::SINF_CRVW &e : view.entries) {
        QJsonObject x;
        x.insert(QStringLiteral("name"), e.name());
        x.insert(QStringLiteral("mnemonic"), e.mnemonic());
        x.insert(QStringLiteral("left"), e.left());
        x.insert(QStringLiteral("width"), e.width());
        x.insert(QStringLiteral("level"), e.level());
        entries.append(x);
    }
    o.insert(QStringLiteral("entries"), entries);
    return o;
}

// Counts are stored as qint64 for JSON. Each event becomes a two-element array [rows, shift].
QJsonObject headToJson(const research::RunRecordParse &p)
{
    const research::RunRecordHead &h = p.head;
    QJsonObject o;
    o.insert(QStringLiteral("name"), h.name());
    o.insert(QStringLiteral("legacy"), p.legacy);
    o.insert(QStringLiteral("frames"), qint64(h.log.frames()));
    o.insert(QStringLiteral("frameWidth"), qint64(h.frameWidth()));
    o.insert(QStringLiteral("stepMode"), h.stepMode());
    o.insert(QStringLiteral("header"), h.log.toJson());
    o.insert(QStringLiteral("assembly"), h.assembly.toJson());
    o.insert(QStringLiteral("view"), viewToJson(h.view));
    QJsonArray events;
    for (const research::RunEvent &e : h.events)
        events.append(QJsonArray{qint64(e.rows), e.shift});
    o.insert(QStringLiteral("events"), events);
    return o;
}

// The first `count` frames as recorded: header words, then channel values
// (or, in step mode, each reading's 20 samples).
QJsonArray rawFrames(const research::RunRecordParse &p, const char *data, std::int64_t count)
{
    QJsonArray out;
    const std::int64_t width = p.head.frameWidth();
    // The count is capped at the frames in the header. Frame i starts at framesOffset + i * width;
    // for example, with offset 512 and width 88, frame 2 starts at 688. Header words are read as
    // little-endian 32-bit integers, and the rest of the frame is read four bytes at a time as
    // little-endian floats.
    for (std::int64_t i = 0; i < count && i < std::int64_t(p.head.log.frames()); ++i) {
        const char *f = data + p.framesOffset + i * width;
        QJsonArray row;
        for (int w = 0; w < research::kFrameHeaderWords; ++w)
            row.append(qint64(qFromLittleEndian<qint32>(f + 4 * w)));
        for (std::int64_t at = research::kFrameHeaderBytes; at < width; at += 4)
            row.append(double(std::bit_cast<float>(qFromLittleEndian<quint32>(f + at))));
        out.append(row);
    }
    return out;
}

QJsonArray decodedFrames(const research::RunRecordParse &p, const char *data, std::int64_t count)
{
    QJsonArray out;
    const research::FrameDecoder decoder(p.head);
    // One row buffer of the decoder's width is reused for every frame.
    std::vector<std::int32_t> row(size_t(decoder.rowWidth()));
    for (std::int64_t i = 0; i < count && i < std::int64_t(p.head.log.frames()); ++i) {
        decoder.decode(data + p.framesOffset + i * p.head.frameWidth(), row.data());
        QJsonArray r;
        for (std::int32_t v : row)
            r.append(qint64(v));
        out.append(r);
    }
    return out;
}

int prlDump(const QStringList &rest)
{
    Args a(rest, {QStringLiteral("--json"), QStringLiteral("--decoded"), QStringLiteral("--convert")},
           {QStringLiteral("--frames"), QStringLiteral("--lang")});
    if (!a.ok() || a.positional().size() != 1 || !applyLanguage(a))
        return usage("prl");
    // --frames defaults to 10 with --decoded and to 0 without it, so "--decoded" alone shows 10
    // decoded frames. A negative or unparsable count gets the usage text.
    const std::optional<std::int64_t> frames = parseInt(a.option(QStringLiteral("--frames"), a.flag(QStringLiteral("--decoded")) ? QStringLiteral("10") : QStringLiteral("0")));
    if (!frames || *frames < 0)
        return usage("prl");
    const QString path = a.positional()[0];
    const QString name = QFileInfo(path).completeBaseName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        raiseError(msgf(MsgId::FileNotAvailable, {path}));
        return refused();
    }
    std::int64_t size = file.size();
    // The file is mapped rather than read. An empty file points at an empty literal instead of
    // null, while a failed map leaves null, so the record is then reported as invalid.
    const char *data = size > 0 ? reinterpret_cast<const char *>(file.map(0, size)) : "";
    // A file shorter than the header, or one without the header, is legacy.
    const bool legacy = data && !(size >= kFileHeaderSize && hasFileHeader(QByteArray::fromRawData(data, kFileHeaderSize)));
    bool converted = false;
    // After converting in place, the file is reopened and mapped again, so the parse sees the
    // rewritten size and contents.
    if (data && legacy && a.flag(QStringLiteral("--convert"))) {
        if (!research::convertLegacyRunRecord(path, name))
            return refused();
        file.close();
        file.open(QIODevice::ReadOnly);
        size = file.size();
        data = size > 0 ? reinterpret_cast<const char *>(file.map(0, size)) : "";
        converted = true;
    }
    research::RunRecordParse p;
    // The legacy parser is used only for a legacy file that was not converted.
    const bool parsed = data && (legacy && !converted ? research::parseLegacyRunRecord(data, size, &p) : research::parseRunRecord(data, size, &p));
    if (!parsed) {
        raiseError(msg(research::ResMsg::RunRecordInvalid));
        return refused();
    }
    QJsonObject o = headToJson(p);
    o.insert(QStringLiteral("file"), QFileInfo(path).fileName());
    o.insert(QStringLiteral("converted"), converted);
    // A name mismatch does not change the kOk exit status; the warning below reports it.
    o.insert(QStringLiteral("nameMatches"), p.head.name() == name);
    // --decoded replaces the raw frames rather than adding to them.
    if (*frames > 0 && !a.flag(QStringLiteral("--decoded")))
        o.insert(QStringLiteral("rawFrames"), rawFrames(p, data, *frames));
    if (a.flag(QStringLiteral("--decoded"))) {
        // Four fixed columns come first, then one column per reading in assembly order.
        QJsonArray columns{QStringLiteral("depth"), QStringLiteral("time"), QStringLiteral("mark"), QStringLiteral("NAT")};
        for (const research::SDesParSW &r : p.head.assembly.readings)
            columns.append(r.mnemonic());
        o.insert(QStringLiteral("decodedColumns"), columns);
        o.insert(QStringLiteral("decodedFrames"), decodedFrames(p, data, *frames));
    }
    if (a.flag(QStringLiteral("--json")))
        printJson(o);
    else
        out(jsonAsText(o));
    if (p.head.name() != name)
        err(msg(research::ResMsg::RunRecordInvalid) + QStringLiteral(" (the start offset gives the name \"") + p.head.name() + QStringLiteral("\")"));
    return kOk;
}

QJsonObject reportToJson(const db::ConversionReport &r)
{
    QJsonObject o;
    o.insert(QStringLiteral("run"), r.runName);
    o.insert(QStringLiteral("merged"), r.merged);
    // The emulation step is included only when it is positive.
    if (r.emulationStep > 0)
        o.insert(QStringLiteral("emulationStep"), r.emulationStep);
    QJsonArray curves;
    for (const db::SCrvW &c : r.curves) {
        QJsonObject x;
        x.insert(QStringLiteral("name"), c.name());
        x.insert(QStringLiteral("mnemonic"), c.mnemonic());
        x.insert(QStringLiteral("top"), c.top());
        x.insert(QStringLiteral("bottom"), c.bottom());
        x.insert(QStringLiteral("step"), qint64(c.step()));
        x.insert(QStringLiteral("count"), c.count());
        x.insert(QStringLiteral("min"), c.minValue());
        x.insert(QStringLiteral("max"), c.maxValue());
        curves.append(x);
    }
    o.insert(QStringLiteral("curves"), curves);
    return o;
}

// Converts the run record into the Run of the same name in the record's Research.
int prlConvert(const QStringList &rest)
{
    Args a(rest, {QStringLiteral("--json"), QStringLiteral("--yes"), QStringLiteral("--no")},
           {QStringLiteral("--readings"), QStringLiteral("--step"), QStringLiteral("--lang")});
    // --yes and --no exclude each other.
    if (!a.ok() || a.positional().size() != 1 || !applyLanguage(a) || (a.flag(QStringLiteral("--yes")) && a.flag(QStringLiteral("--no"))))
        return usage("prl");
    std::optional<std::int64_t> step;
    if (a.has(QStringLiteral("--step"))) {
        step = parseInt(a.option(QStringLiteral("--step")));
        // A step outside 1..kMaxEmulationStep gets its own message and kUsage.
        if (!step || *step < 1 || *step > db::kMaxEmulationStep) {
            err(QStringLiteral("--step is 1..%1").arg(db::kMaxEmulationStep));
            return kUsage;
        }
    }
    const QFileInfo fi(a.positional()[0]);
    // The Research folder is the file's folder, and the Run name is the file's base name.
    const QString researchDir = fi.absolutePath();
    const QString name = fi.completeBaseName();
    if (fi.suffix().compare(QLatin1String("q7prl"), Qt::CaseInsensitive) != 0) {
        err(QStringLiteral("FILE must be a run record (.q7prl) in a Research folder"));
        return kUsage;
    }
    // The curve names table of the program data folder.
    const QString home = programDataDir();
    // The default reference files are installed into the program data folder before the curve
    // names are loaded from it.
    installDefaultReferenceFiles(home);
    ReferenceData &refs = referenceData();
    if (!refs.loadCurveNames(joinPath(home, curveNamesFileName())))
        return refused();

    std::unique_ptr<research::SInfoPrlW> rec;
    {
        const std::unique_ptr<Progress> progress = interaction().progress(name);
        rec = research::loadRunRecord(researchDir, name, false, progress.get());
    }
    if (!rec)
        return refused();

    QStringList wanted;
    const bool select = a.has(QStringLiteral("--readings"));
    // Empty pieces are skipped, so "GK,,NK" selects GK and NK.
    if (select)
        wanted = a.option(QStringLiteral("--readings")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    db::ConversionHooks hooks;
    // Without --readings, the choices offered are kept. With it, only the listed readings are
    // converted, and each listed name not among the choices is reported. The hook always returns
    // true.
    hooks.selectReadings = [&](std::vector<db::ReadingChoice> &choices) {
        if (!select)
            return true;
        for (db::ReadingChoice &c : choices)
            c.convert = wanted.contains(c.mnemonic);
        for (const QString &m : wanted)
            if (std::none_of(choices.begin(), choices.end(), [&](const db::ReadingChoice &c) { return c.mnemonic == m; }))
                err(QStringLiteral("no measurable Reading \"%1\" with a curve name in the run record").arg(m));
        return true;
    };
    // The emulation step is --step when given, otherwise the initial value offered.
    hooks.emulationStep = [&](const db::EmulationChoice &c) -> std::optional<int> { return step ? int(*step) : c.initial; };

    // Every question is answered Yes under --yes and No otherwise, including when neither flag is
    // given. This interaction is installed only after the record is loaded, so the load used the
    // interaction already in place.
    CliInteraction answers(a.flag(QStringLiteral("--yes")) ? Answer::Yes : Answer::No);
    answers.setProgressShown(false);
    ScopedInteraction scope(&answers);
    db::ConversionReport report;
    const db::ConversionResult result = db::convertRunRecord(researchDir, *rec, true, hooks, refs.curveNames(), &report);
    // A cancelled conversion gives its own message and kRefused. Any other result but Converted
    // goes through refused().
    if (result == db::ConversionResult::Cancelled) {
        err(QStringLiteral("not converted"));
        return kRefused;
    }
    if (result != db::ConversionResult::Converted)
        return refused();
    const QJsonObject o = reportToJson(report);
    if (a.flag(QStringLiteral("--json")))
        printJson(o);
    else
        out(jsonAsText(o));
    return kOk;
}

// The first argument selects dump or convert, and the remaining arguments go to it.
int prlCommand(const QStringList &args)
{
    if (args.isEmpty())
        return usage("prl");
    if (args[0] == QLatin1String("dump"))
        return prlDump(args.mid(1));
    if (args[0] == QLatin1String("convert"))
        return prlConvert(args.mid(1));
    return usage("prl");
}

// Registers the "prl" command with its usage text and dispatcher.
Command prl("prl",
            "  kvelt-cli prl dump FILE.q7prl [--json] [--frames N] [--decoded] [--convert] [--lang en|ru]\n"
            "    (--frames: the first N frames as recorded; --decoded: the first N (10) decoded frames;\n"
            "     --convert: a legacy run record is converted in place first)\n"
            "  kvelt-cli prl convert FILE.q7prl [--readings MNEM,...] [--yes|--no] [--step D] [--json] [--lang en|ru]\n"
            "    (into the Run of the same name in the record's Research; --readings: the readings to convert,\n"
            "     stored as the reading selection; --yes merges into an existing Run; --step: emulation step of a Run at a point)",
            prlCommand);

} // namespace
} // namespace kvelt::cli
