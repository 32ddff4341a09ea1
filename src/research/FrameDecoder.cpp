/*
 * Turns raw run-record frames into rows of 32-bit reading values and holds those rows. The
 * FrameDecoder constructor resolves, once per assembly, a Plan for each reading: its absolute
 * channel, its optional second-argument reading and its graduation. decode copies the header words
 * and then takes either the normal path, with one float per channel, or the step path, which
 * averages a block of samples through robustMean. Both paths pass each value through
 * readingValueUnits. The caller allocates DecodedFrames (heap vector or mapped temporary file)
 * before decodeAll writes row(i) for each frame.
 */
#include "research/FrameDecoder.h"

#include "base/Paths.h"
#include "base/UserInteraction.h"

#include <QDir>
#include <QTemporaryFile>
#include <QtEndian>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace kvelt::research {

// Clamping first keeps the product inside int32: 200000 x 10000 = 2e9 < 2^31 - 1. For example,
// 1.23456 gives floor(12346.1) = 12346.
std::int32_t readingValueUnits(double v)
{
    // NaN passes std::clamp unchanged and has no integer value, so it becomes 0 before the
    // conversion.
    if (std::isnan(v))
        return 0;
    v = std::clamp(v, -kReadingLimit, kReadingLimit);
    return std::int32_t(std::floor(v * 10000.0 + 0.5));
}

double robustMean(std::span<double> x, double *firstDeviation)
{
    // Only the first kStepSamples values count, and n stays fixed at that count over every pass.
    if (x.size() > size_t(kStepSamples))
        x = x.first(size_t(kStepSamples));
    const double n = double(x.size());
    double m = 0.0;
    if (firstDeviation)
        *firstDeviation = 0.0;
    if (x.empty())
        return 0.0;
    for (int pass = 0; pass < 10; ++pass) {
        double sum = 0.0;
        for (double v : x)
            sum += v;
        m = sum / n;
        double sq = 0.0;
        for (double v : x)
            sq += (v - m) * (v - m);
        const double s = std::sqrt(sq / n);
        if (pass == 0 && firstDeviation)
            *firstDeviation = s;
        // This test also keeps s / m from dividing by zero. A negative mean gives a negative
        // ratio, so the loop ends after one pass. Example: 10, 10, 10, 13 give m = 10.75, s ≈ 1.30
        // and a ratio of 0.12, so 13 becomes 10.75 and the next pass gives m ≈ 10.19.
        if (m == 0.0 || !(s / m > 0.01))
            break;
        // Replaced samples still count in n, so each later mean is pulled toward the previous one.
        for (double &v : x)
            if (std::fabs(v - m) >= s)
                v = m;
    }
    return m;
}

// ---------------------------------------------------------------- storage

struct DecodedFrames::Temp {
    QTemporaryFile file;
    uchar *map = nullptr;
};

DecodedFrames::DecodedFrames() = default;
DecodedFrames::~DecodedFrames() { release(); }
DecodedFrames::DecodedFrames(DecodedFrames &&o) noexcept { *this = std::move(o); }

// m_data stays valid after the move: the moved vector hands over its buffer, and the mapping
// belongs to the moved Temp.
DecodedFrames &DecodedFrames::operator=(DecodedFrames &&o) noexcept
{
    if (this != &o) {
        release();
        m_temp = std::move(o.m_temp);
        m_heap = std::move(o.m_heap);
        m_data = o.m_data;
        m_count = o.m_count;
        m_width = o.m_width;
        o.m_data = nullptr;
        o.m_count = 0;
        o.m_width = 0;
    }
    return *this;
}

void DecodedFrames::release()
{
    if (m_temp) {
        // The view is unmapped before the file is closed.
        if (m_temp->map)
            m_temp->file.unmap(m_temp->map);
        m_temp->file.close();
        m_temp.reset(); // removes the file
    }
    m_heap = {};
    m_data = nullptr;
    m_count = 0;
    m_width = 0;
}

// Existing storage is dropped first, so a failed call leaves the object empty. For example, 1000
// frames of width 12 make 12000 cells, which is a 48000-byte file. An empty request takes the heap
// path, so zero bytes are never mapped. On a mapped-path failure the local Temp dies and its file
// goes with it.
bool DecodedFrames::allocate(std::int64_t frames, int width, Storage storage)
{
    release();
    if (frames < 0 || width <= 0)
        return false;
    const std::int64_t cells = frames * width;
    if (storage == Storage::Heap || cells == 0) {
        if (std::uint64_t(cells) > m_heap.max_size())
            return false;
        try {
            m_heap.assign(size_t(cells), 0);
        } catch (const std::bad_alloc &) {
            return false;
        }
        m_data = m_heap.data();
    } else {
        auto temp = std::make_unique<Temp>();
        QDir().mkpath(tempDir());
        temp->file.setFileTemplate(joinPath(tempDir(), QStringLiteral("PrlXXXXXX")));
        if (!temp->file.open() || !temp->file.resize(cells * 4))
            return false;
        temp->map = temp->file.map(0, cells * 4);
        if (!temp->map)
            return false;
        m_data = reinterpret_cast<std::int32_t *>(temp->map);
        m_temp = std::move(temp);
    }
    m_count = frames;
    m_width = width;
    return true;
}

bool DecodedFrames::mapped() const { return m_temp != nullptr; }

