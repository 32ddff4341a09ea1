#pragma once
// A Plotting as the target of a Microprogram run: its curves, their Runs in
// the working well, its Research information's perforation intervals, and
// the remembered depths of its view.

#include "processing/MicroprogramRun.h"

#include <functional>

namespace kvelt::plotting {

class CQ7PlnDoc;

class PlottingHost : public processing::ProcessingHost {
public:
    // `wellDir` is the working well's folder, where the curves' Runs are.
    PlottingHost(CQ7PlnDoc &doc, QString wellDir);

    CQ7PlnDoc &document() const { return m_doc; }
    void setWellFolder(const QString &dir) { m_wellDir = dir; }
    // Where the view keeps the depths remembered in the cursor regime.
    void setRememberedDepths(std::function<std::vector<std::int32_t>()> source) { m_remembered = std::move(source); }
    void setTitle(std::function<QString()> title) { m_title = std::move(title); }

    QString title() const override;
    int curveCount() const override;
    processing::HostCurve curve(int index, bool withValues = true) const override;
    std::vector<int> removeTemporaryOutputs() override;
    void replaceCurve(int index, const processing::HostCurve &c) override;
    int addCurve(const processing::HostCurve &c) override;
    std::vector<processing::PerforationInterval> perforations() const override;
    QString wellFolder() const override { return m_wellDir; }
    std::optional<std::pair<std::int32_t, std::int32_t>> rememberedDepths() const override;
    void redraw() override;

private:
    CQ7PlnDoc &m_doc;
    QString m_wellDir;
    std::function<std::vector<std::int32_t>()> m_remembered;
    std::function<QString()> m_title;
};

} // namespace kvelt::plotting
