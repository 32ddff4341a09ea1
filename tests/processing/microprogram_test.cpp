// Microprograms: the file with its legacy form and damaged files, the
// document's chain edits, the output names and the run over a Plotting's
// curves (through an in-memory host) with its database saving.
#include "ProcessingFixtures.h"
#include "base/AtomicFile.h"
#include "base/Bytes.h"
#include "base/CodePages.h"
#include "base/FileFormat.h"
#include "base/Messages.h"
#include "base/PendingError.h"
#include "base/UserInteraction.h"
#include "common/FormatConformance.h"
#include "common/TestEnv.h"
#include "db/RunFile.h"
#include "processing/CQ7MicDoc.h"
#include "processing/Microprogram.h"
#include "processing/MicroprogramRun.h"
#include "processing/ProcessingTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <optional>

using namespace kvelt;
using namespace kvelt::processing;
using namespace kvelt::processing::test;

namespace {

// Three calls whose parameters survive a write and read unchanged: Averaging with 0.5, which
// convertBasis maps to itself (5 points); a two-parameter call at {1, 8}; and Module, which has
// none. The Cyrillic header texts check the text encoding both ways.
Microprogram sample()
{
    Microprogram m;
    m.header.setNameAddition(QStringLiteral("_сгл"));
    m.header.setOutputType(QStringLiteral("GK"));
    m.header.setProcessingType(QStringLiteral("NK"));
    m.header.setComment(QStringLiteral("Сглаживание и сдвиг"));
    m.chain.push_back(prepareCall({1, 0}, std::vector<float>{0.5f}));
    m.chain.push_back(prepareCall({1, 8}, std::vector<float>{2.0f, -0.25f}));
    m.chain.push_back(prepareCall({1, 14}));
    return m;
}

// Compares the four header texts and, per call, the packed word and the parameters. The reserved
// header bytes are not compared. The ASSERT on the chain sizes stops the test before the loop
// could index past the shorter chain.
void expectSame(const Microprogram &a, const Microprogram &b)
{
    EXPECT_EQ(a.header.nameAddition(), b.header.nameAddition());
    EXPECT_EQ(a.header.outputType(), b.header.outputType());
    EXPECT_EQ(a.header.processingType(), b.header.processingType());
    EXPECT_EQ(a.header.comment(), b.header.comment());
    ASSERT_EQ(a.chain.size(), b.chain.size());
    for (std::size_t i = 0; i < a.chain.size(); ++i) {
        EXPECT_EQ(a.chain[i].word(), b.chain[i].word());
        EXPECT_EQ(a.chain[i].params, b.chain[i].params);
    }
}

// The legacy ANSI layout of a Microprogram.
QByteArray legacyBytes(const Microprogram &m)
{
    // Unlike microprogramBytes there is no file header. The four texts are one byte per character
    // in fixed arrays of 32, 4, 4 and 256 bytes, followed by 512 zero bytes. Each entry is the
    // call word plus a junk word, and all parameters follow in chain order as one flat float
    // block. Three separators divide the parts.
    ByteWriter w;
    w.u32(std::uint32_t(m.chain.size()));
    w.cp1251(m.header.nameAddition(), 32);
    w.cp1251(m.header.outputType(), 4);
    w.cp1251(m.header.processingType(), 4);
    w.cp1251(m.header.comment(), 256);
    w.zeros(512);
    writeSeparator(w);
    for (const SMetInGrph &c : m.chain) {
        w.u32(c.word());
        w.u32(0x00A1B2C3); // a pointer of the program that wrote it
    }
    writeSeparator(w);
    for (const SMetInGrph &c : m.chain)
        for (float p : c.params)
            w.f32(p);
    writeSeparator(w);
    return w.take();
}

// Offset of the first chain entry: the file header, the Microprogram header (which holds the
// count), then the 4-byte first separator. Each entry takes 8 bytes: the word at +0 and the
// ignored word at +4.
constexpr int kEntries = kFileHeaderSize + MprHeader::kSize + 4;

} // namespace

