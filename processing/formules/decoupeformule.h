// Cuts a user's formula into tokens separated by carriage returns.
#pragma once

#include <string>
#include <vector>

// The name characters of formulas (point, comma, blank and braces included, 48 Greek letters).
extern const char* const kCaracteresNom;

// Tokens (names with their index brackets, runs of "*-/+;", quoted texts, single other
// characters), each trimmed, joined by carriage returns (none after the last).
std::string DecoupeFormule(const std::string& formule);
// The same tokens as a list.
std::vector<std::string> DecoupeFormuleListe(const std::string& formule);

