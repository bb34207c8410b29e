// Error raised by the object XML serializer and the block files.
#pragma once

#include <stdexcept>
#include <string>

class EErreurXML : public std::runtime_error {
public:
    explicit EErreurXML(const std::string& message) : std::runtime_error(message) {}
};
