#pragma once
// The program's shared fonts, built once at start from the font of the
// program's dialogs and kept for the whole run. Dialogs and views take their
// emphasised texts from them (the Research and Run names of the Plotting
// information dialog are in the bold font, for example).

#include <QFont>

namespace kvelt {

struct SharedFonts {
    QFont regular;
    QFont italic;
    QFont italicUnderlined;
    QFont underlined;
    QFont bold;                // weight 700
    QFont boldUnderlined;
    QFont boldItalicUnderlined;
    QFont boldItalic;
    QFont courier;             // fixed pitch, regular, the dialog font's height
    QFont consolasBold;        // fixed pitch, bold, the dialog font's height
    int lineHeight = 0;        // text line height of the dialog font (leading included)

    // Builds the set from the dialog font (start-up).
    static void build(const QFont &dialogFont);
    // The set built at start (built from the application font when asked
    // before).
    static const SharedFonts &instance();
};

} // namespace kvelt
