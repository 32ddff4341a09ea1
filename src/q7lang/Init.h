#pragma once
// The registrations of the Q7-program language: the handlers of the
// statement families, installed before any program runs (listed in
// src/init/Subsystems.cpp). Idempotent.

namespace kvelt::q7lang {

void init();

} // namespace kvelt::q7lang
