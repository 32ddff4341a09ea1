#pragma once
// CQ7PlnDoc: the Plotting document. It holds references to database curves
// (their values are loaded from their Runs when the Plotting is opened),
// the layout that places them in strips, the primitives drawn over them and
// the Research information of the Plotting's Research.

#include "plotting/PlnFile.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace kvelt::plotting {

// Default colour of each level and whether the superposition regime is on:
// the plot views' shared settings, passed in so the model runs anywhere.
struct AddCurveSettings {
    bool superposition = false;
    std::array<std::uint32_t, 8> levelColours{0xC00000, 0x000080, 0x0000FF, 0x008000, 0xC000C0, 0xC0C000, 0x808000, 0x000000};
    // Default scale of a mnemonic in physical units (the curve names
    // table); null gives 100.
    std::function<std::int32_t(const QString &mnemonic)> defaultScale;
};
// The settings of the running program ("Graphic Info" and the curve names
// table).
AddCurveSettings currentAddCurveSettings();


// Reads one curve of a Run by name: its 168-byte descriptor head and its
// values; *found false when the Run has no such curve. Failure means the
// Run could not be read (its message is pending).
using CurveLoader = std::function<bool(const QString &runDir, const QString &name, QByteArray *head, std::vector<std::int32_t> *values, bool *found)>;
// Reads the Research information record (16380 bytes) of a Research.
using ResearchInfoLoader = std::function<bool(const QString &wellDir, const QString &research, QByteArray *record)>;
// The database readers (installed by default).
void setDatabaseLoaders(CurveLoader curves, ResearchInfoLoader research);

struct DepthRange {
    std::int32_t top = 100000;
    std::int32_t bottom = 200000;
};

class CQ7PlnDoc : public QObject {
    Q_OBJECT
public:
    static constexpr int kResearchInfoSize = 16380;
    static constexpr const char *kFromInterpreter = "Из интерпретатора";

    CQ7PlnDoc();

    // New: default layout, no curves, no primitives, zero Research
    // information.
    void newDocument();
    // Open: reads the file (17180 / 17178 pending on failure; the document
    // stays as it was), loads every curve's values from its Run of the well
    // folder `wellDir` (refreshing the curve's counts and depths from the
    // database descriptor), reads the Research information and computes the
    // depth range.
    bool open(const QString &path, const QString &wellDir);
    // Loads the values of every curve from `wellDir` (also after a Plotting
    // was built in memory). Messages of Runs that cannot be read are shown.
    void loadCurves(const QString &wellDir);
    // Save to the document's path; false (message shown) for viewing-only
    // Plottings (17163) and write failures (17174, still modified).
    bool save();
    bool saveAs(const QString &path);

    QString path() const { return m_path; }
    void setPath(const QString &p) { m_path = p; }
    QString title() const;
    QString wellDir() const { return m_wellDir; }
    bool isModified() const { return m_modified; }
    void setModified(bool on = true);
    bool viewingOnly() const { return m_viewingOnly; }
    void setViewingOnly(bool on) { m_viewingOnly = on; }

    // Add curve: a new view entry placed by the superposition regime or the
    // free-cell scan. `preferred` is a view entry to superpose on first (-1
    // for none). Returns the new curve's index, or -1 when the map is full.
    int addCurve(const SCrvPlnW &curve, int preferred, const AddCurveSettings &settings);
    // Replaces the values and descriptor of curve `index` by `curve`,
    // keeping its view entry (a non-positive scale becomes automatic).
    bool exchangeCurve(int index, const SCrvPlnW &curve);
    bool removeCurve(int index);

    // The label of curve `index` as the Plotting shows it (header, lists):
    // its Run label, a backslash and the name of its view entry (the name
    // the user gave it in the Plotting; the curve's database name when the
    // entry has none).
    QString curveLabel(int index) const;
    // Whether the Plotting holds the database curve `name` of that Research
    // and Run folder.
    bool holdsCurve(const QString &research, const QString &run, const QString &name) const;

    DepthRange depthRange() const { return m_range; }
    void recomputeDepthRange();

    // The data of the document.
    BlankView &view() { return m_data.view; }
    const BlankView &view() const { return m_data.view; }
    std::vector<SCrvPlnW> &curves() { return m_data.curves; }
    const std::vector<SCrvPlnW> &curves() const { return m_data.curves; }
    std::vector<SPrimPlnW> &primitives() { return m_data.primitives; }
    const std::vector<SPrimPlnW> &primitives() const { return m_data.primitives; }
    QString researchName() const { return m_data.researchName; }
    void setResearchName(const QString &s) { m_data.researchName = s; }
    const QByteArray &researchInfo() const { return m_researchInfo; }
    void setResearchInfo(const QByteArray &r) { m_researchInfo = r.leftJustified(kResearchInfoSize, '\0').left(kResearchInfoSize); }
    const PlnFileData &data() const { return m_data; }
    void setData(PlnFileData d);

    // The level of the last free cell found (the scan starts there).
    int lastFreeLevel() const { return m_lastFreeLevel; }

Q_SIGNALS:
    // Every view of the document redraws.
    void changed();
    // The first curve was added: the views scroll to the top of the range.
    void firstCurveAdded();
    // A curve was added: the views scroll their strips to show it.
    void curveAdded(int index);
    void modifiedChanged(bool modified);

private:
    PlnFileData m_data;
    QByteArray m_researchInfo = QByteArray(kResearchInfoSize, '\0');
    QString m_path;
    QString m_wellDir;
    DepthRange m_range;
    bool m_modified = false;
    bool m_viewingOnly = false;
    int m_lastFreeLevel = 0;
};

} // namespace kvelt::plotting
