// The same wall lets a forms source see its own layer and those below.
#include "base/ansi_text.h"
#include "forms/form.h"
