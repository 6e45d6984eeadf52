#pragma once

#include <stdexcept>
#include <string>

namespace spreadsheet {

// Every failing automation call throws this type, with a message a person can read.
// The merges' tolerant regions catch exactly this type.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

} // namespace spreadsheet
