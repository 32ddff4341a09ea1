/*
 * Fills a banner page for the working well. run collects the well's identity and the blanks
 * folder, builds the dialog and shows it only when the well has at least one Research. The dialog
 * holds a read-only path to a blank form and a combo of the well's Researches, and OK stays
 * disabled until setBlankForm gets a non-empty path. On OK, fill reads the selected Research's
 * information, fills the form into that Research's page path and opens the page. Only a true
 * result from fill closes the dialog, so any failure leaves it open with the error shown.
 */
#include "plotting/ui/CFillShpDlg.h"

#include "app/AppContext.h"
#include "app/refs/ReferenceData.h"
#include "base/Messages.h"
#include "base/PendingError.h"
#include "base/UserInteraction.h"
#include "db/ui/DbUiCommon.h"
#include "db/ui/InfoEdits.h"
#include "office/OfficeFiles.h"
#include "plotting/ui/CQ7PlnFrm.h"
#include "research/ResearchInfoFile.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace kvelt::plotting {

namespace {
namespace BannerMsg {
inline constexpr int NoResearches = 16402;
inline constexpr int Caption = 903;
inline constexpr int SelectForm = 8727;
inline constexpr int Research = 17204;
inline constexpr int BlankForm = 17230;
inline constexpr int Explanation = 17231;
inline constexpr int FormFilter = 17232;
} // namespace BannerMsg
} // namespace

void CFillShpDlg::run(QWidget *parent)
{
    // An empty working well folder ends the command with no message and no dialog.
    const QString wellDir = workingWellFolder();
    if (wellDir.isEmpty())
        return;
    const AppContext &a = AppContext::instance();
    const BannerWell well{a.workWellField(), a.workWellNumber(), a.workWellPad(), referenceData().enterpriseName()};
    // An empty configured blanks path falls back to the default folder. Example banners are
    // installed into that default folder before the dialog opens, whichever folder is used.
    const QString blanks = a.blanksPath().isEmpty() ? defaultBlanksFolder() : a.blanksPath();
    installExampleBanners(defaultBlanksFolder());
    CFillShpDlg dlg(wellDir, well, blanks, parent);
    // The constructor builds the Research list, so this check can only follow construction. A well
    // with no Research gets a message instead of an empty dialog.
    if (!dlg.hasResearches()) {
        showMessage(msg(BannerMsg::NoResearches));
        return;
    }
    dlg.exec();
}

CFillShpDlg::CFillShpDlg(const QString &wellDir, const BannerWell &well, const QString &blanksFolder, QWidget *parent)
    : QDialog(parent), m_wellDir(wellDir), m_well(well), m_blanksFolder(blanksFolder)
{
    setWindowTitle(msg(BannerMsg::Caption));
    auto *icon = new QLabel;
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    auto *text = new QLabel(msg(BannerMsg::Explanation));
    text->setWordWrap(true);
    auto *top = new QHBoxLayout;
    top->addWidget(icon);
    top->addWidget(text, 1);

    m_form = new QLineEdit;
    m_form->setReadOnly(true);
    m_form->setObjectName(QStringLiteral("blankForm"));
    auto *browse = new QPushButton(QStringLiteral("..."));
    browse->setFixedWidth(32);
    auto *formBox = new QGroupBox(msg(BannerMsg::BlankForm));
    auto *formRow = new QHBoxLayout(formBox);
    formRow->addWidget(m_form, 1);
    formRow->addWidget(browse);

    m_research = new QComboBox;
    m_research->setObjectName(QStringLiteral("research"));
    QPushButton *info = db::ui::iconButton(db::ui::ButtonKind::Info, this);
    auto *resBox = new QGroupBox(msg(BannerMsg::Research));
    auto *resRow = new QHBoxLayout(resBox);
    resRow->addWidget(m_research, 1);
    resRow->addWidget(info);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    // OK starts disabled; only setBlankForm enables it, once a non-empty form path is set.
    m_ok->setEnabled(false);

    auto *all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(formBox);
    all->addWidget(resBox);
    all->addWidget(buttons);
    setMinimumWidth(520);

    // The Researches in the listed order, the first selected.
    {
        // Errors raised while the Research list is built stay quiet only within this block.
        QuietErrors quiet;
        m_researches.build(wellDir);
    }
    // The combo takes the names in the list's order, so it starts on the first one.
    m_research->addItems(m_researches.names());
    // The filter makes Space on the combo open the Research information.
    m_research->installEventFilter(this);

    connect(browse, &QPushButton::clicked, this, &CFillShpDlg::chooseBlankForm);
    connect(info, &QPushButton::clicked, this, &CFillShpDlg::researchInformation);
    // fill decides whether the dialog closes: a false result leaves it open with its fields
    // unchanged.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (fill())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

bool CFillShpDlg::eventFilter(QObject *watched, QEvent *event)
{
    // Space is consumed here by returning true, so the combo never receives it. Other keys and
    // other widgets go on to the base filter.
    if (watched == m_research && event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space) {
        researchInformation();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CFillShpDlg::setBlankForm(const QString &path)
{
    m_form->setText(path);
    // Setting an empty path disables OK again.
    m_ok->setEnabled(!path.isEmpty());
}

void CFillShpDlg::chooseBlankForm()
{
    QFileDialog dlg(this, msg(BannerMsg::SelectForm), m_blanksFolder, msg(BannerMsg::FormFilter));
    dlg.setFileMode(QFileDialog::ExistingFile);
    // Only existing files can be chosen, and browsing starts in the blanks folder.
    dlg.setDefaultSuffix(QStringLiteral("docx"));
    if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
        setBlankForm(dlg.selectedFiles().first());
}

// A name missing from the combo gives index -1, which clears the selection. selectedResearch then
// returns an empty string, and fill refuses.
void CFillShpDlg::selectResearch(const QString &name) { m_research->setCurrentIndex(m_research->findText(name)); }

QString CFillShpDlg::selectedResearch() const { return m_research->currentText(); }

void CFillShpDlg::researchInformation()
{
    if (!selectedResearch().isEmpty())
        db::ui::editResearchInformation(this, m_wellDir, selectedResearch(), referenceData());
}

bool CFillShpDlg::fill()
{
    const QString research = selectedResearch();
    // A missing form or Research returns false without any message, which keeps the dialog open.
    if (m_form->text().isEmpty() || research.isEmpty())
        return false;
    const std::optional<research::ResearchInfo> info = research::readResearchInfo(m_wellDir, research, false);
    if (!info) {
        showPendingErrorBox();
        return false;
    }
    const QString page = bannerPagePath(m_wellDir, research);
    BannerResult r;
    {
        // The wait cursor covers only the fill itself, and the result is checked after the cursor
        // is restored.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        r = fillBannerPage(m_form->text(), page, bannerValues(m_well, *info), AppContext::instance().tempFolder());
        QApplication::restoreOverrideCursor();
    }
    if (r != BannerResult::Done) {
        showPendingErrorBox();
        return false;
    }
    // The page path is kept only after a successful fill, so pagePath stays empty after any
    // failure.
    m_page = page;
    // The page goes to the desktop's program for the user to finish.
    office::openOfficeDocument(page);
    return true;
}

} // namespace kvelt::plotting
