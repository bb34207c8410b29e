/*
 * Holds which models the current edition offers and turns the modelling window's settings into XML
 * text and back. InitModelesAutorises must run before the choice dialog is built, since the shared
 * set starts empty. GetData and SetData of TDataPourModelisation go through a temporary object
 * that points at the caller's parameter collection, so parameters are written and read in place.
 * The window's memory class asks for a sorted source and modernises older Greek codes when its
 * data is read.
 */
#include "app/processing/modelisationdonnees.h"

#include "core/program/configurations.h"
#include "shared/runtime.h"
#include "shared/safecall.h"

#include <cctype>
#include <limits>

// The set is shared by the whole program and empty until it is filled; until then ModeleAutorise
// answers false for any number.
TEnsembleModeles& ModelesAutorises() {
    static TEnsembleModeles m;
    return m;
}

bool ModeleAutorise(int32_t typeModele) {
    // The range is tested first because a bitset throws for positions of 256 and more, and a
    // negative number would turn into a huge one.
    return typeModele >= 0 && typeModele < 256 && ModelesAutorises().test(static_cast<size_t>(typeModele));
}

void InitModelesAutorises(bool pro, bool qxl, bool bio) {
    TEnsembleModeles& m = ModelesAutorises();
    // Clearing first lets a second call replace the set instead of adding to it. pro and qxl take
    // precedence over bio, whose set is the smallest one plus models 3 and 18. Models 0, 16 and 17
    // are in none of the lists.
    m.reset();
    auto ajoute = [&m](std::initializer_list<int> l) {
        for (int n : l) m.set(static_cast<size_t>(n));
    };
    if (pro || qxl)
        ajoute({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 18, 19});
    else if (bio)
        ajoute({1, 2, 3, 4, 5, 10, 11, 12, 14, 18, 19});
    else
        ajoute({1, 2, 4, 5, 10, 11, 12, 14, 19});
}

void InitModelesAutorises() {
    const TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
    InitModelesAutorises(r && r->FDEFINE_PRO, r && r->FDEFINE_QXL, r && r->FDEFINE_BIO);
}

const TClasseInfo& TDataPourModelisation::StaticClassInfo() {
    using D = TDataPourModelisation;
    using P = TProp<D>;
    // These texts name the properties in saved data: a member can be renamed in C++, but changing
    // its text would stop existing documents from being read back.
    static const TClasseInfo info("TDataPourModelisation", &TClassSauvegarde::StaticClassInfo(), FabriqueDe<D>,
                                  {
                                      P::Entier("TypeModele", &D::TypeModele),
                                      P::Entier("Option", &D::Option),
                                      P::Booleen("PremierModele", &D::PremierModele),
                                      P::Objet("CollectionParametre", "TCollectionParametre",
                                               &D::CollectionParametre),
                                      P::Entier("DebutSelection", &D::DebutSelection),
                                      P::Entier("FinSelection", &D::FinSelection),
                                      P::Reel("DebutSelectionReel", &D::DebutSelectionReel),
                                      P::Reel("FinSelectionReel", &D::FinSelectionReel),
                                      P::Entier("CRC_Data", &D::CRC_Data),
                                      P::Booleen("ModeAvancee", &D::ModeAvancee),
                                      P::ChaineLarge("FormuleUser", &D::FormuleUser),
                                  });
    return info;
}

namespace {
const TEnregistreClasse enregistreDataModelisation(TDataPourModelisation::StaticClassInfo());
constexpr const char* kTagData = "DATA-MODELISATION";
} // namespace

// The collection is borrowed: this class declares no destructor that deletes it, so it must
// outlive the object.
TDataPourModelisation::TDataPourModelisation(TCollectionParametre* collection)
    : TClassSauvegarde(CreateSpeed), CollectionParametre(collection) {}

std::string TDataPourModelisation::GetData(int32_t aTypeModele, int32_t aOption,
                                           TCollectionParametre& aCollectionParametre, ICourbe2D* aCourbe2D,
                                           double aDebutSelectionReel, double aFinSelectionReel, uint32_t aCRC_Data,
                                           bool aModeAvancee, const std::string& aFormuleUser) {
    TDataPourModelisation d(&aCollectionParametre);
    d.TypeModele = aTypeModele;
    d.Option = aOption;
    // The index selection comes from the curve itself; without a curve both bounds keep -1. The
    // selection as real values is passed in by the caller.
    if (aCourbe2D) {
        OleCheck(aCourbe2D->Get_DebutSelection(&d.DebutSelection));
        OleCheck(aCourbe2D->Get_FinSelection(&d.FinSelection));
    }
    d.DebutSelectionReel = aDebutSelectionReel;
    d.FinSelectionReel = aFinSelectionReel;
    d.CRC_Data = aCRC_Data;
    d.ModeAvancee = aModeAvancee;
    d.FormuleUser = aFormuleUser;
    return d.GetDataXML(kTagData);
}

