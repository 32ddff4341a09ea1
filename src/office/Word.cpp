// The Word documents as the programs drive them: the selection, Find, the
// documents and the application.
#include "office/Word.h"

#include "base/AtomicFile.h"
#include "office/DocxPackage.h"
#include "office/DocxWriter.h"
#include "office/OfficeFiles.h"
#include "office/TextSearch.h"
#include "office/XmlText.h"
#include "office/Zip.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace kvelt::office::word {

// ---------------------------------------------------------------- Selection

void Selection::requireBuilt() const
{
    // A document opened from a file is held only as its package, with no body of paragraphs and
    // tables to restructure, so each structural edit calls this first.
    if (m_doc->m_package)
        throw Failure(QStringLiteral("a document opened from a file takes replacements of its text only"));
}

// Null when the selection is in a body paragraph. Otherwise it gives the paragraphs of the cell at
// (row, col) of the selection's table, so callers use the result both as a test and as the cell.
std::vector<Paragraph> *Selection::cellParagraphs() const
{
    if (!m_pos.table)
        return nullptr;
    return &m_pos.table->rows[size_t(m_pos.row)][size_t(m_pos.col)].paragraphs;
}

// Resolves the position to one paragraph. In a table that is entry para of the cell; otherwise it
// is block m_pos.block, which must hold a Paragraph or std::get throws.
Paragraph &Selection::paragraph() const
{
    if (std::vector<Paragraph> *cell = cellParagraphs())
        return (*cell)[size_t(m_pos.para)];
    return std::get<Paragraph>(m_doc->m_body.blocks[size_t(m_pos.block)]);
}

void Selection::moveTo(const Position &pos, qsizetype length, bool wholeCell)
{
    m_pos = pos;
    m_length = length;
    m_cell = wholeCell;
    // Only a built document has a body to read a font from. With characters selected the font
    // comes from fontBefore(offset + 1); with a bare caret it comes from fontBefore(offset).
    if (!m_doc->m_package)
        m_font = paragraph().fontBefore(pos.offset + (length > 0 ? 1 : 0));
}

void Selection::applyFont(const std::function<void(FontProps &)> &change)
{
    // The selection's own font always takes the change, so text typed later uses it. For an opened
    // document nothing else changes and the document is not marked unsaved.
    change(m_font);
    if (m_doc->m_package)
        return;
    m_doc->m_saved = false;
    // A whole-cell selection changes the font of every paragraph in the cell.
    if (m_cell) {
        for (Paragraph &p : *cellParagraphs())
            p.changeFont(change);
        return;
    }
    Paragraph &p = paragraph();
    if (m_length > 0) {
        // Only the selected characters: cut them out, change, put back.
        Paragraph middle = p.splitAt(m_pos.offset);
        Paragraph tail = middle.splitAt(m_length);
        middle.changeFont(change);
        for (Run &r : middle.runs)
            p.insert(p.length(), r.text, r.font);
        for (Run &r : tail.runs)
            p.insert(p.length(), r.text, r.font);
    } else if (p.length() == 0) {
        // An empty paragraph with no selection has no characters to change, so the paragraph
        // mark's font is changed instead.
        change(p.markFont);
    }
}

void Selection::applyParagraph(const std::function<void(ParagraphProps &)> &change)
{
    requireBuilt();
    m_doc->m_saved = false;
    // A whole-cell selection formats every paragraph of the cell. Otherwise only the paragraph
    // holding the selection is formatted.
    if (m_cell) {
        for (Paragraph &p : *cellParagraphs())
            change(p.format);
        return;
    }
    change(paragraph().format);
}

void Selection::setFont(const Font &font)
{
    const FontProps p = font.props();
    applyFont([&](FontProps &f) { f = p; });
}

void Selection::setParagraphFormat(const ParagraphFormat &format)
{
    const ParagraphProps p = format.props();
    applyParagraph([&](ParagraphProps &f) { f = p; });
}

