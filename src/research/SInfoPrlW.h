#pragma once
// The in-memory run record descriptor: the Run header, the view, the
// assembly as recorded (r readings) and the decoded frames. The "NAT"
// pseudo-reading is not part of the file's reading array: it is reading r,
// appended in memory when the record is opened (mnemonic "NAT", every other
// field zero); its values are the "NAT" word of each decoded frame.

#include "research/FrameDecoder.h"

#include <QString>
#include <memory>

namespace kvelt::research {

class SInfoPrlW {
public:
    SInfoLog log;
    BlankView view;
    Assembly assembly;        // as recorded: r readings
    std::vector<RunEvent> events;
    QString name;             // "%02d.%02d.%02d"
    QString path;
    DecodedFrames frames;

    RunRecordHead head() const;
    // Recorded readings (r).
    int readingCount() const { return int(assembly.readings.size()); }
    // Readings in memory: the recorded ones and "NAT" (r + 1).
    int readingCountWithNat() const { return readingCount() + 1; }
    // Reading i of 0..r; reading r is "NAT".
    const SDesParSW &reading(int i) const;
    static const SDesParSW &natReading();
};

// Opens `path` (a current-format run record named `expectedName`) and
// decodes every frame. Failures set the pending error: 16680 (no file
// header), 16662 (damage, a wrong name), 16663 (the decoded frames cannot
// be stored). Cancelling through `progress` fails without a message.
std::unique_ptr<SInfoPrlW> openRunRecordFile(const QString &path, const QString &expectedName,
                                             DecodedFrames::Storage storage = DecodedFrames::Storage::Mapped,
                                             Progress *progress = nullptr);
// Open run record for viewing: <researchDir>/<name>.q7prl; with `silent`
// nothing is left in the pending error.
std::unique_ptr<SInfoPrlW> openRunRecord(const QString &researchDir, const QString &name, bool silent,
                                         Progress *progress = nullptr);
// Load run record for the database: a legacy run record is converted in
// place first.
std::unique_ptr<SInfoPrlW> loadRunRecord(const QString &researchDir, const QString &name, bool silent,
                                         Progress *progress = nullptr);

} // namespace kvelt::research
