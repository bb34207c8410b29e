// Registry of the 48 single-instance windows: each is made on first use from the class registered
// for its number, kept until a new document, told when curves change, and saves its document block.
#pragma once

#include "app/main/fichebaseskin.h"

#include <array>
#include <functional>
#include <map>
#include <string>

struct TDataPourFiche {
    const char* NomClasse;
    const char* NomBlocENR; // empty: the window saves nothing
    const char* ErreurENR;  // its name in the read-error report
};

class TGestionFiche {
public:
    static constexpr int NombreFiches = 48;
    static const std::array<TDataPourFiche, NombreFiches>& Table();

    using TFabrique = std::function<TFicheBaseSkin*()>;
    // The window class of entry n (the window issues register theirs); gives back the one it replaces.
    static TFabrique EnregistreClasse(int n, TFabrique fabrique);
    static bool ClasseEnregistree(int n);

    ~TGestionFiche();

    // The window of entry n, made on first use; nullptr when its class is not part of the program.
    TFicheBaseSkin* FicheParIndex(int n);
    TFicheBaseSkin* Existante(int n) const;

    void VerifieNomCourbe();
    void VerifCourbe(const std::string& aIDF);
    void CourbeModifier(const std::string& aString);
    void MettreAJourNotation();

    // Blocks of the windows that exist (and, untouched, those of windows this program cannot show).
    void Ecrire(const std::string& aNomFichier);
    // Reads the windows whose tag occurs in the document text; the names of the windows that could
    // not read theirs, each followed by CR LF.
    std::string Lire(const std::string& aTexte);
    // Frees every window (new document).
    void Init();

private:
    std::array<TFicheBaseSkin*, NombreFiches> TableauDeFiche{};
    // Blocks read for windows without a class, written back as they were.
    std::map<int, std::string> FBlocsConserves;
};

// The program's registry, made on first call.
TGestionFiche& GestionFiche();
void LibereGestionFiche();