void Selection::deleteSelection()
{
    // A whole cell is emptied down to one paragraph with no runs, and the caret goes to its start.
    // A text selection loses its characters. Either way the selection becomes a caret; the callers
    // mark the document unsaved.
    if (m_cell) {
        std::vector<Paragraph> &cell = *cellParagraphs();
        cell.resize(1);
        cell[0].runs.clear();
        m_pos.para = 0;
        m_pos.offset = 0;
        m_cell = false;
    } else if (m_length > 0) {
        paragraph().remove(m_pos.offset, m_length);
    }
    m_length = 0;
}

void Selection::insertPlain(QStringView text)
{
    if (text.isEmpty())
        return;
    // The text takes the selection's font, and the caret moves past it so that successive pieces
    // of typeText land in order.
    paragraph().insert(m_pos.offset, text, m_font);
    m_pos.offset += text.size();
}

void Selection::typeText(const QString &text)
{
    requireBuilt();
    // Typing replaces whatever is selected.
    deleteSelection();
    m_doc->m_saved = false;
    // Line breaks ("\v") are kept for the writer; other characters that
    // XML forbids are dropped.
    QString safe;
    const QList<QStringView> pieces = QStringView(text).split(u'\v');
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            safe += QLatin1Char('\v');
        safe += xmlSafe(pieces[i]);
    }
    // Each CR, LF or CR LF ends the piece typed so far and starts a new paragraph. For example,
    // "a\r\nb" inserts "a", calls typeParagraph once, then inserts "b".
    qsizetype start = 0;
    for (qsizetype i = 0; i < safe.size(); ++i) {
        const char16_t c = safe[i].unicode();
        if (c == u'\r' || c == u'\n') {
            insertPlain(QStringView(safe).mid(start, i - start));
            // CR LF makes one paragraph.
            if (c == u'\r' && i + 1 < safe.size() && safe[i + 1] == QLatin1Char('\n'))
                ++i;
            typeParagraph();
            start = i + 1;
        }
    }
    // The text after the last break, or all of it when there is no break.
    insertPlain(QStringView(safe).mid(start));
}

void Selection::typeParagraph()
{
    requireBuilt();
    deleteSelection();
    m_doc->m_saved = false;
    // The part of the paragraph after the caret becomes the next paragraph, either in the same
    // cell or as the next block of the body. It carries the selection's font on its mark, and the
    // caret moves to its start.
    Paragraph tail = paragraph().splitAt(m_pos.offset);
    tail.markFont = m_font;
    if (std::vector<Paragraph> *cell = cellParagraphs()) {
        cell->insert(cell->begin() + m_pos.para + 1, std::move(tail));
        ++m_pos.para;
    } else {
        std::vector<Block> &blocks = m_doc->m_body.blocks;
        blocks.insert(blocks.begin() + m_pos.block + 1, Block(std::move(tail)));
        ++m_pos.block;
    }
    m_pos.offset = 0;
}

void Selection::goTo(int what, int which)
{
    if (what != wd::GoToLine || (which != wd::GoToFirst && which != wd::GoToLast))
        throw Failure(QStringLiteral("go to %1/%2 is not a place of the document").arg(what).arg(which));
    if (which == wd::GoToFirst) {
        homeKey(wd::UnitStory);
        return;
    }
    Position p;
    // In an opened package the paragraph index is kept in block. std::max keeps an empty package
    // at 0. m_pos is set directly because moveTo would read the built body.
    if (m_doc->m_package) {
        p.block = std::max(0, int(m_doc->m_package->paragraphs().size()) - 1);
        m_pos = p;
        m_length = 0;
        m_cell = false;
        return;
    }
    // Lines are paragraphs here (there is no page layout): the start of the
    // body's last paragraph, which always follows the last table.
    p.block = int(m_doc->m_body.blocks.size()) - 1;
    moveTo(p);
}

