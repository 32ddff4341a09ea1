#pragma once
// The exported Research file "<YYYY.MM.DD HH.MM>.q7res": the Research
// information record and separator, the number K of run records, then K run
// records each as in a run record file without its 32-byte header and
// without the event block (their "marked for export" bit is clear). A
// legacy file carries the legacy Research information and legacy records.

#include "research/ResearchRecords.h"
#include "research/RunRecord.h"

#include <QString>
#include <vector>

namespace kvelt::research {

struct ExportedResearch {
    ResearchInfo info;
    bool legacy = false;
    bool nameMatches = false; // the start time gives the expected name
    std::vector<RunRecordParse> records; // frame offsets into the file's bytes
};

// Decodes the bytes of an exported Research file; every count is checked
// against the bytes that remain. False for any damage (16662 for a record,
// 16646 for the information; set in the pending error).
bool parseExportedResearch(const char *data, std::int64_t size, const QString &expectedName, ExportedResearch *out);

} // namespace kvelt::research
