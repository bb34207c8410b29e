// Writes the calculation sheet's function list (AideFeuilleDeCalcul.alt) from the formula language's
// table of the processing library.
#include "app/processing/aidefonctioncalcul.h"
#include "processing/formules/langageformules.h"

#include <exception>
#include <iostream>

// The catalogue of the formula language's table, in the table's order.
static void Remplit(TAideFonctionCalcul& aide) {
    for (const TElementLangage& e : ElementsLangage()) {
        TTypeDescriptionFonction* f = aide.Ajoute();
        f->Nom = e.Nom;
        f->TypeFonction = e.Type;
        f->Description = e.Description;
        f->Resultat = e.Resultat;
        f->Limite = e.Limite;
        f->Exemple = e.Exemple;
        f->Commentaire = e.Commentaire;
        for (const TArgumentLangage& a : e.Arguments)
            f->TableauArgument.push_back({a.Nom, a.Description, a.Type, a.Facultatif, a.Defaut});
    }
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " AideFeuilleDeCalcul.alt\n";
        return 2;
    }
    try {
        TAideFonctionCalcul aide;
        Remplit(aide);
        aide.EnregistrerFichier(argv[1]);
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    return 0;
}
