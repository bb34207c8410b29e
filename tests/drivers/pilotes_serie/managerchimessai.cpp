// Stub of the chemistry edition's acquisition manager, built for the tests: it accepts the calls the
// program makes and writes each one to the file named by PIROX_JOURNAL_MANAGERS, when set. A device is
// written by its model name, or "nil"; the manual titration proposes 0.5 mL after each point. A
// kinetics writes the curve "pH" of 3 points into the document, 4, 7 and 10 the first time and one more
// at each kinetics after it.
#include "manageressai.h"
#include "shared/safecall.h"

namespace {
// Most calls only log their arguments and succeed. The state kept between calls is the document,
// the kinetics curve with its count, and the volumes of the manual titration.
class TManagerChimEssai final : public TInterface_Object, public IManagerAcquisitionPiroxChim {
public:
    PIROX_COM_OBJECT(IManagerAcquisitionPiroxChim)
    HRESULT Set_Edition(IEdition* edition) noexcept override {
        // Kept as a plain pointer without taking a reference, so the document must stay alive
        // until another one or nil is set.
        edition_ = edition;
        // Once the curve is let go, the next kinetics creates a new one. The count of kinetics is
        // not reset, so its values carry on from the earlier ones.
        if (!edition) courbe_.Courbe = nullptr;
        return Note(std::string("Set_Edition(") + (edition ? "document" : "nil") + ")");
    }
    HRESULT TitrageAutomatique(IAppareilChimieCommande* c, IAppareilChimie* a0, IAppareilChimie* a1, double v,
                               WordBool ajouter) noexcept override {
        return Note("TitrageAutomatique(" + NomAppareil(c) + "," + NomAppareil(a0) + "," + NomAppareil(a1) +
                    "," + NombreJournal(v) + "," + std::to_string(ajouter) + ")");
    }
    HRESULT TitrageDebitFixe(IAppareilChimieCommande* c, IAppareilChimie* a0, IAppareilChimie* a1, double v, double d,
                             double p, WordBool ajouter) noexcept override {
        return Note("TitrageDebitFixe(" + NomAppareil(c) + "," + NomAppareil(a0) + "," + NomAppareil(a1) +
                    "," + NombreJournal(v) + "," + NombreJournal(d) + "," + NombreJournal(p) + "," +
                    std::to_string(ajouter) + ")");
    }
    HRESULT PreparerAffichage(IAppareilChimieCommande* c, IAppareilChimie* a0, IAppareilChimie* a1, WordBool cinetique,
                              WordBool ajouter, WordBool modifies) noexcept override {
        return Note("PreparerAffichage(" + NomAppareil(c) + "," + NomAppareil(a0) + "," + NomAppareil(a1) +
                    "," + std::to_string(cinetique) + "," + std::to_string(ajouter) + "," +
                    std::to_string(modifies) + ")");
    }
    HRESULT Cinetique(IAppareilChimie* a0, IAppareilChimie* a1, double total, double intervalle,
                      WordBool ajouter) noexcept override {
        if (edition_) {
            // Writing the curve raises on a failing document call, and an exception leaving a
            // noexcept method would end the program; SafeCall turns it into a result code. A
            // failed write returns before the log line, while a call without a document is still
            // logged.
            const HRESULT r = SafeCall([this] { EcritCinetique(); });
            if (Failed(r)) return r;
        }
        return Note("Cinetique(" + NomAppareil(a0) + "," + NomAppareil(a1) + "," + NombreJournal(total) +
                    "," + NombreJournal(intervalle) + "," + std::to_string(ajouter) + ")");
    }
    HRESULT AjusterTitrage(IAppareilChimieCommande* c, double* v, double* d) noexcept override {
        // The values are read for the log and left unchanged, so the caller goes on with its own.
        return Note("AjusterTitrage(" + NomAppareil(c) + "," + NombreJournal(*v) + "," + NombreJournal(*d) +
                    ")");
    }
    HRESULT AjusterCinetique(double* total, double* intervalle) noexcept override {
        return Note("AjusterCinetique(" + NombreJournal(*total) + "," + NombreJournal(*intervalle) + ")");
    }
    HRESULT DebuterTitrageManuel(IAppareilChimie* a0, IAppareilChimie* a1, WordBool ajouter,
                                 double graduation) noexcept override {
        // A new titration forgets the earlier volumes, whatever ajouter says.
        points_.clear();
        return Note("DebuterTitrageManuel(" + NomAppareil(a0) + "," + NomAppareil(a1) + "," +
                    std::to_string(ajouter) + "," + NombreJournal(graduation) + ")");
    }
    HRESULT AcquerirPointTitrage(IAppareilChimie* a0, IAppareilChimie* a1, double volume,
                                 double* propose) noexcept override {
        points_.push_back(volume);
        *propose = 0.5;
        return Note("AcquerirPointTitrage(" + NomAppareil(a0) + "," + NomAppareil(a1) + "," +
                    NombreJournal(volume) + ")");
    }
    HRESULT PeutRecommencer(WordBool* out) noexcept override {
        *out = points_.empty() ? 0 : -1;
        // Answered without a log line, unlike the other calls.
        return S_OK;
    }
    HRESULT RecommencerDernierPoint(double* cumule, double* propose) noexcept override {
        // Drops the last volume and reports the one before it, times 1000: after 0.001 and 0.0015,
        // cumule becomes 1. With one volume or none it becomes 0, and the call still succeeds.
        if (!points_.empty()) points_.pop_back();
        *cumule = points_.empty() ? 0.0 : points_.back() * 1000.0;
        *propose = 0.5;
        return Note("RecommencerDernierPoint");
    }

private:
    void EcritCinetique() {
        courbe_.Ecrit(edition_, {0, 1, 2}, {4.0 + cinetiques_, 7.0 + cinetiques_, 10.0 + cinetiques_});
        // Counted only after a successful write, so a kinetics that failed is tried again with the
        // same values. The second successful one writes 5, 8 and 11.
        ++cinetiques_;
    }
    // Returns S_OK so that a method can log and finish in one statement.
    static HRESULT Note(const std::string& appel) {
        JournalManager("ManagerAcquisitionPiroxChim." + appel);
        return S_OK;
    }
    std::vector<double> points_;
    IEdition* edition_ = nullptr;
    // The names and units are used only when the curve is created; later writes replace just its
    // points.
    TCourbeEssai courbe_{"pH", "t", "{00000000-0000-0000-0000-000000000000}",
                         "{BE8C061A-92EB-4234-8DAD-CA2018A2143C}"};
    int cinetiques_ = 0;
};
} // namespace

// The unmangled, exported name lets the library be searched for it at run time. Each stub manager
// defines the same one, so two of them cannot be linked into one library. Detach hands the
// reference to the caller, who must release it.
extern "C" __attribute__((visibility("default"))) void Fct_Create(IUnknown** out) {
    ComPtr<IManagerAcquisitionPiroxChim> m(new TManagerChimEssai);
    *out = m.Detach();
}