void Selection::homeKey(int unit, int extend)
{
    if (extend != wd::Move)
        throw Failure(QStringLiteral("extending the selection is not done"));
    if (unit == wd::UnitLine) {
        // Start of the line: offset 0 of the current paragraph, keeping table, row, column and
        // paragraph.
        Position p = m_pos;
        p.offset = 0;
        if (m_doc->m_package) {
            m_pos = p;
            m_length = 0;
            return;
        }
        moveTo(p);
        return;
    }
    if (unit != wd::UnitStory)
        throw Failure(QStringLiteral("unit %1 is not a unit of the selection").arg(unit));
    Position p;
    if (m_doc->m_package) {
        m_pos = p;
        m_length = 0;
        m_cell = false;
        return;
    }
    // The story starts at the first block. When that block is a table, the position points into
    // it, and the other fields of Position keep their defaults.
    if (const auto *t = std::get_if<std::unique_ptr<TableData>>(&m_doc->m_body.blocks.front()))
        p.table = t->get();
    moveTo(p);
}

void Selection::insertRowsBelow(int count)
{
    requireBuilt();
    if (!m_pos.table)
        throw Failure(QStringLiteral("the selection is not in a table"));
    // The table may hold at most 32767 rows in all, and at least one row must be inserted.
    if (count < 1 || m_pos.table->rows.size() + size_t(count) > 32767)
        throw Failure(QStringLiteral("%1 rows cannot be inserted").arg(count));
    TableData *t = m_pos.table;
    // The new rows copy the current row's cells, with each cell cut down to one paragraph without
    // runs, so only the text is dropped. count copies go directly below, and the selection moves
    // to the first of them in the same column.
    std::vector<CellData> row = t->rows[size_t(m_pos.row)];
    for (CellData &c : row) {
        c.paragraphs.resize(1);
        c.paragraphs[0].runs.clear();
    }
    t->rows.insert(t->rows.begin() + m_pos.row + 1, size_t(count), row);
    Position p;
    p.table = t;
    p.row = m_pos.row + 1;
    p.col = m_pos.col;
    moveTo(p);
    m_doc->m_saved = false;
}

// ---------------------------------------------------------------- Find

bool Find::execute(const FindArgs &args)
{
    if (args.matchWildcards || args.matchSoundsLike || args.matchAllWordForms || !args.forward)
        throw Failure(QStringLiteral("only plain forward searches are made"));
    if (args.findText.isEmpty())
        throw Failure(QStringLiteral("there is no text to find"));
    Document *doc = m_sel->m_doc;
    // Made XML-safe once. Its size sets the selection after a replacement and the point where the
    // search resumes.
    const QString replacement = xmlSafe(args.replaceWith);
    const SearchOptions options{args.matchCase, args.matchWholeWord};
    // The paragraphs in reading order, and the one of the selection.
    std::vector<Document::StoryParagraph> story;
    int current = 0;
    if (doc->m_package) {
        // In a package the paragraph index is kept in block.
        current = m_sel->m_pos.block;
    } else {
        story = doc->story();
        // The selection's paragraph is found by comparing every field of its position except the
        // offset. If nothing matches, the search starts at paragraph 0.
        for (int i = 0; i < int(story.size()); ++i) {
            const Position &p = story[size_t(i)].pos;
            if (p.table == m_sel->m_pos.table && p.block == m_sel->m_pos.block && p.row == m_sel->m_pos.row
                && p.col == m_sel->m_pos.col && p.para == m_sel->m_pos.para) {
                current = i;
                break;
            }
        }
    }
    const int n = doc->m_package ? int(doc->m_package->paragraphs().size()) : int(story.size());
    // The search starts after the selection, so a repeated search finds the next occurrence rather
    // than the current one. For example, offset 4 with length 3 starts at 7. A whole-cell
    // selection starts at 0.
    const qsizetype startOffset = m_sel->m_cell ? 0 : m_sel->m_pos.offset + m_sel->m_length;
    const auto text = [&](int i) {
        return doc->m_package ? doc->m_package->paragraphs()[size_t(i)].text : story[size_t(i)].paragraph->text();
    };
    const auto replaceAt = [&](const TextMatch &m) {
        if (doc->m_package)
            doc->m_package->replace(m.paragraph, m.from, m.length, replacement);
        else
            story[size_t(m.paragraph)].paragraph->replace(m.from, m.length, replacement);
        doc->m_saved = false;
    };
    const auto select = [&](const TextMatch &m, qsizetype length) {
        if (doc->m_package) {
            m_sel->m_pos = Position{};
            m_sel->m_pos.block = m.paragraph;
            m_sel->m_pos.offset = m.from;
            m_sel->m_length = length;
            m_sel->m_cell = false;
            return;
        }
        Position p = story[size_t(m.paragraph)].pos;
        p.offset = m.from;
        m_sel->moveTo(p, length);
    };

    std::optional<TextMatch> m = findForward(text, n, current, startOffset, args.findText, options);
    // Wrapping searches again from the very start, so it can find a match that lies before the
    // starting point.
    if (!m && args.wrap == wd::FindContinue)
        m = findForward(text, n, 0, 0, args.findText, options);
    if (!m)
        return false;
    // No replacement selects the match. ReplaceOne replaces it and selects the inserted text.
    if (args.replace == wd::ReplaceNone) {
        select(*m, m->length);
        return true;
    }
    if (args.replace == wd::ReplaceOne) {
        replaceAt(*m);
        select(*m, replacement.size());
        return true;
    }
    if (args.replace != wd::ReplaceAll)
        throw Failure(QStringLiteral("replace %1 is not a kind of replacement").arg(args.replace));
    // Every occurrence from the match on, or in the whole text when the
    // search wraps; a replacement is never searched again.
    if (args.wrap == wd::FindContinue)
        m = findForward(text, n, 0, 0, args.findText, options);
    TextMatch last = *m;
    while (m) {
        replaceAt(*m);
        last = *m;
        // Resuming at from + replacement.size() skips the text just inserted. Replacing "a" with
        // "aa" in "aXa" gives a match at 0, then "aaXa", a resume at 2, a match at 3, then "aaXaa"
        // and a resume at 5, which finds nothing.
        m = findForward(text, n, m->paragraph, m->from + replacement.size(), args.findText, options);
    }
    // The selection ends on the last replacement made.
    select(last, replacement.size());
    return true;
}

