// Stub of the spectrometry edition's acquisition manager, built for the tests: it accepts the calls
// the program makes and writes each one to the file named by PIROX_JOURNAL_MANAGERS, when set (the
// spectrophotometer by its model name, or "nil"). A calibration series records each sample into the
// curve "Absorbance" against "C" (g/L or mol/L as prepared) with the absorbance 0.25·c - 0.01; once a
// line is given, a measure deduces the concentration of an absorbance of 0.49. A kinetics writes the
// curve "Abs" of 3 points against "t", 0.2, 0.5 and 0.8 the first time and 0.1 more at each kinetics
// after it.
#include "manageressai.h"
#include "shared/safecall.h"

namespace {
// Unit identifiers given to the document when a curve is created; uniteGL_ chooses between the
// first two for the calibration series.
constexpr const char* GuidGL = "{414DC6E1-054A-48A6-AA4F-221D712E47E5}";
constexpr const char* GuidMolL = "{EBC5E215-731A-4B1F-BD6F-132F3E2D6D34}";
constexpr const char* GuidNul = "{00000000-0000-0000-0000-000000000000}";
constexpr const char* GuidSeconde = "{69405710-DA29-48F9-BF51-15267642CEF1}";

// Writes the number itself, so a true value passed as -1 is logged as -1, not as 1.
std::string B(WordBool b) { return std::to_string(b); }

// Concentration measures work in two modes, chosen by PreparerConcentration: without a line each
// one adds a point to the series, with a line each one computes a concentration and leaves the
// series alone.
class TManagerSpecEssai final : public TInterface_Object, public IManagerAcquisitionPiroSpec {
public:
    PIROX_COM_OBJECT(IManagerAcquisitionPiroSpec)
    HRESULT Set_Edition(IEdition* edition) noexcept override {
        edition_ = edition;
        // Both curves are dropped at each call, even for the same document, so the next write
        // creates them anew. The recorded points and the kinetics count stay.
        serie_.Courbe = nullptr;
        cinetique_.Courbe = nullptr;
        return Note(std::string("Set_Edition(") + (edition ? "document" : "nil") + ")");
    }
    HRESULT AcquerirSpectre(ISpectro* s, int32_t debut, int32_t fin, int32_t pas, WordBool ajouter,
                            int32_t ligne) noexcept override {
        return Note("AcquerirSpectre(" + NomAppareil(s) + "," + std::to_string(debut) + "," +
                    std::to_string(fin) + "," + std::to_string(pas) + "," + B(ajouter) + "," +
                    std::to_string(ligne) + ")");
    }
    HRESULT PreparerAffichage(ISpectro* s, int32_t mode, WordBool ajouter, double xMin, double xMax, int32_t reserve,
                              WordBool uniteGL, const std::string& idf) noexcept override {
        return Note("PreparerAffichage(" + NomAppareil(s) + "," + std::to_string(mode) + "," + B(ajouter) +
                    "," + NombreJournal(xMin) + "," + NombreJournal(xMax) + "," + std::to_string(reserve) +
                    "," + B(uniteGL) + "," + idf + ")");
    }
    HRESULT AcquerirCinetique(ISpectro* s, double total, double intervalle, WordBool ajouter, WordBool calibrer,
                              int32_t lo) noexcept override {
        if (edition_) {
            // A failing document call comes back as a result code instead of an exception, which
            // could not leave this noexcept method. The log line is then not written.
            const HRESULT r = SafeCall([this] { EcritCinetique(); });
            if (Failed(r)) return r;
        }
        return Note("AcquerirCinetique(" + NomAppareil(s) + "," + NombreJournal(total) + "," +
                    NombreJournal(intervalle) + "," + B(ajouter) + "," + B(calibrer) + "," +
                    std::to_string(lo) + ")");
    }
    HRESULT AjusterSpectre(ISpectro* s, int32_t* debut, int32_t* fin, int32_t* pas) noexcept override {
        // The proposed range is logged and left as the caller gave it.
        return Note("AjusterSpectre(" + NomAppareil(s) + "," + std::to_string(*debut) + "," +
                    std::to_string(*fin) + "," + std::to_string(*pas) + ")");
    }
    HRESULT AjusterCinetique(ISpectro* s, double* total, double* intervalle) noexcept override {
        return Note("AjusterCinetique(" + NomAppareil(s) + "," + NombreJournal(*total) + "," +
                    NombreJournal(*intervalle) + ")");
    }
    HRESULT PreparerConcentration(ISpectro* s, WordBool ajouter, int32_t lo, WordBool calibrer, WordBool uniteGL,
                                  WordBool avecDroite, double pente, double ordonnee, WordBool avecGraphique,
                                  const std::string& idf) noexcept override {
        uniteGL_ = uniteGL != 0;
        droite_ = avecDroite != 0;
        pente_ = pente;
        ordonnee_ = ordonnee;
        // Without a line a new series begins: its points go, and so does its curve, since a curve
        // takes its unit only at creation. With a line the earlier points remain and can still be
        // withdrawn.
        if (!droite_) {
            points_.clear();
            serie_.Courbe = nullptr;
        }
        return Note("PreparerConcentration(" + NomAppareil(s) + "," + B(ajouter) + "," + std::to_string(lo) +
                    "," + B(calibrer) + "," + B(uniteGL) + "," + B(avecDroite) + "," + NombreJournal(pente) +
                    "," + NombreJournal(ordonnee) + "," + B(avecGraphique) + "," +
                    (idf.empty() || idf == GuidNul ? "-" : "graphe") + ")");
    }
    HRESULT AcquerirConcentration(ISpectro* s, double* c) noexcept override {
        // Taken before *c is overwritten, so the log shows the value passed in and not the one
        // deduced.
        const std::string entree = NombreJournal(*c);
        // With a slope of 0.25 and an intercept of -0.01, the result is (0.49 + 0.01) / 0.25 = 2.
        // A zero slope gives 0 rather than a division by zero.
        if (droite_) {
            *c = pente_ != 0 ? (0.49 - ordonnee_) / pente_ : 0;
        } else {
            // The point is added before the curve is written and stays in the series even if that
            // write fails.
            points_.push_back(*c);
            const HRESULT r = SafeCall([this] { EcritSerie(); });
            if (Failed(r)) return r;
        }
        return Note("AcquerirConcentration(" + NomAppareil(s) + "," + entree + ")");
    }
    HRESULT PeutRecommencer(ISpectro*, WordBool* out) noexcept override {
        *out = points_.empty() ? 0 : -1;
        return S_OK;
    }
    HRESULT RecommencerDernierPoint(ISpectro* s, double* c) noexcept override {
        *c = points_.empty() ? 0 : points_.back();
        // The withdrawn concentration has already been handed back through *c: from 1 and 2, the
        // caller gets 2 and the curve is rewritten with 1 alone. With no point left, the curve is
        // written empty.
        if (!points_.empty()) points_.pop_back();
        const HRESULT r = SafeCall([this] { EcritSerie(); });
        if (Failed(r)) return r;
        return Note("RecommencerDernierPoint(" + NomAppareil(s) + ")");
    }

private:
    // Rebuilds the whole curve from points_, so adding and withdrawing a point share one path. A
    // concentration of 2 gives 0.49. Without a document it does nothing and the calling method
    // still succeeds.
    void EcritSerie() {
        if (!edition_) return;
        std::vector<double> y;
        for (double c : points_)
            y.push_back(0.25 * c - 0.01);
        // Takes effect only when Ecrit has to create the curve; an existing one keeps its unit.
        serie_.UniteX = uniteGL_ ? GuidGL : GuidMolL;
        serie_.Ecrit(edition_, points_, y);
    }
    void EcritCinetique() {
        cinetique_.Ecrit(edition_, {0, 1, 2},
                         {0.2 + 0.1 * cinetiques_, 0.5 + 0.1 * cinetiques_, 0.8 + 0.1 * cinetiques_});
        // Reached only if the write succeeded; the second kinetics then gives 0.3, 0.6 and 0.9.
        ++cinetiques_;
    }
    static HRESULT Note(const std::string& appel) {
        JournalManager("ManagerAcquisitionPiroSpec." + appel);
        return S_OK;
    }
    IEdition* edition_ = nullptr;
    // The final false creates this curve as not acquired, while the kinetics curve takes the
    // default, acquired.
    TCourbeEssai serie_{"Absorbance", "C", GuidNul, GuidGL, false};
    TCourbeEssai cinetique_{"Abs", "t", GuidNul, GuidSeconde};
    int cinetiques_ = 0;
    std::vector<double> points_;
    // Until PreparerConcentration is called, a concentration measure is recorded as a series point
    // in g/L.
    bool uniteGL_ = true, droite_ = false;
    double pente_ = 1, ordonnee_ = 0;
};
} // namespace

// Exported under its plain C name for lookup at run time; the caller receives the reference and
// must release it.
extern "C" __attribute__((visibility("default"))) void Fct_Create(IUnknown** out) {
    ComPtr<IManagerAcquisitionPiroSpec> m(new TManagerSpecEssai);
    *out = m.Detach();
}
