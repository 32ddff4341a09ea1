/*
 * Implements the Plotting document model. It holds the file data (view block, curve records,
 * primitives), a fixed-size Research information record and the depth range derived from the
 * drawable curves. Curve values and the Research record come through replaceable loader functions,
 * which default to the database readers. open reads the file, and then loadCurves refreshes each
 * curve's descriptor from its Run and attaches its values. The edits addCurve, exchangeCurve and
 * removeCurve keep curve i paired with view entry i, update the header count, mark the document
 * modified, recompute the depth range and emit changed so the views redraw.
 */
#include "plotting/CQ7PlnDoc.h"

#include "base/Bytes.h"
#include "base/Messages.h"
#include "base/Paths.h"
#include "base/PendingError.h"
#include "base/UserInteraction.h"
#include "db/DbNames.h"
#include "db/ResearchDb.h"
#include "db/RunFile.h"
#include "plotting/PlotGeometry.h"

#include <QFileInfo>
#include <algorithm>

namespace kvelt::plotting {

namespace {

bool readDbCurve(const QString &runDir, const QString &name, QByteArray *head, std::vector<std::int32_t> *values, bool *found)
{
    db::DbCurve c;
    if (!db::readCurve(runDir, name, -1, &c, found))
        return false;
    // head and values are written only when the Run actually has the curve.
    if (*found) {
        *head = c.desc.head();
        *values = std::move(c.values);
    }
    return true;
}

bool readDbResearch(const QString &wellDir, const QString &research, QByteArray *record)
{
    research::ResearchInfo info;
    if (!db::readResearchRecord(wellDir, research, true, &info))
        return false;
    *record = info.raw();
    return true;
}

CurveLoader &curveLoader()
{
    // A function-local static, so the default reader is in place on first use; setDatabaseLoaders
    // assigns over it.
    static CurveLoader loader = readDbCurve;
    return loader;
}

ResearchInfoLoader &researchLoader()
{
    static ResearchInfoLoader loader = readDbResearch;
    return loader;
}

// The number of points, top, bottom, offset, step, minimum and maximum come
// from the database descriptor; the Plotting keeps its own flags, names and
// the rest of its record.
void refreshFromDatabase(SCrvPlnW &c, const QByteArray &head)
{
    db::SCrvW from;
    from.setHead(head);
    db::SCrvW d = c.descriptor();
    d.setCount(from.count());
    d.setTop(from.top());
    d.setBottom(from.bottom());
    d.setOffset(from.offset());
    d.setStep(from.step());
    d.setMinValue(from.minValue());
    d.setMaxValue(from.maxValue());
    c.setHead(d.head(), false);
}

std::int32_t scaleUnitsOf(std::int64_t physical)
{
    // Clamps to 0..10000 before multiplying, so the product always fits in 32 bits. For example,
    // 100 becomes 1000000 and 10000 becomes 100000000. A negative input gives 0, which addCurve
    // then replaces with an automatic scale.
    return std::int32_t(std::clamp<std::int64_t>(physical, 0, 10000) * 10000);
}

} // namespace

void setDatabaseLoaders(CurveLoader curves, ResearchInfoLoader research)
{
    // Installing an empty function disables loading: loadCurves and open both skip their loader
    // when it is empty.
    curveLoader() = std::move(curves);
    researchLoader() = std::move(research);
}

CQ7PlnDoc::CQ7PlnDoc() { newDocument(); }

void CQ7PlnDoc::newDocument()
{
    m_data = PlnFileData{};
    // The Research record always has kResearchInfoSize bytes and is zero-filled when there is
    // none.
    m_researchInfo = QByteArray(kResearchInfoSize, '\0');
    m_path.clear();
    m_modified = false;
    m_viewingOnly = false;
    m_lastFreeLevel = 0;
    recomputeDepthRange();
}

QString CQ7PlnDoc::title() const
{
    return m_path.isEmpty() ? QString() : plottingTitle(m_path);
}

void CQ7PlnDoc::setModified(bool on)
{
    // The signal is emitted only on an actual change of state.
    if (m_modified == on)
        return;
    m_modified = on;
    Q_EMIT modifiedChanged(on);
}

void CQ7PlnDoc::setData(PlnFileData d)
{
    m_data = std::move(d);
    // The header is brought in line with the entries before the depth range is recomputed from
    // them.
    m_data.view.fitHeaderToEntries();
    recomputeDepthRange();
}

bool CQ7PlnDoc::open(const QString &path, const QString &wellDir)
{
    PlnFileData d;
    // On a read failure, no member has been touched yet, so the document stays as it was.
    if (!readPlottingFile(path, &d))
        return false;
    m_data = std::move(d);
    m_path = path;
    m_wellDir = wellDir;
    m_modified = false;
    m_lastFreeLevel = 0;
    // The record is zeroed before the optional read, so a Plotting whose Research cannot be read
    // never shows the previous document's record.
    m_researchInfo = QByteArray(kResearchInfoSize, '\0');
    loadCurves(wellDir);
    // The record is read only for a Research folder name and under a QuietErrors guard; on failure
    // the zeroed record stays.
    if (researchLoader() && db::isResearchFolderName(m_data.researchName)) {
        QByteArray record;
        QuietErrors quiet;
        if (researchLoader()(wellDir, m_data.researchName, &record))
            setResearchInfo(record);
    }
    recomputeDepthRange();
    Q_EMIT changed();
    return true;
}

void CQ7PlnDoc::loadCurves(const QString &wellDir)
{
    m_wellDir = wellDir;
    for (SCrvPlnW &c : m_data.curves) {
        // Every curve is cleared first, so a curve that is skipped below ends up unloaded instead
        // of keeping earlier values.
        c.clearValuesSlot();
        c.values.clear();
        c.loaded = false;
        const QString research = c.researchName(), run = c.runName();
        if (!curveLoader() || wellDir.isEmpty() || !db::isResearchFolderName(research) || !db::isRunFolderName(run))
            continue;
        const QString runDir = joinPath(joinPath(wellDir, research), run);
        QByteArray head;
        std::vector<std::int32_t> values;
        bool found = false;
        if (!curveLoader()(runDir, c.name(), &head, &values, &found)) {
            // A Run that cannot be read shows its pending message, and the remaining curves still
            // load.
            showPendingErrorBox();
            continue;
        }
        if (!found)
            continue;
        // The descriptor is refreshed before the count check, so the database's count is the one
        // tested.
        refreshFromDatabase(c, head);
        // A curve with fewer values than its count stays unloaded. Surplus values are cut off:
        // with a count of 500 and 520 values, the first 500 are kept.
        if (c.count() < 0 || std::int64_t(values.size()) < c.count())
            continue;
        values.resize(size_t(c.count()));
        c.values = std::move(values);
        c.loaded = true;
    }
    recomputeDepthRange();
}

bool CQ7PlnDoc::save()
{
    if (m_viewingOnly) {
        showMessage(msg(PlnMsg::ViewingOnly));
        return false;
    }
    // An empty path counts as a write failure. Any pending error from the writer is dropped, and
    // the NotWritten message is shown instead.
    if (m_path.isEmpty() || !writePlottingFile(m_path, m_data)) {
        clearPendingError();
        showError(msg(PlnMsg::NotWritten));
        return false;
    }
    setModified(false);
    return true;
}

bool CQ7PlnDoc::saveAs(const QString &path)
{
    if (m_viewingOnly) {
        showMessage(msg(PlnMsg::ViewingOnly));
        return false;
    }
    // If the save fails, the old path is restored so the document keeps pointing at its previous
    // file.
    const QString old = m_path;
    m_path = path;
    if (!save()) {
        m_path = old;
        return false;
    }
    return true;
}

QString CQ7PlnDoc::curveLabel(int index) const
{
    if (index < 0 || size_t(index) >= m_data.curves.size())
        return QString();
    const SCrvPlnW &c = m_data.curves[size_t(index)];
    // The entry's name wins. A curve without an entry, or whose entry has an empty name, uses its
    // database name.
    QString name = size_t(index) < m_data.view.entries.size() ? m_data.view.entries[size_t(index)].name() : QString();
    if (name.isEmpty())
        name = c.name();
    const QString label = c.runLabel();
    // For example, run label "R1" and name "GR" give "R1\GR".
    return label.isEmpty() ? name : label + QLatin1Char('\\') + name;
}

bool CQ7PlnDoc::holdsCurve(const QString &research, const QString &run, const QString &name) const
{
    return std::any_of(m_data.curves.begin(), m_data.curves.end(), [&](const SCrvPlnW &c) {
        return c.researchName() == research && c.runName() == run && c.name() == name;
    });
}

void CQ7PlnDoc::recomputeDepthRange()
{
    bool any = false;
    std::int64_t top = 0, bottom = 0;
    // Only paired curve/entry indexes count, and curves that are not drawable are ignored.
    for (size_t i = 0; i < m_data.curves.size() && i < m_data.view.entries.size(); ++i) {
        const SCrvPlnW &c = m_data.curves[i];
        if (!c.drawable())
            continue;
        const std::int64_t shift = m_data.view.entries[i].shift();
        const std::int64_t t = std::int64_t(c.top()) + shift;
        // The bottom depth is top + step*(count-1) + shift. For example, top 100000, step 10,
        // count 101 and shift 500 give the range 100500..101500.
        const std::int64_t b = std::int64_t(c.top()) + std::int64_t(c.step()) * (c.count() - 1) + shift;
        top = any ? std::min(top, t) : t;
        bottom = any ? std::max(bottom, b) : b;
        any = true;
    }
    if (!any) {
        // With nothing drawable, the range falls back to the DepthRange defaults.
        m_range = DepthRange{};
        return;
    }
    // Both ends are clamped to half the int32 range, and bottom is never above top.
    m_range.top = std::int32_t(std::clamp<std::int64_t>(top, INT32_MIN / 2, INT32_MAX / 2));
    m_range.bottom = std::int32_t(std::clamp<std::int64_t>(bottom, m_range.top, INT32_MAX / 2));
}

int CQ7PlnDoc::addCurve(const SCrvPlnW &curve, int preferred, const AddCurveSettings &settings)
{
    BlankView &v = m_data.view;
    // Returns -1 with nothing changed when the view already holds kMaxViewEntries entries.
    if (v.entries.size() >= size_t(kMaxViewEntries))
        return -1;
    SINF_CRVW e;
    e.setName(curve.name());
    e.setMnemonic(curve.mnemonic());
    e.setShift(0);
    e.setOffset(0);
    e.setScale(scaleUnitsOf(settings.defaultScale ? settings.defaultScale(curve.mnemonic()) : 100));

    // placeEntry picks the cell and may advance m_lastFreeLevel; on failure, no entry or curve is
    // added.
    if (!v.placeEntry(curve.mnemonic(), preferred, settings.superposition, &m_lastFreeLevel, &e))
        return -1;
    // The level is clamped to 0..7 so it always indexes one of the 8 level colours.
    e.setColour(settings.levelColours[size_t(std::clamp(e.level(), 0, 7))]);
    // A non-positive scale, such as a default scale of 0 or less, is replaced by the scale and
    // offset fitted to the curve's minimum and maximum.
    if (e.scale() <= 0) {
        const ScaleOffset so = automaticScale(curve.minValue(), curve.maxValue());
        e.setScale(so.scale);
        e.setOffset(so.offset);
    }
    // Room is made before the entry is appended, so the new entry is placed against the existing
    // layout.
    v.makeRoomFor(e);
    v.entries.push_back(e);
    m_data.curves.push_back(curve);
    v.head.setCount(std::uint32_t(v.entries.size()));
    // Temporary curves change the view without marking the document as needing a save.
    if (!curve.isTemporary())
        setModified(true);
    recomputeDepthRange();
    // Signal order matters: firstCurveAdded, only when the count becomes 1, then changed, then
    // curveAdded with the new index.
    if (m_data.curves.size() == 1)
        Q_EMIT firstCurveAdded();
    Q_EMIT changed();
    Q_EMIT curveAdded(int(m_data.curves.size()) - 1);
    return int(m_data.curves.size()) - 1;
}

bool CQ7PlnDoc::exchangeCurve(int index, const SCrvPlnW &curve)
{
    // The index must be valid for both the curves and the entries.
    if (index < 0 || size_t(index) >= m_data.curves.size() || size_t(index) >= m_data.view.entries.size())
        return false;
    // Only the curve record changes; the entry keeps its name, placement, colour, shift and any
    // positive scale.
    m_data.curves[size_t(index)] = curve;
    SINF_CRVW &e = m_data.view.entries[size_t(index)];
    if (e.scale() <= 0) {
        const ScaleOffset so = automaticScale(curve.minValue(), curve.maxValue());
        e.setScale(so.scale);
        e.setOffset(so.offset);
    }
    setModified(true);
    recomputeDepthRange();
    Q_EMIT changed();
    return true;
}

bool CQ7PlnDoc::removeCurve(int index)
{
    if (index < 0 || size_t(index) >= m_data.curves.size())
        return false;
    m_data.curves.erase(m_data.curves.begin() + index);
    // The entry is removed only if one exists at that index, and the header count then follows the
    // entries.
    if (size_t(index) < m_data.view.entries.size())
        m_data.view.entries.erase(m_data.view.entries.begin() + index);
    m_data.view.head.setCount(std::uint32_t(m_data.view.entries.size()));
    setModified(true);
    recomputeDepthRange();
    Q_EMIT changed();
    return true;
}

} // namespace kvelt::plotting