TEST(MicroprogramFile, RoundTripAndLayout)
{
    const Microprogram m = sample();
    QByteArray bytes = microprogramBytes(m);
    // File header, Microprogram header, first separator, three 8-byte entries, second separator,
    // the three floats 0.5, 2.0 and -0.25 (Module adds none), and the last separator.
    EXPECT_EQ(bytes.size(), 32 + 1108 + 4 + 3 * 8 + 4 + 4 * 3 + 4);
    EXPECT_TRUE(hasFileHeader(bytes));
    EXPECT_EQ(getU32(bytes, kFileHeaderSize), 3u);
    EXPECT_EQ(getU32(bytes, kEntries + 4), 0u); // the ignored bytes are written as 0
    Microprogram back;
    ASSERT_EQ(parseMicroprogram(bytes, &back), MprParse::Ok);
    expectSame(m, back);
    // Writing what was parsed gives the same bytes again, so nothing read is lost or reordered.
    EXPECT_EQ(microprogramBytes(back), bytes);
    // Stale pointer words in the ignored bytes are ignored.
    for (int i = 0; i < 3; ++i)
        setU32(bytes, kEntries + 8 * i + 4, 0xDEADBEEFu);
    ASSERT_EQ(parseMicroprogram(bytes, &back), MprParse::Ok);
    expectSame(m, back);

    // The Cyrillic file name below puts a non-ASCII path through the write and the read.
    kvelt::test::TestEnv env;
    const QString path = env.root() + QStringLiteral("/Обработка.q7mpr");
    ASSERT_TRUE(writeMicroprogramFile(path, m));
    Microprogram fromFile;
    ASSERT_TRUE(readMicroprogramFile(path, &fromFile));
    expectSame(m, fromFile);
}

TEST(MicroprogramFile, LegacyFileIsConverted)
{
    kvelt::test::TestEnv env;
    Microprogram m = sample();
    m.header.setNameAddition(QStringLiteral("_обр"));
    // The legacy bytes are written straight to disk, so only readMicroprogramFile's conversion can
    // produce the header checked below.
    const QString path = env.writeFile(QStringLiteral("old.q7mpr"), legacyBytes(m));
    Microprogram back;
    ASSERT_TRUE(readMicroprogramFile(path, &back)) << pendingError().toStdString();
    expectSame(m, back);
    QByteArray now;
    ASSERT_TRUE(readWholeFile(path, &now));
    EXPECT_TRUE(hasFileHeader(now));
    // Reading a legacy file also rewrites it in the current layout, byte for byte what
    // microprogramBytes gives. No replacement file is left beside it afterwards.
    EXPECT_EQ(now, microprogramBytes(m));
    EXPECT_FALSE(QFileInfo::exists(replacementPath(path)));
}