// ---------------------------------------------------------------- Document

Document::Document(Application *app) : m_app(app), m_selection(this) {}

Document::~Document() = default;

void Document::activate()
{
    m_app->checkRunning();
    m_app->m_active = this;
}

void Document::setAutoHyphenation(bool on)
{
    m_body.autoHyphenation = on;
    m_saved = false;
}

std::vector<Document::StoryParagraph> Document::story()
{
    // Lists every paragraph in reading order with its position. Body paragraphs are listed by
    // block. Each table is listed row by row and column by column, with each cell's paragraphs in
    // order. The pointers point into the body's vectors, so inserting blocks or cell paragraphs
    // invalidates them.
    std::vector<StoryParagraph> out;
    for (int b = 0; b < int(m_body.blocks.size()); ++b) {
        Block &block = m_body.blocks[size_t(b)];
        if (auto *p = std::get_if<Paragraph>(&block)) {
            Position pos;
            pos.block = b;
            out.push_back({pos, p});
            continue;
        }
        TableData *t = std::get<std::unique_ptr<TableData>>(block).get();
        for (int r = 0; r < int(t->rows.size()); ++r)
            for (int c = 0; c < t->columns; ++c) {
                std::vector<Paragraph> &cell = t->rows[size_t(r)][size_t(c)].paragraphs;
                for (int k = 0; k < int(cell.size()); ++k) {
                    Position pos;
                    pos.table = t;
                    pos.block = b;
                    pos.row = r;
                    pos.col = c;
                    pos.para = k;
                    out.push_back({pos, &cell[size_t(k)]});
                }
            }
    }
    return out;
}

int Document::paragraphCount() const
{
    if (m_package)
        return int(m_package->paragraphs().size());
    // Counts the story, so the paragraphs in table cells count too.
    return int(const_cast<Document *>(this)->story().size());
}

QString Document::paragraphText(int index) const
{
    if (m_package) {
        const auto &ps = m_package->paragraphs();
        return index >= 0 && index < int(ps.size()) ? ps[size_t(index)].text : QString();
    }
    const std::vector<StoryParagraph> s = const_cast<Document *>(this)->story();
    // An index out of range gives an empty string.
    return index >= 0 && index < int(s.size()) ? s[size_t(index)].paragraph->text() : QString();
}

