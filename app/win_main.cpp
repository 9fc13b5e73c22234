// The entry point: the forms runtime starts, runs the main routine and, when
// the message loop has ended, the exit routines.
#include <windows.h>

#include "app/program_main.h"
#include "desktop/single_instance.h"
#include "forms/runtime.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // A later start hands its argument to the running one and ends here,
  // before anything of its own starts.
  if (desktop::handOverToFirstInstance()) return 0;
  forms::initialise();
  int32_t result = programMain();
  forms::runExitRoutines();
  return result;
}
