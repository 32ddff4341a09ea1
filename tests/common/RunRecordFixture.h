#pragma once
// A small run record for tests: one tool "PT" with one module "M" of two
// channels and four readings with known graduations:
//   0 GR   channel 0, piecewise linear (0, 0) (100, 10): g = x / 10
//   1 TEM  channel 1, no points (g = x), measuring point 20 cm
//   2 PRS  channel 0, two-code with reading 2 (TEM): s = 1 + 2a + 3b
//   3 LMM  channel 1, no points

#include "research/AssemblyBuild.h"
#include "research/RunRecord.h"

#include <QByteArray>
#include <QtEndian>
#include <bit>
#include <initializer_list>

namespace kvelt::test {

inline tools::Tool sampleTool()
{
    tools::Tool t;
    t.rec.setName(QStringLiteral("PT"));
    t.rec.setModuleCount(1);
    tools::Module m;
    m.rec.setName(QStringLiteral("M"));
    for (int c = 0; c < 2; ++c) {
        tools::SDesChnW ch;
        ch.setNumber(c + 1);
        m.channels.push_back(ch);
    }
    const struct {
        const char *mnemonic;
        int channel, additional, point;
    } readings[] = {{"GR", 0, 0, 0}, {"TEM", 1, 0, 20}, {"PRS", 0, 2, 0}, {"LMM", 1, 0, 0}};
    for (const auto &r : readings) {
        tools::SDesParW p;
        p.setMnemonic(QString::fromLatin1(r.mnemonic));
        p.setBasicChannel(r.channel);
        p.setAdditional(r.additional);
        p.setMeasurePoint(r.point);
        m.readings.push_back(p);
    }
    t.modules.push_back(m);
    return t;
}

inline research::Assembly sampleAssembly()
{
    research::Assembly a = research::buildAssembly(sampleTool(), 0, {0}, {QStringLiteral("017a")});
    tools::SGradBlock gr;
    gr.setPoint(0, {0, 0, 0, 0});
    gr.setPoint(1, {10, 0, 100, 0});
    gr.setPointCount(2);
    gr.setMethod(int(tools::GradMethod::Linear));
    tools::computeCoefficients(gr, false);
    a.readings[0].setGradBlock(gr);
    tools::SGradBlock prs; // s = 1 + 2a + 3b through (0,0) (1,0) (0,1)
    prs.setPoint(0, {1, 0, 0, 0});
    prs.setPoint(1, {3, 0, 1, 0});
    prs.setPoint(2, {4, 0, 0, 1});
    prs.setPointCount(3);
    tools::computeCoefficients(prs, true);
    a.readings[2].setGradBlock(prs);
    return a;
}

inline research::RunRecordHead sampleHead(int runType, std::int32_t startOffset = 3725)
{
    research::RunRecordHead h;
    h.log.setStartOffset(startOffset);
    h.log.setRunType(runType);
    h.log.setFlags(h.log.flags() | research::SInfoLog::kRecorded);
    h.assembly = sampleAssembly();
    research::SINF_CRVW e;
    e.setName(QStringLiteral("Гамма"));
    e.setMnemonic(QStringLiteral("GR"));
    e.setLeft(1);
    e.setWidth(1);
    h.view.entries.push_back(e);
    h.view.fitHeaderToEntries();
    return h;
}

inline void appendWord(QByteArray &b, std::uint32_t v)
{
    char w[4];
    qToLittleEndian<quint32>(v, w);
    b.append(w, 4);
}

// A normal frame: header words and channel values.
inline QByteArray frame(std::int32_t depth, std::int32_t time, std::int32_t mark, std::int32_t nat,
                        std::initializer_list<float> channels)
{
    QByteArray b;
    for (std::int32_t w : {depth, time, mark, nat})
        appendWord(b, std::uint32_t(w));
    for (float c : channels)
        appendWord(b, std::bit_cast<std::uint32_t>(c));
    return b;
}

} // namespace kvelt::test
