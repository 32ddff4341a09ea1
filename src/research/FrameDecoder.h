#pragma once
// Decoding of run record frames into reading values: every frame becomes
// r + 4 32-bit integers, the four frame-header words unchanged and then one
// value per reading in value units (the graduated value x 10000, rounded by
// adding 0.5 and rounding down, after clamping to +-200000 physical units;
// NaN gives 0).
//
// The decoded frames live in a temporary file of the program's temporary
// folder ("Prl..."), mapped into memory and removed when the frames are
// released, or in heap memory.

#include "research/RunRecord.h"
#include "tools/Graduation.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace kvelt::research {

// Physical reading values are limited to +-200000 before they become value
// units (so every value fits 32 bits).
inline constexpr double kReadingLimit = 200000.0;

// A graduated value in value units: NaN 0, clamped to +-200000, x 10000,
// + 0.5, rounded down (symmetric: -1.0 gives -10000, not -9999).
std::int32_t readingValueUnits(double graduated);

// The robust mean of step-mode samples (at most 20 are used): up to 10
// passes of mean m and population standard deviation s; stop when m is 0
// or s / m is not above 0.01; otherwise every sample with |x - m| >= s
// becomes m. Returns the last m; *firstDeviation receives s of the first
// pass. The samples are used as work space.
double robustMean(std::span<double> samples, double *firstDeviation = nullptr);

// The decoded frames of one run record.
class DecodedFrames {
public:
    enum class Storage { Heap, Mapped };
    DecodedFrames();
    ~DecodedFrames();
    DecodedFrames(DecodedFrames &&) noexcept;
    DecodedFrames &operator=(DecodedFrames &&) noexcept;

    // Room for `frames` rows of `width` integers; a mapped file of the
    // program's temporary folder or heap memory. False when it cannot be
    // made (the caller reports 16663).
    bool allocate(std::int64_t frames, int width, Storage storage);
    void release();

    std::int64_t count() const { return m_count; }
    int width() const { return m_width; }
    bool mapped() const;
    QString tempPath() const;
    const std::int32_t *row(std::int64_t i) const { return m_data + i * m_width; }
    std::int32_t *row(std::int64_t i) { return m_data + i * m_width; }
    const std::int32_t *data() const { return m_data; }

private:
    struct Temp;
    std::unique_ptr<Temp> m_temp;
    std::vector<std::int32_t> m_heap;
    std::int32_t *m_data = nullptr;
    std::int64_t m_count = 0;
    int m_width = 0;
};

// The decoding plan of an assembly: for every reading the channel that
// feeds it, its second-argument reading and its graduation, prepared once.
class FrameDecoder {
public:
    // The assembly's references must be valid (RunRecordHead::referencesValid).
    explicit FrameDecoder(const RunRecordHead &head);
    int readings() const { return int(m_plans.size()); }
    int rowWidth() const { return readings() + kFrameHeaderWords; }
    // One frame of the record's frame width into one row of rowWidth().
    void decode(const char *frame, std::int32_t *row) const;
    // `count` frames; false when cancelled through `progress`. With
    // `releaseInput` the frames are a read-only file mapping whose decoded
    // pages are given back as the decoding goes.
    bool decodeAll(const char *frames, std::int64_t count, DecodedFrames &out, Progress *progress = nullptr,
                   bool releaseInput = false) const;

private:
    struct Plan {
        int channel = -1;   // absolute channel index; -1: no module feeds it
        int second = -1;    // absolute index of the second-argument reading
        tools::Graduator grad;
    };
    void decodeNormal(const char *frame, std::int32_t *row) const;
    void decodeStep(const char *frame, std::int32_t *row) const;

    std::vector<Plan> m_plans;
    int m_channels = 0;
    bool m_step = false;
    std::int64_t m_width = 0;
};

} // namespace kvelt::research
