/*
 * Adapts a Plotting document to the ProcessingHost interface that a Microprogram run uses. A run
 * reads curves by index, drops the temporary outputs of the previous run, and writes results back
 * by replacing or adding curves. The document's modified flag is saved and restored around changes
 * that only concern temporary outputs. The title and the remembered depths come from callbacks the
 * view may set.
 */
#include "plotting/PlottingProcessing.h"

#include "base/Numbers.h"
#include "plotting/CQ7PlnDoc.h"
#include "processing/ResearchContext.h"
#include "research/ResearchRecords.h"

namespace kvelt::plotting {

PlottingHost::PlottingHost(CQ7PlnDoc &doc, QString wellDir) : m_doc(doc), m_wellDir(std::move(wellDir)) {}

QString PlottingHost::title() const
{
    // A title source set by setTitle takes the place of the document's own title.
    if (m_title)
        return m_title();
    return m_doc.title();
}

QString PlottingHost::wellFolder() const { return m_doc.wellDir().isEmpty() ? m_wellDir : m_doc.wellDir(); }

int PlottingHost::curveCount() const { return int(m_doc.curves().size()); }

processing::HostCurve PlottingHost::curve(int index, bool withValues) const
{
    processing::HostCurve h;
    // An index out of range gives a default HostCurve.
    if (index < 0 || index >= curveCount())
        return h;
    const SCrvPlnW &c = m_doc.curves()[std::size_t(index)];
    h.curve.desc = c.descriptor();
    h.researchName = c.researchName();
    h.runName = c.runName();
    h.runLabel = c.runLabel();
    // hasValues requires loaded values that are not empty, while values are copied whenever the
    // curve is loaded and withValues is set, even if there are none.
    h.hasValues = c.loaded && c.count() > 0;
    if (withValues && c.loaded)
        h.curve.values = c.values;
    return h;
}

// Returns, for each old index, the curve's new index, or -1 for removed ones: with the curve at
// index 1 temporary out of three, the result is {0, -1, 1}.
std::vector<int> PlottingHost::removeTemporaryOutputs()
{
    // The outputs of the previous run were never a change of the document.
    const bool modified = m_doc.isModified();
    const int n = curveCount();
    std::vector<int> moved(std::size_t(n), -1);
    std::vector<int> removed;
    int next = 0;
    for (int i = 0; i < n; ++i) {
        if (m_doc.curves()[std::size_t(i)].isTemporary())
            removed.push_back(i);
        else
            moved[std::size_t(i)] = next++;
    }
    // Removing from the highest index down keeps the indices still to be removed valid.
    for (auto it = removed.rbegin(); it != removed.rend(); ++it)
        m_doc.removeCurve(*it);
    m_doc.setModified(modified);
    return moved;
}

namespace {

// Starts from an existing curve so that its other settings stay, then takes the head, names, run
// label and values from the host curve and marks it loaded.
SCrvPlnW plottingCurve(const processing::HostCurve &h, SCrvPlnW c)
{
    c.setHead(h.curve.desc.head(), false);
    c.setResearchName(h.researchName);
    c.setRunName(h.runName);
    c.setRunLabel(h.runLabel);
    c.values = h.curve.values;
    c.loaded = true;
    return c;
}

} // namespace

void PlottingHost::replaceCurve(int index, const processing::HostCurve &h)
{
    if (index < 0 || index >= curveCount())
        return;
    const SCrvPlnW c = plottingCurve(h, m_doc.curves()[std::size_t(index)]);
    // The view entry at the same index, if one exists, takes the new name and mnemonic.
    if (std::size_t(index) < m_doc.view().entries.size()) {
        SINF_CRVW &e = m_doc.view().entries[std::size_t(index)];
        e.setName(c.name());
        e.setMnemonic(c.mnemonic());
    }
    const bool modified = m_doc.isModified();
    m_doc.exchangeCurve(index, c);
    // Only a temporary result leaves the modified flag as it was; a lasting one marks the document
    // changed.
    if (c.isTemporary())
        m_doc.setModified(modified);
}

int PlottingHost::addCurve(const processing::HostCurve &h)
{
    return m_doc.addCurve(plottingCurve(h, SCrvPlnW()), -1, currentAddCurveSettings());
}

std::vector<processing::PerforationInterval> PlottingHost::perforations() const
{
    return processing::contextOfResearch(research::ResearchInfo(m_doc.researchInfo())).perforations;
}

std::optional<std::pair<std::int32_t, std::int32_t>> PlottingHost::rememberedDepths() const
{
    if (!m_remembered)
        return std::nullopt;
    const std::vector<std::int32_t> d = m_remembered();
    // Exactly two remembered depths are needed; any other count gives nothing.
    if (d.size() != 2)
        return std::nullopt;
    return std::pair{d[0], d[1]};
}

void PlottingHost::redraw() { Q_EMIT m_doc.changed(); }

} // namespace kvelt::plotting
