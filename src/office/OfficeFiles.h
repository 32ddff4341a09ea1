#pragma once
// Office documents as files: the extensions the layer writes (.docx and
// .xlsx, in place of the older binary formats under the same base names),
// which program a document belongs to, and opening a document for the user
// with the desktop's default program.

#include <QString>

namespace kvelt::office {

inline constexpr char kWordSuffix[] = ".docx";
inline constexpr char kExcelSuffix[] = ".xlsx";

enum class OfficeKind { None, Word, Excel };
// By the extension after the last '.', letter case aside: ".doc" and
// ".docx" are Word documents, ".xls" and ".xlsx" Excel workbooks.
OfficeKind officeKindOf(const QString &fileName);

// The folder the layer may put temporary files in (the system's temporary
// folder when empty), when a file can be created there; empty otherwise.
QString writableWorkFolder(const QString &folder);

// Hands the file to the desktop's default program for its type. False when
// no program took it; then 56400 (Word documents) or 56500 (workbooks) is
// shown.
bool openOfficeDocument(const QString &path);

} // namespace kvelt::office
