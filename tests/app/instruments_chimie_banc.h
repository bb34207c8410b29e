// In-process chemistry instruments and a chemistry acquisition manager that write their calls to
// one log, for the chemistry windows' tests.
#pragma once

#include "instruments_banc_commun.h"
#include "shared/managersedition.h"

#include <stdexcept>

using TJournalChimie = TJournalAppels;

// A measuring device (IAppareilChimie) or a burette (IAppareilChimieCommande).
class TChimieEssai final : public TInterface_Object, public IAppareilChimie, public IAppareilChimieCommande {
public:
    // One group of settings as the windows read it. Valeur is not checked against Choix:
    // Set_ValeurGroupe stores whatever number it is given.
    struct TGroupe {
        std::string Titre;
        bool Multiple = false;
        std::vector<std::string> Choix;
        int32_t Valeur = 0;
    };
    // The burette flag decides which specialised interface QueryInterface grants, and the journal
    // is shared with its other holders rather than copied.
    TChimieEssai(std::string modele, bool burette, TJournalChimie journal)
        : Modele(std::move(modele)), Burette(burette), Journal(std::move(journal)) {}

    // Written by hand because the class carries both chemistry interfaces but must show only one:
    // a burette asked for IAppareilChimie answers E_NOINTERFACE, and a measuring device does the
    // same for IAppareilChimieCommande.
    HRESULT QueryInterface(const TGUID& iid, void** out) noexcept override {
        *out = nullptr;
        if (iid == IUnknown::IID || iid == IAppareilSerie::IID)
            *out = static_cast<IAppareilSerie*>(static_cast<IAppareilChimie*>(this));
        else if (iid == IAppareilChimie::IID && !Burette)
            *out = static_cast<IAppareilChimie*>(this);
        else if (iid == IAppareilChimieCommande::IID && Burette)
            *out = static_cast<IAppareilChimieCommande*>(this);
        else
            return E_NOINTERFACE;
        // The reference is counted only once an interface has been granted; the refusal above
        // leaves a null pointer and the count untouched.
        DoAddRef();
        return S_OK;
    }
    // Both interfaces declare AddRef and Release; this one pair overrides them for both, so a
    // reference taken through either acts on the same count.
    uint32_t AddRef() noexcept override { return DoAddRef(); }
    uint32_t Release() noexcept override { return DoRelease(); }

    std::string Modele;
    bool Burette;
    TJournalChimie Journal;
    std::vector<TGroupe> Groupes;
    std::vector<int32_t> PortsQuiRepondent{1};
    // The group whose setting fails; -1 matches no group index, so nothing is refused by default.
    int32_t GroupeRefuse = -1;
    int32_t Port = 0;

