/*
 * Cuts a text at its line ends in one pass: "a\r\n\nb" gives "a", an empty line and "b"; an empty
 * text gives no lines.
 */
#include "core/base/texte/lignes.h"

std::vector<std::string> LignesTexte(const std::string& texte) {
    std::vector<std::string> lignes;
    size_t debut = 0;
    while (debut < texte.size()) {
        size_t fin = texte.find_first_of("\r\n", debut);
        if (fin == std::string::npos) {
            lignes.push_back(texte.substr(debut));
            break;
        }
        lignes.push_back(texte.substr(debut, fin - debut));
        // Skips the LF of a CR LF pair, which would otherwise add an empty line.
        if (texte[fin] == '\r' && fin + 1 < texte.size() && texte[fin + 1] == '\n') ++fin;
        debut = fin + 1;
    }
    return lignes;
}
