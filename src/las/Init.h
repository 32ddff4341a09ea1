#pragma once
// What the LAS exchange brings at start: the default header blank of the
// export, installed into the program data folder when it is missing.

namespace kvelt::las {

void init();

} // namespace kvelt::las
