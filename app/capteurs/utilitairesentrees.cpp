/*
 * Maps inputs to differential pairs and smart sensors, fills the input list, and averages fast
 * readings. The pair functions with an rx4 argument hold the tables, and the short overloads feed
 * them the flag of the card in use. A reading gets the acquisition object, saves the channel order
 * and settings in a TRestaureOrdre, changes them as needed, then starts, sums the points and
 * stops. The destructor of TRestaureOrdre puts the card back on return or exception.
 */
#include "app/capteurs/utilitairesentrees.h"

#include "app/acquisition/outilscarte.h"
#include "core/program/cartes.h"
#include "shared/carte_q7bt.h"
#include "shared/runtime.h"
#include "shared/safecall.h"

#include <QComboBox>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <limits>
#include <utility>
#include <vector>

int32_t EntreeDiffPlus(int32_t n, bool rx4) {
    if (rx4) {
        static constexpr int32_t t[4] = {0, 5, 2, 7};
        // A pair outside 0 to 3 gives -1 here, whereas the other cards' branch returns n
        // unchecked.
        return n >= 0 && n < 4 ? t[n] : -1;
    }
    return n;
}

int32_t EntreeDiffMoins(int32_t n, bool rx4) {
    if (rx4) {
        static constexpr int32_t t[4] = {1, 4, 3, 6};
        return n >= 0 && n < 4 ? t[n] : -1;
    }
    // The minus input is four above: pair 3 gives 7, while 4 would give 8 and returns -1.
    return n + 4 <= 7 ? n + 4 : -1;
}

int32_t EntreeDiffPartenaire(int32_t entree, bool rx4) {
    if (rx4) {
        if (entree < 0 || entree > 7) return -1;
        // On the RX4 partners are neighbours: 4 gives 5 and 5 gives 4.
        return entree % 2 == 0 ? entree + 1 : entree - 1;
    }
    // Elsewhere they are four apart: 1 gives 5, 6 gives 2. The input is expected in 0 to 7, as
    // nothing checks it.
    return entree > 3 ? entree - 4 : entree + 4;
}

int32_t IndexEntreeDiff(int32_t entree, bool rx4) {
    if (rx4) {
        // Inverse of the tables in EntreeDiffPlus and EntreeDiffMoins: inputs 4 and 5 both give
        // pair 1. The three tables must change together.
        static constexpr int32_t t[8] = {0, 0, 2, 2, 1, 1, 3, 3};
        return entree >= 0 && entree < 8 ? t[entree] : -1;
    }
    return entree % 4;
}

int32_t EntreeDiffPlus(int32_t n) { return EntreeDiffPlus(n, TIndexCarteEstRX4()); }
int32_t EntreeDiffMoins(int32_t n) { return EntreeDiffMoins(n, TIndexCarteEstRX4()); }
int32_t EntreeDiffPartenaire(int32_t entree) { return EntreeDiffPartenaire(entree, TIndexCarteEstRX4()); }
int32_t IndexEntreeDiff(int32_t entree) { return IndexEntreeDiff(entree, TIndexCarteEstRX4()); }

namespace {

enum class TModele { Autre, Q7, BT };

TModele ModeleCarte() {
    const std::optional<TInfos> i = outilscarte::Infos();
    if (!i) return TModele::Autre;
    std::string nom = i->Nom;
    // Makes the comparison ignore case; the unsigned char cast is needed because toupper is
    // undefined for negative values.
    for (char& c : nom) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A prefix test, so longer names starting this way are Q7 boxes too, while the BT name must
    // match whole.
    if (nom.rfind("KALTO-Q7", 0) == 0) return TModele::Q7;
    if (nom == "KALTO-BT") return TModele::BT;
    return TModele::Autre;
}

} // namespace