TEST(MicroprogramFile, DamagedFilesAreRefusedWhole)
{
    setInterfaceLanguage(Language::English);
    Microprogram withReserved = sample();
    // Fourteen reserved bytes that the writer must carry through unchanged;
    // expectRoundTripKeepsEveryByte checks this below.
    withReserved.header.setReserved(QByteArray("kept as it was", 14));
    const QByteArray good = microprogramBytes(withReserved);
    // Offset of the parameter block: three 8-byte entries and the second separator after kEntries.
    const int params = kEntries + 3 * 8 + 4;

    kvelt::test::TestEnv env;
    Microprogram m;
    const kvelt::test::FileFormat format{
        env.root() + QStringLiteral("/bad.q7mpr"),
        [&](bool quiet) {
            // In quiet runs, QuietErrors is held for the length of the read.
            std::optional<QuietErrors> q;
            if (quiet)
                q.emplace();
            // m is refilled with a three-call chain before each read, so the emptiness check below
            // proves that a refusal cleared it.
            m = sample();
            const bool ok = readMicroprogramFile(env.root() + QStringLiteral("/bad.q7mpr"), &m);
            // A refused file leaves no half-read chain.
            EXPECT_TRUE(ok || m.chain.empty());
            return ok;
        },
        [&] { return writeMicroprogramFile(env.root() + QStringLiteral("/bad.q7mpr"), m); },
        QStringLiteral("The file \"bad.q7mpr\" has an invalid format.\nMaybe it is corrupted."),
    };
    // Reserved bytes survive; the ignored words are written as 0 anyway.
    kvelt::test::expectRoundTripKeepsEveryByte(format, good);
    kvelt::test::expectEveryTruncationRefused(format, good, 7);
    using kvelt::test::u32At;
    // The word of the second entry, the two-parameter call; the cases below change only its
    // parameter-count bits (28 and up).
    const std::uint32_t linear = getU32(good, kEntries + 8);
    // The cases cover each separator, a count beyond the file, a count one too many, a two-curve
    // method, an out-of-range index and a wrong parameter count. Each must give the invalid-format
    // refusal above.
    kvelt::test::expectDamagedRefused(format, good, {
        u32At(kEntries - 4, 0xFADAFADB),                 // first separator
        u32At(params - 4, 0),                            // second separator
        u32At(int(good.size()) - 4, 0xFADAFADA + 1),     // last separator
        u32At(kFileHeaderSize, 0xFFFFFFFFu),             // count far beyond the file
        u32At(kFileHeaderSize, 4),                       // count one too many
        u32At(kEntries, prepareCall({2, 0}).word()),     // a two-curve method
        u32At(kEntries, 37u),                            // an index beyond the group
        u32At(kEntries + 8, linear | (3u << 28)),        // Linear transformation has 2 parameters
        u32At(kEntries + 8, linear & ~(7u << 28)),       // ... not 0
    });

    Microprogram missing;
    // A missing file is refused too, and its error names the file.
    EXPECT_FALSE(readMicroprogramFile(env.root() + QStringLiteral("/missing.q7mpr"), &missing));
    EXPECT_TRUE(takePendingError().startsWith(QStringLiteral("The file \"")));

    // Texts without a terminator in their array end inside it.
    QByteArray unterminated = good;
    // Fills every 16-bit unit of the name-addition array with 'x', so no terminator remains.
    for (int u = 0; u < MprHeader::kNameAdditionUnits; ++u)
        setU16(unterminated, kFileHeaderSize + MprHeader::kNameAddition + 2 * u, 'x');
    ASSERT_EQ(parseMicroprogram(unterminated, &m), MprParse::Ok);
    // Only 31 of the filled units are read back as text.
    EXPECT_EQ(m.header.nameAddition(), QString(31, QLatin1Char('x')));
}

TEST(MicroprogramFile, EmptyChainIsNotWritten)
{
    setInterfaceLanguage(Language::English);
    kvelt::test::TestEnv env;
    const QString path = env.root() + QStringLiteral("/empty.q7mpr");
    CQ7MicDoc doc;
    doc.setComment(QStringLiteral("nothing yet"));
    // setComment alone marks the document as modified.
    EXPECT_TRUE(doc.isModified());
    // An empty chain is refused before anything is written. No file appears, the error below is
    // posted, and the modified flag is cleared.
    EXPECT_EQ(doc.saveAs(path), CQ7MicDoc::SaveResult::EmptyChain);
    EXPECT_EQ(takePendingError(), QStringLiteral("In the Microprogram there is no processing methods -- it can't be saved."));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(doc.isModified());
}

