// The reference files "Curve names" and "Information", read as start-up
// reads them, in both interface languages (their section names differ).
#include "FuzzCommon.h"

#include "app/refs/ReferenceData.h"
#include "app/refs/ReferenceText.h"
#include "base/Messages.h"

#include <QFile>

namespace {

using namespace kvelt;

void writeSeeds(const QString &dir)
{
    // Four combinations of language and kind. A resource that cannot be opened is skipped with no
    // seed.
    for (const char *lang : {"en", "ru"})
        for (const char *kind : {"curve-names", "information"}) {
            QFile f(QStringLiteral(":/defaults/%1.%2.txt").arg(QLatin1String(kind), QLatin1String(lang)));
            if (f.open(QIODevice::ReadOnly))
                fuzz::writeSeed(dir, QStringLiteral("%1.%2").arg(QLatin1String(kind), QLatin1String(lang)),
                                encodeReferenceText(QString::fromUtf8(f.readAll())));
        }
    // Small fixtures: a vector curve, a comment, an unterminated last line.
    fuzz::writeSeed(dir, QStringLiteral("vector"),
                    encodeReferenceText(QStringLiteral(":Curve\nVelocity ---> (3) VX VY VZ\nVEL = VEL .M/S\n10\nGamma ray\nGR\n\n")));
    // Covers starred comments inside and at the end of a line, and several sections.
    fuzz::writeSeed(dir, QStringLiteral("comments"),
                    encodeReferenceText(QStringLiteral(":Field\nWell 12 *note*\nA * B *\n:Well type\nX\n:Logging type\nY\n")));
}

} // namespace

KVELT_FUZZ_SEEDS(writeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // One scratch file is read both as "Curve names" and as "Information".
    const QString path = fuzz::writeScratch(QStringLiteral("refs/file"), fuzz::bytes(data, size));
    for (Language lang : {Language::English, Language::Russian}) {
        // The language is set before each load because the section names differ by language. A new
        // `ReferenceData` per language keeps nothing from the previous pass.
        setInterfaceLanguage(lang);
        ReferenceData refs;
        // The table is walked only when the load succeeded.
        if (refs.loadCurveNames(path)) {
            const CurveNamesTable &t = refs.curveNames();
            for (int i = 0; i < t.count(); ++i)
                (void)t.defaultScaleOf(t.entry(i).mnemonic);
        }
        if (refs.loadInformationFile(path))
            (void)refs.conditionNames();
    }
    // English is restored so each input starts from the same language whatever the last pass set.
    setInterfaceLanguage(Language::English);
    return 0;
}