QByteArray Document::docxBytes() const
{
    // An opened document is written from its package. A built document is written from its body by
    // writeDocx, and an empty result counts as a failure.
    if (m_package)
        return m_package->save();
    const QByteArray out = writeDocx(m_body);
    if (out.isEmpty())
        throw Failure(QStringLiteral("the document package could not be made"));
    return out;
}

void Document::saveAs(const QString &path, int fileFormat)
{
    m_app->checkRunning();
    if (fileFormat != wd::FormatDocument && fileFormat != wd::FormatDocumentDefault)
        throw Failure(QStringLiteral("file format %1 is not written").arg(fileFormat));
    if (path.isEmpty() || !QFileInfo(path).isAbsolute())
        throw Failure(QStringLiteral("a document is saved under a full path"));
    // The path and the saved flag change only after the atomic write succeeds. A failure throws
    // and leaves both as they were.
    const QByteArray bytes = docxBytes();
    QString error;
    if (!writeFileAtomic(path, bytes, &error))
        throw Failure(QStringLiteral("%1: %2").arg(path, error));
    m_path = path;
    m_saved = true;
}

// ---------------------------------------------------------------- Documents, Application

Document &Documents::add()
{
    m_app->checkRunning();
    m_app->m_documents.push_back(std::unique_ptr<Document>(new Document(m_app)));
    Document &d = *m_app->m_documents.back();
    // A new document starts out saved and becomes the active one.
    d.m_saved = true;
    m_app->m_active = &d;
    return d;
}

Document &Documents::open(const QString &path)
{
    m_app->checkRunning();
    QByteArray bytes;
    QString error;
    // The file must be read whole and must parse as a package. Otherwise the call throws and no
    // document is added.
    if (!readWholeFile(path, &bytes, &error))
        throw Failure(QStringLiteral("%1: %2").arg(path, error));
    std::unique_ptr<DocxPackage> package = DocxPackage::read(bytes);
    if (!package)
        throw Failure(QStringLiteral("%1 is not a Word document").arg(path));
    m_app->m_documents.push_back(std::unique_ptr<Document>(new Document(m_app)));
    Document &d = *m_app->m_documents.back();
    d.m_package = std::move(package);
    d.m_path = path;
    m_app->m_active = &d;
    return d;
}

int Documents::count() const { return int(m_app->m_documents.size()); }

std::unique_ptr<Application> Application::start(const QString &workFolder)
{
    // The layer writes through the zip library and, for large parts, the
    // work folder: both must work.
    if (makeZip({{QStringLiteral("probe"), QByteArrayLiteral("probe")}}).isEmpty())
        return nullptr;
    // If either check fails the result is nullptr rather than an exception.
    if (writableWorkFolder(workFolder).isEmpty())
        return nullptr;
    return std::unique_ptr<Application>(new Application);
}

Application::~Application() = default;

void Application::checkRunning() const
{
    if (m_quit)
        throw Failure(QStringLiteral("the application has quit"));
}

Document &Application::activeDocument()
{
    checkRunning();
    if (!m_active)
        throw Failure(QStringLiteral("there is no document"));
    return *m_active;
}

void Application::quit(int saveChanges)
{
    checkRunning();
    if (saveChanges != wd::DoNotSaveChanges && saveChanges != wd::SaveChanges)
        throw Failure(QStringLiteral("quit with %1 is not a choice").arg(saveChanges));
    // With SaveChanges, each unsaved document that has a path is written back to it. Unsaved
    // documents with no path are dropped.
    if (saveChanges == wd::SaveChanges)
        for (const auto &d : m_documents)
            if (!d->saved() && !d->fullName().isEmpty())
                d->saveAs(d->fullName());
    m_active = nullptr;
    m_documents.clear();
    // Set last, because saveAs above checks that the application is running. From here on every
    // call that checks it throws.
    m_quit = true;
}

} // namespace kvelt::office::word
