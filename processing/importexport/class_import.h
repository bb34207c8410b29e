// Reading curves from text files: the names of the columns, then chosen pairs of columns into new
// curves of the document.
#pragma once

#include <string>

class TClass_Import {
public:
    // alisteNom receives the names of the first line, one a line (CR LF), tabs and ";" counting as
    // the separator s too. When a name is a number, the first line holds data: the names become the
    // column letters A, B ... Z, AA ... and the result is false.
    static bool LireEnTete(const std::string& aNomFichier, char aCourbeSeparator, std::string& alisteNom);

    // Creates one curve per pair of column indexes of aListeIndiceVoulu (abscissa, then ordinate)
    // and reads its values. aFormatInternationalCSV: commas separate the fields and "." marks the
    // decimals; otherwise ";" and tabs separate them and "." or "," marks the decimals. Missing or
    // unreadable cells are NaN; a pair with an empty column gives a curve without points. Storage
    // starts at the first line holding a number in any of the chosen columns.
    static void Import(const std::string& aNomFichier, std::string& aListeCourbe,
                       const std::string& aListeNomOrigine, const std::string& aListeIndiceVoulu,
                       bool aFormatInternationalCSV, bool aAvecPremiereLigne);

    // Column name of index k: A .. Z, then AA .. AZ, BA ...
    static std::string LettresColonne(int k);
    // A column name with every character outside the allowed ones replaced by "_".
    static std::string NomValide(const std::string& nom);
};
