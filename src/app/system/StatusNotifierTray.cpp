#include "app/system/StatusNotifierTray.h"

// The interface's signals and meta-object are generated for this file.
