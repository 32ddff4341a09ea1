#pragma once
// The Word object model of the system: the application, its documents,
// the selection with its paragraph format and font, tables with their
// cells, borders and shading, and find-and-replace. The members are the
// ones the system's features call (Q7-program Word statements, banner
// pages), with Word's values: points, Word's enumerations, BGR colours.
//
// A document made with Documents.add() is built in memory and written as
// a .docx by our WordprocessingML writer. A document opened from a file
// (Documents.open(), banner-page templates) is kept whole, as the user
// prepared it: its text can be searched and replaced, and saving writes the
// same package with the changed text.
//
// A call that cannot be carried out throws office::Failure. Handles (Font,
// ParagraphFormat bound to a selection, Table, Cell, Border, Range) are
// valid while their document is open.

#include "office/OfficeError.h"
#include "office/WordBody.h"

#include <QString>
#include <memory>
#include <vector>

namespace kvelt::office::word {

class Application;
class Document;
class DocxPackage;
class Selection;

// Word's enumeration values used by the callers.
namespace wd {
inline constexpr int AlignLeft = 0, AlignCenter = 1, AlignRight = 2, AlignJustify = 3, AlignDistribute = 4;
inline constexpr int LineSpaceSingle = 0, LineSpace1pt5 = 1, LineSpaceDouble = 2, LineSpaceAtLeast = 3,
                     LineSpaceExactly = 4, LineSpaceMultiple = 5;
inline constexpr int BorderTop = -1, BorderLeft = -2, BorderBottom = -3, BorderRight = -4;
inline constexpr int UnitLine = 5, UnitStory = 6;
inline constexpr int Move = 0;
inline constexpr int GoToLine = 3;
inline constexpr int GoToFirst = 1, GoToLast = -1;
inline constexpr int AutoFitFixed = 0, AutoFitContent = 1, AutoFitWindow = 2;
inline constexpr int FindStop = 0, FindContinue = 1, FindAsk = 2;
inline constexpr int ReplaceNone = 0, ReplaceOne = 1, ReplaceAll = 2;
inline constexpr int DoNotSaveChanges = 0, SaveChanges = -1;
// Save formats: 0 "Word document" and 16 "default document" both write .docx.
inline constexpr int FormatDocument = 0, FormatDocumentDefault = 16;
} // namespace wd

// Where the selection or a range is: a paragraph of the body, or a
// paragraph of a table cell, and a character offset in it. For a document
// opened from a file, `block` is the paragraph's number in the text.
struct Position {
    TableData *table = nullptr;
    int block = 0;
    int row = 0, col = 0, para = 0;
    qsizetype offset = 0;
};

class Font {
public:
    Font() = default; // a free font with the default values
    explicit Font(const FontProps &props) : m_props(props) {}

    FontProps props() const;
    QString name() const { return props().name; }
    void setName(const QString &name);
    double size() const { return props().size; }
    void setSize(double points); // 1..1638
    bool bold() const { return props().bold; }
    void setBold(bool on);
    bool italic() const { return props().italic; }
    void setItalic(bool on);
    int underline() const { return props().underline; }
    void setUnderline(int kind); // Word's underline kinds; another value fails
    bool subscript() const { return props().subscript; }
    void setSubscript(bool on);
    bool superscript() const { return props().superscript; }
    void setSuperscript(bool on);
    bool outline() const { return props().outline; }
    void setOutline(bool on);
    bool emboss() const { return props().emboss; }
    void setEmboss(bool on);
    bool engrave() const { return props().engrave; }
    void setEngrave(bool on);
    int color() const { return props().color; }
    void setColor(int bgr); // 0..0xFFFFFF or kColorAutomatic
    // A free copy: later changes of the selection do not reach it.
    Font duplicate() const { return Font(props()); }

private:
    friend class Selection;
    explicit Font(Selection *live) : m_live(live) {}
    template <typename F>
    void change(F f);
    Selection *m_live = nullptr;
    FontProps m_props;
};

class ParagraphFormat {
public:
    ParagraphFormat() = default;
    explicit ParagraphFormat(const ParagraphProps &props) : m_props(props) {}

