// kvelt-cli grad: graduation files (dump, evaluation of g and g2,
// recomputation of the coefficients, the module's certificate).
#include "cli/Cli.h"

#include "base/AtomicFile.h"
#include "base/Messages.h"
#include "base/Numbers.h"
#include "base/PendingError.h"
#include "office/OfficeTexts.h"
#include "tools/GradCertificate.h"
#include "tools/GradFile.h"
#include "tools/ToolBase.h"
#include "tools/ToolTexts.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

namespace kvelt::cli {

// Renders a JSON value as indented text; print uses it when --json is not given.
QString jsonAsText(const QJsonValue &v, const QString &indent = {});

namespace {

// A graduation file with what is known of its readings: the two-code flags
// come from the tool description file beside it (the module whose file
// name prefix the file carries), or from --two-code.
struct GradInput {
    QString path;
    tools::GradFile file;
    // One flag per block, where index i is reading i+1. loadInput sizes this to the block count
    // before describeFromTools or --two-code write into it by index.
    std::vector<bool> twoCode;
    // Same length as the blocks. An entry stays empty when no module describes that reading, and
    // inputToJson then leaves out its "mnemonic" key.
    QStringList mnemonics;
    // An empty tool means no module of the description file matched. In that case inputToJson
    // omits all three fields and gradCertificate refuses.
    QString tool, module, factory;
    std::vector<tools::SDesParW> readings; // of the module, when described
};

// Takes the first module whose file name prefix starts this file's name and whose reading count
// equals the block count. It copies that module's names, readings, mnemonics and two-code flags (a
// nonzero additional()). If the description file in the same folder cannot be read or parsed, the
// function returns and leaves in unchanged.
void describeFromTools(GradInput *in)
{
    const QFileInfo fi(in->path);
    const QString gradDir = fi.absolutePath();
    const QString base = fi.fileName();
    tools::CToolBD db;
    QuietErrors quiet;
    QByteArray data;
    if (!readWholeFile(tools::CToolBD::filePath(gradDir), &data) || !tools::CToolBD::parse(data, &db.tools))
        return;
    for (const tools::Tool &t : db.tools) {
        for (const tools::Module &m : t.modules) {
            const QString probe = tools::gradFileName(t.name(), m.name(), QStringLiteral("0"));
            if (probe.isEmpty())
                continue;
            // This drops the final character of the name built with factory number "0", leaving
            // the part before the factory number when that number ends the name. The rest of base
            // then becomes the factory number.
            const QString head = probe.chopped(1);
            // A strictly longer base keeps the factory number non-empty. The equal reading count
            // keeps the indexed writes into twoCode and mnemonics in range.
            if (!base.startsWith(head) || base.size() == head.size() || m.readings.size() != in->file.blocks.size())
                continue;
            in->tool = t.name();
            in->module = m.name();
            in->factory = base.mid(head.size());
            in->readings = m.readings;
            for (size_t i = 0; i < m.readings.size(); ++i) {
                in->twoCode[i] = m.readings[i].additional() != 0;
                in->mnemonics[int(i)] = m.readings[i].mnemonic();
            }
            return;
        }
    }
}

// Reads FILE (any reading count) and applies --two-code N,... (1-based).
int loadInput(const Args &a, const QString &path, GradInput *in)
{
    in->path = path;
    QByteArray data;
    if (!readWholeFile(path, &data)) {
        raiseError(msgf(MsgId::FileNotAvailable, {path}));
        return refused();
    }
    // A -1 count accepts a file with any number of blocks.
    if (!tools::GradFile::parse(data, -1, &in->file)) {
        raiseError(msgf(tools::ToolMsg::GradInvalidSize, {QFileInfo(path).fileName()}));
        return refused();
    }
    // Both vectors are sized here because describeFromTools assigns by index.
    in->twoCode.assign(in->file.blocks.size(), false);
    for (size_t i = 0; i < in->file.blocks.size(); ++i)
        in->mnemonics << QString();
    describeFromTools(in);
    if (a.has(QStringLiteral("--two-code"))) {
        // --two-code replaces the flags from the description file rather than adding to them. For
        // example, "--two-code 2,3" on four blocks gives false, true, true, false. A repeated
        // number sets the same flag again.
        in->twoCode.assign(in->file.blocks.size(), false);
        for (const QString &part : a.option(QStringLiteral("--two-code")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const std::optional<std::int64_t> k = parseInt(part);
            // A non-numeric or out-of-range part ends with kUsage, and flags from earlier parts
            // are discarded along with in.
            if (!k || *k < 1 || *k > std::int64_t(in->file.blocks.size())) {
                err(QStringLiteral("--two-code: %1 is not a reading of the file (1..%2)").arg(part).arg(in->file.blocks.size()));
                return kUsage;
            }
            in->twoCode[size_t(*k - 1)] = true;
        }
    }
    return kOk;
}

QJsonObject inputToJson(const GradInput &in)
{
    QJsonObject o;
    o.insert(QStringLiteral("file"), QFileInfo(in.path).fileName());
    if (!in.tool.isEmpty()) {
        o.insert(QStringLiteral("tool"), in.tool);
        o.insert(QStringLiteral("module"), in.module);
        o.insert(QStringLiteral("factoryNumber"), in.factory);
    }
    o.insert(QStringLiteral("readings"), qint64(in.file.blocks.size()));
    QJsonArray blocks;
    for (size_t i = 0; i < in.file.blocks.size(); ++i) {
        // Each block serializes itself according to its own two-code flag, and "reading" is then
        // added as a 1-based number.
        QJsonObject b = in.file.blocks[i].toJson(in.twoCode[i]);
        b.insert(QStringLiteral("reading"), qint64(i + 1));
        if (!in.mnemonics[int(i)].isEmpty())
            b.insert(QStringLiteral("mnemonic"), in.mnemonics[int(i)]);
        blocks.append(b);
    }
    o.insert(QStringLiteral("blocks"), blocks);
    return o;
}

void print(const Args &a, const QJsonObject &o)
{
    if (a.flag(QStringLiteral("--json")))
        printJson(o);
    else
        out(jsonAsText(o));
}

// These are the value options of dump, eval and compute. certificate builds its own set with -o
// and without --two-code.
const QSet<QString> kOptions{QStringLiteral("--lang"), QStringLiteral("--two-code")};

// Checks the arguments (FILE first) and reads FILE: kOk, or the exit status.
int prepare(const Args &a, qsizetype minPositional, qsizetype maxPositional, GradInput *in)
{
    // Because of short-circuiting, the language is applied only after the argument count passes.
    // Positional 0 is always FILE: dump and compute take exactly 1, eval takes 3 or 4.
    if (!a.ok() || a.positional().size() < minPositional || a.positional().size() > maxPositional || !applyLanguage(a))
        return usage("grad");
    return loadInput(a, a.positional()[0], in);
}

int gradDump(const QStringList &rest)
{
    const Args a(rest, {QStringLiteral("--json")}, kOptions);
    GradInput in;
    if (const int rc = prepare(a, 1, 1, &in); rc != kOk)
        return rc;
    print(a, inputToJson(in));
    return kOk;
}

int gradEval(const QStringList &rest)
{
    const Args a(rest, {}, kOptions);
    GradInput in;
    if (const int rc = prepare(a, 3, 4, &in); rc != kOk)
        return rc;
    const std::optional<std::int64_t> reading = parseInt(a.positional()[1]);
    const std::optional<double> code = parseDouble(a.positional()[2]);
    // A missing CODE2 defaults to 0.0 so that the validity check below passes. It is read only
    // when four positionals exist.
    const std::optional<double> code2 = a.positional().size() == 4 ? parseDouble(a.positional()[3]) : std::optional<double>(0.0);
    if (!reading || *reading < 1 || *reading > std::int64_t(in.file.blocks.size()) || !code || !code2) {
        err(QStringLiteral("READING is 1..%1, CODE and CODE2 are numbers").arg(in.file.blocks.size()));
        return kUsage;
    }
    const tools::SGradBlock &b = in.file.blocks[size_t(*reading - 1)];
    // g2 is chosen by whether CODE2 was given, not by the reading's two-code flag. For example,
    // "eval F 2 10.5" evaluates graduate on block index 1 with code 10.5.
    const bool two = a.positional().size() == 4;
    const double v = two ? tools::graduate2(b, *code, *code2) : tools::graduate(b, *code);
    out(formatShortest(v));
    return kOk;
}

int gradCompute(const QStringList &rest)
{
    const Args a(rest, {QStringLiteral("--json")}, kOptions);
    GradInput in;
    if (const int rc = prepare(a, 1, 1, &in); rc != kOk)
        return rc;
    // A failing block is reported with its pending error but does not stop the loop. The file is
    // still rewritten with every block, and the exit status is kRefused if any block failed.
    int failed = 0;
    for (size_t i = 0; i < in.file.blocks.size(); ++i) {
        tools::SGradBlock &b = in.file.blocks[i];
        // Only one-code blocks are put into code order before their coefficients are recomputed;
        // two-code blocks keep their stored order.
        if (!in.twoCode[i])
            b.sortByCode();
        if (!tools::computeCoefficients(b, in.twoCode[i])) {
            ++failed;
            err(QStringLiteral("reading %1: %2").arg(i + 1).arg(takePendingError()));
        }
    }
    // This overwrites FILE itself, so a failure here leaves the original contents in place.
    if (!writeFileAtomic(in.path, in.file.toBytes())) {
        raiseError(msgf(tools::ToolMsg::FileCannotBeCreated, {in.path}));
        return refused();
    }
    print(a, inputToJson(in));
    return failed > 0 ? kRefused : kOk;
}

// The certificate of the file's module as a Word document: the module
// must be one of the tool description file beside it (its names and
// readings are printed).
int gradCertificate(const QStringList &rest)
{
    const Args a(rest, {}, {QStringLiteral("--lang"), QStringLiteral("-o")});
    if (!a.has(QStringLiteral("-o")))
        return usage("grad");
    GradInput in;
    if (const int rc = prepare(a, 1, 1, &in); rc != kOk)
        return rc;
    if (in.tool.isEmpty()) {
        err(QStringLiteral("%1: no module of the tool description file beside it has this graduation file").arg(QFileInfo(in.path).fileName()));
        return kRefused;
    }
    tools::GradModuleRef ref;
    ref.toolName = in.tool;
    ref.module.setName(in.module);
    ref.factoryNumber = in.factory;
    ref.readings = in.readings;
    // This sorts the blocks the same way compute does so the certificate sees one-code blocks in
    // code order, but the file on disk is not rewritten.
    for (size_t i = 0; i < in.file.blocks.size(); ++i)
        if (!in.twoCode[i])
            in.file.blocks[i].sortByCode();
    const QString path = QFileInfo(a.option(QStringLiteral("-o"))).absoluteFilePath();
    // The folder of the absolute output path is passed along with the blocks.
    const QByteArray docx = tools::gradCertificate(ref, in.file.blocks, QFileInfo(path).absolutePath());
    // An empty document means the failure was already raised.
    if (docx.isEmpty())
        return refused();
    if (!writeFileAtomic(path, docx)) {
        raiseError(msgf(office::OfficeMsg::WordNotSaved, {path}));
        return refused();
    }
    out(path);
    return kOk;
}

int gradCommand(const QStringList &args)
{
    if (args.isEmpty())
        return usage("grad");
    // The first argument names the subcommand; everything after it goes to that subcommand's
    // parser.
    const QStringList rest = args.mid(1);
    if (args[0] == QLatin1String("dump"))
        return gradDump(rest);
    if (args[0] == QLatin1String("eval"))
        return gradEval(rest);
    if (args[0] == QLatin1String("compute"))
        return gradCompute(rest);
    if (args[0] == QLatin1String("certificate"))
        return gradCertificate(rest);
    return usage("grad");
}

// Registers "grad" with its usage text and dispatcher.
Command grad("grad",
             "  kvelt-cli grad dump FILE [--json] [--two-code N,...] [--lang en|ru]\n"
             "  kvelt-cli grad eval FILE READING CODE [CODE2] [--two-code N,...]   (g, or g2 with CODE2; READING 1-based)\n"
             "  kvelt-cli grad compute FILE [--json] [--two-code N,...]   (recomputes and rewrites every block's coefficients)\n"
             "  kvelt-cli grad certificate FILE -o OUT.docx   (the module's graduation certificate)\n"
             "    FILE is a graduation file; two-code readings are taken from the tool description file beside it,\n"
             "    or from --two-code (1-based reading numbers)",
             gradCommand);

} // namespace
} // namespace kvelt::cli
