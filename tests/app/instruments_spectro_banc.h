// An in-process spectrophotometer and a spectrometry acquisition manager that write their calls to
// one log, for the spectrometry windows' tests.
#pragma once

#include "instruments_banc_commun.h"
#include "shared/managersedition.h"

using TJournalSpectro = TJournalAppels;

// Driver double whose answers come from public fields. A test changes a field to change what the
// instrument says, and the panel sees it the next time it asks. Setters store their value where
// there is one to read back, and log the call in the journal shared with the manager, which makes
// the order of calls across both objects checkable.
class TSpectroEssai final : public TInterface_Object, public ISpectro {
public:
    TSpectroEssai(std::string modele, TJournalSpectro journal) : Modele(std::move(modele)), Journal(std::move(journal)) {}
    PIROX_COM_OBJECT(ISpectro, IAppareilSerie)

    std::string Modele;
    // Shared with the manager and the bench, so clearing it in a test clears it for all of them.
    TJournalSpectro Journal;
    // When false, the choice window shows the ports and demands one.
    bool Usb = true;
    // The answer of Present; false makes the choice window refuse the port.
    bool Repond = true;
    int32_t Port = 0;
    // Capabilities.
    bool Absorbance = true, Transmission = true, CalibrationLo = true, LigneBase = true, ParDefaut = true;
    // The holder and the sipper each fill two bytes of the capabilities record, see Get_Capacites.
    bool PorteCuve = false, Sipper = false, TempsReel = true;
    int32_t LoMin = 340, LoMax = 1000, PasMin = 1, IntervalleMin = 2, Positions = 1;
    // CalibrationFacultative answers false from this wavelength on.
    int32_t CalibrationObligatoireDes = 100000;
    // Answered for whatever range and step are asked about.
    bool LigneBaseValide = false;
    // Starting values returned by the getters until a setter replaces them.
    int32_t Reference = 1, Echantillon = 2, Aspiration = 500, Mort = 300, Delai = 3, Rincage = 1200;

    void Note(const std::string& s) { Journal->push_back(s); }