QString DecodedFrames::tempPath() const { return m_temp ? m_temp->file.fileName() : QString(); }

// ---------------------------------------------------------------- decoding

namespace {

inline float floatAt(const char *p)
{
    return std::bit_cast<float>(qFromLittleEndian<quint32>(p));
}

} // namespace

// A reading outside every module keeps channel -1 and decodes as 0. secondReading is 1-based
// within its module: with firstReading 5, k = 2 is absolute reading 6, and k <= 0 means a
// one-argument graduation.
FrameDecoder::FrameDecoder(const RunRecordHead &head)
    : m_channels(int(head.assembly.channels.size())), m_step(head.stepMode()), m_width(head.frameWidth())
{
    const std::vector<SDesParSW> &readings = head.assembly.readings;
    m_plans.resize(readings.size());
    for (const SDesModSW &m : head.assembly.modules) {
        const int fr = m.firstReading(), fc = m.firstChannel(), nr = m.readingCount();
        for (int p = fr; p < fr + nr; ++p) {
            const SDesParSW &reading = readings[size_t(p)];
            Plan &plan = m_plans[size_t(p)];
            plan.channel = fc + reading.channelNumber();
            const int k = reading.secondReading();
            plan.second = k > 0 ? fr + k - 1 : -1;
            plan.grad = tools::Graduator(reading.gradBlock(), k > 0);
        }
    }
}

void FrameDecoder::decode(const char *frame, std::int32_t *row) const
{
    for (int w = 0; w < kFrameHeaderWords; ++w)
        row[w] = qFromLittleEndian<qint32>(frame + 4 * w);
    if (m_step)
        decodeStep(frame + kFrameHeaderBytes, row + kFrameHeaderWords);
    else
        decodeNormal(frame + kFrameHeaderBytes, row + kFrameHeaderWords);
}

// All raw inputs are gathered first, so a two-argument graduation gets the other reading's raw
// channel value whatever their order. The reading count must fit in input.
void FrameDecoder::decodeNormal(const char *channels, std::int32_t *values) const
{
    std::array<double, kMaxAssemblyReadings> input;
    const size_t r = m_plans.size();
    for (size_t i = 0; i < r; ++i) {
        const int c = m_plans[i].channel;
        input[i] = c >= 0 ? double(floatAt(channels + 4 * c)) : 0.0;
    }
    for (size_t i = 0; i < r; ++i) {
        const Plan &p = m_plans[i];
        if (p.channel < 0) {
            values[i] = 0;
            continue;
        }
        const double v = p.second >= 0 ? p.grad.two(input[i], input[size_t(p.second)]) : p.grad.one(input[i]);
        values[i] = readingValueUnits(v);
    }
}

// Sample blocks lie one per reading, at kStepBlockBytes x i. Samples run until the first exact
// 0.0f or until kStepSamples. With 4 or fewer samples the value stays 0.
void FrameDecoder::decodeStep(const char *blocks, std::int32_t *values) const
{
    const size_t r = m_plans.size();
    std::array<double, kStepSamples> graduated;
    for (size_t i = 0; i < r; ++i) {
        const Plan &p = m_plans[i];
        values[i] = 0;
        if (p.channel < 0)
            continue;
        const char *own = blocks + kStepBlockBytes * i;
        const char *other = p.second >= 0 ? blocks + kStepBlockBytes * size_t(p.second) : nullptr;
        int taken = 0;
        while (taken < kStepSamples && floatAt(own + 4 * taken) != 0.0f)
            ++taken;
        if (taken <= 4)
            continue;
        for (int k = 0; k < taken; ++k) {
            const double a = floatAt(own + 4 * k);
            graduated[size_t(k)] = other ? p.grad.two(a, floatAt(other + 4 * k)) : p.grad.one(a);
        }
        values[i] = readingValueUnits(robustMean(std::span<double>(graduated.data(), size_t(taken))));
    }
}

// m_width is the frame width in bytes, not the row width. out must already hold count rows of
// rowWidth(). Cancellation is checked every 65536 frames.
bool FrameDecoder::decodeAll(const char *frames, std::int64_t count, DecodedFrames &out, Progress *progress,
                             bool releaseInput) const
{
    constexpr std::int64_t kChunk = 1 << 16;
    const std::uintptr_t page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    // Start at the page boundary at or after frames. done rounds down, so only whole pages that
    // are already decoded are released. With 4096-byte pages, frames at 0x10010 and frame i at
    // 0x30500 release 0x11000..0x30000.
    std::uintptr_t released = (std::uintptr_t(frames) + page - 1) / page * page;
    if (progress)
        progress->setRange(count);
    for (std::int64_t i = 0; i < count; ++i) {
        if (i % kChunk == 0) {
            if (progress) {
                progress->setValue(i);
                if (progress->cancelled())
                    return false;
            }
            // The frames already decoded leave memory (a mapped file's pages
            // are read again if ever needed), so a large record costs about
            // one copy of its decoded frames.
            const std::uintptr_t done = std::uintptr_t(frames + i * m_width) / page * page;
            if (releaseInput && done > released) {
                ::madvise(reinterpret_cast<void *>(released), done - released, MADV_DONTNEED);
                released = done;
            }
        }
        decode(frames + i * m_width, out.row(i));
    }
    if (progress)
        progress->setValue(count);
    return true;
}

} // namespace kvelt::research
