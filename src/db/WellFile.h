#pragma once
// The well identity and the well file Q7.q7wel.
//   current form, 68 bytes: well number W[16], pad W[16], separator
//   legacy form, exactly 36 bytes: number char[16], pad char[16] (cp1251), separator
// A legacy file is rewritten in the current form, in place, on first read.

#include "base/FixedRecord.h"
#include "base/RecordLayout.h"

#include <QByteArray>
#include <QString>
#include <span>

namespace kvelt::db {

// 64 bytes: the whole content of Q7.q7wel before its separator, and the
// stored "Work Well" of the application.
class SWellIdW : public FixedRecord<64> {
public:
    using FixedRecord::FixedRecord;
    static constexpr int kNumber = 0, kPad = 32, kTextUnits = 16;

    QString number() const { return text(kNumber, kTextUnits); }
    QString pad() const { return text(kPad, kTextUnits); }
    void setNumber(const QString &s) { setText(kNumber, kTextUnits, s); }
    void setPad(const QString &s) { setText(kPad, kTextUnits, s); }
    // Zeroes the record and fills both texts.
    static SWellIdW make(const QString &number, const QString &pad);
    static std::span<const FieldSpec> layout();
};

inline constexpr int kWellFileSize = 68;
inline constexpr int kLegacyWellFileSize = 36;

// fieldDir/wellFolder/Q7.q7wel. On failure 16397 (unless quiet). A legacy
// file is converted and written back to the same path; a failed write back
// counts as unreadable.
bool readWellFile(const QString &fieldDir, const QString &wellFolder, bool quiet, SWellIdW *id);
// The same, by the file's own path (dumps).
bool readWellFileAt(const QString &path, bool quiet, SWellIdW *id, bool convert = true, bool *wasLegacy = nullptr);
// Writes fieldDir/<id.number()>/Q7.q7wel as a whole (replacement file then
// rename). On failure 16399.
bool writeWellFile(const QString &fieldDir, const SWellIdW &id);
// True when the folder's well file reads quietly and its number equals the
// folder name exactly.
bool checkWellFolder(const QString &fieldDir, const QString &wellFolder);

} // namespace kvelt::db
