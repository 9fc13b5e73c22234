// The program's main routine and its shutdown routine.
#pragma once

#include <cstdint>

// Makes the process-wide objects, registers releaseGlobals, loads MainWindow
// and runs the message loop; returns 0 when the loop has ended.
int32_t programMain();

// Releases the process-wide objects; run by the forms runtime as an exit routine.
void releaseGlobals();
