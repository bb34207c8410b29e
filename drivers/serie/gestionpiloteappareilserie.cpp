/*
 * Makes one driver at a time current for an instrument role, chosen by its rank among the drivers
 * of the role's categories, and searches drivers and ports for the first instrument that answers.
 * The entries belong to the TGestionDLLAppareil, so it must outlive a loaded driver. Direct calls
 * into the driver are made only when Libre() holds, while the presence test goes through
 * TAppelPilote. TGestionPiloteScope wraps loading and unloading to attach and detach the curve
 * manager.
 */
#include "drivers/serie/gestionpiloteappareilserie.h"

#include "core/program/gestionmanager.h"
#include "drivers/serie/appelpilote.h"
#include "shared/edition.h"
#include "shared/runtime.h"

TGestionPiloteAppareilSerie::TGestionPiloteAppareilSerie(const std::string& aCategoriePiloteOK, bool aNomComplet,
                                                         TGestionDLLAppareil* aGestionDLLAppareil)
    : FGestionDLLAppareil(aGestionDLLAppareil), FCategoriePiloteOK(aCategoriePiloteOK), fNomComplet(aNomComplet) {
    ChargeListePiloteAppareilSerie();
}

TGestionPiloteAppareilSerie::~TGestionPiloteAppareilSerie() {
    TGestionPiloteAppareilSerie::DeChargePilote();
}

void TGestionPiloteAppareilSerie::ChargeListePiloteAppareilSerie() {
    ListePiloteAppareilSerie.clear();
    FNbPilote = FGestionDLLAppareil ? FGestionDLLAppareil->NombreAppareil(FCategoriePiloteOK) : 0;
    for (int i = 0; i < FNbPilote; ++i) {
        TDLLAppareil* e = FGestionDLLAppareil->DLLAppareil_Ex(i, FCategoriePiloteOK);
        // A missing entry still takes a blank line, so a position in the list stays the rank that
        // ChargePilote expects.
        ListePiloteAppareilSerie.push_back(!e ? std::string() : fNomComplet ? e->NomCompletAppareil() : e->NomCourAppareil());
    }
}

std::string TGestionPiloteAppareilSerie::FournirListeNomPilote() const {
    std::string r;
    for (const auto& nom : ListePiloteAppareilSerie)
        r += nom + "\n";
    return r;
}

bool TGestionPiloteAppareilSerie::Libre() const {
    return !entree_ || !entree_->Occupation->Occupe();
}

bool TGestionPiloteAppareilSerie::ChargePilote(int aIndex) {
    // Runs before the range check, so a refused index leaves no driver current. AppareilSerie is
    // tested too because a throw from OleCheck below leaves it set while the index is still -1.
    if (IndexChargement >= 0 || AppareilSerie) DeChargePilote();
    if (aIndex < 0 || aIndex >= FNbPilote || !FGestionDLLAppareil) return false;
    entree_ = FGestionDLLAppareil->DLLAppareil_Ex(aIndex, FCategoriePiloteOK);
    AppareilSerie = entree_ ? entree_->FInstance : nullptr;
    if (AppareilSerie && Libre()) {
        TGestionManager* hub = GetGestionManager();
        OleCheck(AppareilSerie->Set_Edition(hub ? hub->Edition() : nullptr));
    }
    IndexChargement = aIndex;
    return true;
}

void TGestionPiloteAppareilSerie::DeChargePilote() {
    Ok = false;
    if (AppareilSerie && Libre()) {
        // Unloading goes on whatever the driver answers.
        AppareilSerie->Set_Edition(nullptr);
        AppareilSerie->Fermer();
    }
    // A busy driver gets no call, only its references here are dropped; the worker holds its own.
    AppareilSerie = nullptr;
    entree_ = nullptr;
    IndexChargement = -1;
}

bool TGestionPiloteAppareilSerie::EstUSB() {
    if (!AppareilSerie || !Libre()) return false;
    WordBool usb = 0;
    OleCheck(AppareilSerie->Get_USB(&usb));
    return usb != 0;
}

bool TGestionPiloteAppareilSerie::present() {
    Ok = false;
    if (!AppareilSerie || !entree_) return false;
    // The lambda captures this copy, so the driver stays alive for the worker even if
    // DeChargePilote clears the member after a deadline.
    ComPtr<IAppareilSerie> a = AppareilSerie;
    const auto r = TAppelPilote::Valeur<bool>(
        entree_->Occupation,
        [a] {
            WordBool p = 0;
            OleCheck(a->Present(&p));
            return p != 0;
        },
        DelaisPilote().Presence);
    Ok = r.value_or(false);
    return Ok;
}

bool TGestionPiloteAppareilSerie::AutoDetect(int& aIndexAppareilSerie, int& aIndexPort,
                                             const TPortCom_Dispo& aPortCom_Dispo) {
    // An Escape still held from an earlier action would end the search at its first key test.
    AttendRelachementEchapBorne(DelaisPilote().RelachementEchap);
    aIndexAppareilSerie = -1;
    aIndexPort = -1;
    DeChargePilote();
    const int nbPorts = static_cast<int>(aPortCom_Dispo.size());
    for (int i = 0; i < FNbPilote; ++i) {
        ChargePilote(i);
        const bool usb = EstUSB();
        for (int j = 0;; ++j) {
            // With no port, a USB driver still gets the pass j = 0 and a serial one gets none;
            // with two ports both get j = 0 and 1.
            if (j >= nbPorts && (j > 0 || !usb)) break;
            // A driver left inside a call cut short is not asked again.
            if (!Libre()) break;
            if (PiroxEscapeEnfonce()) throw EArretUtilisateur();
            if (!usb) OleCheck(AppareilSerie->Set_Port(aPortCom_Dispo[static_cast<size_t>(j)]));
            if (present()) {
                aIndexAppareilSerie = i;
                // This is a position in the table, not a COM number: for ports {1, 3}, an answer
                // on COM3 gives 1.
                aIndexPort = usb ? -1 : j;
                return true;
            }
        }
    }
    return false;
}

TGestionPiloteScope::TGestionPiloteScope(const std::string& aCategoriePiloteOK, bool aNomComplet,
                                         TGestionDLLAppareil* aGestionDLLAppareil, const ComPtr<IUnknown>& aManagerCourbe)
    : TGestionPiloteAppareilSerie(aCategoriePiloteOK, aNomComplet, aGestionDLLAppareil), ManagerCourbe(aManagerCourbe) {}

TGestionPiloteScope::~TGestionPiloteScope() {
    // Must happen here, since the base destructor can no longer reach this override and would
    // leave the curve manager attached.
    TGestionPiloteScope::DeChargePilote();
}

bool TGestionPiloteScope::ChargePilote(int aIndex) {
    const bool r = TGestionPiloteAppareilSerie::ChargePilote(aIndex);
    if (AppareilSerie && Libre())
        if (auto scope = ComPtr<IAppareilSerie>(AppareilSerie).As<IOscilloscope>()) OleCheck(scope->Set_ManagerCourbe(ManagerCourbe.Get()));
    return r;
}

void TGestionPiloteScope::DeChargePilote() {
    // Detaches before the base call, which clears AppareilSerie.
    if (AppareilSerie && Libre())
        if (auto scope = AppareilSerie.As<IOscilloscope>()) scope->Set_ManagerCourbe(nullptr);
    TGestionPiloteAppareilSerie::DeChargePilote();
}
