#pragma once

#include "timers/ClientChoice.h"
#include "timers/ProjectChoice.h"

namespace tallyvane::testing {

// Clients and projects the start-timer tests choose among.
inline const ClientChoice acme{"c-acme", "Acme"};
inline const ClientChoice globex{"c-globex", "Globex"};
inline const ProjectChoice website{"p-website", "c-acme", "Website", "hourly"};
inline const ProjectChoice retainer{"p-retainer", "c-acme", "Retainer", "fixed"};

}  // namespace tallyvane::testing
