#pragma once
// The reference data of the program: the curve names table and the seven
// reference lists read from "Information", with the loaders of both files.
// The application object owns one ReferenceData for the whole run
// (referenceData()); the loaders follow the pending-error convention: they
// return false with the pending error set and leave showing it to the caller
// (the *WithMessages functions below do what start-up shows).

#include "app/refs/CurveNames.h"
#include "app/refs/StringArrayMy.h"
#include "base/Messages.h"

#include <QString>
#include <array>

namespace kvelt {

// The seven lists of "Information", in the order the file is read.
enum class RefList { Field, WellType, LoggingType, Customer, Operative, Conditions, Enterprise };
inline constexpr int kRefListCount = 7;

struct RefListSpec {
    RefList list;
    int sectionTextId;   // text of the section name (":" + it in the file)
    int fallbackTextId;  // the list's fallback text
    int maxLength;       // longer entries are cut
};
const RefListSpec &refListSpec(RefList list);

// Text numbers of this subsystem.
namespace RefsMsg {
inline constexpr int SectionCurve = 8206;
inline constexpr int UnknownCurve = 8220;
inline constexpr int SectionNotFound = 56834;   // %s: the section line
inline constexpr int SectionEmpty = 56835;      // %s: the section line
inline constexpr int CurveGroupsOf3 = 56837;    // %s: the section line
inline constexpr int MnemonicTooLong = 56838;   // %s: the curve name line
inline constexpr int ScaleNotNumeric = 56839;   // %s: the curve name line
inline constexpr int InformationNotRead = 56840;
inline constexpr int InformationNotUnicode = 56843;
inline constexpr int CurveNamesNotUnicode = 56846;
inline constexpr int CurveNamesNotRead = 56847;
inline constexpr int VectorInvalid = 56849;     // %s: the curve name line
inline constexpr int CurveNamesFileName = 56851;
inline constexpr int InformationFileName = 56852;
} // namespace RefsMsg

// "Curve names" / "Имена кривых" and "Information" / "Информация" by the
// interface language.
QString curveNamesFileName();
QString informationFileName();
QString curveNamesFileName(Language lang);
QString informationFileName(Language lang);

class ReferenceData {
public:
    ReferenceData();

    const CurveNamesTable &curveNames() const { return m_curveNames; }
    CurveNamesTable &curveNames() { return m_curveNames; }

    const CStringArrayMy &list(RefList which) const { return m_lists[size_t(which)]; }
    CStringArrayMy &list(RefList which) { return m_lists[size_t(which)]; }
    const CStringArrayMy &fields() const { return list(RefList::Field); }
    const CStringArrayMy &wellTypes() const { return list(RefList::WellType); }
    const CStringArrayMy &loggingTypes() const { return list(RefList::LoggingType); }
    const CStringArrayMy &customers() const { return list(RefList::Customer); }
    const CStringArrayMy &operatives() const { return list(RefList::Operative); }
    // Used in pairs: entry 2k is condition k's name, entry 2k+1 its description.
    const CStringArrayMy &conditions() const { return list(RefList::Conditions); }
    const CStringArrayMy &enterprises() const { return list(RefList::Enterprise); }

    // Run conditions by pair number: the names for choice lists, one name and
    // its description (fallback text when out of range).
    QStringList conditionNames() const;
    QString conditionName(std::int64_t pair) const;
    QString conditionDescription(std::int64_t pair) const;
    // The logging enterprise: the first entry of the Enterprise list.
    QString enterpriseName() const { return enterprises().at(0); }

    // True once "Information" was read completely; a failed load leaves the
    // lists empty and this false.
    bool informationLoaded() const { return m_informationLoaded; }

    // Reads "Curve names" from `path` (absolute). On failure the table is
    // empty, the pending error holds the message and false is returned.
    bool loadCurveNames(const QString &path);
    // Reads "Information" (file name by interface language) from the database
    // folder, or else from the program data folder. An empty databaseDir
    // goes straight to the program data folder.
    bool loadInformation(const QString &databaseDir, const QString &programDataDir);
    // Reads "Information" from one file (absolute path).
    bool loadInformationFile(const QString &path);

    // Empties the lists and clears the loaded state; the fallback texts are
    // set in the interface language.
    void clearInformation();

private:
    bool loadInformationFrom(const QStringList &candidates);

    CurveNamesTable m_curveNames;
    std::array<CStringArrayMy, kRefListCount> m_lists;
    bool m_informationLoaded = false;
};

// The program-wide instance, owned for the whole run.
ReferenceData &referenceData();

// The boxes a failed load leaves the user with: the pending error (error
// icon, then cleared) followed by the summarising message, 56847 for
// "Curve names" and 56840 for "Information" (plain).
void showCurveNamesFailure();
void showInformationFailure();

// What start-up does: loads "Curve names" from the program data folder; on
// failure shows the pending error (error icon) and then 56847 (plain), and
// returns false: the program cannot run.
bool loadCurveNamesAtStartup(ReferenceData &refs, const QString &programDataDir);
// Loads "Information" (database folder, then program data folder); on
// failure shows the pending error and then 56840 and returns false: the
// program goes on with empty lists. Called at start-up when a database path
// is stored and after every change of the database folder.
bool loadInformationWithMessages(ReferenceData &refs, const QString &databaseDir, const QString &programDataDir);

// Copies the default reference files ("Curve names", "Имена кривых",
// "Information", "Информация") into the program data folder, each only when
// missing, in the files' format (UTF-16LE, BOM, CR LF). Existing files are
// never touched. False when a missing file could not be written.
bool installDefaultReferenceFiles(const QString &programDataDir, QString *error = nullptr);

} // namespace kvelt
