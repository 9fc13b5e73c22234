// A forms source that includes a header of a layer above forms. The layer's
// header wall must make this fail to compile.
#include "app/startup.h"
