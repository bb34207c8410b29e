/*
 * Holds the data of one marker and gives two ways to it. Interface methods are noexcept and run
 * their bodies inside SafeCall, while the property table at the end reads and writes the same
 * fields directly for saving and loading. Time and hidden-graph list are saved as text, through
 * paired conversions that must stay able to read what the other one writes. A time that is not
 * finite means that the marker has no instant yet, and TMarqueurs relies on this to find free
 * markers.
 */
#include "document/marqueurs/marqueur.h"

#include "core/base/langue/i18n.h"
#include "core/base/texte/flottant.h"
#include "core/base/texte/general.h"
#include "document/base/proprietes.h"
#include "shared/runtime.h"
#include "shared/safearray.h"

#include <algorithm>
#include <cmath>

using namespace melvane;

// NaNPirox as the time makes a new marker count as free until a time is set.
TMarqueur::TMarqueur() : FNom(i18n::_("Nouveau marqueur")), FTemps(NaNPirox) {}

HRESULT TMarqueur::Get_Nom(std::string* out) noexcept {
    return SafeCall([&] {
        // A null out is accepted here and in the other getters: nothing is written.
        if (out) *out = FNom;
    });
}
HRESULT TMarqueur::Set_Nom(const std::string& v) noexcept {
    return SafeCall([&] { FNom = v; });
}
HRESULT TMarqueur::Get_Temps(double* out) noexcept {
    return SafeCall([&] {
        if (out) *out = FTemps;
    });
}
HRESULT TMarqueur::Set_Temps(double v) noexcept {
    // The value is not checked; a NaN or infinite time makes the marker free again for
    // TMarqueurs::MarqueurLibre.
    return SafeCall([&] { FTemps = v; });
}
HRESULT TMarqueur::Get_Description(std::string* out) noexcept {
    return SafeCall([&] {
        if (out) *out = FDescription;
    });
}
HRESULT TMarqueur::Set_Description(const std::string& v) noexcept {
    return SafeCall([&] { FDescription = v; });
}

// The list names the graphs that hide the marker, so a graph missing from it shows the marker, and
// an empty list shows it everywhere.
bool TMarqueur::Affiche(const std::string& idfGraphique) const {
    return std::none_of(FListeAfficheSurGraphique.begin(), FListeAfficheSurGraphique.end(),
                        [&](const std::string& g) { return EgalSansCasse(g, idfGraphique); });
}

HRESULT TMarqueur::AfficheSurGraphique(const std::string& idfGraphique, WordBool* out) noexcept {
    return SafeCall([&] {
        if (out) *out = ToWordBool(Affiche(idfGraphique));
    });
}

HRESULT TMarqueur::Set_AfficheSurGraphique(const std::string& idfGraphique, WordBool affiche) noexcept {
    return SafeCall([&] {
        // Stops when the state is already the wanted one, so hiding twice does not store the
        // identifier twice.
        if ((affiche != 0) == Affiche(idfGraphique)) return;
        if (affiche)
            std::erase_if(FListeAfficheSurGraphique, [&](const std::string& g) { return EgalSansCasse(g, idfGraphique); });
        else {
            // A document has up to four graphs: one allocation for the list.
            if (FListeAfficheSurGraphique.empty()) FListeAfficheSurGraphique.reserve(4);
            FListeAfficheSurGraphique.push_back(idfGraphique);
        }
    });
}

HRESULT TMarqueur::EffacerTemps() noexcept {
    return SafeCall([&] { FTemps = NaNPirox; });
}
HRESULT TMarqueur::Get_DerniereAcquisition(WordBool* out) noexcept {
    return SafeCall([&] {
        if (out) *out = ToWordBool(FDerniereAcquisition);
    });
}
HRESULT TMarqueur::Set_DerniereAcquisition(WordBool v) noexcept {
    return SafeCall([&] { FDerniereAcquisition = v != 0; });
}

std::string TMarqueur::TempsText() const { return FloatToStrGeneral(FTemps, 15); }

void TMarqueur::SetTempsText(const std::string& texte) {
    std::string t = texte;
    // Either separator is accepted: where the current one is a comma, "1.25" becomes "1,25" before
    // it is read, so a text saved under the other setting still loads.
    const char sep = PiroxSeparateurDecimal();
    for (char& c : t)
        if (c == '.' || c == ',') c = sep;
    FTemps = StrToFloatSecurise(t);
}

std::string TMarqueur::AfficheSurGraphiqueText() const {
    std::string t;
    for (const std::string& g : FListeAfficheSurGraphique) t += g + "\r\n";
    return t;
}

// Replaces the whole list. The split is at "\n" and Trim takes off the "\r" that
// AfficheSurGraphiqueText writes, so "G1\r\nG2\r\n" gives G1 and G2; blank lines are dropped.
void TMarqueur::SetAfficheSurGraphiqueText(const std::string& texte) {
    FListeAfficheSurGraphique.clear();
    size_t debut = 0;
    while (debut < texte.size()) {
        size_t fin = texte.find('\n', debut);
        // A last line without a line break runs to the end of the text, and the next start then
        // lies past it, which ends the loop.
        if (fin == std::string::npos) fin = texte.size();
        std::string ligne = Trim(std::string_view(texte).substr(debut, fin - debut));
        if (!ligne.empty()) FListeAfficheSurGraphique.push_back(ligne);
        debut = fin + 1;
    }
}

const TClasseInfo& TMarqueur::StaticClassInfo() {
    using P = TPropDoc<TMarqueur>;
    using C = TMarqueur;
    static const TClasseInfo info(
        "TMarqueur", &TInterface_ObjectSauvegarde::StaticClassInfo(), nullptr,
        {
            P::Texte("IDFText", [](C& c) { return c.GetIDFText(); }, [](C& c, const std::string& s) { c.SetIDFText(s); }),
            P::Texte("Nom", [](C& c) { return c.FNom; }, [](C& c, const std::string& s) { c.FNom = s; }),
            P::Booleen("DerniereAcquisition", [](C& c) { return c.FDerniereAcquisition; },
                       [](C& c, bool b) { c.FDerniereAcquisition = b; }),
            P::Texte("AfficheSurGraphiqueText", [](C& c) { return c.AfficheSurGraphiqueText(); },
                     [](C& c, const std::string& s) { c.SetAfficheSurGraphiqueText(s); }),
            P::Texte("Description", [](C& c) { return c.FDescription; },
                     [](C& c, const std::string& s) { c.FDescription = s; }),
            P::Texte("TempsText", [](C& c) { return c.TempsText(); },
                     [](C& c, const std::string& s) { c.SetTempsText(s); }),
        });
    return info;
}
