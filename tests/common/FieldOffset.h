#pragma once
// Where a field lies in a record, taken from the record's layout table, so
// a test that damages or inspects raw bytes names the field rather than
// repeating its offset.

#include "base/RecordLayout.h"

#include <gtest/gtest.h>

#include <span>
#include <string_view>

namespace kvelt::test {

inline int fieldOffset(std::span<const FieldSpec> layout, std::string_view name)
{
    for (const FieldSpec &f : layout)
        if (name == f.name)
            return int(f.offset);
    ADD_FAILURE() << "no field " << name << " in the layout";
    return 0;
}

inline int fieldSize(std::span<const FieldSpec> layout, std::string_view name)
{
    for (const FieldSpec &f : layout)
        if (name == f.name)
            return int(f.size);
    ADD_FAILURE() << "no field " << name << " in the layout";
    return 0;
}

} // namespace kvelt::test
