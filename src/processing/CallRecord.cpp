/*
 * Reads and writes the fields packed into a method call's m_word (index, base points, parameter
 * count and group) through bitsOf and withBits, each with its own bit range.
 */
#include "processing/CallRecord.h"

#include "base/Bytes.h"

namespace kvelt::processing {

int SMetInGrph::index() const { return int(bitsOf(m_word, kIndexLo, kIndexHi)); }
int SMetInGrph::basePoints() const { return int(bitsOf(m_word, kBaseLo, kBaseHi)); }
int SMetInGrph::paramCount() const { return int(bitsOf(m_word, kCountLo, kCountHi)); }
// A set group bit means two-curve and a clear one means one-curve; setGroup clears it for any
// group other than two-curve.
int SMetInGrph::group() const { return bitsOf(m_word, kGroupBit, kGroupBit) ? kGroupTwoCurve : kGroupOneCurve; }

void SMetInGrph::setIndex(int index) { m_word = withBits(m_word, kIndexLo, kIndexHi, std::uint32_t(index)); }
void SMetInGrph::setBasePoints(int points) { m_word = withBits(m_word, kBaseLo, kBaseHi, std::uint32_t(points)); }
void SMetInGrph::setParamCount(int count) { m_word = withBits(m_word, kCountLo, kCountHi, std::uint32_t(count)); }
void SMetInGrph::setGroup(int group) { m_word = withBits(m_word, kGroupBit, kGroupBit, group == kGroupTwoCurve ? 1u : 0u); }

} // namespace kvelt::processing