    // The identifier is the model in braces, "{SP-1}" for SP-1, so two drivers of one bench need
    // different models to be told apart.
    HRESULT Get_IDF(std::string* out) noexcept override { return Reponse(out, "{" + Modele + "}"); }
    HRESULT Get_NomModele(std::string* out) noexcept override { return Reponse(out, Modele); }
    HRESULT Get_NomMarque(std::string* out) noexcept override { return Reponse(out, "Essai"); }
    HRESULT Get_NomType(std::string* out) noexcept override { return Reponse(out, "Spectrophotomètre"); }
    HRESULT Get_Categorie(std::string* out) noexcept override { return Reponse(out, "Spectrophotomètre"); }
    HRESULT Fermer() noexcept override { return S_OK; }
    HRESULT Present(WordBool* out) noexcept override { return ReponseBooleen(out, Repond); }
    HRESULT Get_Port(int32_t* out) noexcept override { return Reponse(out, Port); }
    HRESULT Set_Port(int32_t p) noexcept override {
        Port = p;
        Note("Set_Port(" + std::to_string(p) + ")");
        return S_OK;
    }
    // Accepted without a log line, which keeps it out of the journals that tests compare whole.
    HRESULT Set_Edition(IEdition*) noexcept override { return S_OK; }
    HRESULT Get_USB(WordBool* out) noexcept override { return ReponseBooleen(out, Usb); }
    HRESULT LigneDeBasePrecedenteValide(int32_t, int32_t, int32_t, WordBool* out) noexcept override {
        return ReponseBooleen(out, LigneBaseValide);
    }
    // A WordBool is logged as its integer, so true reads "Set_MesureAbsorbance(-1)" and false ends
    // in "(0)".
    HRESULT Set_MesureAbsorbance(WordBool v) noexcept override { return Valeur("Set_MesureAbsorbance", v); }
    HRESULT Set_MesureTransmission(WordBool v) noexcept override { return Valeur("Set_MesureTransmission", v); }
    // With a limit of 700, 650 answers true and 750, like 700 itself, answers false. The default
    // limit lies far above the instrument's range, so calibration is optional unless a test lowers
    // it.
    HRESULT CalibrationFacultative(int32_t lo, WordBool* out) noexcept override {
        return ReponseBooleen(out, lo < CalibrationObligatoireDes);
    }
    HRESULT Get_Capacites(TCapacitesSpectro* out) noexcept override {
        *out = TCapacitesSpectro{};
        // The record is filled by byte offset. These offsets must agree with those LitCapacites
        // reads.
        uint8_t* o = out->Octets;
        auto entier = [o](int offset, int32_t v) {
            // Lowest byte first: 1000 is 0x3E8 and becomes E8 03 00 00. Writing byte by byte also
            // avoids an unaligned access, since the integers start at odd offsets such as 5 and 9.
            for (int k = 0; k < 4; ++k) o[offset + k] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k));
        };
        o[0] = Absorbance;
        o[1] = Transmission;
        o[2] = CalibrationLo;
        o[4] = LigneBase;
        // The maximum comes before the minimum in the record.
        entier(5, LoMax);
        entier(9, LoMin);
        entier(13, PasMin);
        entier(17, IntervalleMin);
        o[21] = ParDefaut;
        // One field drives both bytes of the pair here; the CapacitesSpectro test sets them
        // separately.
        o[22] = o[25] = PorteCuve;
        o[24] = o[27] = Sipper;
        // Occupies bytes 28 to 31.
        entier(28, Positions);
        o[49] = TempsReel;
        return S_OK;
    }
    // The movement is logged but changes neither the reference nor the sample position.
    HRESULT AllerPosition(int32_t p) noexcept override { return Valeur("AllerPosition", p); }
    HRESULT Get_PositionReference(int32_t* out) noexcept override { return Reponse(out, Reference); }
    // The assignment inside the argument stores the value first and then logs it, so the next
    // getter returns what was set.
    HRESULT Set_PositionReference(int32_t v) noexcept override { return Valeur("Set_PositionReference", Reference = v); }
    HRESULT Get_PositionEchantillon(int32_t* out) noexcept override { return Reponse(out, Echantillon); }
    HRESULT Set_PositionEchantillon(int32_t v) noexcept override {
        return Valeur("Set_PositionEchantillon", Echantillon = v);
    }
    HRESULT Get_VolumeMort(int32_t* out) noexcept override { return Reponse(out, Mort); }
    HRESULT Set_VolumeMort(int32_t v) noexcept override { return Valeur("Set_VolumeMort", Mort = v); }
    HRESULT Get_VolumeAspiration(int32_t* out) noexcept override { return Reponse(out, Aspiration); }
    HRESULT Set_VolumeAspiration(int32_t v) noexcept override { return Valeur("Set_VolumeAspiration", Aspiration = v); }
    HRESULT Get_DelaiMesure(int32_t* out) noexcept override { return Reponse(out, Delai); }
    HRESULT Set_DelaiMesure(int32_t v) noexcept override { return Valeur("Set_DelaiMesure", Delai = v); }
    HRESULT Get_VolumeRincage(int32_t* out) noexcept override { return Reponse(out, Rincage); }
    HRESULT Set_VolumeRincage(int32_t v) noexcept override { return Valeur("Set_VolumeRincage", Rincage = v); }
    // Positions are named by the number received: 4 gives "Cuve 4".
    HRESULT Get_NomPosition(int32_t p, std::string* out) noexcept override {
        return Reponse(out, "Cuve " + std::to_string(p));
    }
    HRESULT Rincer() noexcept override {
        Note("Rincer");
        return S_OK;
    }
    // Succeeds with zero points and a false result, so a caller sees an empty reading and not a
    // failure.
    HRESULT LireSpectre(double*, double*, int32_t*, int32_t* n, WordBool, WordBool*, WordBool* out) noexcept override {
        *n = 0;
        *out = 0;
        return S_OK;
    }
    HRESULT ArreterSpectre() noexcept override {
        Note("ArreterSpectre");
        return S_OK;
    }
    HRESULT ChargerCorrection(const std::string& f) noexcept override {
        Note("ChargerCorrection(" + f + ")");
        return S_OK;
    }

private:
    // Common end of the setters: logs "name(value)" and reports success.
    HRESULT Valeur(const std::string& nom, int32_t v) {
        Note(nom + "(" + std::to_string(v) + ")");
        return S_OK;
    }
};

// Acquisition manager double. It measures nothing: it logs each run with its arguments, can
// correct the values the panel submits for adjustment, and counts the calibration points so that
// the last one can be taken back.
class TManagerSpectroEssai final : public TInterface_Object, public IManagerAcquisitionPiroSpec {
public:
    explicit TManagerSpectroEssai(TJournalSpectro journal) : Journal(std::move(journal)) {}
    PIROX_COM_OBJECT(IManagerAcquisitionPiroSpec)

    TJournalSpectro Journal;
    // Corrections of the adjustments (negative: none).
    int32_t DebutCorrige = -1;
    // From 0 upwards it replaces the duration in AjusterCinetique.
    double DureeCorrigee = -1;
    double ConcentrationDeduite = 2;
    // Raised by AcquerirConcentration, lowered by RecommencerDernierPoint and tested by
    // PeutRecommencer.
    int Points = 0;

