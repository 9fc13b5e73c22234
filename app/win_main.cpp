// The entry point: the forms runtime starts, runs the main routine and, when
// the message loop has ended, the exit routines.
#include <windows.h>

#include "app/program_main.h"
#include "forms/runtime.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  forms::initialise();
  int32_t result = programMain();
  forms::runExitRoutines();
  return result;
}
