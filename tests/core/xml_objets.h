// Serializable classes of the object XML tests and fuzz targets: every property kind.
#pragma once

#include "core/base/xml/classsauvegarde.h"
#include "core/base/xml/collection.h"
#include "core/base/xml/stringlist.h"

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

namespace xmltest {

enum TEF_Option { EF_Aucune, EF_Option, EF_Autre };

class TParametreFenetre : public TClassSauvegarde {
    PIROX_CLASSE_PERSISTANTE
public:
    TParametreFenetre() : TClassSauvegarde(CreateSpeed) {}
    int Top = 10, Left = 120, Height = 300, Width = 400;
    bool Visible = true;
    std::string Data;
    // A test makes the getter of Height fail while the object is written.
    bool EchecLecture = false;
    int GetHeight() const {
        if (EchecLecture) throw std::runtime_error("lecture impossible");
        return Height;
    }
    void SetHeight(int h) { Height = h; }
};

class TItemTest : public TCollectionItem {
    PIROX_CLASSE_PERSISTANTE
public:
    std::string Nom;
    double Poids = 0;
};

class TItemSpecial : public TItemTest {
    PIROX_CLASSE_PERSISTANTE
public:
    int Couleur = 0;
};

class TObjetTest : public TClassSauvegarde {
    PIROX_CLASSE_PERSISTANTE
public:
    TObjetTest() = default;
    explicit TObjetTest(CreateSpeed_t c) : TClassSauvegarde(c) {}

    int Entier = 0;
    int64_t Grand = 0;
    char Caractere = 'z';
    char16_t CaractereLarge = u'z';
    TEF_Option Option = EF_Aucune;
    bool Visible = true;
    uint8_t Styles = 0;
    uint8_t StylesVides = 0;
    double Valeur = 0, Manquant = 0, Infini = 0, Enorme = 0, Petit = 0;
    std::string Court, Ansi, Texte, Variante, NomSoft;
    TStringList Lignes;
    TParametreFenetre Fenetre;
    TParametreFenetre* Absent = nullptr;
    TCollection Items{TItemTest::StaticClassInfo()};
    TCollection Vide{TItemTest::StaticClassInfo()};

    // Hook counters.
    int NbBeforeSet = 0, NbAfterSet = 0, NbBeforeGet = 0, NbAfterGet = 0;
    void BeforeSet() override { ++NbBeforeSet; }
    void AfterSet() override { ++NbAfterSet; }
    void BeforeGet() override { ++NbBeforeGet; }
    void AfterGet() override { ++NbAfterGet; }

    // Values different from the defaults in every property.
    void Remplit();
};

// Names as object XML writes them: NOM then NOMS (a name that is a prefix of the next one).
class TNoms : public TClassSauvegarde {
    PIROX_CLASSE_PERSISTANTE
public:
    TNoms() = default;
    explicit TNoms(CreateSpeed_t c) : TClassSauvegarde(c) {}
    std::string Nom = "nom", Noms = "noms";
    bool SortieActive = false;
};

} // namespace xmltest