int32_t IndexCapteurQ7(int32_t entree) {
    switch (ModeleCarte()) {
    // Not range-checked: input 2 gives -2. CapteurQ7DeLEntree is the one that refuses inputs below
    // 4.
    case TModele::Q7: return entree - 4;
    case TModele::BT: return entree;
    default: return 0;
    }
}

ComPtr<ICapteur_Q7> CapteurQ7DeLEntree(int32_t entree) {
    ComPtr<ICapteur_Q7> capteur;
    ICarte* carte = outilscarte::Carte();
    if (!carte) return capteur;
    switch (ModeleCarte()) {
    case TModele::Q7:
        // Only inputs 4 to 7 have a slot on this box; input 6 asks for slot 2.
        if (entree < 4 || entree > 7) return capteur;
        if (ComPtr<ICarte_Q7> q7 = ComPtr<ICarte>(carte).As<ICarte_Q7>())
            if (Failed(q7->Capteurs(entree - 4, capteur.Put()))) capteur = nullptr;
        break;
    case TModele::BT:
        if (ComPtr<ICarte_Q7BT> bt = ComPtr<ICarte>(carte).As<ICarte_Q7BT>())
            if (Failed(bt->Capteurs(entree, capteur.Put()))) capteur = nullptr;
        break;
    default: break;
    }
    return capteur;
}

void RemplirListeEntreesCarte(QComboBox& liste, int32_t entree) {
    liste.clear();
    const std::optional<TInfos> infos = outilscarte::Infos();
    const int32_t n = infos ? std::clamp(infos->NombreEntree, 0, 16) : 0;
    for (int32_t i = 0; i < n; ++i) {
        std::string nom;
        // An input that cannot be obtained still gets a row, with an empty name, so that row
        // number and input number stay equal; the selection below depends on it.
        if (ComPtr<IEntrees> e = outilscarte::Entree(i)) OleCheck(e->Get_NomDefaut(&nom));
        liste.addItem(QString::fromStdString(nom));
    }
    if (entree != -1) {
        liste.setCurrentIndex(entree);
        liste.setEnabled(false);
    }
}

namespace {

ComPtr<IAcquisition> AcquisitionPresente(ICarte* carte) {
    ComPtr<IAcquisition> a;
    if (!carte) return a;
    // The acquisition object is asked for only once the card has answered.
    WordBool present = WB_FALSE;
    OleCheck(carte->Present(&present));
    if (!present) return a;
    OleCheck(carte->Acquisition(a.Put()));
    return a;
}

} // namespace

std::vector<int32_t> OrdreVoies(IAcquisition& a) {
    int32_t n = 0;
    OleCheck(a.Get_OrdreVoie_NombreTotal(&n));
    std::vector<int32_t> v;
    // Bounded by the number of places as well as by the total the card gives.
    for (int32_t i = 0; i < n && i < NB_PLACES_ORDRE_VOIE; ++i) {
        int32_t voie = -1;
        OleCheck(a.Get_OrdreVoie_Liste(i, &voie));
        v.push_back(voie);
    }
    return v;
}

TRestaureOrdre::TRestaureOrdre(IAcquisition& acquisition, std::vector<int32_t> o)
    : a(acquisition), ordre(std::move(o)) {
    // Read before the caller changes anything. The object keeps a reference, so the acquisition
    // must outlive it.
    OleCheck(a.Get_DureeEchantillonnage(&periode));
    OleCheck(a.Get_NombreDePoint(&points));
    OleCheck(a.Get_ModePermanent(&permanent));
    OleCheck(a.Get_Declanchement(&declanchement));
}

// Return codes are left unchecked, since the destructor may run while an exception is already on
// its way.
TRestaureOrdre::~TRestaureOrdre() {
    a.OrdreVoie_Vide();
    for (int32_t v : ordre)
        if (v >= 0) a.OrdreVoie_Ajoute(v);
    a.Set_DureeEchantillonnage(periode);
    a.Set_NombreDePoint(points);
    a.Set_ModePermanent(permanent);
    a.Set_Declanchement(declanchement);
}

