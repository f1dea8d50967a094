// The interface lives in the header; this file gives its meta-object a home in the library.
#include "app/system/NetworkMonitor.h"
