#pragma once
// The registrations of the Q7-program language: the handlers of the
// statement families. Called once at start by the program, kvelt-cli and the
// test mains, before any program runs.

namespace kvelt::q7lang {

void init();

} // namespace kvelt::q7lang
