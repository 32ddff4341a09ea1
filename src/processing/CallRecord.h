#pragma once
// The call record SMetInGrph: one processing method chosen together with its
// parameter values, as a Microprogram keeps it and as a `$` call of a
// Q7-program builds it.
//
// Call word:
//   bits  0-7   method index within its group
//   bits  8-15  zero
//   bits 16-23  processing base as a point count (3..255), set by prepareCall
//   bits 24-27  zero
//   bits 28-30  parameter count (0..5), copied from the method's descriptor
//   bit  31     group: 0 = one-curve method, 1 = two-curve method
// The parameter values (float32) are owned by the record.

#include <cstdint>
#include <vector>

namespace kvelt::processing {

// The two groups of the method table: one-curve methods and two-curve
// methods (the second curve is only read).
inline constexpr int kGroupOneCurve = 1;
inline constexpr int kGroupTwoCurve = 2;

// A method by its group (1 or 2) and its index within the group (from 0).
struct MethodId {
    int group = kGroupOneCurve;
    int index = 0;
    friend bool operator==(const MethodId &, const MethodId &) = default;
};

class SMetInGrph {
public:
    // Bit fields of the call word.
    static constexpr int kIndexLo = 0, kIndexHi = 7;
    static constexpr int kBaseLo = 16, kBaseHi = 23;
    static constexpr int kCountLo = 28, kCountHi = 30;
    static constexpr int kGroupBit = 31;

    SMetInGrph() = default;
    explicit SMetInGrph(std::uint32_t word, std::vector<float> values = {}) : params(std::move(values)), m_word(word) {}

    std::uint32_t word() const { return m_word; }
    void setWord(std::uint32_t w) { m_word = w; }

    int index() const;
    int basePoints() const;
    int paramCount() const;
    // 1 for a one-curve method, 2 for a two-curve method.
    int group() const;
    MethodId method() const { return {group(), index()}; }

    void setIndex(int index);
    void setBasePoints(int points);
    void setParamCount(int count);
    void setGroup(int group);

    // The parameter values in table order (paramCount() of them once
    // prepared); a "basis" value reads as converted (1.0 becomes 1.1).
    std::vector<float> params;

    friend bool operator==(const SMetInGrph &, const SMetInGrph &) = default;

private:
    std::uint32_t m_word = 0;
};

} // namespace kvelt::processing