    HRESULT Get_IDF(std::string* out) noexcept override { return Reponse(out, "{" + Modele + "}"); }
    HRESULT Get_NomModele(std::string* out) noexcept override { return Reponse(out, Modele); }
    HRESULT Get_NomMarque(std::string* out) noexcept override { return Reponse(out, "Essai"); }
    HRESULT Get_NomType(std::string* out) noexcept override {
        return Reponse(out, Burette ? "Burette" : "pH-mètre");
    }
    HRESULT Get_Categorie(std::string* out) noexcept override {
        return Reponse(out, Burette ? "Appareils de contrôle chimie" : "Appareils de chimie");
    }
    HRESULT Fermer() noexcept override { return Note("Fermer"); }
    HRESULT Present(WordBool* out) noexcept override {
        bool ok = false;
        // An empty port list leaves the instrument absent, as does the initial Port 0 with the
        // default list {1}.
        for (int32_t p : PortsQuiRepondent) ok = ok || p == Port;
        *out = ok ? -1 : 0;
        return Note("Present");
    }
    HRESULT Get_Port(int32_t* out) noexcept override { return Reponse(out, Port); }
    HRESULT Set_Port(int32_t p) noexcept override {
        Port = p;
        return Note("Set_Port(" + std::to_string(p) + ")");
    }
    HRESULT Set_Edition(IEdition*) noexcept override { return S_OK; }
    HRESULT Get_USB(WordBool* out) noexcept override { return ReponseBooleen(out, false); }
    HRESULT Get_NbGroupe(int32_t* out) noexcept override {
        return Reponse(out, static_cast<int32_t>(Groupes.size()));
    }
    HRESULT Get_TitreGroupe(int32_t g, std::string* out) noexcept override {
        return Reponse(out, Groupes.at(g).Titre);
    }
    // Each choice is ended by a newline, the last included: {"pH", "mV"} gives "pH\nmV\n", and a
    // group without choices gives an empty text.
    HRESULT Get_ChoixGroupe(int32_t g, std::string* out) noexcept override {
        std::string s;
        for (const auto& c : Groupes.at(g).Choix) s += c + "\n";
        return Reponse(out, s);
    }
    HRESULT Get_GroupeMultiple(int32_t g, WordBool* out) noexcept override {
        return ReponseBooleen(out, Groupes.at(g).Multiple);
    }
    HRESULT Get_NbChoix(int32_t g, int32_t* out) noexcept override {
        return Reponse(out, static_cast<int32_t>(Groupes.at(g).Choix.size()));
    }
    HRESULT Get_ValeurGroupe(int32_t g, int32_t* out) noexcept override {
        return Reponse(out, Groupes.at(g).Valeur);
    }
    HRESULT Set_ValeurGroupe(int32_t g, int32_t v) noexcept override {
        return SafeCall([&] {
            // Logged before the refusal, so a refused setting still shows in the journal while
            // Valeur keeps its former number.
            Note(Modele + ".Set_ValeurGroupe(" + std::to_string(g) + "," + std::to_string(v) + ")");
            if (g == GroupeRefuse) throw std::runtime_error("Valeur refusée");
            Groupes.at(static_cast<size_t>(g)).Valeur = v;
        });
    }

private:
    HRESULT Note(const std::string& s) {
        // Only texts holding a dot are kept. Set_ValeurGroupe passes because it puts the model and
        // a dot in front; "Fermer", "Present" and "Set_Port(1)" are dropped, which leaves the
        // shared log to settings and manager calls.
        if (s.find('.') != std::string::npos) Journal->push_back(s);
        return S_OK;
    }
};

// Name of an instrument as the manager's entries show it; a null pointer, such as an unused second
// device, reads "nil".
inline std::string NomJournal(IAppareilSerie* a) {
    std::string n = "nil";
    if (a) a->Get_NomModele(&n);
    return n;
}

// Stands in for the acquisition manager without measuring anything: each start of a titration or a
// kinetics run only logs its arguments. What the windows read back comes from the public fields,
// which a test sets beforehand.
class TManagerChimieEssai final : public TInterface_Object, public IManagerAcquisitionPiroxChim {
public:
    explicit TManagerChimieEssai(TJournalChimie journal) : Journal(std::move(journal)) {}
    PIROX_COM_OBJECT(IManagerAcquisitionPiroxChim)

    TJournalChimie Journal;
    // Corrections of the adjustments (NaN: none).
    double VolumeCorrige = -1, DebitCorrige = -1, DureeCorrigee = -1, IntervalleCorrige = -1;
    // Handed back by AcquerirPointTitrage through its last argument, whatever the volume.
    double Propose = 0.5;
    int Points = 0;
    // Last volume received by AcquerirPointTitrage times 1000: 0.0125 is kept here as 12.5, while
    // the log shows 0.0125 as received.
    double DernierCumule = 0;