    ParagraphProps props() const;
    int alignment() const { return props().alignment; }
    void setAlignment(int alignment); // 0..4
    double leftIndent() const { return props().leftIndent; }
    void setLeftIndent(double points);
    double rightIndent() const { return props().rightIndent; }
    void setRightIndent(double points);
    double firstLineIndent() const { return props().firstLineIndent; }
    void setFirstLineIndent(double points);
    double lineSpacing() const { return props().lineSpacing; }
    void setLineSpacing(double points);
    int lineSpacingRule() const { return props().lineSpacingRule; }
    void setLineSpacingRule(int rule);
    double spaceBefore() const { return props().spaceBefore; }
    void setSpaceBefore(double points);
    double spaceAfter() const { return props().spaceAfter; }
    void setSpaceAfter(double points);
    void space1();  // single line spacing
    void space15(); // one and a half lines
    void space2();  // double
    ParagraphFormat duplicate() const { return ParagraphFormat(props()); }

private:
    friend class Selection;
    explicit ParagraphFormat(Selection *live) : m_live(live) {}
    template <typename F>
    void change(F f);
    Selection *m_live = nullptr;
    ParagraphProps m_props;
};

class Range {
public:
    Document *document() const { return m_doc; }
    const Position &start() const { return m_pos; }

private:
    friend class Selection;
    Range(Document *doc, const Position &pos, bool wholeCell) : m_doc(doc), m_pos(pos), m_wholeCell(wholeCell) {}
    Document *m_doc;
    Position m_pos;
    bool m_wholeCell;
    friend class Tables;
};

class Border {
public:
    void setLineStyle(int style); // Word's line styles 0..24
    void setLineWidth(int width); // 2, 4, 6, 8, 12, 18, 24, 36, 48 (eighths of a point)
    void setColor(int bgr);
    BorderProps props() const;

private:
    friend class Borders;
    Border(TableData *t, int row, int col, int side) : m_table(t), m_row(row), m_col(col), m_side(side) {}
    CellData &cell() const;
    TableData *m_table;
    int m_row, m_col, m_side;
};

class Borders {
public:
    Border item(int index) const; // wd::BorderTop .. wd::BorderRight

private:
    friend class Cell;
    Borders(TableData *t, int row, int col) : m_table(t), m_row(row), m_col(col) {}
    TableData *m_table;
    int m_row, m_col;
};

class Shading {
public:
    void setBackgroundPatternColor(int bgr); // kColorAutomatic: no fill
    int backgroundPatternColor() const;

private:
    friend class Cell;
    Shading(TableData *t, int row, int col) : m_table(t), m_row(row), m_col(col) {}
    TableData *m_table;
    int m_row, m_col;
};

class Cell {
public:
    void select();
    Shading shading() const { return Shading(m_table, m_row, m_col); }
    Borders borders() const { return Borders(m_table, m_row, m_col); }
    // 1-based, as the object model counts.
    int rowIndex() const { return m_row + 1; }
    int columnIndex() const { return m_col + 1; }

private:
    friend class Table;
    Cell(Document *doc, TableData *t, int row, int col) : m_doc(doc), m_table(t), m_row(row), m_col(col) {}
    Document *m_doc;
    TableData *m_table;
    int m_row, m_col;
};

struct Count {
    int n;
    int count() const { return n; }
};

class Table {
public:
    Count rows() const { return {int(m_table->rows.size())}; }
    Count columns() const { return {m_table->columns}; }
    Cell cell(int row, int column) const; // 1-based
    void setAllowAutoFit(bool on);
    void autoFitBehavior(int behavior); // wd::AutoFitFixed, AutoFitContent, AutoFitWindow
    const TableData &data() const { return *m_table; }
    bool operator==(const Table &o) const { return m_table == o.m_table; }

private:
    friend class Tables;
    Table(Document *doc, TableData *t) : m_doc(doc), m_table(t) {}
    Document *m_doc;
    TableData *m_table;
};

class Tables {
public:
    int count() const;
    Table item(int index) const; // 1-based
    // Inserts a table at the range (a collapsed range in the body): the
    // paragraph is split there; the selection goes to the first cell.
    Table add(const Range &range, int rows, int columns);

private:
    friend class Document;
    explicit Tables(Document *doc) : m_doc(doc) {}
    Document *m_doc;
};

struct FindArgs {
    QString findText;
    bool matchCase = false;
    bool matchWholeWord = false;
    bool matchWildcards = false;
    bool matchSoundsLike = false;
    bool matchAllWordForms = false;
    bool forward = true;
    int wrap = wd::FindStop;
    bool format = false;
    QString replaceWith;
    int replace = wd::ReplaceNone;
};

class Find {
public:
    Selection &parent() const { return *m_sel; }
    // Searches from the end of the selection; a match becomes the
    // selection (the replaced text when replacing). True when found.
    bool execute(const FindArgs &args);

private:
    friend class Selection;
    explicit Find(Selection *sel) : m_sel(sel) {}
    Selection *m_sel;
};

class Selection {
public:
    // Types at the insertion point (replacing the selected text); "\r" and
    // "\n" start a new paragraph, "\t" is a tab, "\v" a line break.
    void typeText(const QString &text);
    void typeParagraph();
    ParagraphFormat paragraphFormat() { return ParagraphFormat(this); }
    void setParagraphFormat(const ParagraphFormat &format);
    Font font() { return Font(this); }
    void setFont(const Font &font);
    Range range() { return Range(m_doc, m_pos, m_cell); }
    // wd::GoToLine with wd::GoToFirst or wd::GoToLast (the start of the
    // first or last paragraph of the body).
    void goTo(int what, int which);
    // Rows below the selection's row, formatted like it.
    void insertRowsBelow(int count);
    // wd::UnitStory: the start of the text; wd::UnitLine: the start of the
    // paragraph. Only wd::Move.
    void homeKey(int unit, int extend = wd::Move);
    Find find() { return Find(this); }

