#pragma once
// Numbered user-visible texts. The tables live in resources/strings as
// "<subsystem>.<en|ru>.txt" files, one "NUMBER<TAB>text" line each (C-style
// escapes \n \t \\ \"; '#' starts a comment line). The texts are used as
// they stand, with printf-style arguments.

#include <QString>
#include <QVariant>
#include <initializer_list>

namespace kvelt {

enum class Language { English = 9, Russian = 25 };

void setInterfaceLanguage(Language lang);
Language interfaceLanguage();
inline bool englishInterface() { return interfaceLanguage() == Language::English; }

// The text of number `id` in the interface language (or in `lang`); an
// unknown number gives "#<id>" so a missing text is visible, never empty.
QString msg(int id);
QString msg(int id, Language lang);
bool hasMsg(int id, Language lang);
// All numbers known in a language (for checks of the tables).
QList<int> msgIds(Language lang);

// printf-style formatting of a numbered text: %s %d %i %u %x %X %c %f %g
// %e with flags, width and precision; '%%'. Numbers use '.' whatever the
// locale. Missing arguments format as empty.
QString formatText(const QString &format, std::initializer_list<QVariant> args);
QString msgf(int id, std::initializer_list<QVariant> args);

// The system's composed texts.
// "ATTENTION!!!   " + text + "\n\nDo you really intend to do this?"
QString confirmationText(const QString &text);
// "ATTENTION!!!   " + text
QString attentionText(const QString &text);
// "The command cannot be executed, because\n\n" + reason
QString refusalText(const QString &reason);

// Message numbers used across subsystems.
namespace MsgId {
inline constexpr int Attention = 57089;
inline constexpr int DoYouReally = 57090;
inline constexpr int FileNotCreated = 56900;
inline constexpr int FileInvalid = 56902;
inline constexpr int FileNotAvailable = 56903;
inline constexpr int NameEmpty = 56578;
inline constexpr int NameInvalidChars = 56577;
inline constexpr int CommandRefused = 57091;
inline constexpr int OnlyOneInstance = 56833;
} // namespace MsgId

} // namespace kvelt
