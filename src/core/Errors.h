#pragma once

#include <stdexcept>
#include <string>

// The one error a load throws when a document or file breaks the structure its readers need.
// Its text is shown to the user as it stands, so it says what is wrong and where.
class ELoadError : public std::runtime_error {
public:
    explicit ELoadError(const std::string& message) : std::runtime_error(message) {}
};

// A save that could not be completed; the file it would have replaced is left as it was.
class ESaveError : public std::runtime_error {
public:
    explicit ESaveError(const std::string& message) : std::runtime_error(message) {}
};
