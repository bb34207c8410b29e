// The calculation sheet window running a loop of 100,000 passes ("x = 0 / REPETER 100000 / x = x+1 /
// FIN"), shown (offscreen, 800 x 600), each result sent to it as the program's dispatcher sends it
// (notification 56, then the waiting events served). Goal: under 1 s. Beside it, the same sheet run
// by the document alone, its results going nowhere: the window's share is the difference.
#include "banc.h"
#include "app/graph/servicesgraphe.h"
#include "app/processing/fichecalcul.h"
#include "shared/constantes.h"
#include "shared/feuillecalcul.h"
#include "shared/safecall.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>

namespace {

class TCallBack : public TExceptionCOM, public ICallBackEdition {
public:
    PIROX_COM_OBJECT(ICallBackEdition)
    HRESULT Avertir(int32_t p1, int32_t, const std::string& p3, int32_t type) noexcept override {
        return SafeCall([&] {
            if (type == 56 && Resultat) Resultat(p1, p3);
        });
    }
    HRESULT OnQuestionReponse(int32_t, int32_t, int32_t, const std::string&, int32_t* reponse, WordBool* accepte,
                              std::string*, int32_t*) noexcept override {
        if (reponse) *reponse = 0;
        if (accepte) *accepte = WB_FALSE;
        return S_OK;
    }
    HRESULT Test() noexcept override { return S_OK; }
    std::function<void(int32_t, const std::string&)> Resultat;
};

struct Retour {
    ComPtr<TCallBack> callback = TExceptionCOM::Create<TCallBack>();
};

struct Environnement : Retour, banc::TDocument {
    Environnement() : banc::TDocument(callback.Get()) {
        banc::ApplicationHorsEcran();
        DefinitServicesGraphe(edition.Get(), traitement.Get());
    }
    ~Environnement() {
        callback->Resultat = {};
        DefinitServicesGraphe(nullptr, nullptr);
    }
    double X() {
        ComPtr<IConstantes> c;
        OleCheck(edition->Constantes(c.Put()));
        double x = 0;
        OleCheck(c->Get_ValeurParNom("x", &x));
        return x;
    }
};

const char* const kBoucle = "x = 0\nREPETER 100000\nx = x+1\nFIN";

void BM_FeuilleCalculBoucle100k(benchmark::State& state) {
    Environnement e;
    auto fiche = std::make_unique<TFicheCalcul>();
    fiche->resize(800, 600);
    fiche->show();
    QApplication::processEvents();
    e.callback->Resultat = [&](int32_t ligne, const std::string& texte) {
        fiche->AfficheResultatLigne(ligne, texte);
        QCoreApplication::processEvents();
    };
    fiche->bsSkinRichEditLigneCalcul->setPlainText(kBoucle);
    for (auto _ : state) fiche->ExecuterCalcul();
    if (e.X() != 100000) state.SkipWithError("la boucle n'a pas compté jusqu'au bout");
    e.callback->Resultat = {};
    fiche.reset();
}

void BM_FeuilleCalculBoucle100kSansFenetre(benchmark::State& state) {
    Environnement e;
    ComPtr<IFeuilleCalcul> f;
    OleCheck(e.edition->FeuilleCalcul(f.Put()));
    const std::string lignes[] = {"x = 0", "REPETER 100000", "x = x+1", "FIN"};
    for (int32_t i = 0; i < 4; ++i) OleCheck(f->Set_Ligne(i, lignes[i]));
    for (auto _ : state) OleCheck(f->Calculer());
    if (e.X() != 100000) state.SkipWithError("la boucle n'a pas compté jusqu'au bout");
}

} // namespace

BENCHMARK(BM_FeuilleCalculBoucle100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FeuilleCalculBoucle100kSansFenetre)->Unit(benchmark::kMillisecond);
