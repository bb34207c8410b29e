// Helpers shared by the numeric kernel tests.
#pragma once

#include "../chemins_construction.h"
#include "shared/safecall.h"

#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

inline constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The message of the error raised by f, empty when none is raised.
template <class F> std::string MessageLeve(F&& f) {
    try {
        f();
    } catch (const EOleSysError& e) {
        return e.what();
    }
    return {};
}

// Lines of a reference file of tests/processing/data, without the comment lines.
inline std::vector<std::string> LignesReference(const std::string& nom) {
    std::ifstream f(std::string(CheminSource()) + "/tests/processing/data/" + nom);
    std::vector<std::string> lignes;
    std::string ligne;
    while (std::getline(f, ligne))
        if (!ligne.empty() && ligne[0] != '#') lignes.push_back(ligne);
    return lignes;
}

inline std::vector<double> Nombres(const std::string& ligne, size_t sauter = 0) {
    std::istringstream in(ligne);
    std::string mot;
    std::vector<double> r;
    for (size_t i = 0; in >> mot; ++i)
        if (i >= sauter) r.push_back(std::stod(mot));
    return r;
}
