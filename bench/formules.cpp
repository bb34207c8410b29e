// Speed of the formula language: a formula over document curves of one million points (compared with
// the same expression written by hand in C++), a sensor value through a function of X, and the time a
// hostile formula text takes to be refused.
#include "banc.h"
#include "processing/formules/class_fonctioncalcul.h"
#include "processing/formules/class_moteurcacul.h"
#include "processing/formules/fonctioncalcul.h"
#include "processing/formules/parser.h"
#include "processing/formules/prepareformule.h"
#include "shared/courbes.h"
#include "shared/edition.h"
#include "shared/traitement.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <string>

extern "C" void Fct_Create(IUnknown** out); // the processing library's export

namespace {

constexpr int32_t kPoints = 1'000'000;
const char* const kFormule = "3*sin(2*pi*50*t)*exp(-t/0.1)+U";

// A document holding t (0 to 1 s) and U (a slow sine), and the processing root wired to it.
struct TDocumentBanc {
    void* melvane = nullptr;
    ComPtr<IEdition> edition;
    ComPtr<ITraitement> traitement;
    ComPtr<ICourbe1D> t, u, r;

    TDocumentBanc() {
        edition = banc::Racine("libMelvane.so", &melvane).As<IEdition>();
        IUnknown* brut = nullptr;
        Fct_Create(&brut);
        traitement = ComPtr<IUnknown>::Attach(brut).As<ITraitement>();
        OleCheck(edition->Init(traitement.Get(), nullptr));
        OleCheck(traitement->Init(edition.Get()));
        ComPtr<ICourbes2D> courbes;
        OleCheck(edition->Courbes(courbes.Put()));
        t = Colonne(courbes.Get(), "t");
        u = Colonne(courbes.Get(), "U");
        r = Colonne(courbes.Get(), "R");
        PSafeArray at = nullptr, au = nullptr;
        OleCheck(t->Get_Data(&at));
        OleCheck(u->Get_Data(&au));
        for (int32_t i = 0; i < kPoints; ++i) {
            (*at)[static_cast<size_t>(i)] = i * 1e-6;
            (*au)[static_cast<size_t>(i)] = std::sin(i * 1e-5);
        }
    }
    ~TDocumentBanc() {
        t = u = r = nullptr;
        traitement->CleanBeforeNil();
        edition->CleanBeforeNil();
        traitement = nullptr;
        edition = nullptr;
        dlclose(melvane);
    }
    static ComPtr<ICourbe1D> Colonne(ICourbes2D* courbes, const std::string& nom) {
        ComPtr<ICourbe2D> c;
        OleCheck(courbes->CreationCourbe2D(nom, kPoints, c.Put()));
        ComPtr<ICourbe1D> y;
        OleCheck(c->Get_Y(y.Put()));
        return y;
    }
};

// Processor time of the whole process (every thread), in seconds.
double TempsProcesseur() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Seconds of elapsed and of processor time of one call.
struct TDuree {
    double ecoulee, processeur;
};
template <class F> TDuree Mesure(F&& f) {
    const double cpu = TempsProcesseur();
    const auto debut = std::chrono::steady_clock::now();
    f();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count(),
            TempsProcesseur() - cpu};
}

// The same expression written by hand.
TDuree BoucleCpp(const double* t, const double* u, double* r, int32_t n) {
    constexpr double pi = 3.141592653589793;
    return Mesure([&] {
        for (int32_t i = 0; i < n; ++i)
            r[i] = 3 * std::sin(2 * pi * 50 * t[i]) * std::exp(-t[i] / 0.1) + u[i];
        benchmark::ClobberMemory();
    });
}

void BM_FormuleSurUnMillionDePoints(benchmark::State& state) {
    TDocumentBanc doc;
    TClass_MoteurCacul moteur;
    moteur.SetDestination(doc.r.Get());
    moteur.SetFormule(kFormule);
    for (auto _ : state)
        moteur.calcul(true, 0, 0);
    state.SetItemsProcessed(state.iterations() * kPoints);

    PSafeArray at = nullptr, au = nullptr, ar = nullptr;
    OleCheck(doc.t->Get_Data(&at));
    OleCheck(doc.u->Get_Data(&au));
    OleCheck(doc.r->Get_Data(&ar));
    std::vector<double> attendu(static_cast<size_t>(kPoints));
    // The fastest of a few runs of each, alternated so that both meet the same load.
    TDuree boucle{1e9, 1e9}, formule{1e9, 1e9};
    for (int k = 0; k < 5; ++k) {
        const TDuree b = BoucleCpp(at->Data(), au->Data(), attendu.data(), kPoints);
        const TDuree f = Mesure([&] { moteur.calcul(true, 0, 0); });
        boucle = {std::min(boucle.ecoulee, b.ecoulee), std::min(boucle.processeur, b.processeur)};
        formule = {std::min(formule.ecoulee, f.ecoulee), std::min(formule.processeur, f.processeur)};
    }
    const double meilleur = boucle.ecoulee / kPoints;
    const double parPoint = formule.ecoulee / kPoints;
    double ecart = 0;
    for (int32_t i = 0; i < kPoints; ++i)
        ecart = std::max(ecart, std::fabs((*ar)[static_cast<size_t>(i)] - attendu[static_cast<size_t>(i)]));
    state.counters["ns_par_point"] = parPoint * 1e9;
    state.counters["ns_boucle_cpp"] = meilleur * 1e9;
    state.counters["rapport_boucle_cpp"] = parPoint / meilleur;
    // The work of every thread, beside the loop's.
    state.counters["rapport_boucle_cpp_processeur"] = formule.processeur / boucle.processeur;
    state.counters["ecart_max"] = ecart;
}
BENCHMARK(BM_FormuleSurUnMillionDePoints)->Unit(benchmark::kMillisecond);

// A calibration of five operations, converted one value at a time as a driver does it.
void BM_FonctionXCinqOperations(benchmark::State& state) {
    ComPtr<IFonctionCalcul> f = TExceptionCOM::Create<TFonctionCalcul>();
    OleCheck(f->Set_NomDesX("U"));
    OleCheck(f->Set_Formule("a*U^2+b*U+c"));
    OleCheck(f->AffecteVariable("a", 0.5));
    OleCheck(f->AffecteVariable("b", 2));
    OleCheck(f->AffecteVariable("c", -1));
    double x = 0.1, y = 0;
    for (auto _ : state) {
        f->Convertir(x, &y);
        benchmark::DoNotOptimize(y);
        x += 1e-6;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FonctionXCinqOperations);

// Hostile texts: the time until the formula is refused.
void BM_FormuleAdversaire(benchmark::State& state) {
    std::string texte;
    switch (state.range(0)) {
    case 0: // 10 kB of nested conditions
        while (texte.size() < 10240)
            texte += "si((a>(b;(c;";
        break;
    case 1: // just under the length bound, made to backtrack in the conditional rules
        texte = "si(";
        while (texte.size() < 4000)
            texte += "(a)>(b(c)>";
        texte += ";1;2";
        break;
    default: // an operator chain for the parser
        while (texte.size() < 4000)
            texte += "(1)*(1)-";
        texte += "1";
        break;
    }
    for (auto _ : state) {
        try {
            TMonParser p;
            p.SetExpression(PrepareFormule(texte));
        } catch (const std::exception&) {
        }
    }
}
BENCHMARK(BM_FormuleAdversaire)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
