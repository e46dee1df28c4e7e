// The preview's access token: 128 bits from the system's random source.
#pragma once

#include <string>

namespace zorvex {

// 32 lower-case hex digits of getrandom(2); empty when the system gives no random bytes.
std::string new_preview_token();

// Compares a request's token with the run's in time that does not depend on where they
// differ.
bool token_matches(const std::string& given, const std::string& token);

}  // namespace zorvex
