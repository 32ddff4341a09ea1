/*
 * Builds one process-wide set of font variants from a base font and hands it out by reference.
 * build() derives eight styled copies of the base, two fixed-pitch faces sized like it and the
 * line height, then replaces the stored set; instance() builds from the application font on first
 * use when build() has not run.
 */
#include "app/ui/SharedFonts.h"

#include <QApplication>
#include <QFontMetrics>

#include <optional>

namespace kvelt {
namespace {

std::optional<SharedFonts> &fonts()
{
    // Empty until build() stores a set; a later build overwrites it.
    static std::optional<SharedFonts> f;
    return f;
}

QFont styled(const QFont &base, bool bold, bool italic, bool underline)
{
    QFont f(base);
    // Weight, italic and underline are all set explicitly, so a bold or underlined base does not
    // carry over into the regular variant.
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    f.setItalic(italic);
    f.setUnderline(underline);
    return f;
}

QFont fixed(const QFont &base, const QString &family, bool bold)
{
    QFont f(family);
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    // pointSizeF() is -1 for a pixel-sized font, so a pixel size is copied as pixels and otherwise
    // the point size is copied.
    if (base.pixelSize() > 0)
        f.setPixelSize(base.pixelSize());
    else
        f.setPointSizeF(base.pointSizeF());
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    return f;
}

} // namespace

void SharedFonts::build(const QFont &dialogFont)
{
    SharedFonts s;
    s.regular = styled(dialogFont, false, false, false);
    s.italic = styled(dialogFont, false, true, false);
    s.italicUnderlined = styled(dialogFont, false, true, true);
    s.underlined = styled(dialogFont, false, false, true);
    s.bold = styled(dialogFont, true, false, false);
    s.boldUnderlined = styled(dialogFont, true, false, true);
    s.boldItalicUnderlined = styled(dialogFont, true, true, true);
    s.boldItalic = styled(dialogFont, true, true, false);
    // The metric twin of the classic fixed-pitch face, and a programmer's face.
    s.courier = fixed(dialogFont, QStringLiteral("Liberation Mono"), false);
    s.consolasBold = fixed(dialogFont, QStringLiteral("DejaVu Sans Mono"), true);
    const QFontMetrics m(s.regular);
    s.lineHeight = m.height() + m.leading();
    fonts() = s;
}

const SharedFonts &SharedFonts::instance()
{
    if (!fonts())
        build(QApplication::font());
    return *fonts();
}

} // namespace kvelt