    HRESULT Set_Edition(IEdition*) noexcept override { return S_OK; }
    HRESULT TitrageAutomatique(IAppareilChimieCommande* c, IAppareilChimie* a0, IAppareilChimie* a1, double v,
                               WordBool aj) noexcept override {
        return Note("TitrageAutomatique(" + NomJournal(c) + "," + NomJournal(a0) + "," + NomJournal(a1) + "," +
                    NombreJournal(v) + "," + std::to_string(aj) + ")");
    }
    HRESULT TitrageDebitFixe(IAppareilChimieCommande* c, IAppareilChimie* a0, IAppareilChimie* a1, double v, double d,
                             double p, WordBool aj) noexcept override {
        return Note("TitrageDebitFixe(" + NomJournal(c) + "," + NomJournal(a0) + "," + NomJournal(a1) + "," +
                    NombreJournal(v) + "," + NombreJournal(d) + "," + NombreJournal(p) + "," + std::to_string(aj) + ")");
    }
    HRESULT PreparerAffichage(IAppareilChimieCommande* c, IAppareilChimie* a0, IAppareilChimie* a1, WordBool cin,
                              WordBool aj, WordBool mod) noexcept override {
        return Note("PreparerAffichage(" + NomJournal(c) + "," + NomJournal(a0) + "," + NomJournal(a1) + "," +
                    std::to_string(cin) + "," + std::to_string(aj) + "," + std::to_string(mod) + ")");
    }
    HRESULT Cinetique(IAppareilChimie* a0, IAppareilChimie* a1, double t, double i, WordBool aj) noexcept override {
        return Note("Cinetique(" + NomJournal(a0) + "," + NomJournal(a1) + "," + NombreJournal(t) + "," +
                    NombreJournal(i) + "," + std::to_string(aj) + ")");
    }
    HRESULT AjusterTitrage(IAppareilChimieCommande* c, double* v, double* d) noexcept override {
        // The entry holds the values as the window sent them, before any correction replaces them.
        Note("AjusterTitrage(" + NomJournal(c) + "," + NombreJournal(*v) + "," + NombreJournal(*d) + ")");
        // Zero is a real correction, since the test is >= 0. The default -1 and NaN both fail it
        // and leave the caller's value alone.
        if (VolumeCorrige >= 0) *v = VolumeCorrige;
        if (DebitCorrige >= 0) *d = DebitCorrige;
        return S_OK;
    }
    HRESULT AjusterCinetique(double* t, double* i) noexcept override {
        Note("AjusterCinetique(" + NombreJournal(*t) + "," + NombreJournal(*i) + ")");
        // Same rule as in AjusterTitrage, each value on its own: with DureeCorrigee at 60 and the
        // interval left at -1, only the duration changes.
        if (DureeCorrigee >= 0) *t = DureeCorrigee;
        if (IntervalleCorrige >= 0) *i = IntervalleCorrige;
        return S_OK;
    }
    HRESULT DebuterTitrageManuel(IAppareilChimie* a0, IAppareilChimie* a1, WordBool aj, double g) noexcept override {
        return Note("DebuterTitrageManuel(" + NomJournal(a0) + "," + NomJournal(a1) + "," + std::to_string(aj) + "," +
                    NombreJournal(g) + ")");
    }
    HRESULT AcquerirPointTitrage(IAppareilChimie* a0, IAppareilChimie* a1, double v, double* p) noexcept override {
        // Points counts the points taken and not withdrawn; PeutRecommencer answers true while it
        // is above zero.
        ++Points;
        DernierCumule = v * 1000;
        *p = Propose;
        return Note("AcquerirPointTitrage(" + NomJournal(a0) + "," + NomJournal(a1) + "," + NombreJournal(v) + ")");
    }
    HRESULT PeutRecommencer(WordBool* out) noexcept override {
        *out = Points > 0 ? -1 : 0;
        return S_OK;
    }
    // Withdraws one point and answers fixed values, 1.25 and 0.75, that do not depend on the
    // points taken. Points is not tested here, so PeutRecommencer is to be asked first.
    HRESULT RecommencerDernierPoint(double* c, double* p) noexcept override {
        --Points;
        *c = 1.25;
        *p = 0.75;
        return Note("RecommencerDernierPoint");
    }

private:
    HRESULT Note(const std::string& s) {
        // Unlike the instruments' Note, this one keeps every text.
        Journal->push_back(s);
        return S_OK;
    }
};

// The chemistry drivers of a test: devices and burettes in one driver list, and the manager.
struct TBancChimie : TBancPilotes<TChimieEssai, IAppareilChimie> {
    // Must stay declared before Manager: members are initialised in declaration order, and Manager
    // takes a copy of this pointer.
    TJournalChimie Journal = std::make_shared<std::vector<std::string>>();
    ComPtr<TManagerChimieEssai> Manager{new TManagerChimieEssai(Journal)};

    TChimieEssai& Ajouter(const std::string& modele, bool burette = false) {
        // Each instrument gets the manager's journal, so settings and acquisitions appear in one
        // list in the order they were called.
        return AjouteAppareil(modele, burette, Journal);
    }
};
