// Painted weathering of a wall or building.
#pragma once

namespace muros::desgaste {

// Stands in for the weathering record until the painted layers arrive: it holds nothing, so every
// wall is clean and all records are equal.
struct Desgaste {
    bool operator==(const Desgaste&) const = default;
};

} // namespace muros::desgaste
