// Bench of the acquisition tests: the real document library, the acquisition library and a card
// driver, each loaded with dlopen as the program loads them; the program's callback records every
// notification and answers the library's questions.
#pragma once

#include "../chemins_construction.h"
#include "shared/acquisition.h"
#include "shared/carte.h"
#include "shared/courbes.h"
#include "shared/edition.h"
#include "shared/runtime.h"
#include "tests/acquisition/fixtures/carte_factice.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <functional>
#include <string>
#include <vector>

// The argument must be a string literal, since it is joined to the path by literal concatenation.
#define CHEMIN_COM(nom) CheminConstruction("/lib/pirox/ObjetCOM/" nom)

struct TNotification {
    int32_t P1, P2;
    std::string P3;
    int32_t Type;
};

// Stands in for the program: it stores what the libraries send so that a test can compare it after
// the call. Tests clear Notifications themselves when they want only the messages of one step.
class TCallBackEnregistreur : public TExceptionCOM, public ICallBackEdition {
public:
    PIROX_COM_OBJECT(ICallBackEdition)
    HRESULT Avertir(int32_t p1, int32_t p2, const std::string& p3, int32_t type) noexcept override {
        return SafeCall([&] {
            // Type 17 comes once per channel and point, so a long run sends a great many. With
            // GarderPoints false they are only counted in NbPoints, and DeType(17) then finds
            // none.
            if (type == 17 && !GarderPoints) {
                ++NbPoints;
            } else {
                Notifications.push_back({p1, p2, p3, type});
            }
            // Runs after the message is recorded and while its sender is still waiting, which lets
            // a test call the manager in the middle of a run.
            if (Reaction) Reaction(type);
        });
    }
    HRESULT OnQuestionReponse(int32_t genre, int32_t typeDialogue, int32_t, const std::string& texte,
                              int32_t* reponse, WordBool*, std::string*, int32_t*) noexcept override {
        // Stored as kind/dialogue type/text, for example "0/1/Une erreur s'est produite pendant
        // l'acquisition". The third number is not kept.
        Questions.push_back(std::to_string(genre) + "/" + std::to_string(typeDialogue) + "/" + texte);
        if (reponse) *reponse = 0;
        return S_OK;
    }
    HRESULT Test() noexcept override { return S_OK; }

    std::vector<TNotification> Notifications;
    std::vector<std::string> Questions;
    bool GarderPoints = true;
    int64_t NbPoints = 0;
    std::function<void(int32_t)> Reaction;
};

// A library loaded with dlopen and its root.
inline ComPtr<IUnknown> ChargeRacine(const std::string& chemin, void*& bibliotheque) {
    // RTLD_NOW makes an unresolved function fail here rather than in the middle of a test.
    // RTLD_LOCAL keeps apart the libraries' symbols, as each exports the same name Fct_Create. The
    // handle goes to the caller, who must close it after the last object of the library is
    // released.
    bibliotheque = dlopen(chemin.c_str(), RTLD_NOW | RTLD_LOCAL);
    // An ASSERT cannot be used in a function that returns a value, so the failure is recorded here
    // and the caller's own ASSERT on the null result stops it.
    if (!bibliotheque) ADD_FAILURE() << dlerror();
    if (!bibliotheque) return nullptr;
    auto creer = reinterpret_cast<TFct_CreateCarte>(dlsym(bibliotheque, "Fct_Create"));
    if (!creer) return nullptr;
    IUnknown* brut = nullptr;
    creer(&brut);
    return ComPtr<IUnknown>::Attach(brut);
}

// The message of a failed call, empty on success; the code goes to *code.
inline std::string Echec(HRESULT hr, HRESULT* code = nullptr) {
    // Stored before OleCheck can throw, so the caller gets the code on success and on failure
    // alike.
    if (code) *code = hr;
    try {
        OleCheck(hr);
    } catch (const EOleSysError& e) {
        return e.what();
    }
    return {};
}

// Fixture with a document and an acquisition manager but no card. A timed test calls BrancheCarte,
// then Parametre to choose the channels and Regle for the sampling, then starts the manager.
class BancAcquisition : public ::testing::Test {
public:
    void SetUp() override {
        // The document comes first because the manager's Init takes it. Both Init calls get a null
        // processing library, which this bench does not load.
        edition = ChargeRacine(CHEMIN_COM("libMelvane.so"), bibDocument).As<IEdition>();
        ASSERT_TRUE(edition);
        rappel = TExceptionCOM::Create<TCallBackEnregistreur>();
        OleCheck(edition->Init(nullptr, rappel.Get()));
        OleCheck(edition->Courbes(courbes.Put()));
        manager = ChargeRacine(CHEMIN_COM("libSurnevo.so"), bibAcquisition).As<IManagerAcquisition>();
        ASSERT_TRUE(manager);
        OleCheck(manager->Init(edition.Get(), nullptr));
    }
    // Also runs when an ASSERT stopped SetUp halfway, hence the null tests. Every interface
    // pointer must be dropped before dlclose, because releasing an object runs code that lives in
    // its library.
    void TearDown() override {
        PiroxSetEscapeHook(nullptr);
        if (manager) manager->CleanBeforeNil();
        manager = nullptr;
        // Obtained from the card, so it is released before the card is cleaned.
        acquisition = nullptr;
        if (carte) carte->CleanBeforeNil();
        carte = nullptr;
        factice = nullptr;
        courbes = nullptr;
        if (edition) edition->CleanBeforeNil();
        edition = nullptr;
        rappel = nullptr;
        for (void* b : {bibCarte, bibAcquisition, bibDocument})
            if (b) dlclose(b);
    }

