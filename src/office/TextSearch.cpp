/*
 * Finds the first occurrence of a needle in a list of paragraphs that a callback hands over one at
 * a time, starting from a given paragraph and offset. findIn searches one paragraph. When
 * whole-word matching rejects a hit, it searches again from one character further on. findForward
 * goes through the paragraphs in order and uses the start offset only in the first of them.
 */
#include "office/TextSearch.h"

namespace kvelt::office {

namespace {
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

std::optional<qsizetype> findIn(const QString &text, qsizetype from, const QString &needle, const SearchOptions &o)
{
    const Qt::CaseSensitivity cs = o.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (qsizetype at = text.indexOf(needle, from, cs); at >= 0; at = text.indexOf(needle, at + 1, cs)) {
        if (!o.wholeWord)
            return at;
        const qsizetype end = at + needle.size();
        const bool before = at == 0 || !isWordChar(text[at - 1]);
        const bool after = end >= text.size() || !isWordChar(text[end]);
        if (before && after)
            return at;
    }
    return std::nullopt;
}
} // namespace

std::optional<TextMatch> findForward(const std::function<QString(int)> &paragraphText, int paragraphCount,
                                     int startParagraph, qsizetype startOffset, const QString &needle,
                                     const SearchOptions &options)
{
    if (needle.isEmpty() || startParagraph < 0)
        return std::nullopt;
    for (int p = startParagraph; p < paragraphCount; ++p) {
        const QString text = paragraphText(p);
        const qsizetype from = p == startParagraph ? startOffset : 0;
        // An offset past the paragraph's end skips the paragraph. An offset equal to its size
        // still searches, and finds nothing.
        if (from > text.size())
            continue;
        if (const std::optional<qsizetype> at = findIn(text, from, needle, options))
            return TextMatch{p, *at, needle.size()};
    }
    return std::nullopt;
}

} // namespace kvelt::office
