// The fake lives in the header; this file gives its meta-object a home in the library.
#include "support/app/FakeNetworkMonitor.h"
