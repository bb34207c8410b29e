// A lab-scale recording: 4 channels of 25 million points (10^8 samples) taken from the simulated box's
// signals into the document's curves block by block as a run fills them, then a full redraw of a
// graph showing the 4 curves, a save, a close and a reopen of the document, each timed once beside
// its plain reference in the same run:
// - peak memory of the program's steps (the references left out) against the curves' own arrays plus
//   300 MB (goal: at most 1.5), counter "memoire_rapport";
// - redraw against a per-column min/max drawing of the same arrays (goal: at most 1.2);
// - save against a plain writer of the same bytes, synced (goal: at most 1.5);
// - reopen against a plain reader of the same file into arrays (goal: at most 2).
// The reopened curves are checked against the recorded ones value for value. Needs about 4 GB of
// memory and 13 GB of disk in the temporary folder.
#include "references_document.h"
#include "app/graph/framegraphique2d.h"
#include "app/graph/servicesgraphe.h"
#include "shared/safecall.h"
#include "sim/sourcesignal.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr int NbVoies = 4;
constexpr double Te = 10e-6;

double Maintenant() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Processor time of the process, in seconds: tells work from waiting on the disk.
double Processeur() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Peak resident memory since the last reset, in bytes.
double Pic() {
    std::ifstream f("/proc/self/status");
    for (std::string l; std::getline(f, l);)
        if (l.rfind("VmHWM:", 0) == 0) return std::stod(l.substr(6)) * 1024;
    return 0;
}
void RemetPic() {
    std::ofstream f("/proc/self/clear_refs");
    f << "5";
}

// Plain reader into fresh arrays.
void ReferenceLecture(const std::string& nom, const std::vector<size_t>& tailles) {
    std::vector<std::unique_ptr<TSafeArrayDouble>> colonnes;
    std::vector<std::span<double>> vues;
    for (size_t t : tailles) {
        colonnes.push_back(std::make_unique<TSafeArrayDouble>(t));
        vues.emplace_back(colonnes.back()->Data(), t);
    }
    banc::ReferenceLecture(nom, vues);
    benchmark::DoNotOptimize(colonnes.back()->Data());
}

// Per-column reference drawing of the curves' arrays at the graph's size, over the same ranges.
void ReferenceMinMax(const std::vector<PSafeArray>& colonnes, QImage& image, double xmax, double ymin, double ymax) {
    const int largeur = image.width(), hauteur = image.height();
    const double ax = largeur / xmax, ay = -hauteur / (ymax - ymin), by = -ymax * ay;
    image.fill(Qt::white);
    QPainter p(&image);
    std::vector<QLine> traits;
    for (size_t c = 0; c + 1 < colonnes.size(); c += 2)
        banc::TraceMinMax(p, static_cast<int>(c / 2), colonnes[c]->Data(), colonnes[c + 1]->Data(),
                          colonnes[c]->Size(), ax, ay, by, traits);
}

struct TDocumentGraphe : banc::TDocument {
    TDocumentGraphe() {
        banc::ApplicationHorsEcran();
        DefinitServicesGraphe(edition.Get(), traitement.Get());
    }
    ~TDocumentGraphe() {
        frame.reset();
        DefinitServicesGraphe(nullptr, nullptr);
    }
    std::unique_ptr<TFrameGraphique2D> frame;
};