    HRESULT Set_Edition(IEdition*) noexcept override { return S_OK; }
    // The instrument pointer is ignored and does not appear in the log line.
    HRESULT AcquerirSpectre(ISpectro*, int32_t d, int32_t f, int32_t p, WordBool aj, int32_t l) noexcept override {
        return Note("AcquerirSpectre(" + std::to_string(d) + "," + std::to_string(f) + "," + std::to_string(p) + "," +
                    std::to_string(aj) + "," + std::to_string(l) + ")");
    }
    // The bounds are logged as received, so a start of 400 nm passed in metres reads 4e-07.
    HRESULT PreparerAffichage(ISpectro*, int32_t mode, WordBool aj, double mn, double mx, int32_t r, WordBool gl,
                              const std::string& idf) noexcept override {
        return Note("PreparerAffichage(" + std::to_string(mode) + "," + std::to_string(aj) + "," +
                    NombreJournal(mn) + "," + NombreJournal(mx) + "," + std::to_string(r) + "," +
                    std::to_string(gl) + "," + idf + ")");
    }
    HRESULT AcquerirCinetique(ISpectro*, double t, double i, WordBool aj, WordBool cal, int32_t lo) noexcept override {
        return Note("AcquerirCinetique(" + NombreJournal(t) + "," + NombreJournal(i) + "," +
                    std::to_string(aj) + "," + std::to_string(cal) + "," + std::to_string(lo) + ")");
    }
    // The values are logged before the correction. With DebutCorrige at 410, a request for 400 is
    // logged as 400 and comes back as 410, which the caller is then expected to use.
    HRESULT AjusterSpectre(ISpectro*, int32_t* d, int32_t* f, int32_t* p) noexcept override {
        Note("AjusterSpectre(" + std::to_string(*d) + "," + std::to_string(*f) + "," + std::to_string(*p) + ")");
        if (DebutCorrige >= 0) *d = DebutCorrige;
        return S_OK;
    }
    // Same principle for the duration; the interval is left as received.
    HRESULT AjusterCinetique(ISpectro*, double* t, double* i) noexcept override {
        Note("AjusterCinetique(" + NombreJournal(*t) + "," + NombreJournal(*i) + ")");
        if (DureeCorrigee >= 0) *t = DureeCorrigee;
        return S_OK;
    }
    // The final string is accepted but not logged, so the line ends with the graph flag.
    HRESULT PreparerConcentration(ISpectro*, WordBool aj, int32_t lo, WordBool cal, WordBool gl, WordBool droite,
                                  double a, double b, WordBool graphe, const std::string&) noexcept override {
        return Note("PreparerConcentration(" + std::to_string(aj) + "," + std::to_string(lo) + "," +
                    std::to_string(cal) + "," + std::to_string(gl) + "," + std::to_string(droite) + "," +
                    NombreJournal(a) + "," + NombreJournal(b) + "," + std::to_string(graphe) + ")");
    }
    // The concentration arrives through a pointer; it is read here and left unchanged.
    HRESULT AcquerirConcentration(ISpectro*, double* c) noexcept override {
        Note("AcquerirConcentration(" + NombreJournal(*c) + ")");
        ++Points;
        return S_OK;
    }
    // True is written as -1, and is given as long as one point remains.
    HRESULT PeutRecommencer(ISpectro*, WordBool* out) noexcept override {
        *out = Points > 0 ? -1 : 0;
        return S_OK;
    }
    // Hands back 0.126, a value with three decimals that shows how the window rounds it. The count
    // is not checked here, so PeutRecommencer has to be asked first.
    HRESULT RecommencerDernierPoint(ISpectro*, double* c) noexcept override {
        --Points;
        *c = 0.126;
        return Note("RecommencerDernierPoint");
    }

private:
    // Returns S_OK so that a method can log and finish in one statement.
    HRESULT Note(const std::string& s) {
        Journal->push_back(s);
        return S_OK;
    }
};

// Bench holding the drivers, the manager and their common journal. Journal must stay declared
// before Manager: members are initialised in that order, and the manager receives the pointer.
struct TBancSpectro : TBancPilotes<TSpectroEssai, ISpectro> {
    TJournalSpectro Journal = std::make_shared<std::vector<std::string>>();
    ComPtr<TManagerSpectroEssai> Manager{new TManagerSpectroEssai(Journal)};

    // Returns a reference to the driver, so a test can go on changing its answers after the panel
    // has been built.
    TSpectroEssai& Ajouter(const std::string& modele) { return AjouteAppareil(modele, Journal); }
};
