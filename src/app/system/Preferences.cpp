#include "app/system/Preferences.h"

// The meta-object of the interface (its changed signal) is generated next to this file.
