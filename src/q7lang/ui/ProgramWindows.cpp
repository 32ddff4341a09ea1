/*
 * Registers the program windows' document kind, commands and colour hooks with the main window.
 * attachProgramWindows wires up opening files, the New command, the running condition, the regime
 * switch and recolouring, and each of these acts through programWindows() or opens a window. It
 * also installs a factory that creates a ColourPreview for the options page. That preview colours
 * a fixed sample program with whatever record the page passes to showRecord.
 */
#include "q7lang/ui/ProgramWindows.h"

#include "app/AppContext.h"
#include "app/Commands.h"
#include "app/DocumentKinds.h"
#include "app/ui/MainWindow.h"
#include "app/ui/OptionsSheets.h"
#include "base/Messages.h"
#include "q7lang/ProgramColouring.h"
#include "q7lang/ProgramRun.h"
#include "q7lang/Q7Texts.h"
#include "q7lang/ui/CQ7PrgFrm.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace kvelt::q7lang::ui {

namespace {

// The sample program of the options page, coloured with the page's record
// in the edit-regime colours.
class ColourPreview : public ColorizerPreview {
public:
    explicit ColourPreview(QWidget *parent) : ColorizerPreview(parent), m_text(new QPlainTextEdit(this))
    {
        setObjectName(QStringLiteral("ColourPreview"));
        m_text->setReadOnly(true);
        m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
        m_text->setPlainText(msg(Q7Msg::SampleProgram));
        m_text->setMinimumHeight(190);
        // The highlighter is attached to the sample's document, and showRecord recolours it
        // through setScheme.
        m_highlighter = new ProgramHighlighter(m_text->document());
        auto *v = new QVBoxLayout(this);
        v->setContentsMargins(0, 0, 0, 0);
        v->addWidget(new QLabel(msg(Q7Msg::Preview), this));
        v->addWidget(m_text);
    }
    void showRecord(const EditorColorizer &record) override
    {
        ColourScheme s = ColourScheme::from(record, false, true);
        // The background is set through the palette's Base role, while the highlighter sets the
        // text colours.
        QPalette p = m_text->palette();
        p.setColor(QPalette::Base, s.background);
        m_text->setPalette(p);
        m_text->setFont(s.font);
        m_highlighter->setScheme(std::move(s));
    }

private:
    QPlainTextEdit *m_text;
    ProgramHighlighter *m_highlighter;
};

} // namespace

void attachProgramWindows(CommandRegistry &registry, MainWindow &main)
{
    MainWindow *w = &main;
    if (DocumentKind *k = DocumentKinds::instance().find(DocKind::Program)) {
        // The opener reports success when openProgramWindow returned a window.
        k->openFile = [w](const QString &path) { return openProgramWindow(w, path) != nullptr; };
        main.attachOpenCommand(cmd::PrgOpen, DocKind::Program);
        attachOpenDocuments(*k, [] { return programWindows(); });
    }
    registry.setHandler(cmd::PrgNew, {[w] { newProgramWindow(w); }, {}, {}});
    // The condition holds while any program run is active.
    registry.setCondition(kvelt::Condition::ProgramExecuting, [] { return ProgramRun::anyRunning(); });
    // The regime switch changes every open program window.
    QObject::connect(&registry, &CommandRegistry::executed, w, [](int id) {
        if (id == cmd::EditRegime)
            for (CQ7PrgFrm *f : programWindows())
                f->applyRegime();
    });
    // After new options are applied, every open program window re-applies its regime, just as it
    // does for the regime switch.
    AppContext::instance().hooks().recolourProgramDocuments = [] {
        for (CQ7PrgFrm *f : programWindows())
            f->applyRegime();
    };
    setColorizerPreviewFactory([](QWidget *parent) -> ColorizerPreview * { return new ColourPreview(parent); });
}

} // namespace kvelt::q7lang::ui