void TDataPourModelisation::SetData(const std::string& Value, int32_t& aTypeModele, int32_t& aOption,
                                    TCollectionParametre& aCollectionParametre, int32_t& aDebutSelection,
                                    int32_t& aFinSelection, double& aDebutSelectionReel, double& aFinSelectionReel,
                                    uint32_t& aCRC_Data, bool& aModeAvancee, std::string& aFormuleUser) {
    // Emptied before anything is read, so parameters of the previous curve do not mix with the new
    // ones. With an empty text the collection stays empty and the settings below go back to their
    // starting values.
    aCollectionParametre.Clear();
    if (Value.empty()) {
        aOption = 1;
        aTypeModele = 0;
        aDebutSelection = aFinSelection = -1;
        aDebutSelectionReel = aFinSelectionReel = std::numeric_limits<double>::quiet_NaN();
        aCRC_Data = 0xFFFFFFFFu;
        aModeAvancee = false;
        return;
    }
    // d points at the caller's collection, so SetDataXML fills it directly; that is why no
    // parameter is copied below.
    TDataPourModelisation d(&aCollectionParametre);
    d.SetDataXML(kTagData, Value);
    aTypeModele = d.TypeModele;
    aOption = d.Option;
    aDebutSelection = d.DebutSelection;
    aFinSelection = d.FinSelection;
    aDebutSelectionReel = d.DebutSelectionReel;
    aFinSelectionReel = d.FinSelectionReel;
    aCRC_Data = d.CRC_Data;
    aModeAvancee = d.ModeAvancee;
    aFormuleUser = d.FormuleUser;
}

const TClasseInfo& TMemorisationFicheModelisation::StaticClassInfo() {
    using M = TMemorisationFicheModelisation;
    static const TClasseInfo info("TMemorisationFicheModelisation", &TMemorisationTraitement::StaticClassInfo(),
                                  FabriqueDe<M>, {TProp<M>::Booleen("ModeAvancee", &M::ModeAvancee)});
    return info;
}

namespace {
const TEnregistreClasse enregistreMemorisationModelisation(TMemorisationFicheModelisation::StaticClassInfo());

// Every occurrence of `ancien` (ASCII letters without case) replaced by `nouveau`.
void RemplaceSansCasse(std::string& t, const std::string& ancien, const std::string& nouveau) {
    auto egal = [](char a, char b) {
        // The casts matter: tolower is undefined for negative values, which the bytes of accented
        // UTF-8 letters can be where char is signed.
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    std::string r;
    r.reserve(t.size());
    // The result is built apart, so replaced text is not searched again: "aTAUZZZb" with "tauzzz"
    // and "z964z" gives "az964zb". ancien must not be empty, or i would stop advancing.
    for (size_t i = 0; i < t.size();) {
        bool trouve = i + ancien.size() <= t.size();
        for (size_t k = 0; trouve && k < ancien.size(); ++k) trouve = egal(t[i + k], ancien[k]);
        if (trouve) {
            r += nouveau;
            i += ancien.size();
        } else {
            r += t[i++];
        }
    }
    t = std::move(r);
}
} // namespace

TMemorisationFicheModelisation::TMemorisationFicheModelisation() {
    // Makes the base class deliver the source sorted by abscissa in FournirSource and
    // SourceEnPlace.
    fTrier = true;
}

std::string TMemorisationFicheModelisation::GetData() {
    // The codes are converted in the returned text only; the history keeps its entries as they
    // were saved. Since GetData is virtual, the base class's Data() gets the converted text too.
    std::string d = TMemorisationTraitement::GetData();
    RemplaceSansCasse(d, "deltazzz", "z916z");
    RemplaceSansCasse(d, "tauzzz", "z964z");
    return d;
}

bool FiltreToucheDecimale(QChar& c) {
    const char16_t u = c.unicode();
    // "+" is not accepted, so a positive exponent is typed without a sign: 1e5, or 1e-5 for a
    // negative one.
    const bool passe = u == 8 || u == 13 || u == ' ' || u == ',' || u == '-' || u == '.' || (u >= '0' && u <= '9') ||
                       u == 'E' || u == 'e';
    if (!passe) {
        c = QChar(0);
        return false;
    }
    // Both separators are accepted and unified, so the numeric keypad's point works whatever the
    // program's separator is.
    if (u == '.' || u == ',') c = QChar(PiroxSeparateurDecimal());
    return true;
}
