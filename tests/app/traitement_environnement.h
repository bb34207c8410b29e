// Environment of the processing window tests: the graph tests' real libraries and recording
// callback, the program's processing objects, graphs found among the test's frames, answered
// questions, and a small window whose calculation doubles its source.
#pragma once

#include "app/main/questionneur.h"
#include "app/processing/fichetraitementbase.h"
#include "app/processing/gestionobjetcom.h"
#include "app/processing/plantraitement.h"
#include "tests/app/graph_environnement.h"
#include "tests/unites_essai.h"

#include <memory>
#include <string>
#include <vector>

// Its parameter is a free text; Calcul writes 2·y at the source's abscissas.
class TFicheTest : public TFicheTraitementBase {
public:
    TFicheTest() = default;
    // Resizes both destination variables before the loop, since each value is written at an
    // existing index. The getter takes the index first and the setter takes it last, so swapping
    // the two arguments would write abscissas as indexes. A source with ordinates 1, 3, 2 gives 2,
    // 6, 4 at unchanged abscissas.
    void Calcul() override {
        // Counted before the curves are fetched, so a calculation that stops on an error still
        // counts as a call.
        ++NbCalculs;
        ComPtr<ICourbe2D> s = Memoire().FournirSource(), d = Memoire().FournirDestination();
        const int32_t n = NbDataCourbe(s);
        const ComPtr<ICourbe1D> sx = VariableTraitement(s, true), sy = VariableTraitement(s, false);
        const ComPtr<ICourbe1D> dx = VariableTraitement(d, true), dy = VariableTraitement(d, false);
        OleCheck(dx->Set_NbData(n));
        OleCheck(dy->Set_NbData(n));
        for (int32_t i = 0; i < n; ++i) {
            double x = 0, y = 0;
            OleCheck(sx->Get_Valeur(i, &x));
            OleCheck(sy->Get_Valeur(i, &y));
            OleCheck(dx->Set_Valeur(x, i));
            OleCheck(dy->Set_Valeur(2 * y, i));
        }
    }
    // The three overrides share one string, which stands for the window's whole specific record:
    // reading and writing pass it unchanged, and initialisation restores the same text as a new
    // window has.
    std::string GetDataTraitementSpecifique() override { return Parametre; }
    void SetDataTraitementSpecifique(const std::string& d) override { Parametre = d; }
    void InitDataTraitementSpecifique() override { Parametre = "defaut"; }
    std::string Parametre = "defaut";
    int NbCalculs = 0;
};

class EnvironnementTraitement : public EnvironnementGraphe {
public:
    // The base environment must come first, because the unit catalogue, the processing library and
    // the frames used here belong to it.
    void SetUp() override {
        EnvironnementGraphe::SetUp();
        // The units the windows' values are written in (the program reads them from its catalogue).
        AjouteUnitesUtilisateur(*unites, {{"{00000000-0000-0000-0000-000000000000}", ""},
                                          {"{763A49BB-D0B6-4076-89F5-64E4C3C35EFD}", "bpm"},
                                          {"{780C681C-08DF-44F3-A201-C3937B5E9854}", "cpm"},
                                          {"{0C262A38-470A-4FDA-9FCA-F0AA9FD998F7}", "L/min"}});
        CreationGestionObjetCOM(traitement.Get());
        // The lookup reads the live list of frames, so a graph closed by a test is no longer found
        // and gives null. It captures this fixture, hence its removal in TearDown.
        DefinitRechercheGraphique2D([this](const std::string& idf) -> TFrameGraphique2D* {
            for (const auto& f : frames)
                if (f->Get_IDF() == idf) return f.get();
            return nullptr;
        });
        // The answer is read when a question is asked, not when the responder is installed, so a
        // test can change it between two actions.
        TQuestionneur::InstalleRepondeur([this](TTypeDialogue type, const std::string& texte, uint32_t) {
            Messages.push_back({type, texte});
            return ReponseQuestion;
        });
    }
    // The windows go first, while the objects and lookups they were given are still there. The two
    // callbacks that point to this fixture are then replaced by empty ones before the base is
    // taken down.
    void TearDown() override {
        fiches.clear();
        TQuestionneur::InstalleRepondeur({});
        DefinitRechercheGraphique2D({});
        LibereGestionObjetCOM();
        EnvironnementGraphe::TearDown();
    }

    // The list owns the window and the returned pointer is only borrowed, valid until TearDown
    // clears the list. Opening further windows moves the owning pointers, not the windows
    // themselves.
    template <class F = TFicheTest> F* Fiche() {
        fiches.push_back(std::make_unique<F>());
        return static_cast<F*>(fiches.back().get());
    }
    // Without an abscissa the drop is a click on a curve, with the same identifier twice. With
    // one, it is a click on a representation: the second identifier is then the abscissa's curve
    // and its ordinate variable is the one meant.
    static TInfoDragDrop Info(const ComPtr<ICourbe2D>& c, const ComPtr<ICourbe2D>& abscisse = nullptr) {
        TInfoDragDrop i;
        i.OnClickSur = abscisse ? OCS_Representation : OCS_Courbe;
        i.IDF1 = Idf(c);
        i.IDF2 = Idf(abscisse ? abscisse : c);
        i.IDF2_IsY = abscisse != nullptr;
        return i;
    }
    int32_t NbCourbes() {
        int32_t n = 0;
        OleCheck(courbes->Get_NbElement(&n));
        return n;
    }
    ComPtr<ICourbe2D> CourbeParIDF(const TGUID& g) {
        ComPtr<ICourbe2D> c;
        OleCheck(courbes->RechercherCourbeParIDF(g, c.Put()));
        return c;
    }
    // The name comes with its index, so a test that knows only the base name compares the
    // beginning of the text.
    static std::string Nom(const ComPtr<ICourbe2D>& c) {
        std::string n;
        OleCheck(Variable(c, false)->Get_NomAvecIndex(&n));
        return n;
    }
    static std::string Unite(const ComPtr<ICourbe2D>& c) {
        std::string u;
        OleCheck(Variable(c, false)->Get_Unite(&u));
        return u;
    }
    // Notifications of a type received since the last call of Vide().
    std::vector<TAvertissement> Recus(int32_t type) const {
        std::vector<TAvertissement> r;
        for (const TAvertissement& a : callback->Recus)
            if (a.Type == type) r.push_back(a);
        return r;
    }

    struct TMessage {
        TTypeDialogue Type;
        std::string Texte;
    };
    // Filled by the responder installed in SetUp. Questions that the processing library asks
    // through its callback are kept apart, in the callback's own list.
    std::vector<TMessage> Messages;
    // The messages' texts, in order.
    std::vector<std::string> Textes() const {
        std::vector<std::string> t;
        for (const TMessage& m : Messages) t.push_back(m.Texte);
        return t;
    }
    int32_t ReponseQuestion = reponse::OK;
    std::vector<std::unique_ptr<TFicheTraitementBase>> fiches;
};
