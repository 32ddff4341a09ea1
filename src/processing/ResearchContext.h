#pragma once
// What the methods read from a Research: the perforation intervals of its
// information record (all ten slots, in order; a slot is a valid interval
// when its top is less than its bottom).

#include "processing/Methods.h"

namespace kvelt::research {
class ResearchInfo;
}

namespace kvelt::processing {

MethodContext contextOfResearch(const research::ResearchInfo &info);

} // namespace kvelt::processing