void BM_Acquisition4x25MEnregistreeRelue(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    const std::string document = banc::Fichier("grand.pirox"), reference = banc::Fichier("grand.hex");
    double enregistrement = 0, redessin = 0, redessinRef = 0, sauvegarde = 0, sauvegardeRef = 0, fermeture = 0,
           ouverture = 0, ouvertureRef = 0, ouvertureCpu = 0, ouvertureRefCpu = 0, pic = 0, octetsColonnes = 0;
    bool egales = true;
    for (auto _ : state) {
        {
            auto doc = std::make_unique<TDocumentGraphe>();
            // The recording: the box's four signals, sampled every Te, appended to the curves run
            // block by run block (the largest run the box streams, 65 535 points).
            RemetPic();
            double t0 = Maintenant();
            std::vector<ComPtr<ICourbe2D>> voies;
            std::vector<TSourceSignal> sources;
            for (int c = 0; c < NbVoies; ++c) {
                ComPtr<ICourbe2D> k;
                OleCheck(doc->courbes->CreationCourbe2DEx("EA" + std::to_string(c), "t", "", "", 0, WB_FALSE, WB_TRUE,
                                                           k.Put()));
                voies.push_back(k);
                sources.push_back(TSourceSignal::FaitSinus(4.0, 10.0 * (c + 1), c));
            }
            constexpr int32_t Bloc = 65535;
            for (int32_t debut = 0; debut < n; debut += Bloc) {
                const int32_t fin = std::min(n, debut + Bloc);
                for (int c = 0; c < NbVoies; ++c) {
                    ComPtr<ICourbe1D> x = banc::Variable(voies[static_cast<size_t>(c)], false);
                    ComPtr<ICourbe1D> y = banc::Variable(voies[static_cast<size_t>(c)], true);
                    OleCheck(x->Set_NbData(fin));
                    OleCheck(y->Set_NbData(fin));
                    PSafeArray px = nullptr, py = nullptr;
                    OleCheck(x->Get_Data(&px));
                    OleCheck(y->Get_Data(&py));
                    TSafeArrayLock lx(px), ly(py);
                    const TSourceSignal& s = sources[static_cast<size_t>(c)];
                    for (int32_t i = debut; i < fin; ++i) {
                        const double t = static_cast<double>(i) * Te;
                        px->Data()[i] = t;
                        py->Data()[i] = s.Valeur(t, 0);
                    }
                }
            }
            enregistrement = Maintenant() - t0;
            pic = std::max(pic, Pic());
            const std::vector<PSafeArray> colonnes = banc::Colonnes(*doc->courbes);
            octetsColonnes = 0;
            for (PSafeArray a : colonnes) octetsColonnes += static_cast<double>(a->Size()) * 8;

            // The full redraw of a graph showing the four curves.
            doc->frame = std::make_unique<TFrameGraphique2D>();
            doc->frame->resize(1600, 1000);
            doc->frame->Resize();
            OleCheck(doc->affichages->Set_ListeGraphiques(doc->frame->Get_IDF() + "\r\n"));
            for (const ComPtr<ICourbe2D>& k : voies) {
                TGUID g{};
                OleCheck(k->Get_IDF(&g));
                ComPtr<IAffichage> a;
                OleCheck(doc->affichages->PlaceCourbe(g, g, 7, doc->frame->Get_IDF() + "¤0", WB_TRUE, WB_FALSE,
                                                      WB_FALSE, WB_FALSE, a.Put()));
            }
            const double xmax = n * Te;
            doc->frame->AffectePlage(0, xmax, -5, 8, -1, 1, false, false);
            doc->frame->TraceTotal(); // the images the graph needs, made once
            RemetPic();
            t0 = Maintenant();
            doc->frame->TraceTotal();
            redessin = Maintenant() - t0;
            pic = std::max(pic, Pic());
            QImage image(1600, 1000, QImage::Format_ARGB32_Premultiplied);
            t0 = Maintenant();
            ReferenceMinMax(colonnes, image, xmax, -5, 8);
            redessinRef = Maintenant() - t0;
            doc->frame.reset();

            // The save, then the plain writer of the same bytes.
            RemetPic();
            t0 = Maintenant();
            banc::Enregistre(*doc->edition, document);
            sauvegarde = Maintenant() - t0;
            pic = std::max(pic, Pic());
            t0 = Maintenant();
            banc::ReferenceEcriture(colonnes, reference);
            sauvegardeRef = Maintenant() - t0;

            // The close.
            voies.clear();
            RemetPic();
            t0 = Maintenant();
            doc.reset();
            fermeture = Maintenant() - t0;
        }
        std::vector<size_t> tailles(2 * NbVoies, static_cast<size_t>(n));
        {
            // The reopen, checked value for value, then the plain reader of the same bytes.
            banc::TDocument doc;
            RemetPic();
            const double t0 = Maintenant(), c0 = Processeur();
            banc::Ouvre(*doc.edition, document);
            ouverture = Maintenant() - t0;
            ouvertureCpu = Processeur() - c0;
            pic = std::max(pic, Pic());
            const std::vector<PSafeArray> colonnes = banc::Colonnes(*doc.courbes);
            // Every value is the one recorded (computed again from the box's signals).
            egales = colonnes.size() == 2 * NbVoies;
            for (size_t c = 0; egales && c < colonnes.size(); ++c) {
                PSafeArray a = colonnes[c];
                const TSourceSignal s = TSourceSignal::FaitSinus(4.0, 10.0 * static_cast<double>(c / 2 + 1),
                                                                 static_cast<double>(c / 2));
                egales = a->Size() == static_cast<size_t>(n);
                for (size_t i = 0; egales && i < a->Size(); ++i) {
                    const double t = static_cast<double>(i) * Te;
                    const double v = c % 2 ? s.Valeur(t, 0) : t;
                    egales = std::memcmp(&v, a->Data() + i, 8) == 0;
                }
            }
        }
        const double t0 = Maintenant(), c0 = Processeur();
        ReferenceLecture(reference, tailles);
        ouvertureRef = Maintenant() - t0;
        ouvertureRefCpu = Processeur() - c0;
    }
    std::error_code ec;
    state.counters["octets_document"] = static_cast<double>(std::filesystem::file_size(document, ec));
    std::filesystem::remove(document, ec);
    std::filesystem::remove(reference, ec);
    if (!egales) state.SkipWithError("courbes relues différentes");
    state.counters["enregistrement_s"] = enregistrement;
    state.counters["echantillons_par_s"] = NbVoies * static_cast<double>(n) / enregistrement;
    state.counters["redessin_ms"] = 1e3 * redessin;
    state.counters["redessin_reference_ms"] = 1e3 * redessinRef;
    state.counters["redessin_rapport"] = redessin / redessinRef;
    state.counters["sauvegarde_s"] = sauvegarde;
    state.counters["sauvegarde_reference_s"] = sauvegardeRef;
    state.counters["sauvegarde_rapport"] = sauvegarde / sauvegardeRef;
    state.counters["fermeture_ms"] = 1e3 * fermeture;
    state.counters["ouverture_s"] = ouverture;
    state.counters["ouverture_reference_s"] = ouvertureRef;
    state.counters["ouverture_rapport"] = ouverture / ouvertureRef;
    state.counters["ouverture_processeur_s"] = ouvertureCpu;
    state.counters["ouverture_reference_processeur_s"] = ouvertureRefCpu;
    state.counters["colonnes_Mo"] = octetsColonnes / 1e6;
    state.counters["pic_Mo"] = pic / 1e6;
    state.counters["memoire_rapport"] = pic / (octetsColonnes + 300e6);
}
BENCHMARK(BM_Acquisition4x25MEnregistreeRelue)->Arg(25'000'000)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
