/*
 * Reports, for script lines, what the edition frames hold and what the card's first output
 * contains. Each branch gathers its data from the frame, the card or the simulated box, writes it
 * as text and returns true; an unknown action returns false. A missing frame gives an "absent"
 * line instead of an error. Impulsions shortens long sample arrays to their runs of equal values,
 * so that a whole stimulation fits on one line.
 */
#include "app/acquisition/scriptframesedition.h"

#include "app/acquisition/frameconsignemoteur.h"
#include "app/acquisition/framekordavi.h"
#include "app/main/changementcarte.h"
#include "app/main/controleacquisition.h"
#include "app/main/detectionusb.h"
#include "app/main/fichemainbase.h"
#include "core/program/cartes.h"
#include "shared/carte.h"
#include "shared/safearray.h"
#include "shared/safecall.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>

#include <vector>

namespace {

// Runs of equal values other than the rest value: " | first-last value" each.
template <class T> void Impulsions(std::ostream& sortie, const std::vector<T>& v, T repos) {
    size_t i = 0;
    while (i < v.size()) {
        if (v[i] == repos) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j + 1 < v.size() && v[j + 1] == v[i]) ++j;
        sortie << " | " << i << '-' << j << ' ' << v[i];
        // j is the last sample of the run, so the search goes on just after it.
        i = j + 1;
    }
}

} // namespace

bool ExecuteLigneFramesEdition(TFicheMainBase& fiche, const std::string& action, const std::string& reste,
                               std::ostream& sortie) {
    TControleAcquisition* controle = fiche.ControleAcquisition();
    // Another word after "etude-nerf" does not match and ends in the false at the bottom. Without
    // an acquisition control the line is accepted and does nothing.
    if (action == "etude-nerf" && reste == "possible") {
        if (controle) controle->SetEtudeDesNerfPossible(true);
        return true;
    }
    if (action == "stimulation") {
        std::vector<double> y;
        fiche.Execute([&] {
            ComPtr<ISorties> s;
            if (ICarte* carte = GetInstanceCarte()) OleCheck(carte->Sorties(0, s.Put()));
            PSafeArray py = nullptr;
            if (s) OleCheck(s->Get_DataY(&py));
            // The samples are copied into y, so the report below does not depend on the array.
            // Without a card, an output or an array, y stays empty and 0 is printed.
            if (py) y.assign(py->Data(), py->Data() + py->Size());
        });
        sortie << "stimulation " << y.size();
        Impulsions(sortie, y, 0.0);
        sortie << '\n';
        std::vector<int32_t> brut(100000);
        TEchantillonsSortieSimule e{brut.data(), static_cast<int32_t>(brut.size())};
        // -1 stands for a missing control, so it takes the same path as a negative answer from the
        // box.
        const int32_t n = controle ? controle->Carte().Detection().BoitierSimule(BS_EchantillonsSortie, &e) : -1;
        if (n < 0) {
            sortie << "stimulation boitier absent\n";
            return true;
        }
        // The count may exceed the buffer, and resizing to it would add zeros that were never
        // samples. The line below still prints the full count.
        brut.resize(static_cast<size_t>(std::min<int32_t>(n, e.Capacite)));
        sortie << "stimulation boitier " << n;
        // The first sample is the rest level here, not 0 as above, since these values are raw.
        // front() needs at least one sample, hence the test.
        if (!brut.empty()) Impulsions(sortie, brut, brut.front());
        sortie << '\n';
        return true;
    }
    if (action == "consigne") {
        TFrameConsigneMoteur* c = controle ? controle->FrameConsigneMoteur() : nullptr;
        if (!c) {
            sortie << "consigne absente\n";
            return true;
        }
        const TParametreConsigneMoteur& p = c->Parametre();
        double ampli = 0;
        std::vector<double> y;
        fiche.Execute([&] {
            ComPtr<ISorties> s;
            if (ICarte* carte = GetInstanceCarte()) OleCheck(carte->Sorties(0, s.Put()));
            PSafeArray py = nullptr;
            if (s) {
                OleCheck(s->Get_AmpliSup(&ampli));
                OleCheck(s->Get_DataY(&py));
            }
            if (py) y.assign(py->Data(), py->Data() + py->Size());
        });
        sortie << "consigne " << p.NombreEtapes() << " | initiale " << p.ValeurInitiale << " | finale "
               << p.ValeurFinale << " | ampli " << ampli << " | sortie " << y.size();
        // First, middle and last sample: with 5 samples, those at indexes 0, 2 and 4. An empty
        // output prints just its size.
        if (!y.empty()) sortie << ' ' << y.front() << ' ' << y[y.size() / 2] << ' ' << y.back();
        sortie << '\n';
        for (int i = 0; i < p.NombreEtapes(); ++i) {
            sortie << "etape " << i << ' ' << p.Etape(i).Abscisse << ' ' << p.Etape(i).Valeur;
            // There can be fewer frames than points; a point without a frame is written with its
            // stored values alone.
            if (static_cast<size_t>(i) < c->FListeFrameParametres.size())
                sortie << " | " << c->FListeFrameParametres[static_cast<size_t>(i)]->bsSkinAbscisse->text().toStdString()
                       << " | " << c->FListeFrameParametres[static_cast<size_t>(i)]->bsSkinEditValeur->text().toStdString();
            sortie << '\n';
        }
        return true;
    }
    if (action == "kordavi") {
        TFrameKORDAVI* k = controle ? controle->FrameKORDAVI() : nullptr;
        if (!k) {
            sortie << "kordavi absent\n";
            return true;
        }
        // Comes first because the report reads Parametre(), Nb(), Te() and Sequence afterwards.
        fiche.Execute([&] { k->IHTMToParametre(); });
        sortie << "kordavi commandes " << (k->GroupeCommande->isEnabled() ? 1 : 0) << " pc "
               << (k->bsSkinPageControlCommandeMoteur->isHidden() ? 0 : 1) << " biphase "
               << (k->CheckBoxUD1->isEnabled() ? 1 : 0) << " | voies " << k->Parametre().VoieActive() << " | nb "
               << k->Nb() << " | te " << k->Te() << " | sequence " << k->Sequence << '\n';
        return true;
    }
    return false;
}
