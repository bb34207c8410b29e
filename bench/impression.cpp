// Printing speed: a work plan of four graph windows, each showing a curve of 1,000,000 points,
// printed through the print window to a PDF file (graphs drawn from their descriptions off screen,
// laid out on the page, written); goal: under 3 s. Offscreen platform.
#include "banc.h"
#include "plan_hors_ecran.h"
#include "app/main/fichegraphique.h"
#include "app/main/ficheimpression.h"
#include "app/main/managerplandetravail.h"
#include "app/graph/framegraphique2d.h"
#include "app/graph/servicesgraphe.h"
#include "core/program/plandetravail/donneesplandetravail.h"
#include "shared/safecall.h"

#include <QMdiArea>
#include <QPrinter>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

struct Environnement : banc::TDocument {
    Environnement() {
        banc::ApplicationHorsEcran();
        DefinitServicesGraphe(edition.Get(), traitement.Get());
        plan = banc::PlanHorsEcran(fond, classeur, liaison, 1000, 800);
        for (int k = 0; k < 8 && plan->NombreFicheGraphiqueVisible() < 4; ++k) plan->AjouterFenetre(TF_Graphique, true);
        plan->MosaiqueAuto();
        QCoreApplication::processEvents();
        pdf = (std::filesystem::temp_directory_path() / ("bench_impression_" + std::to_string(getpid()) + ".pdf"))
                  .string();
        TImprimantes::Liste = [] { return QStringList{QStringLiteral("PDF")}; };
        TImprimantes::ParDefaut = [] { return QStringLiteral("PDF"); };
        TImprimantes::Prepare = [this](QPrinter& p, const QString&) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(QString::fromStdString(pdf));
        };
    }
    ~Environnement() {
        TImprimantes::Liste = {};
        TImprimantes::ParDefaut = {};
        TImprimantes::Prepare = {};
        plan.reset();
        classeur.reset();
        fond.reset();
        DefinitServicesGraphe(nullptr, nullptr);
        std::filesystem::remove(pdf);
    }
    // A curve of n points on the graph window k.
    void Courbe(int k, int n) {
        ComPtr<ICourbe2D> c;
        OleCheck(courbes->CreationCourbe2DEx("EA" + std::to_string(k), "t", "", "", n, WB_FALSE, WB_TRUE, c.Put()));
        banc::RemplitSinus(c, n, k);
        TGUID g{};
        OleCheck(c->Get_IDF(&g));
        ComPtr<IAffichage> a;
        OleCheck(affichages->PlaceCourbe(g, g, 7, plan->FicheGraphiqueVisible(k)->FrameGraphique2D1->Get_IDF() + "¤0",
                                         WB_TRUE, WB_FALSE, WB_FALSE, WB_FALSE, a.Put()));
    }
    // The print window opened on the work plan, its "Imprimer" clicked as soon as it shows.
    void Imprime() {
        QTimer::singleShot(0, [] {
            if (auto* f = qobject_cast<TFicheImpression*>(QApplication::activeModalWidget())) f->BoutonImprimer->click();
        });
        TFicheImpression::Execute({}, {}, plan.get(), false, false, nullptr, nullptr, false);
    }

    std::unique_ptr<QMdiArea> fond;
    std::unique_ptr<QTabBar> classeur;
    TLiaisonClasseurFenetre liaison;
    std::unique_ptr<TManagerPlanDeTravail> plan;
    std::string pdf;
};

void BM_ImprimeQuatreGraphes1M(benchmark::State& state) {
    Environnement e;
    const int n = 1000000;
    for (int k = 0; k < 4; ++k) e.Courbe(k, n);
    for (auto _ : state) e.Imprime();
    state.counters["octets PDF"] = static_cast<double>(std::filesystem::file_size(e.pdf));
}
BENCHMARK(BM_ImprimeQuatreGraphes1M)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same print with empty graphs: the share of the work that is not the curves.
void BM_ImprimeQuatreGraphesVides(benchmark::State& state) {
    Environnement e;
    for (auto _ : state) e.Imprime();
    state.counters["octets PDF"] = static_cast<double>(std::filesystem::file_size(e.pdf));
}
BENCHMARK(BM_ImprimeQuatreGraphesVides)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
