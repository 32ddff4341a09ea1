#pragma once
// Names of the database levels: Research folders are named by their start
// time, Runs and run records by their start offset from the Research start;
// both are shown in lists by a short display name.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace kvelt::db {

// File names inside the tree.
inline constexpr char kWellFileName[] = "Q7.q7wel";
inline constexpr char kResearchFileName[] = "Q7.q7res";
inline constexpr char kRunFileName[] = "Q7.q7log";
inline constexpr char kWellBufferName[] = "Q7.buf";
inline constexpr char kRunRecordSuffix[] = ".q7prl";
inline constexpr char kPlottingSuffix[] = ".q7pln";
// The banner page of a node: fixed and Russian in both interface languages.
// It is written as a .docx document; a page of the older binary format
// (".doc") under the same base name is still listed and opened.
QString bannerPageFileName();
QString legacyBannerPageFileName();

// Name lengths of the levels.
inline constexpr int kFieldNameMax = 35;
inline constexpr int kWellNumberMax = 15;
inline constexpr int kResearchNameLength = 16;
inline constexpr int kRunNameLength = 8;
inline constexpr int kCurveNameMax = 35;
inline constexpr int kDocumentNameMax = 63;

// "%Y.%m.%d %H.%M" of a local date and time.
QString researchName(const QDateTime &start);
// The fixed forms of the folder names: a Research "%Y.%m.%d %H.%M" (16
// characters), a Run "%02d.%02d.%02d" (8 characters). A name read from a
// document becomes a path part only in this form.
bool isResearchFolderName(const QString &name);
bool isRunFolderName(const QString &name);
// "%02d.%02d.%02d" (hours, minutes, seconds) of an offset in seconds;
// a negative offset is named as 0.
QString runName(std::int64_t seconds);
// "%02d.%02d" (hours.minutes) plus "E" for a Run recorded at a point.
QString runDisplayName(std::int64_t seconds, bool atPoint);
// The display name from a 140-byte Run header (start offset at 72, flags
// at 100: bits 0-1 zero mean "recorded at a point").
QString runDisplayNameOfHeader(const QByteArray &header);
std::int32_t headerStartOffset(const QByteArray &header);
std::uint32_t headerFlags(const QByteArray &header);
// The Run direction from the flags: +1 downwards, -1 upwards, 0 at a point.
int headerDirection(const QByteArray &header);
// "%d.%02d.%02d" of a signed duration in seconds, "(-) " before a negative one.
QString durationText(std::int64_t seconds);

// The start time of a Research from its folder name; invalid when the name
// is not a time name.
QDateTime parseResearchName(const QString &name);

// The folder of the working well: root/field/well number.
QString workWellDir(const QString &dbRoot, const QString &field, const QString &wellNumber);

} // namespace kvelt::db

namespace kvelt::db {
// The name a curve gets in the Curve information dialog: trimmed, not empty
// (56578), at most 35 characters, and not the name of another curve of the
// Run (16917). Returns the trimmed name, or an empty string with the
// pending error set.
QString checkCurveName(const QString &name, const QStringList &otherNames, bool *ok);
} // namespace kvelt::db
