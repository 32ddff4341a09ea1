/*
 * Unit tests for the base layer: little-endian byte reading and writing, file headers and
 * separators, code-page conversion, saturating numeric casts, locale-independent parsing and
 * formatting, message tables, per-thread pending errors, atomic file replacement, the settings
 * store, user-name rules, a linear solver, the private runtime folder and record text dumps. Tests
 * that touch files first build a TestEnv to hold them. Some tests change process-wide state, such
 * as the interface language or the numeric locale, and set or restore it themselves.
 */
#include "base/AtomicFile.h"
#include "base/Bytes.h"
#include "base/CodePages.h"
#include "base/FileFormat.h"
#include "base/LinearSolver.h"
#include "base/Messages.h"
#include "base/Names.h"
#include "base/Numbers.h"
#include "base/Paths.h"
#include "base/RecordLayout.h"
#include "base/PendingError.h"
#include "base/SettingsStore.h"
#include "common/TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <limits>
#include <thread>
#include <vector>

using namespace kvelt;

TEST(ByteReader, ReadsLittleEndianAndFailsPastTheEnd)
{
    const QByteArray data = QByteArray::fromHex("0102030405");
    ByteReader r(data);
    // 0x0201 shows that the first byte is the low one. Asking for four bytes with only three left
    // then fails, returns 0 and leaves the reader failed, so every later read fails too, even
    // has(0).
    EXPECT_EQ(r.u16(), 0x0201);
    EXPECT_EQ(r.remaining(), 3);
    EXPECT_EQ(r.u32(), 0u); // only 3 bytes left
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.u8(), 0); // stays failed
    EXPECT_FALSE(r.has(0));
}

TEST(ByteReader, FixedUtf16ArraysEndAtNulOrArrayEnd)
{
    QByteArray b;
    ByteWriter w(&b);
    // A 4-unit array is 8 bytes. The text is cut to three units so that the last unit holds the
    // NUL.
    w.utf16(QStringLiteral("ABCDEFGH"), 4); // cut to 3 units + NUL
    EXPECT_EQ(b.size(), 8);
    ByteReader r(b);
    EXPECT_EQ(r.utf16(4), QStringLiteral("ABC"));
    // No terminating NUL inside the array: the text ends at the array's end.
    const QByteArray raw = QByteArray::fromHex("410042004300");
    ByteReader r2(raw);
    EXPECT_EQ(r2.utf16(3), QStringLiteral("ABC"));
    EXPECT_TRUE(r2.ok());
}

TEST(ByteWriter, OverwritesFieldsKeepingTheBytesAround)
{
    QByteArray rec(12, '\x5A');
    // Bytes 4 to 7 get 44 33 22 11, low byte first, while the 0x5A bytes on either side stay as
    // they were.
    setU32(rec, 4, 0x11223344u);
    EXPECT_EQ(rec.toHex(), QByteArray("5a5a5a5a443322115a5a5a5a"));
    EXPECT_EQ(getU32(rec, 4), 0x11223344u);
    // Offset 10 leaves only two of the 12 bytes, so the four-byte read falls outside the array and
    // gives 0.
    EXPECT_EQ(getU32(rec, 10), 0u); // out of range reads give 0
}

TEST(FileFormat, HeaderAndSeparator)
{
    const QByteArray h = fileHeader();
    ASSERT_EQ(h.size(), kFileHeaderSize);
    EXPECT_EQ(h.left(4), QByteArray("Q\0" "7\0", 4));
    // hasFileHeader accepts data that runs past the header, but a 31-byte prefix of the header is
    // refused.
    EXPECT_TRUE(hasFileHeader(h + QByteArray(4, '\0')));
    EXPECT_FALSE(hasFileHeader(h.left(31)));
    QByteArray b;
    ByteWriter w(&b);
    writeSeparator(w);
    // A word written after the separator does not read as a separator, and that failed read leaves
    // the reader failed.
    w.u32(0xFADAFADB);
    ByteReader r(b);
    EXPECT_TRUE(readSeparator(r));
    EXPECT_FALSE(readSeparator(r));
    EXPECT_FALSE(r.ok());
}

