#pragma once
// The filling dialog of banner pages ("&DB" / "&Banner Page" / "&Fill
// in..."): a blank form (.docx) and a Research of the working well; OK fills
// the form with the data of the well and the Research, stores the page as
// the Research's "Титульный лист.docx" and opens it with the desktop's
// program for the user to finish. A failure keeps the dialog open.

#include "db/DbLists.h"
#include "plotting/BannerPage.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kvelt::plotting {

class CFillShpDlg : public QDialog {
    Q_OBJECT
public:
    // Opens the dialog for the working well; 16402 instead when the well has
    // no Research.
    static void run(QWidget *parent);

    CFillShpDlg(const QString &wellDir, const BannerWell &well, const QString &blanksFolder, QWidget *parent = nullptr);
    bool hasResearches() const { return m_researches.count() > 0; }

    // Operations (buttons and keys; tests).
    void setBlankForm(const QString &path);
    void chooseBlankForm();
    void selectResearch(const QString &name);
    QString selectedResearch() const;
    void researchInformation();
    bool fill();          // OK: true when the page was stored
    QString pagePath() const { return m_page; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_wellDir;
    BannerWell m_well;
    QString m_blanksFolder;
    db::CListRes m_researches;
    QLineEdit *m_form;
    QComboBox *m_research;
    QPushButton *m_ok;
    QString m_page;
};

} // namespace kvelt::plotting