TEST(MicroprogramDocument, ChainEdits)
{
    CQ7MicDoc doc;
    // Averaging comes with its default 1.0; read back it shows 1.1.
    EXPECT_EQ(doc.addMethod(0), 0);
    EXPECT_EQ(doc.chain()[0].params, std::vector<float>{1.0f});
    EXPECT_TRUE(doc.isModified());
    // setParams returns true when the stored values change. 1.0 is converted to 1.1 (11 points),
    // so it counts as a change, while setting 1.1 again does not.
    EXPECT_TRUE(doc.setParams(0, {1.0f}));
    EXPECT_EQ(doc.chain()[0].params, std::vector<float>{1.1f});
    EXPECT_EQ(doc.chain()[0].basePoints(), 11);
    EXPECT_FALSE(doc.setParams(0, {1.1f}));
    EXPECT_EQ(doc.addMethod(37), -1);

    EXPECT_EQ(doc.addMethod(36), 1); // Insert constant: value, from, to
    EXPECT_EQ(doc.addMethod(6), 2);  // Depth offset
    // The depths are in hundredths: 152000 and 150000 become the from/to pair 1500.0 and 1520.0,
    // smallest first. The value parameter stays 0.
    EXPECT_TRUE(doc.fillDepths(1, 152000, 150000));
    EXPECT_EQ(doc.chain()[1].params, (std::vector<float>{0.0f, 1500.0f, 1520.0f}));
    // For Depth offset the one parameter is second minus first: (149950 - 150000) / 100 = -0.5.
    EXPECT_TRUE(doc.fillDepths(2, 150000, 149950));
    EXPECT_EQ(doc.chain()[2].params, std::vector<float>{-0.5f});
    EXPECT_FALSE(doc.fillDepths(0, 1, 2)); // no depth parameters

    // Moves the last row up by one, so Depth offset (index 6) becomes row 1. Moving the first row
    // up or the last row down returns false.
    EXPECT_TRUE(doc.moveMethod(2, -1));
    EXPECT_EQ(doc.chain()[1].index(), 6);
    EXPECT_FALSE(doc.moveMethod(0, -1));
    EXPECT_FALSE(doc.moveMethod(2, 1));
    // removeMethod returns the row to select after the removal. With three rows, removing row 2
    // gives 1. With two rows, removing 0 gives 0. Once the chain is empty, it gives -1.
    EXPECT_EQ(doc.removeMethod(2), 1); // the last goes: the new last is selected
    EXPECT_EQ(doc.removeMethod(0), 0);
    EXPECT_EQ(doc.removeMethod(0), -1);

    doc.setModified(false);
    // Only trailing spaces are cut; the leading space stays.
    doc.setNameAddition(QStringLiteral(" new  "));
    EXPECT_EQ(doc.nameAddition(), QStringLiteral(" new"));
    EXPECT_TRUE(doc.isModified());
    doc.setModified(false);
    // Setting the value already held leaves the document unmodified.
    doc.setNameAddition(QStringLiteral(" new"));
    EXPECT_FALSE(doc.isModified());
}

TEST(MicroprogramRun, OutputNames)
{
    // Run label, a backslash, then the curve name with the addition. A non-empty third argument
    // replaces the curve name, and the addition is then not appended.
    EXPECT_EQ(outputName("00.25", "Gamma", "", "_s"), QStringLiteral("00.25\\Gamma_s"));
    EXPECT_EQ(outputName("00.25", "Gamma", "Neutron", ""), QStringLiteral("00.25\\Neutron"));
    // A 40-character name with the addition '+' comes back as its first 28 characters only.
    EXPECT_EQ(outputName("00.25E", QString(40, QLatin1Char('n')), "", "+"), QStringLiteral("00.25E\\") + QString(28, QLatin1Char('n')));
    // namePart drops everything up to and including the first backslash, keeping later
    // backslashes.
    EXPECT_EQ(namePart(QStringLiteral("00.25\\a\\b")), QStringLiteral("a\\b"));

    std::vector<OutputItem> list;
    // insertOutput keeps the list sorted by name and returns the position it used: "c" at 0, then
    // "a" at 0, then "b" at 1 between them.
    EXPECT_EQ(insertOutput(list, {"c", 5}), 0);
    EXPECT_EQ(insertOutput(list, {"a", 1}), 0);
    EXPECT_EQ(insertOutput(list, {"b", 3}), 1);
    EXPECT_EQ(list.back().name, QStringLiteral("c"));
    EXPECT_FALSE(hasDuplicateOutputNames(list));
    // push_back skips the sorting, but a repeated name is still found.
    list.push_back({"a", 9});
    EXPECT_TRUE(hasDuplicateOutputNames(list));
}

namespace {

// An in-memory Plotting.
class FakeHost : public ProcessingHost {
public:
    std::vector<HostCurve> curves;
    std::vector<PerforationInterval> perf;
    QString well;
    int redraws = 0;

