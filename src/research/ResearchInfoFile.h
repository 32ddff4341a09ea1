#pragma once
// The Research information file Q7.q7res in a Research folder: the 16380-byte
// Research information record followed by the separator. A legacy record is
// converted and checked against the folder name before the file is
// rewritten in the current form; a damaged file is never overwritten.

#include "research/ResearchRecords.h"

#include <optional>

namespace kvelt::research {

inline constexpr int kMsgResearchInfoNotAvailable = 16646;
inline constexpr int kMsgResearchInfoNotWritten = 16647;

QString researchInfoPath(const QString &wellDir, const QString &researchName);

// Outcome of decoding the bytes of a Research information file.
struct ResearchInfoData {
    ResearchInfo record;
    bool legacy = false;     // converted from the legacy ANSI form
    bool nameMatches = false; // the start time formats to the expected name
};

// Decodes the first 16384 bytes (record and separator) of a Research
// information file or an exported Research file; nullopt when short or the
// separator is wrong. A legacy record is converted in memory.
std::optional<ResearchInfoData> decodeResearchInfo(const QByteArray &data, const QString &expectedName);

// Reads <well>/<name>/Q7.q7res. A failure sets 16646 unless quiet. A legacy
// file whose converted record matches its folder is rewritten in the
// current form at once (atomically); if that write fails the read fails.
std::optional<ResearchInfo> readResearchInfo(const QString &wellDir, const QString &researchName, bool quiet);
// The same for a file path; the Research name is the folder's name.
std::optional<ResearchInfo> readResearchInfoFile(const QString &path, bool quiet);

// Writes <well>/<name>/Q7.q7res: header stamped into the record, record,
// separator, through "<name>_" and a rename. Every write is checked; on
// failure 16647 and the previous file stays as it was.
bool writeResearchInfo(const QString &wellDir, const QString &researchName, ResearchInfo record);
bool writeResearchInfoFile(const QString &path, ResearchInfo record);

} // namespace kvelt::research