    // The test card, attached to the manager, with `nombreEntree` inputs.
    void BrancheCarte(const std::string& nom = "Carte factice", int32_t nombreEntree = 8) {
        carte = ChargeRacine(CHEMIN_CARTE_FACTICE, bibCarte).As<ICarte>();
        ASSERT_TRUE(carte);
        factice = carte.As<ICarteFactice>();
        // The name and the number of inputs are set before the manager is given the card.
        OleCheck(factice->Regle(nom, nombreEntree));
        OleCheck(carte->Acquisition(acquisition.Put()));
        OleCheck(manager->ChangementCarte(carte.Get()));
    }

    // Panel settings of a timed run with these inputs and outputs.
    void Parametre(int32_t voies, int32_t mode = TC_TemporelAvance, bool ajoute = false, int32_t sorties = 0,
                   int32_t abscisseXY = -1) {
        // voies and sorties are bit masks, bit 0 being the first channel: 0b101 selects EA0 and
        // EA2.
        OleCheck(manager->ParametreAcquisition(voies, mode, 0, abscisseXY, -1, WB_FALSE, "", "", -1, ajoute, sorties));
    }

    // te is in microseconds: Regle(50, 1000) puts the points 1 ms apart. Needs BrancheCarte first,
    // which fills acquisition.
    void Regle(int32_t points, double te) {
        OleCheck(acquisition->Set_NombreDePoint(points));
        OleCheck(acquisition->Set_DureeEchantillonnage(te));
    }

    std::string IDF(int32_t entree) {
        std::string s;
        OleCheck(manager->IDFCourbe(entree, &s));
        return s;
    }
    ComPtr<ICourbe2D> Courbe(const std::string& idf) {
        TGUID g = GuidDeTexte(idf);
        ComPtr<ICourbe2D> c;
        OleCheck(courbes->RechercherCourbeParIDF(g, c.Put()));
        return c;
    }
    // Text that is not a GUID becomes GUID_NULL instead of throwing, so Courbe can be given any
    // text.
    static TGUID GuidDeTexte(const std::string& s) {
        try {
            return GuidLiteral(s);
        } catch (...) {
            return GUID_NULL;
        }
    }
    // x true picks the abscissa, false the ordinate; the name, unit and value helpers below all go
    // through this choice.
    static ComPtr<ICourbe1D> Var(const ComPtr<ICourbe2D>& c, bool x) {
        ComPtr<ICourbe1D> v;
        OleCheck(x ? c->Get_X(v.Put()) : c->Get_Y(v.Put()));
        return v;
    }
    static std::string Nom(const ComPtr<ICourbe2D>& c, bool x = false) {
        std::string s;
        OleCheck(Var(c, x)->Get_Nom(&s));
        return s;
    }
    static std::string Unite(const ComPtr<ICourbe2D>& c, bool x = false) {
        std::string s;
        OleCheck(Var(c, x)->Get_Unite(&s));
        return s;
    }
    static int32_t Points(const ComPtr<ICourbe2D>& c) {
        int32_t n = 0;
        OleCheck(c->NbData(&n));
        return n;
    }
    static double Valeur(const ComPtr<ICourbe2D>& c, bool x, int32_t i) {
        double v = 0;
        OleCheck(Var(c, x)->Get_Valeur(i, &v));
        return v;
    }
    int32_t NbCourbes() {
        int32_t n = 0;
        OleCheck(courbes->Get_NbElement(&n));
        return n;
    }
    std::vector<int32_t> Types() const {
        std::vector<int32_t> t;
        for (const TNotification& n : rappel->Notifications) t.push_back(n.Type);
        return t;
    }
    // Returns copies in order of arrival, so the result stays valid after Notifications is
    // cleared.
    std::vector<TNotification> DeType(int32_t type) const {
        std::vector<TNotification> r;
        for (const TNotification& n : rappel->Notifications)
            if (n.Type == type) r.push_back(n);
        return r;
    }
    // Line feeds are dropped, empty lines inside the text are kept, and a last line without
    // separator still counts: "a\r\n\r\nb" gives "a", "" and "b".
    static std::vector<std::string> Lignes(const std::string& t, char sep = '\r') {
        std::vector<std::string> r;
        std::string cur;
        for (char c : t) {
            if (c == sep) {
                r.push_back(cur);
                cur.clear();
            } else if (c != '\n') {
                cur += c;
            }
        }
        if (!cur.empty()) r.push_back(cur);
        return r;
    }

    // Raw handles, closed by TearDown and not by a destructor; each stays null until its library
    // is loaded.
    void* bibDocument = nullptr;
    void* bibAcquisition = nullptr;
    void* bibCarte = nullptr;
    ComPtr<IEdition> edition;
    ComPtr<ICourbes2D> courbes;
    ComPtr<TCallBackEnregistreur> rappel;
    ComPtr<IManagerAcquisition> manager;
    ComPtr<ICarte> carte;
    ComPtr<ICarteFactice> factice;
    ComPtr<IAcquisition> acquisition;
};

inline const std::string NUL = "{00000000-0000-0000-0000-000000000000}";
// Unit identifiers compared as text with what Unite returns, so braces and letter case matter.
inline const std::string VOLT = "{BE8C061A-92EB-4234-8DAD-CA2018A2143C}";
inline const std::string SECONDE = "{69405710-DA29-48F9-BF51-15267642CEF1}";