    QString title() const override { return QStringLiteral("Plotting1"); }
    int curveCount() const override { return int(curves.size()); }
    // With withValues false the values are cleared, while the descriptor still comes back.
    HostCurve curve(int i, bool withValues) const override
    {
        HostCurve c = curves[std::size_t(i)];
        if (!withValues)
            c.curve.values.clear();
        return c;
    }
    // Returns, for each old index, the curve's new index, or -1 where a temporary curve was
    // dropped. For example, [T, A, T, B] gives [-1, 0, -1, 1].
    std::vector<int> removeTemporaryOutputs() override
    {
        std::vector<int> moved;
        std::vector<HostCurve> kept;
        for (const HostCurve &c : curves) {
            moved.push_back(c.isTemporary() ? -1 : int(kept.size()));
            if (!c.isTemporary())
                kept.push_back(c);
        }
        curves = kept;
        return moved;
    }
    void replaceCurve(int i, const HostCurve &c) override { curves[std::size_t(i)] = c; }
    int addCurve(const HostCurve &c) override
    {
        curves.push_back(c);
        return int(curves.size()) - 1;
    }
    std::vector<PerforationInterval> perforations() const override { return perf; }
    QString wellFolder() const override { return well; }
    std::optional<std::pair<std::int32_t, std::int32_t>> rememberedDepths() const override { return std::nullopt; }
    // Counts redraws so a test can check that a run asked for one.
    void redraw() override { ++redraws; }
};

// A curve from depth 100000 with the given name. The run label "00.25" is what output names such
// as "00.25\\A" start with, and the research and run names locate the run folder under a well.
HostCurve hostCurve(const QString &name, std::vector<std::int32_t> values, const QString &run = QStringLiteral("00.25.12"))
{
    HostCurve h;
    h.curve = curve(std::move(values), 100000);
    h.curve.desc.setName(name);
    h.researchName = QStringLiteral("2024.03.10 09.26");
    h.runName = run;
    h.runLabel = QStringLiteral("00.25");
    h.hasValues = true;
    return h;
}

// Each call gets the method's default parameters from prepareCall.
Microprogram chain(std::initializer_list<MethodId> methods)
{
    Microprogram m;
    for (const MethodId &id : methods)
        m.chain.push_back(prepareCall(id));
    return m;
}

} // namespace

