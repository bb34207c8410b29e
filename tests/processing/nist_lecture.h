// Reading of NIST's nonlinear regression files (data/nist): starts, certified values and data.
#pragma once

#include "../chemins_construction.h"
#include "processing/modelisation/supportfit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The first four vectors run in parallel, one entry per parameter in file order. The rounding
// half-units likewise match the points of the data curve index by index.
struct ProblemeNIST {
    std::vector<double> depart1, depart2, certifie, ecartCertifie;
    double sommeCarres = 0;
    TCourbeFit donnees;
    // Half a unit of the last digit written of every ordinate.
    std::vector<double> arrondiY;
};

// Half a unit of the last digit of a number written in decimal (with or without exponent).
double DemiUnite(const std::string& texte) {
    // Without an exponent, e is npos and the mantissa is the whole text. Trailing zeros count as
    // written digits: "2.50e-3" has 2 decimals and exponent -3, giving 0.5 × 10^-5, and "120"
    // gives 0.5.
    const size_t e = texte.find_first_of("eE");
    const std::string mantisse = texte.substr(0, e);
    const int exposant = e == std::string::npos ? 0 : std::stoi(texte.substr(e + 1));
    const size_t point = mantisse.find('.');
    const int decimales = point == std::string::npos ? 0 : static_cast<int>(mantisse.size() - point - 1);
    return 0.5 * std::pow(10.0, exposant - decimales);
}

ProblemeNIST Lit(const std::string& nom) {
    ProblemeNIST p;
    std::ifstream f(std::string(CheminSource()) + "/tests/processing/data/nist/" + nom + ".dat");
    // An EXPECT is used because the fatal ASSERT forms need a void function. If the file cannot be
    // opened, the failure is recorded and an empty problem is returned.
    EXPECT_TRUE(f.good()) << nom;
    std::string ligne;
    bool dansDonnees = false;
    while (std::getline(f, ligne)) {
        // Files with Windows line endings keep a carriage return when read on other systems.
        if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
        int numero;
        double d1, d2, c, e;
        if (dansDonnees) {
            std::istringstream s(ligne);
            // The ordinate comes first in the file. Both columns are read as text so that
            // DemiUnite sees the digits as written, which a conversion to double would lose. Blank
            // lines fail the extraction and are skipped.
            std::string ty, tx;
            if (s >> ty >> tx) {
                p.donnees.X.push_back(std::stod(tx));
                p.donnees.Y.push_back(std::stod(ty));
                p.arrondiY.push_back(DemiUnite(ty));
            }
        } else if (std::sscanf(ligne.c_str(), " b%d = %lf %lf %lf %lf", &numero, &d1, &d2, &c, &e) == 5) {
            // All five conversions must succeed, so other lines starting with a parameter name are
            // ignored. The number read only helps recognise the line; position follows file order.
            p.depart1.push_back(d1);
            p.depart2.push_back(d2);
            p.certifie.push_back(c);
            p.ecartCertifie.push_back(e);
        } else if (ligne.rfind("Residual Sum of Squares:", 0) == 0) {
            // 24 is the length of the label tested above, and stod skips the blanks after it.
            p.sommeCarres = std::stod(ligne.substr(24));
        } else if (ligne.rfind("Data:", 0) == 0 && ligne.find('x') != std::string::npos &&
                   ligne.find("Response") == std::string::npos) {
            // Other lines also start with "Data:" to describe the variables, so only the column
            // heading starts the table. From then on every line is read as data.
            dansDonnees = true;
        }
    }
    return p;
}

} // namespace
