#pragma once
// The two option sheets of the program:
//   "System-wide options" (command 12290): CMyPpSh titled 8736 with the pages
//     "Plotting" (CPPGraphics), "Folders" (CPPDirects), "Q7-programs"
//     (CPPreSets, the Q7-program editor's colours and font);
//   "Measurings options" (command 12291): titled 8737 with the pages
//     "Measuring" (CPPMeasure), "Dual MS" (CPP2MM), "Transparency" (CPPTransp).
// Each sheet is filled from the application state when it opens and applies
// its values through app/Options.h on OK; Cancel changes nothing. A sheet
// opens at the page that was active when it last closed.

#include "app/Options.h"

#include <QDialog>
#include <QPushButton>
#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QFontComboBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace kvelt {

// Runs the sheets modally (the main window's commands 12290 and 12291).
// True when the user pressed OK and the values were applied.
bool runSystemOptions(QWidget *parent);
bool runMeasuringOptions(QWidget *parent);

// A button that shows and edits a COLORREF (0x00BBGGRR) with the colour
// dialog.
class ColourButton : public QPushButton {
    Q_OBJECT
public:
    ColourButton(const QString &text, std::uint32_t colorref, QWidget *parent = nullptr);
    std::uint32_t colorref() const { return m_colour; }
    void setColorref(std::uint32_t c);

Q_SIGNALS:
    void colourChanged();

private:
    void pick();
    void updateSwatch();
    std::uint32_t m_colour;
};

// A property sheet: pages on tabs, OK and Cancel, the last active page kept
// in *lastPage.
class CMyPpSh : public QDialog {
    Q_OBJECT
public:
    CMyPpSh(const QString &title, int *lastPage, QWidget *parent);
    void addPage(QWidget *page, const QString &caption);
    // Opens at the remembered page (call after the pages are added).
    void showRememberedPage();
    QTabWidget *tabs() const { return m_tabs; }
    void done(int result) override;

private:
    QTabWidget *m_tabs;
    QDialogButtonBox *m_buttons;
    int *m_lastPage;
};

class CPPGraphics : public QWidget {
    Q_OBJECT
public:
    explicit CPPGraphics(const SystemOptions &o, QWidget *parent = nullptr);
    void store(SystemOptions &o) const;
    QSpinBox *thickness() const { return m_thickness; }
    QSpinBox *pixelsPerCm() const { return m_ppcm; }
    ColourButton *colourButton(int level) const { return m_colours[size_t(level)]; }

private:
    QSpinBox *m_thickness;
    QSpinBox *m_ppcm;
    QRadioButton *m_smooth;
    QRadioButton *m_economic;
    std::array<ColourButton *, GraphicInfo::kLevels> m_colours{};
};

class CPPDirects : public QWidget {
    Q_OBJECT
public:
    explicit CPPDirects(const SystemOptions &o, QWidget *parent = nullptr);
    void store(SystemOptions &o) const;
    QLineEdit *dbFolder() const { return m_db; }
    QLineEdit *blanksFolder() const { return m_blanks; }
    QLineEdit *programsFolder() const { return m_programs; }

private:
    QLineEdit *m_db;
    QLineEdit *m_blanks;
    QLineEdit *m_programs;
};

// The preview of the "Q7-programs" page: a sample program coloured with the
// record the page holds (edit-regime colours). The program editor installs
// the factory; without one the page has no preview.
class ColorizerPreview : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void showRecord(const EditorColorizer &record) = 0;
};
void setColorizerPreviewFactory(std::function<ColorizerPreview *(QWidget *parent)> factory);

class CPPreSets : public QWidget {
    Q_OBJECT
public:
    explicit CPPreSets(const EditorColorizer &c, QWidget *parent = nullptr);
    void store(EditorColorizer &c) const;
    ColourButton *entryColour(int i) const { return m_colour[size_t(i)]; }
    QCheckBox *entryBold(int i) const { return m_bold[size_t(i)]; }
    QCheckBox *entryItalic(int i) const { return m_italic[size_t(i)]; }
    QFontComboBox *face() const { return m_face; }
    QSpinBox *points() const { return m_points; }
    ColorizerPreview *preview() const { return m_preview; }

private:
    void refreshPreview();
    EditorColorizer m_record;
    ColorizerPreview *m_preview = nullptr;
    std::array<ColourButton *, EditorColorizer::kEntries> m_colour{};
    std::array<QCheckBox *, EditorColorizer::kEntries> m_bold{};
    std::array<QCheckBox *, EditorColorizer::kEntries> m_italic{};
    ColourButton *m_plain;
    ColourButton *m_background;
    QFontComboBox *m_face;
    QSpinBox *m_points;
    bool m_faceChanged = false;
    int m_storedTwips;
};

class SystemOptionsSheet : public CMyPpSh {
    Q_OBJECT
public:
    explicit SystemOptionsSheet(QWidget *parent = nullptr);
    CPPGraphics *graphics() const { return m_graphics; }
    CPPDirects *directs() const { return m_directs; }
    CPPreSets *presets() const { return m_presets; }
    // The values the pages hold now.
    SystemOptions values() const;
    void accept() override;

private:
    SystemOptions m_atOpen;
    CPPGraphics *m_graphics;
    CPPDirects *m_directs;
    CPPreSets *m_presets;
};

class CPPMeasure : public QWidget {
    Q_OBJECT
public:
    explicit CPPMeasure(const MeasuringOptions &o, QWidget *parent = nullptr);
    void store(MeasuringOptions &o) const;
    QComboBox *controlUnitType() const { return m_type; }
    QSpinBox *comPort() const { return m_port; }
    QComboBox *depthGauge() const { return m_gauge; }
    QSpinBox *pulses() const { return m_pulses; }
    QSpinBox *movementWindow() const { return m_window; }
    QLineEdit *gradFolder() const { return m_grad; }

private:
    QComboBox *m_type;
    QSpinBox *m_port;
    QComboBox *m_gauge;
    QSpinBox *m_pulses;
    QSpinBox *m_window;
    QLineEdit *m_grad;
};

class CPP2MM : public QWidget {
    Q_OBJECT
public:
    explicit CPP2MM(const MeasuringOptions &o, QWidget *parent = nullptr);
    void store(MeasuringOptions &o) const;
    QRadioButton *above() const { return m_above; }

private:
    QRadioButton *m_above;
    QRadioButton *m_below;
};

class CPPTransp : public QWidget {
    Q_OBJECT
public:
    explicit CPPTransp(const MeasuringOptions &o, QWidget *parent = nullptr);
    void store(MeasuringOptions &o) const;
    QCheckBox *transparent() const { return m_on; }
    QSpinBox *percent() const { return m_percent; }

private:
    QCheckBox *m_on;
    QSpinBox *m_percent;
};

class MeasuringOptionsSheet : public CMyPpSh {
    Q_OBJECT
public:
    explicit MeasuringOptionsSheet(QWidget *parent = nullptr);
    CPPMeasure *measure() const { return m_measure; }
    CPP2MM *dualScores() const { return m_dual; }
    CPPTransp *transparency() const { return m_transp; }
    MeasuringOptions values() const;
    void accept() override;

private:
    MeasuringOptions m_atOpen;
    CPPMeasure *m_measure;
    CPP2MM *m_dual;
    CPPTransp *m_transp;
};

} // namespace kvelt
