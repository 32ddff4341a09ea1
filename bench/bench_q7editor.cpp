// The program editor: colouring a 5,000-line program when it is loaded into
// its window, and re-colouring after a character typed in its middle (what
// a keystroke costs).
#include "app/AppContext.h"
#include "init/Subsystems.h"
#include "q7lang/CQ7PrgDoc.h"
#include "q7lang/ui/CQ7PrgView.h"

#include <QApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <benchmark/benchmark.h>

#include <clocale>

using namespace kvelt;
using namespace kvelt::q7lang;

namespace {

// A program of `lines` lines mixing comments, declarations, keywords,
// numbers, '$' methods and '#' functions, as real programs do.
QString program(int lines)
{
    const QString body[] = {
        QStringLiteral("; Shale index from the gamma curve, step %1"),
        QStringLiteral("FOR I, 1, 100, 1"),
        QStringLiteral("  KGL = ($сглж{ A[1], 1 } - #min[ A[1] ]) / (#max[ A[1] ] - #min[ A[1] ] + 1.5e-3)"),
        QStringLiteral("  IF (I >> 50) THEN"),
        QStringLiteral("    SAVE_SHOW_CURVE KGL, 1, \"_sh\", \"GK\", \"Shale\", 10, 0, 2, 1, 1"),
        QStringLiteral("  ENDIF"),
        QStringLiteral("  WRITE_STR 1, 0, Line %I\\4.0%   ; the report"),
        QStringLiteral("ENDFOR"),
    };
    QStringList out;
    for (int i = 0; i < lines; ++i)
        out << body[i % 8].arg(i);
    return out.join(u'\n');
}

void BM_ColourOnLoad(benchmark::State &state)
{
    const QString text = program(5000);
    for (auto _ : state) {
        CQ7PrgDoc doc;
        CQ7PrgView view(&doc);
        view.resize(900, 600);
        view.applyRegime(false, false);
        doc.setPlainText(text);   // coloured whole on load
        benchmark::DoNotOptimize(doc.text()->blockCount());
    }
}
BENCHMARK(BM_ColourOnLoad)->Unit(benchmark::kMillisecond);

void BM_RecolourAfterKeystroke(benchmark::State &state)
{
    CQ7PrgDoc doc;
    CQ7PrgView view(&doc);
    view.resize(900, 600);
    view.applyRegime(false, false);
    doc.setPlainText(program(5000));
    QTextCursor c(doc.text()->findBlockByNumber(2502));
    c.movePosition(QTextCursor::EndOfWord);
    bool insert = true;
    for (auto _ : state) {
        // A keystroke and its undo-free deletion: both re-colour one line.
        if (insert)
            c.insertText(QStringLiteral("x"));
        else
            c.deletePreviousChar();
        insert = !insert;
    }
}
BENCHMARK(BM_RecolourAfterKeystroke)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    initSubsystems();
    AppContext::instance().editorColorizer().setDefaults();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
