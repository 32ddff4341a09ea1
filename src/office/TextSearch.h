#pragma once
// Plain text search over paragraphs, as find-and-replace does it: case
// and whole-word matching, never across a paragraph's end.

#include <QString>
#include <functional>
#include <optional>

namespace kvelt::office {

struct SearchOptions {
    bool matchCase = false;
    // The characters around the match are not letters, digits or '_'.
    bool wholeWord = false;
};

struct TextMatch {
    int paragraph = 0;
    qsizetype from = 0, length = 0;
};

// The first match at or after (startParagraph, startOffset).
std::optional<TextMatch> findForward(const std::function<QString(int)> &paragraphText, int paragraphCount,
                                     int startParagraph, qsizetype startOffset, const QString &needle,
                                     const SearchOptions &options);

} // namespace kvelt::office