namespace {

void Configure(IAcquisition& a, double periode, int32_t nombre) {
    OleCheck(a.Set_DureeEchantillonnage(periode));
    OleCheck(a.Set_ModePermanent(WB_TRUE));
    OleCheck(a.Set_NombreDePoint(nombre));
    TDeclanchement d;
    d.Entree = -1;
    OleCheck(a.Set_Declanchement(d));
    // Comes last, once period, mode, number of points and trigger are set.
    OleCheck(a.PreparerModeFast());
}

// Place of the input among the analog inputs of the order (outputs 16 and 17 give no value).
int PlaceEntree(const std::vector<int32_t>& ordre, int32_t entree) {
    // In the order 16, 2, 5, input 5 is at place 1: the output is skipped and 2 takes place 0.
    int place = 0;
    for (int32_t v : ordre) {
        if (v < 0 || v >= VOIE_SORTIE_0) continue;
        if (v == entree) return place;
        ++place;
    }
    return -1;
}

} // namespace

double MesureMoyenneEntree(ICarte* carte, int32_t entree, bool configurer, double periode, int32_t nombre) {
    const ComPtr<IAcquisition> a = AcquisitionPresente(carte);
    // Also keeps the final division away from zero.
    if (!a || nombre <= 0) return 0;
    const std::vector<int32_t> ordre = OrdreVoies(*a);
    // Built before the first change, so each later exit, the NaN one included, restores the card.
    TRestaureOrdre restaure(*a, ordre);
    int place = 0;
    if (configurer) {
        OleCheck(a->OrdreVoie_Vide());
        OleCheck(a->OrdreVoie_Ajoute(entree));
        Configure(*a, periode, nombre);
    } else {
        place = PlaceEntree(ordre, entree);
    }
    // A point carries eight values; a place outside them has none to read.
    if (place < 0 || place >= 8) return std::numeric_limits<double>::quiet_NaN();
    OleCheck(a->StartModeFast());
    double somme = 0;
    for (int32_t i = 0; i < nombre; ++i) {
        // Pending messages are handled between two points, not before the first.
        if (i > 0) PiroxTraiterMessages();
        TTab8Double t;
        int32_t n = 0;
        OleCheck(a->Acquerir1PointFast(&t, &n));
        somme += t.Valeurs[static_cast<size_t>(place)];
    }
    OleCheck(a->Stop());
    // The Q7 box and its variant B are stopped twice after a configured reading.
    if (configurer && TIndexCarteEstQ7OuQ7B()) OleCheck(a->Stop());
    return somme / nombre;
}

void MesureMoyenneEntreeEx(ICarte* carte, int32_t entree1, int32_t entree2, double periode, int32_t nombre,
                           bool configurer, double& moyenne1, double& moyenne2) {
    moyenne1 = moyenne2 = 0;
    const ComPtr<IAcquisition> a = AcquisitionPresente(carte);
    if (!a || nombre <= 0) return;
    TRestaureOrdre restaure(*a, OrdreVoies(*a));
    // The order is replaced even without configurer, which is why the values are simply at places
    // 0 and 1.
    OleCheck(a->OrdreVoie_Vide());
    OleCheck(a->OrdreVoie_Ajoute(entree1));
    OleCheck(a->OrdreVoie_Ajoute(entree2));
    if (configurer) Configure(*a, periode, 10);
    OleCheck(a->StartModeFast());
    double s1 = 0, s2 = 0;
    for (int32_t i = 0; i < nombre; ++i) {
        TTab8Double t;
        int32_t n = 0;
        OleCheck(a->Acquerir1PointFast(&t, &n));
        s1 += t.Valeurs[0];
        s2 += t.Valeurs[1];
    }
    OleCheck(a->Stop());
    moyenne1 = s1 / nombre;
    moyenne2 = s2 / nombre;
}
