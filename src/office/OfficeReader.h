#pragma once
// What a .docx or .xlsx file says, as text: the paragraphs and table cells
// of a Word document's main text; the cells (values and formulas) of every
// sheet of a workbook and a summary of its charts. Used to check documents
// (kvelt-cli office check, tests). A file that is not such a document
// gives nullopt, never a partial result.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kvelt::office {

// One line per body paragraph; one line per table row, cells between "|"
// (the paragraphs of a cell joined by " / ").
std::optional<QStringList> readDocxText(const QByteArray &bytes);

struct SheetCell {
    QString ref;     // "B3"
    QString value;   // the value (for a formula: the stored result, if any)
    QString formula; // "=SUM(B1:B2)", or empty
};
struct SheetText {
    QString name;
    std::vector<SheetCell> cells;
};
struct ChartText {
    QString kind;      // "scatter", "line", ...
    QString style;     // "lineMarker", "smoothMarker", "marker", ...
    QString title;
    QStringList axisTitles;
    int series = 0;
    QStringList trendlines; // "linear", "linear with equation"
    QString legend;         // "r", "l", "t", "b", or "" without a legend
    bool hasGridlines = false;
};
struct WorkbookText {
    std::vector<SheetText> sheets;
    std::vector<ChartText> charts;
};
std::optional<WorkbookText> readXlsxText(const QByteArray &bytes);
// "Sheet!A1<TAB>value" or "Sheet!A1<TAB>=formula[<TAB>stored result]" per
// cell, then one line per chart.
QStringList workbookLines(const WorkbookText &book);

} // namespace kvelt::office
