#pragma once
// The content of a Word document built through the object model: a body of
// paragraphs and tables, paragraphs of runs of equally formatted text. The
// values are those of Word's object model (points, Word's enumerations,
// BGR colours); the .docx writer turns them into WordprocessingML.

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

namespace kvelt::office::word {

// "Automatic" colour (the text colour, no fill) of Word's colour values.
inline constexpr int kColorAutomatic = -16777216;

struct FontProps {
    QString name = QStringLiteral("Times New Roman");
    double size = 12; // points, in steps of a half point
    bool bold = false;
    bool italic = false;
    int underline = 0; // Word's underline kinds (0 none, 1 single, ...)
    bool superscript = false;
    bool subscript = false;
    bool outline = false;
    bool emboss = false;
    bool engrave = false;
    int color = kColorAutomatic; // BGR 0..0xFFFFFF or automatic
    bool operator==(const FontProps &) const = default;
};

struct ParagraphProps {
    int alignment = 0; // 0 left, 1 centre, 2 right, 3 justified, 4 distributed
    double leftIndent = 0, rightIndent = 0, firstLineIndent = 0; // points
    int lineSpacingRule = 0; // 0 single, 1 one and a half, 2 double, 3 at least, 4 exactly, 5 multiple
    double lineSpacing = 12; // points (12 = one line for the multiple rule)
    double spaceBefore = 0, spaceAfter = 0; // points
    bool operator==(const ParagraphProps &) const = default;
};

// Text of one format; '\t' is a tab and '\v' a line break inside the paragraph.
struct Run {
    FontProps font;
    QString text;
};

struct Paragraph {
    ParagraphProps format;
    FontProps markFont; // the paragraph mark (an empty paragraph's height)
    std::vector<Run> runs;

    qsizetype length() const;
    QString text() const;
    // The font of the character at `index`, and the font text typed at
    // `offset` gets by default (that of the character before it).
    const FontProps &fontOfChar(qsizetype index) const;
    const FontProps &fontBefore(qsizetype offset) const;
    void insert(qsizetype offset, QStringView text, const FontProps &font);
    void remove(qsizetype from, qsizetype count);
    // Replaces characters; the new text takes the font of the first
    // replaced character.
    void replace(qsizetype from, qsizetype count, QStringView text);
    // Cuts the paragraph at `offset` and returns the part after it (same
    // format and mark).
    Paragraph splitAt(qsizetype offset);
    // Changes the font of every run and of the mark.
    void changeFont(const std::function<void(FontProps &)> &change);
};

// Word's border sides of a cell, in the order of the object model's
// indexes -1..-4.
enum BorderSide { SideTop = 0, SideLeft = 1, SideBottom = 2, SideRight = 3 };

struct BorderProps {
    int lineStyle = 1;  // Word's line styles (0 none, 1 single, ...)
    int lineWidth = 4;  // eighths of a point (2, 4, 6, 8, 12, 18, 24, 36, 48)
    int color = kColorAutomatic;
    bool operator==(const BorderProps &) const = default;
};

struct CellData {
    std::vector<Paragraph> paragraphs = std::vector<Paragraph>(1); // never empty
    int shading = kColorAutomatic;        // background fill, BGR
    std::array<BorderProps, 4> borders;   // top, left, bottom, right
    std::uint8_t bordersSet = 0;          // bit per side changed from the table's default
};

struct TableData {
    int columns = 1;
    std::vector<std::vector<CellData>> rows;
    bool allowAutoFit = false;
    int autoFitBehavior = 0; // 0 fixed, 1 content, 2 window
};

using Block = std::variant<Paragraph, std::unique_ptr<TableData>>;

struct Body {
    Body() { blocks.emplace_back(Paragraph{}); }
    std::vector<Block> blocks; // always ends with a paragraph
    bool autoHyphenation = false;
    int defaultTabStop = 709; // twips (1.25 cm)
};

} // namespace kvelt::office::word
