#pragma once

#include <string>
#include <string_view>

namespace tallyvane {

// The web site named in the sign-in footnote: the host of the service's base URL as written (no
// scheme, no port), else the product's own web host, with one leading "www." dropped.
std::string signInSite(std::string_view baseURL);

}  // namespace tallyvane