TEST(MicroprogramRun, TemporaryOutputsAndInPlaceWithoutSaving)
{
    setInterfaceLanguage(Language::English);
    ScriptedInteraction ui;
    ScopedInteraction scope(&ui);
    FakeHost host;
    host.curves = {hostCurve("A", {-1, 2, -3}), hostCurve("B", {4, -5, 6})};
    const Microprogram m = chain({{1, 14}}); // Module

    // A new name without saving: a temporary output.
    RunResult r = runMicroprogram(m, host, {{"00.25\\A_m", 0}}, false);
    EXPECT_TRUE(r.completed);
    ASSERT_EQ(host.curves.size(), 3u);
    // The new name is appended as a temporary curve holding the absolute values, while input A
    // keeps its signs.
    EXPECT_TRUE(host.curves[2].isTemporary());
    EXPECT_EQ(host.curves[2].curve.values, (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(host.curves[0].curve.values, (std::vector<std::int32_t>{-1, 2, -3}));
    // Running again replaces the previous run's temporary outputs.
    runMicroprogram(m, host, {{"00.25\\A_m", 0}}, false);
    // The count stays at 3, so the old temporary output was removed before the new one was added.
    EXPECT_EQ(host.curves.size(), 3u);
    // The same name without saving: in place, no question, not temporary.
    runMicroprogram(m, host, {{"00.25\\B", 1}}, false);
    EXPECT_TRUE(ui.events.empty());
    // The temporary A_m is removed, leaving A and B, and B is overwritten by its own result.
    ASSERT_EQ(host.curves.size(), 2u);
    EXPECT_EQ(host.curves[1].curve.values, (std::vector<std::int32_t>{4, 5, 6}));
    EXPECT_FALSE(host.curves[1].isTemporary());
    EXPECT_GT(host.redraws, 0);
}

TEST(MicroprogramRun, InputsAreTakenBeforeTemporaryOutputsGo)
{
    FakeHost host;
    HostCurve t1 = hostCurve("T1", {0}), t2 = hostCurve("T2", {0});
    t1.curve.desc.setFlags(kTemporaryOutputFlag);
    t2.curve.desc.setFlags(kTemporaryOutputFlag);
    host.curves = {t1, hostCurve("A", {-1, -2}), t2, hostCurve("B", {-3, -4})};
    // Indices 1 and 3 refer to the list before the temporaries at 0 and 2 are removed.
    runMicroprogram(chain({{1, 14}}), host, {{"00.25\\A", 1}, {"00.25\\B", 3}}, false);
    // After the removal A and B sit at 0 and 1, and each holds its own Module result, so the
    // inputs were taken by their old indices.
    ASSERT_EQ(host.curves.size(), 2u);
    EXPECT_EQ(host.curves[0].name(), QStringLiteral("A"));
    EXPECT_EQ(host.curves[0].curve.values, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(host.curves[1].name(), QStringLiteral("B"));
    EXPECT_EQ(host.curves[1].curve.values, (std::vector<std::int32_t>{3, 4}));
}

namespace {

// Counts the messages and questions shown while a progress is open (a
// progress window would cover them).
class ProgressWatch : public ScriptedInteraction {
public:
    int open = 0;
    int underProgress = 0;

    // Watched holds a reference to open, so the count rises while any progress object is alive and
    // falls when it is destroyed.
    std::unique_ptr<Progress> progress(const QString &) override
    {
        struct Watched : Progress {
            int &open;
            explicit Watched(int &o) : open(o) { ++open; }
            ~Watched() override { --open; }
            void setRange(qint64) override {}
            void setValue(qint64) override {}
            void setText(const QString &) override {}
            bool cancelled() const override { return false; }
        };
        return std::make_unique<Watched>(open);
    }
    void message(const QString &text, MsgIcon icon) override
    {
        // Adds 1 only when a progress is open at the moment of the message.
        underProgress += open > 0;
        ScriptedInteraction::message(text, icon);
    }
    Answer ask(const QString &text, bool withCancel, MsgIcon icon, Answer defaultAnswer) override
    {
        underProgress += open > 0;
        return ScriptedInteraction::ask(text, withCancel, icon, defaultAnswer);
    }
};

} // namespace

TEST(MicroprogramRun, RefusalsLeaveTheInputsIntact)
{
    setInterfaceLanguage(Language::English);
    ProgressWatch ui;
    ScopedInteraction scope(&ui);
    FakeHost host;
    host.curves = {hostCurve("A", {-1, 2, -3, 4, -5, 6, -7, 8, -9, 10, -11, 12, -13}), hostCurve("B", {1, 2, 3})};
    const std::vector<HostCurve> before = host.curves;

    // Equal output names: nothing runs.
    runMicroprogram(chain({{1, 14}}), host, {{"00.25\\X", 0}, {"00.25\\X", 1}}, false);
    EXPECT_EQ(ui.texts(), QStringList{msg(ProcMsg::MatchingOutputNames)});
    EXPECT_EQ(host.curves.size(), 2u);

    // Module then Averaging of 1.1 m: A is long enough, B is not. A's output
    // stays; the run stops on B, whose values are unchanged.
    ui.clear();
    // Averaging's default 1.1 needs 11 points. A has 13, so it passes, while B has 3, so it is
    // refused after Module already ran on it.
    const RunResult r = runMicroprogram(chain({{1, 14}, {1, 0}}), host, {{"00.25\\A", 0}, {"00.25\\B", 1}}, false);
    EXPECT_FALSE(r.completed);
    EXPECT_EQ(r.processed, 1);
    EXPECT_EQ(ui.texts(), (QStringList{QStringLiteral("The base is too large for this curve"),
                                      QStringLiteral("Curve handling by Microprogram interrupted on the processing method \"Averaging\"")}));
    EXPECT_NE(host.curves[0].curve.values, before[0].curve.values);
    EXPECT_EQ(host.curves[1].curve.values, before[1].curve.values);
    // B's values and descriptor match the originals, so Module's change to B was discarded along
    // with the refused chain.
    EXPECT_EQ(host.curves[1].curve.desc.raw(), before[1].curve.desc.raw());
    // Both messages appeared after the progress closed, and every progress object was destroyed.
    EXPECT_EQ(ui.underProgress, 0);
    EXPECT_EQ(ui.open, 0);
}

TEST(MicroprogramRun, SavingIntoTheDatabase)
{
    setInterfaceLanguage(Language::English);
    kvelt::test::TestEnv env;
    // The well folder, the research folder named as hostCurve's researchName and the run
    // "00.25.12" inside it form the path the run saves to.
    const QString well = env.root() + QStringLiteral("/Field/101");
    const QString research = well + QStringLiteral("/2024.03.10 09.26");
    ASSERT_TRUE(QDir().mkpath(research));
    db::RunData run;
    run.curves.push_back(curve({-1, 2, -3}, 100000));
    run.curves.back().desc.setName(QStringLiteral("A"));
    ASSERT_TRUE(db::createRun(research, QStringLiteral("00.25.12"), run));
    const QString runDir = research + QStringLiteral("/00.25.12");

    ProgressWatch ui;
    ScopedInteraction scope(&ui);
    FakeHost host;
    // The host reports this well folder, from which the run folder of each curve is found.
    host.well = well;
    host.curves = {hostCurve("A", {-1, 2, -3})};
    const Microprogram m = chain({{1, 14}});

    // A new output is added to the Run and is not temporary.
    runMicroprogram(m, host, {{"00.25\\A_abs", 0}}, true);
    ASSERT_EQ(host.curves.size(), 2u);
    EXPECT_FALSE(host.curves[1].isTemporary());
    db::DbCurve stored;
    bool found = false;
    // The new output is stored in the run folder under its name without the run label.
    ASSERT_TRUE(db::readCurve(runDir, QStringLiteral("A_abs"), -1, &stored, &found));
    ASSERT_TRUE(found);
    EXPECT_EQ(stored.values, (std::vector<std::int32_t>{1, 2, 3}));

    // In place while saving: the question preselects No; No skips.
    ui.clear();
    ui.answers = {Answer::No};
    // Overwriting the original while saving asks first, with No preselected. Answering No leaves
    // both the host curve and the stored curve untouched.
    runMicroprogram(m, host, {{"00.25\\A", 0}}, true);
    ASSERT_EQ(ui.events.size(), 1u);
    EXPECT_EQ(ui.events[0].defaultAnswer, Answer::No);
    EXPECT_EQ(ui.events[0].text, msgf(ProcMsg::ChangeOriginal, {QStringLiteral("00.25\\A")}));
    EXPECT_EQ(host.curves[0].curve.values, (std::vector<std::int32_t>{-1, 2, -3}));
    ui.answers = {Answer::Yes};
    // With Yes, the result goes both into the run folder and into the host curve.
    runMicroprogram(m, host, {{"00.25\\A", 0}}, true);
    ASSERT_TRUE(db::readCurve(runDir, QStringLiteral("A"), -1, &stored, &found));
    EXPECT_EQ(stored.values, (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(host.curves[0].curve.values, (std::vector<std::int32_t>{1, 2, 3}));

    // A Run name that is not a Run folder name never becomes a path: the
    // output is not saved and stays temporary.
    ui.clear();
    // The third curve, index 2, has a run name that climbs out of the research folder.
    host.curves.push_back(hostCurve("C", {-7}, QStringLiteral("../../x")));
    // Its output is reported as not saved under the run label, and stays temporary in the host.
    runMicroprogram(m, host, {{"00.25\\C_abs", 2}}, true);
    EXPECT_EQ(ui.texts(), QStringList{msgf(ProcMsg::CurveNotSaved, {QStringLiteral("C_abs"), QStringLiteral("00.25")})});
    EXPECT_TRUE(host.curves.back().isTemporary());
    // No question or message was covered by the progress.
    EXPECT_EQ(ui.underProgress, 0);
}