    // The state, for the writer's callers and tests.
    const Position &position() const { return m_pos; }
    qsizetype selectedLength() const { return m_length; }
    bool wholeCellSelected() const { return m_cell; }
    const FontProps &insertionFont() const { return m_font; }

private:
    friend class Document;
    friend class Font;
    friend class ParagraphFormat;
    friend class Find;
    friend class Tables;
    friend class Cell;
    explicit Selection(Document *doc) : m_doc(doc) {}

    Paragraph &paragraph() const;
    std::vector<Paragraph> *cellParagraphs() const;
    void moveTo(const Position &pos, qsizetype length = 0, bool wholeCell = false);
    void requireBuilt() const;
    void applyFont(const std::function<void(FontProps &)> &change);
    void applyParagraph(const std::function<void(ParagraphProps &)> &change);
    void insertPlain(QStringView text);
    void deleteSelection();

    Document *m_doc;
    Position m_pos;
    qsizetype m_length = 0; // selected characters after m_pos, in its paragraph
    bool m_cell = false;    // the whole cell of m_pos is selected
    FontProps m_font;       // what typed text gets
};

class Document {
public:
    ~Document();
    void activate();
    void setAutoHyphenation(bool on);
    bool autoHyphenation() const { return m_body.autoHyphenation; }
    // Writes the document (.docx) to `path` as a whole, replacing a file
    // there; fails when the format is not a Word document format or the
    // file cannot be written.
    void saveAs(const QString &path, int fileFormat = wd::FormatDocument);
    void setSaved(bool saved) { m_saved = saved; }
    bool saved() const { return m_saved; }
    Tables tables() { return Tables(this); }
    Selection &selection() { return m_selection; }
    QString fullName() const { return m_path; }

    // The content: the body of a built document; the text paragraphs of a
    // document opened from a file.
    bool openedFromFile() const { return bool(m_package); }
    const Body &body() const { return m_body; }
    Body &body() { return m_body; }
    // The document as .docx bytes (what saveAs writes).
    QByteArray docxBytes() const;
    // Paragraph texts in reading order (body, then into tables as they come).
    int paragraphCount() const;
    QString paragraphText(int index) const;

private:
    friend class Application;
    friend class Documents;
    friend class Selection;
    friend class Tables;
    friend class Find;
    friend class Cell;
    explicit Document(Application *app);

    // Paragraphs in reading order, with their positions (built documents).
    struct StoryParagraph {
        Position pos;
        Paragraph *paragraph;
    };
    std::vector<StoryParagraph> story();

    Application *m_app;
    Body m_body;
    std::unique_ptr<DocxPackage> m_package;
    Selection m_selection;
    QString m_path;
    bool m_saved = true;
};

class Documents {
public:
    // A new empty document; it becomes the active one.
    Document &add();
    // Opens a .docx file; it becomes the active one. Fails when the file
    // cannot be read or is not a Word document.
    Document &open(const QString &path);
    int count() const;

private:
    friend class Application;
    explicit Documents(Application *app) : m_app(app) {}
    Application *m_app;
};

class Application {
public:
    // Starts the layer; nullptr when it cannot write documents (no working
    // zip library or no writable work folder). `workFolder` is where the
    // layer may put temporary files (the program's TEMP folder).
    static std::unique_ptr<Application> start(const QString &workFolder);
    ~Application();

    Documents documents() { return Documents(this); }
    Document &activeDocument(); // fails without a document
    Selection &selection() { return activeDocument().selection(); }
    bool visible() const { return m_visible; }
    void setVisible(bool on) { m_visible = on; }
    // Closes every document; wd::SaveChanges first saves those that were
    // saved under a name before. Later calls fail.
    void quit(int saveChanges = wd::DoNotSaveChanges);
    bool hasQuit() const { return m_quit; }

private:
    friend class Documents;
    friend class Document;
    Application() = default;
    void checkRunning() const;

    std::vector<std::unique_ptr<Document>> m_documents;
    Document *m_active = nullptr;
    bool m_visible = false;
    bool m_quit = false;
};

} // namespace kvelt::office::word
