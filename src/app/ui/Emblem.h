#pragma once
// The program's emblem: concentric arcs in stepped colours, the product name
// with " 2" in a raised bold serif at a third of the height, and the version
// at the left edge. Shown in the empty client area of the main window and in
// the About box.

#include <QImage>
#include <QMdiArea>
#include <QPalette>

#include <atomic>
#include <functional>
#include <memory>

namespace kvelt {

struct EmblemStyle {
    QString title;    // product name + " 2"
    QString version;  // "Version 2.5"
    QColor shadow;    // button shadow
    QColor face;      // button face
    QColor text;      // window text
    static EmblemStyle fromPalette(const QPalette &palette);
};

// Draws the emblem over the whole image. `abandon` is asked every tenth arc;
// when it answers true the drawing stops and false is returned.
bool drawEmblem(QImage &image, const EmblemStyle &style, const std::function<bool()> &abandon = {});

// The client area of the main window: shows the emblem behind the document
// windows. The emblem is drawn off the interface thread into an image of the
// client's size; a newer size abandons an older drawing, and meanwhile the
// last image is shown stretched.
class EmblemArea : public QMdiArea {
    Q_OBJECT
public:
    explicit EmblemArea(QWidget *parent = nullptr);
    ~EmblemArea() override;
    // The last finished emblem (null before the first one).
    QImage emblem() const { return m_image; }
    // Redraws the emblem (after a change of colours or language).
    void refreshEmblem();
    // Blocks until the emblem of the current size is drawn (tests, grabs).
    void waitForEmblem();

Q_SIGNALS:
    void emblemReady();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Job;
    void startDrawing();
    void takeResult(quint64 generation, const QImage &image);

    QImage m_image;
    std::shared_ptr<std::atomic<quint64>> m_generation;
    std::shared_ptr<Job> m_running;
    bool m_scheduled = false;
};

} // namespace kvelt