TEST(CodePages, RoundTripCyrillicAndUnknownCharacters)
{
    const QString text = QStringLiteral("Скважина №12 ёЁ");
    // Both code pages round-trip the same Cyrillic text, including № and ё/Ё. The letter ж maps to
    // a different byte in each, and a character that cp1251 lacks becomes '?'.
    EXPECT_EQ(decodeCp1251(encodeCp1251(text)), text);
    EXPECT_EQ(decodeCp866(encodeCp866(text)), text);
    EXPECT_EQ(encodeCp1251(QStringLiteral("ж")), QByteArray("\xE6"));
    EXPECT_EQ(encodeCp866(QStringLiteral("ж")), QByteArray("\xA6"));
    EXPECT_EQ(encodeCp1251(QStringLiteral("中")), QByteArray("?"));
}

TEST(Numbers, SaturatingConversionsAndRounding)
{
    const double inf = std::numeric_limits<double>::infinity();
    // truncated is the expected saturateCast result and rounded the expected roundSaturate result.
    // Halves round away from zero (2.5 to 3, -2.5 to -3), out-of-range and infinite values clamp
    // to the int32 limits, and NaN gives 0.
    struct Case {
        double in;
        int truncated;
        int rounded;
    } cases[] = {
        {2.5, 2, 3},   {-2.5, -2, -3}, {0.49, 0, 0},
        {1e12, INT32_MAX, INT32_MAX}, {-1e12, INT32_MIN, INT32_MIN},
        {inf, INT32_MAX, INT32_MAX}, {std::nan(""), 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(saturateCast<int>(c.in), c.truncated) << c.in;
        EXPECT_EQ(roundSaturate<int>(c.in), c.rounded) << c.in;
    }
    // A negative value saturates to 0 in an unsigned type, and 300 clamps to 255 in uint8.
    EXPECT_EQ(saturateCast<std::uint16_t>(-5.0), 0);
    EXPECT_EQ(clampCast<std::uint8_t>(300), 255);
}

TEST(Numbers, ParsingAndFormattingIgnoreTheLocale)
{
    const char *old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    // If the locale is missing the call fails and the test runs unchanged. If it exists, its comma
    // decimals must still not be accepted.
    std::setlocale(LC_NUMERIC, "ru_RU.UTF-8"); // may not exist; the point is it must not matter
    EXPECT_EQ(parseDouble(u" 12.5 ").value_or(0), 12.5);
    EXPECT_FALSE(parseDouble(u"12,5").has_value());
    EXPECT_FALSE(parseDouble(u"").has_value());
    // 2.25 with one decimal prints as 2.2. %5d pads 42 on the left to five columns, and %-4s pads
    // "ab" on the right to four.
    EXPECT_EQ(formatFixed(3.14159, 2), QStringLiteral("3.14"));
    EXPECT_EQ(formatText(QStringLiteral("%.1f|%5d|%-4s|%s"), {2.25, 42, QStringLiteral("ab"), QStringLiteral("x")}),
              QStringLiteral("2.2|   42|ab  |x"));
    std::setlocale(LC_NUMERIC, saved.c_str());
    // Empty text parses to 0 and a non-digit fails. A value longer than 64 bits saturates at the
    // uint64 maximum instead of failing.
    EXPECT_EQ(parseDigitsSaturating(u"123").value(), 123u);
    EXPECT_EQ(parseDigitsSaturating(u"").value(), 0u);
    EXPECT_FALSE(parseDigitsSaturating(u"12a").has_value());
    EXPECT_EQ(parseDigitsSaturating(u"99999999999999999999999999").value(), std::numeric_limits<std::uint64_t>::max());
}

TEST(Messages, EveryTextExistsInBothLanguages)
{
    const QList<int> en = msgIds(Language::English);
    const QList<int> ru = msgIds(Language::Russian);
    ASSERT_FALSE(en.isEmpty());
    // Checking both directions means neither language has an id that the other lacks.
    for (int id : en)
        EXPECT_TRUE(hasMsg(id, Language::Russian)) << "no Russian text for " << id;
    for (int id : ru)
        EXPECT_TRUE(hasMsg(id, Language::English)) << "no English text for " << id;
    EXPECT_EQ(msg(57089, Language::English), QStringLiteral("ATTENTION!!!   "));
    EXPECT_EQ(msg(999999, Language::English), QStringLiteral("#999999"));
    setInterfaceLanguage(Language::English);
    // confirmationText puts text 57089 before its argument and a question after it; msgf puts the
    // file name into text 56903.
    EXPECT_EQ(confirmationText(QStringLiteral("X")), QStringLiteral("ATTENTION!!!   X\n\nDo you really intend to do this?"));
    EXPECT_EQ(msgf(56903, {QStringLiteral("a.txt")}), QStringLiteral("The file \"a.txt\" is not available"));
}

TEST(PendingError, EachThreadHasItsOwn)
{
    clearPendingError();
    // raiseError records its text as the pending error and returns false.
    EXPECT_FALSE(raiseError(QStringLiteral("main")));
    // The worker starts with no pending error even though main has one, and taking its own error
    // leaves main's in place.
    std::thread t([] {
        EXPECT_FALSE(hasPendingError());
        setPendingError(QStringLiteral("worker"));
        EXPECT_EQ(takePendingError(), QStringLiteral("worker"));
    });
    t.join();
    EXPECT_EQ(takePendingError(), QStringLiteral("main"));
    EXPECT_FALSE(hasPendingError());
    {
        // While a QuietErrors object is alive, raiseError leaves no pending error behind.
        QuietErrors quiet;
        raiseError(QStringLiteral("silent"));
    }
    EXPECT_FALSE(hasPendingError());
}

TEST(AtomicFile, ReplacesWholeAndLeavesTheOldFileOnFailure)
{
    test::TestEnv env;
    const QString path = env.writeFile(QStringLiteral("a/file.bin"), "old");
    ASSERT_TRUE(writeFileAtomic(path, "new content"));
    QByteArray back;
    ASSERT_TRUE(readWholeFile(path, &back));
    EXPECT_EQ(back, QByteArray("new content"));
    // No file with an appended underscore is left after a successful replace.
    EXPECT_FALSE(QFile::exists(path + QLatin1Char('_')));
    // The folder cannot take the temporary file: the old file stays.
    QFile::setPermissions(env.root() + QStringLiteral("/a"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QString error;
    // If the probe can still be opened, the process ignores permissions (for example, when run as
    // root) and the failure check is skipped.
    if (!QFile(env.root() + QStringLiteral("/a/probe")).open(QIODevice::WriteOnly)) { // root ignores permissions
        EXPECT_FALSE(writeFileAtomic(path, "lost", &error));
        EXPECT_FALSE(error.isEmpty());
        ASSERT_TRUE(readWholeFile(path, &back));
        EXPECT_EQ(back, QByteArray("new content"));
    }
    // Write permission is given back so that the environment can remove the folder.
    QFile::setPermissions(env.root() + QStringLiteral("/a"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(SettingsStore, RecordsCountOnlyAtTheirExactSizeAndRootsAreApart)
{
    test::TestEnv env;
    SettingsStore &s = SettingsStore::instance();
    // A 59-byte record reads back only when exactly 59 bytes are asked for, and a name written
    // under User is not seen under Station.
    ASSERT_TRUE(s.write(SettingsRoot::User, QStringLiteral("Graphic Info"), QByteArray(59, '\1')));
    QByteArray rec;
    EXPECT_FALSE(s.readRecord(SettingsRoot::User, QStringLiteral("Graphic Info"), 60, &rec));
    EXPECT_TRUE(s.readRecord(SettingsRoot::User, QStringLiteral("Graphic Info"), 59, &rec));
    EXPECT_FALSE(s.read(SettingsRoot::Station, QStringLiteral("Graphic Info")).has_value());
    ASSERT_TRUE(s.writeString(SettingsRoot::Station, QStringLiteral("Path to Grad.-files"), QStringLiteral("/srv/grad")));
    // A string is stored in a 520-byte record, which is 260 UTF-16 units, the same limit the case
    // without a NUL below is cut to.
    EXPECT_EQ(s.read(SettingsRoot::Station, QStringLiteral("Path to Grad.-files"))->size(), 520);
    EXPECT_EQ(*s.readString(SettingsRoot::Station, QStringLiteral("Path to Grad.-files")), QStringLiteral("/srv/grad"));
    EXPECT_TRUE(s.names(SettingsRoot::Station).contains(QStringLiteral("Path to Grad.-files")));
    EXPECT_TRUE(s.rootDir(SettingsRoot::User).startsWith(env.configDir()));
    // A stored path without a terminating NUL is cut at the array's end.
    QByteArray noNul;
    // 300 units of 'x' with no NUL make 600 bytes, more than the 260 units that are kept.
    for (int i = 0; i < 300; ++i)
        noNul.append("x\0", 2);
    s.write(SettingsRoot::User, QStringLiteral("Path to DB"), noNul);
    EXPECT_EQ(s.readString(SettingsRoot::User, QStringLiteral("Path to DB"))->size(), 260);
}

TEST(Names, UserEnteredNameRule)
{
    setInterfaceLanguage(Language::English);
    struct Case {
        const char16_t *in;
        bool ok;
        const char *message;
    } cases[] = {
        {u"  Well 12 ", true, ""},
        {u"   ", false, "The name cannot be empty"},
        {u"a/b", false, "Invalid characters in name"},
        {u"a:b", false, "Invalid characters in name"},
        {u"..", false, "Invalid characters in name"},
        {u".", false, "Invalid characters in name"},
        {u"...", true, ""},
    };
    for (const Case &c : cases) {
        clearPendingError();
        bool ok = false;
        // checkUserName trims its input and, on refusal, leaves the message as the pending error.
        // '.' and '..' are refused, but '...' passes.
        const QString out = checkUserName(QString::fromUtf16(c.in), &ok);
        EXPECT_EQ(ok, c.ok) << QString::fromUtf16(c.in).toStdString();
        EXPECT_EQ(takePendingError(), QString::fromLatin1(c.message));
        if (ok) {
            EXPECT_EQ(out, QString::fromUtf16(c.in).trimmed());
        }
    }
    // isValidUserName does not trim, so " x" fails even though checkUserName accepts it after
    // trimming.
    EXPECT_FALSE(isValidUserName(QStringLiteral(" x")));
    EXPECT_TRUE(isValidUserName(QStringLiteral("x")));
}

TEST(LinearSolver, PivotsSolvesAndRefusesSingularSystems)
{
    // 0·x + 2y = 4; 3x + y = 5 needs a row swap: x = 1, y = 2.
    std::vector<double> a{0, 2, 4, 3, 1, 5};
    // Each row holds n coefficients followed by the right-hand side, so n = 2 gives rows of three.
    // x starts at -1 so that the result can be seen to overwrite it.
    std::vector<double> x(2, -1);
    ASSERT_TRUE(kvelt::solveLinear(a, 2, x));
    EXPECT_DOUBLE_EQ(x[0], 1.0);
    EXPECT_DOUBLE_EQ(x[1], 2.0);

    // A zero right-hand side is a success with a zero solution.
    std::vector<double> z{2, 1, 0, 1, 3, 0};
    ASSERT_TRUE(kvelt::solveLinear(z, 2, x));
    EXPECT_EQ(x[0], 0.0);
    EXPECT_EQ(x[1], 0.0);

    // Singular (equal rows) and bad sizes fail and leave x as it was.
    std::vector<double> s{1, 2, 3, 2, 4, 6};
    x = {7, 7};
    EXPECT_FALSE(kvelt::solveLinear(s, 2, x));
    // n = 3 would need 12 values but only 6 are given, and n = 0 is refused as well. After all
    // three failures x still holds 7, 7.
    EXPECT_FALSE(kvelt::solveLinear(s, 3, x));
    EXPECT_FALSE(kvelt::solveLinear(s, 0, x));
    EXPECT_EQ(x, (std::vector<double>{7, 7}));
}

// A private runtime folder is never one another user could have prepared:
// a folder open to others, a symbolic link or a plain file in its place
// gives a fresh private folder, and the link's target is left alone.
TEST(Paths, PrivateRuntimeFolderRefusesWhatIsNotPrivate)
{
    test::TestEnv env;
    const QString tmp = env.root() + QStringLiteral("/tmp");
    ASSERT_TRUE(QDir().mkpath(tmp));
    // The expected folder is the given base plus kvelt-runtime- and the user id.
    const QString expected = tmp + QStringLiteral("/kvelt-runtime-") + QString::number(::getuid());
    const QByteArray path = QFile::encodeName(expected);
    // lstat reports on a link itself rather than its target, and only the permission bits are
    // kept.
    const auto mode = [](const QString &p) {
        struct stat st {};
        ::lstat(QFile::encodeName(p).constData(), &st);
        return st.st_mode & 0777;
    };

    // Made fresh, then reused while it stays private.
    bool fresh = true;
    // The first call makes the folder with mode 0700, and the second returns the same path.
    EXPECT_EQ(privateRuntimeDir(tmp, &fresh), expected);
    EXPECT_FALSE(fresh);
    EXPECT_EQ(mode(expected), 0700u);
    EXPECT_EQ(privateRuntimeDir(tmp, &fresh), expected);

    const QString elsewhere = env.root() + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const auto elsewhereMode = mode(elsewhere);
    const struct {
        const char *what;
        std::function<void()> prepare;
    } cases[] = {
        {"open to others", [&] { ::chmod(path.constData(), 0777); }},
        {"a symbolic link", [&] {
             QDir(expected).removeRecursively();
             ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), path.constData()), 0);
         }},
        {"a file", [&] {
             ::unlink(path.constData());
             QFile f(expected);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         }},
    };
    // The cases run in order on the same path: the chmod leaves the folder in place, the link case
    // removes the folder first, and the file case unlinks the link. Each case gets a new folder
    // named after the expected path plus '-', which is removed after the checks.
    for (const auto &c : cases) {
        c.prepare();
        const QString dir = privateRuntimeDir(tmp, &fresh);
        EXPECT_TRUE(fresh) << c.what;
        EXPECT_NE(dir, expected) << c.what;
        EXPECT_TRUE(dir.startsWith(expected + QLatin1Char('-'))) << c.what;
        EXPECT_EQ(mode(dir), 0700u) << c.what;
        QDir(dir).removeRecursively();
    }
    // An unchanged mode and an empty folder show that nothing was done through the link.
    EXPECT_EQ(mode(elsewhere), elsewhereMode); // never changed through the link
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
}

// Text dumps show integer fields as integers, whatever their size.
TEST(RecordLayout, TextDumpsPrintIntegersAsIntegers)
{
    // Each spec gives a name, an offset, a size and a kind, and the three fields fill the 16 bytes
    // exactly.
    static constexpr FieldSpec fields[] = {{"top", 0, 4, FieldKind::I32}, {"count", 4, 4, FieldKind::U32}, {"big", 8, 8, FieldKind::I64}};
    QByteArray raw(16, '\0');
    ByteWriter w(&raw);
    w.i32(100000);
    // 4000000000 is above the int32 maximum, so printing it unchanged shows that U32 is read as
    // unsigned.
    w.u32(4000000000u);
    w.i64(-123456789012345LL);
    EXPECT_EQ(layoutToText(raw, fields), QStringLiteral("top = 100000\ncount = 4000000000\nbig = -123456789012345\n"));
}
