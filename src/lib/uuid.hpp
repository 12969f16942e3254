#pragma once

#include <string>

namespace kavelo {

// A random UUID of version 4 as lowercase hyphenated text (36 characters).
std::string new_uuid_v4();

}  // namespace kavelo
