/*
 * Converts legacy ANSI records into the current fixed-size Unicode records, supplies localized
 * list texts for index fields, and renders records as JSON objects for dumps. Each fromLegacy
 * reads the legacy fields from a ByteReader in order and writes them with a ByteWriter into the
 * new record's raw bytes, widening names to UTF-16 and bytes to 32-bit words. The list texts map
 * an index onto a block of consecutive message numbers. The JSON functions emit both the decoded
 * bit fields and the raw words, and they describe the reserved bytes through the record's layout
 * table.
 */
#include "tools/ToolRecords.h"
#include "tools/ToolTexts.h"

#include <QJsonObject>

namespace kvelt::tools {

SDesTooW SDesTooW::fromLegacy(ByteReader &r, bool keepListedBitsOnly)
{
    SDesTooW t;
    const QString name = r.cp1251(36);
    // Reads 36 + 4 + 4 + 4 = 48 bytes of the 52-byte legacy tool. The word at 76 is never masked,
    // so the telemetry settings pass through whole.
    std::uint32_t w72 = r.u32();
    const std::uint32_t w76 = r.u32();
    std::uint32_t w80 = r.u32();
    if (keepListedBitsOnly) {
        w72 &= 0x003F9FFFu; // bits 0-8, 9-12, 15, 16-21
        w80 &= 0x0FFFFFFFu; // bits 0-8, 9-13, 14-22, 23-27
    }
    ByteWriter w(&t.m_raw);
    w.utf16(name, kNameUnits);
    w.u32(w72);
    w.u32(w76);
    w.u32(w80);
    return t;
}

SDesModW SDesModW::fromLegacy(ByteReader &r)
{
    SDesModW m;
    const QString name = r.cp1251(36);
    // Reads 36 + 1 + 1 + 4 = 42 bytes; the two count bytes are widened to whole words at 72 and
    // 76.
    const std::uint8_t readings = r.u8();
    const std::uint8_t channels = r.u8();
    const std::uint32_t w80 = r.u32();
    ByteWriter w(&m.m_raw);
    w.utf16(name, kNameUnits);
    w.u32(readings);
    w.u32(channels);
    w.u32(w80 & 0x03FF03FFu); // length bits 0-9, current bits 16-25
    return m;
}

SDesParW SDesParW::fromLegacy(ByteReader &r)
{
    SDesParW p;
    // Reads 4 + 1 + 1 + 4 = 10 bytes. The 4-byte mnemonic fills the 4-unit field, and the channel
    // byte is kept whole so the flag in bit 7 survives.
    const QString mnemonic = r.cp1251(4);
    const std::uint8_t channel = r.u8();
    const std::uint8_t second = r.u8();
    const std::uint32_t w16 = r.u32();
    ByteWriter w(&p.m_raw);
    w.utf16(mnemonic, kMnemonicUnits);
    w.u32(channel);          // bits 0-6 channel, bit 7 flag
    w.u32(second);           // bits 0-7
    w.u32(w16 & 0x00FF03FFu); // bits 0-9 and 16-23
    return p;
}

SDesChnW SDesChnW::fromLegacy(ByteReader &r)
{
    SDesChnW c;
    const std::uint32_t number = r.u8();
    const std::uint32_t computer = r.u8();
    const std::uint32_t unit = r.u8();
    ByteWriter w(&c.m_raw);
    // The three bytes are packed into one word: number in bits 0-7, computer handling in 8-15 and
    // unit handling in 16-23. Bytes 2, 5 and 1 give 0x00010502.
    w.u32(number | (computer << 8) | (unit << 16));
    return c;
}

namespace {

QString listText(int base, int count, int index, Language lang)
{
    // Indices outside 0..count-1 give their own number; a no-supply tool with telemetry 13 and a
    // count of 13 shows "13".
    if (index < 0 || index >= count)
        return QString::number(index);
    return msg(base + index, lang);
}

} // namespace

// The one-argument forms use the interface language.
QString telemetryName(int index) { return telemetryName(index, interfaceLanguage()); }
QString telemetryName(int index, Language lang) { return listText(ToolMsg::TelemetryBase, kTelemetryCount, index, lang); }
QString computerHandlingName(int index) { return computerHandlingName(index, interfaceLanguage()); }
QString computerHandlingName(int index, Language lang)
{
    return listText(ToolMsg::ComputerHandlingBase, kComputerHandlingCount, index, lang);
}
QString unitHandlingName(int index) { return unitHandlingName(index, interfaceLanguage()); }
QString unitHandlingName(int index, Language lang) { return listText(ToolMsg::UnitHandlingBase, kUnitHandlingCount, index, lang); }

QJsonObject toolToJson(const SDesTooW &t)
{
    QJsonObject o;
    o.insert(QStringLiteral("name"), t.name());
    o.insert(QStringLiteral("voltage"), t.voltage());
    o.insert(QStringLiteral("telemetry"), t.telemetry());
    o.insert(QStringLiteral("telemetryName"), telemetryName(t.telemetry()));
    o.insert(QStringLiteral("polarity"), t.negativePolarity() ? QStringLiteral("-") : QStringLiteral("+"));
    o.insert(QStringLiteral("moduleCount"), t.moduleCount());
    // Written as eight hex digits with leading zeros, so 31 becomes "0x0000001f".
    o.insert(QStringLiteral("telemetrySettings"), QStringLiteral("0x%1").arg(t.telemetrySettings(), 8, 16, QLatin1Char('0')));
    // A raw threshold of 250 is reported as 50.0 percent. Gains go through the accessors, so a
    // stored 0 shows as 1.
    o.insert(QStringLiteral("thresholdNegPercent"), double(t.thresholdNegRaw()) / 5.0);
    o.insert(QStringLiteral("gainNeg"), t.gainNeg());
    o.insert(QStringLiteral("thresholdPosPercent"), double(t.thresholdPosRaw()) / 5.0);
    o.insert(QStringLiteral("gainPos"), t.gainPos());
    // Entry 4 of the tool layout is the reserved range at 84..135.
    o.insert(QStringLiteral("reserved"), fieldToJson(t.raw(), kSDesTooWLayout[4]));
    return o;
}

QJsonObject moduleToJson(const SDesModW &m)
{
    QJsonObject o;
    o.insert(QStringLiteral("name"), m.name());
    o.insert(QStringLiteral("readingCount"), m.readingCount());
    o.insert(QStringLiteral("channelCount"), m.channelCount());
    o.insert(QStringLiteral("lengthCm"), m.length());
    o.insert(QStringLiteral("currentMa"), m.current());
    // Raw words are widened to qint64 so that 32-bit values above the int range keep their value
    // in JSON.
    o.insert(QStringLiteral("word72"), qint64(m.word(72)));
    o.insert(QStringLiteral("word76"), qint64(m.word(76)));
    o.insert(QStringLiteral("word80"), qint64(m.word(80)));
    o.insert(QStringLiteral("reserved"), fieldToJson(m.raw(), kSDesModWLayout[4]));
    return o;
}

QJsonObject readingToJson(const SDesParW &p)
{
    QJsonObject o;
    o.insert(QStringLiteral("mnemonic"), p.mnemonic());
    o.insert(QStringLiteral("basicChannel"), p.basicChannel());
    o.insert(QStringLiteral("flag"), p.flag());
    o.insert(QStringLiteral("additional"), p.additional());
    o.insert(QStringLiteral("measurePointCm"), p.measurePoint());
    o.insert(QStringLiteral("bits16to23"), p.preservedBits());
    o.insert(QStringLiteral("word8"), qint64(p.word(8)));
    o.insert(QStringLiteral("word12"), qint64(p.word(12)));
    o.insert(QStringLiteral("word16"), qint64(p.word(16)));
    o.insert(QStringLiteral("reserved"), fieldToJson(p.raw(), kSDesParWLayout[4]));
    return o;
}

QJsonObject channelToJson(const SDesChnW &c)
{
    QJsonObject o;
    o.insert(QStringLiteral("number"), c.number());
    o.insert(QStringLiteral("computerHandling"), c.computerHandling());
    o.insert(QStringLiteral("computerHandlingName"), computerHandlingName(c.computerHandling()));
    o.insert(QStringLiteral("unitHandling"), c.unitHandling());
    o.insert(QStringLiteral("unitHandlingName"), unitHandlingName(c.unitHandling()));
    o.insert(QStringLiteral("word0"), qint64(c.word(0)));
    // Entry 1 of the channel layout is the reserved range at 4..15.
    o.insert(QStringLiteral("reserved"), fieldToJson(c.raw(), kSDesChnWLayout[1]));
    return o;
}

} // namespace kvelt::tools
