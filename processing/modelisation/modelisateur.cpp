#include "processing/modelisation/modelisateur.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/flottant.h"
#include "processing/arrondie/arrondie.h"
#include "processing/courbes/accescourbe.h"
#include "processing/mesures/detectionperiode.h"
#include "processing/modelisation/listemodeles.h"
#include "processing/modelisation/modele.h"
#include "processing/modelisation/modelenl.h"
#include "processing/racine/etattraitement.h"
#include "shared/edition.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace acces_courbe;

namespace {

[[maybe_unused]] const bool kEnregistre = EnregistreFabrique(TFabrique::Modelisateur, [](void** out) {
    ComPtr<IModelisateur> p = TExceptionCOM::Create<TModelisateur>();
    *out = p.Detach();
});

std::string Majuscules(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

// Every occurrence of `de` (ASCII letters compared without case) replaced by `vers`.
std::string Remplace(const std::string& s, const std::string& de, const std::string& vers) {
    if (de.empty()) return s;
    const std::string ms = Majuscules(s), md = Majuscules(de);
    std::string r;
    size_t p = 0;
    for (size_t q; (q = ms.find(md, p)) != std::string::npos; p = q + de.size()) {
        r.append(s, p, q - p);
        r += vers;
    }
    r.append(s, p, std::string::npos);
    return r;
}

std::string SansMarques(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), '#'), s.end());
    return s;
}

// The signs left by values written after an operator.
std::string SimplifieSignes(std::string s) {
    for (bool change = true; change;) {
        const std::string avant = s;
        s = Remplace(s, "+-", "-");
        s = Remplace(s, "-+", "-");
        s = Remplace(s, "--", "+");
        change = s != avant;
    }
    return s;
}

struct TModeRadianTemporaire {
    bool ancien = TClass_FonctionCalcul::ModeRadian();
    TModeRadianTemporaire() { TClass_FonctionCalcul::SetModeRadian(true); }
    ~TModeRadianTemporaire() { TClass_FonctionCalcul::SetModeRadian(ancien); }
};

} // namespace

// ---- settings ----

HRESULT TModelisateur::Get_NumPointDebut(int32_t* out) noexcept {
    return SafeCall([&] { *out = FNumPointDebut; });
}
HRESULT TModelisateur::Set_NumPointDebut(int32_t v) noexcept {
    return SafeCall([&] { FNumPointDebut = v; });
}
HRESULT TModelisateur::Get_NumPointFin(int32_t* out) noexcept {
    return SafeCall([&] { *out = FNumPointFin; });
}
HRESULT TModelisateur::Set_NumPointFin(int32_t v) noexcept {
    return SafeCall([&] { FNumPointFin = v; });
}
HRESULT TModelisateur::Get_CollectionParametreString(std::string* out) noexcept {
    return SafeCall([&] { *out = TConversionCollectionParametre::CollectionToString(FCollectionParametre); });
}
HRESULT TModelisateur::Set_CollectionParametreString(const std::string& texte) noexcept {
    // Read apart first: a text that cannot be read leaves the parameters as they were.
    return SafeCall([&] {
        // The reader takes a text without its root as an empty list: such a text is refused here.
        const bool vide = texte.find_first_not_of(" \t\r\n") == std::string::npos;
        if (!vide && (texte.find("<DATA") == std::string::npos || texte.find("</DATA>") == std::string::npos))
            LeveErreurNiveau3(i18n::_("Texte des paramètres du modèle illisible"));
        TCollectionParametre lus;
        TConversionCollectionParametre::StringToCollection(texte, lus);
        FCollectionParametre.Clear();
        for (int i = 0; i < lus.Count(); ++i)
            FCollectionParametre.AjouteParametre()->Assign(*lus.Parametre(i));
    });
}
HRESULT TModelisateur::Get_CalculUniquementSurPlage(WordBool* out) noexcept {
    return SafeCall([&] { *out = ToWordBool(FCalculUniquementSurPlage); });
}
HRESULT TModelisateur::Set_CalculUniquementSurPlage(WordBool v) noexcept {
    return SafeCall([&] { FCalculUniquementSurPlage = v != 0; });
}
HRESULT TModelisateur::Get_MessageActif(WordBool* out) noexcept {
    return SafeCall([&] { *out = ToWordBool(FMessageActif); });
}
HRESULT TModelisateur::Set_MessageActif(WordBool v) noexcept {
    return SafeCall([&] { FMessageActif = v != 0; });
}
HRESULT TModelisateur::Get_FormuleUser(std::string* out) noexcept {
    return SafeCall([&] { *out = FFonctionCalculEstimation.FournirFormuleEtVariableMarque(true); });
}
HRESULT TModelisateur::Set_FormuleUser(const std::string& formule) noexcept {
    return SafeCall([&] {
        std::string f = formule;
        std::replace(f.begin(), f.end(), ',', '.');
        FFonctionCalculEstimation.SetNomDesX(FNomDesX);
        FFonctionCalculEstimation.SetNomDesY(FNomDesY);
        FFonctionCalculEstimation.SetFormule(f);
    });
}
HRESULT TModelisateur::Get_IterationsMax(int32_t* out) noexcept {
    return SafeCall([&] { *out = FIterationsMax; });
}
HRESULT TModelisateur::Set_IterationsMax(int32_t v) noexcept {
    return SafeCall([&] { FIterationsMax = std::max<int32_t>(v, 1); });
}
HRESULT TModelisateur::Get_MessageModele(std::string* out) noexcept {
    return SafeCall([&] { *out = FMessageModele; });
}
HRESULT TModelisateur::Get_EcartType(double* out) noexcept {
    return SafeCall([&] { *out = EcartType; });
}
HRESULT TModelisateur::Get_Correlation(double* out) noexcept {
    return SafeCall([&] { *out = Correlation; });
}
HRESULT TModelisateur::Get_Options(int32_t* out) noexcept {
    return SafeCall([&] { *out = FOptions; });
}
HRESULT TModelisateur::Set_Options(int32_t v) noexcept {
    return SafeCall([&] { FOptions = v; });
}
HRESULT TModelisateur::Get_TypeModele(int32_t* out) noexcept {
    return SafeCall([&] { *out = FGenreFit; });
}
HRESULT TModelisateur::Set_TypeModele(int32_t v) noexcept {
    return SafeCall([&] { FGenreFit = v; });
}
HRESULT TModelisateur::Get_CourbeSource(ICourbe2D** out) noexcept {
    return SafeCall([&] { ComOut(out, FCourbeSource); });
}
HRESULT TModelisateur::Set_CourbeSource(ICourbe2D* courbe) noexcept {
    return SafeCall([&] { PrendSource(courbe); });
}
HRESULT TModelisateur::Get_CourbeCible(ICourbe2D** out) noexcept {
    return SafeCall([&] { ComOut(out, FCourbeCible); });
}
HRESULT TModelisateur::Set_CourbeCible(ICourbe2D* courbe) noexcept {
    return SafeCall([&] { FCourbeCible = ComPtr<ICourbe2D>(courbe); });
}
HRESULT TModelisateur::FournirNomFormule(int32_t genre, std::string* out) noexcept {
    return SafeCall([&] { *out = NomModele(genre); });
}
HRESULT TModelisateur::ExtraireParametre(const std::string& nom, double* out) noexcept {
    return SafeCall([&] {
        *out = ValeurParametreParNom(TConversionCollectionParametre::CollectionToString(FCollectionParametre),
                                     nom);
    });
}
HRESULT TModelisateur::Get_DeltaX(double* out) noexcept {
    return SafeCall([&] { *out = fDeltaX; });
}
HRESULT TModelisateur::Get_DeltaY(double* out) noexcept {
    return SafeCall([&] { *out = fDeltaY; });
}
HRESULT TModelisateur::Set_DeltaX(double v) noexcept {
    return SafeCall([&] { fDeltaX = v; });
}
HRESULT TModelisateur::Set_DeltaY(double v) noexcept {
    return SafeCall([&] { fDeltaY = v; });
}
HRESULT TModelisateur::Critere_CM(double* out) noexcept {
    return SafeCall([&] { *out = fCM; });
}

void TModelisateur::PrendSource(ICourbe2D* courbe) {
    FCourbeSource = ComPtr<ICourbe2D>(courbe);
    FNomDesX.clear();
    FNomDesY.clear();
    if (courbe) {
        OleCheck(Abscisse(courbe)->Get_Nom(&FNomDesX));
        OleCheck(Ordonnee(courbe)->Get_Nom(&FNomDesY));
    }
    FFonctionCalculEstimation.SetNomDesX(FNomDesX);
    FFonctionCalculEstimation.SetNomDesY(FNomDesY);
}

// ---- formula texts ----

std::string TModelisateur::FormuleMarquee() {
    return FormuleModele(FGenreFit, FOptions, FFonctionCalculEstimation.FournirFormuleEtVariableMarque(false),
                         true);
}

std::string TModelisateur::AvecValeurs(std::string formule, bool notation) {
    for (int i = 0; i < FCollectionParametre.Count(); ++i) {
        const TParametre* p = FCollectionParametre.Parametre(i);
        const double v = std::isnan(p->ValeurFinal) ? 0 : p->ValeurFinal;
        std::string texte;
        TArrondie* arrondie = TArrondie::Partage();
        if (notation && arrondie) {
            OleCheck(arrondie->Notation(v, &texte));
        } else {
            texte = FloatToStrGeneral(v, 15, '.');
            std::replace(texte.begin(), texte.end(), ',', '.');
        }
        formule = Remplace(formule, "#" + p->Nom + "#", texte + " ");
    }
    return SimplifieSignes(SansMarques(formule));
}

std::string TModelisateur::FormuleEx(bool avecY, int forme) {
    auto prefixeY = [&](const std::string& f) {
        return avecY && !FNomDesY.empty() && !f.empty() ? FNomDesY + "=" + f : f;
    };
    auto enNomDeX = [&](const std::string& f) {
        return TClass_FonctionCalcul::ConversionXenNomReel(f, FNomDesX);
    };
    switch (forme) {
    case 0:
    case 6:
        return SansMarques(FormuleMarquee());
    case 1: {
        std::string f = AvecValeurs(FormuleMarquee(), false);
        if (FGenreFit == 18) f = TClass_FonctionCalcul::ConversionNomReelenX(f, FNomDesX, FNomDesY);
        return f;
    }
    case 2:
        return prefixeY(enNomDeX(SansMarques(FormuleMarquee())));
    case 3:
        return prefixeY(enNomDeX(FormuleMarquee()));
    case 4:
        return prefixeY(enNomDeX(AvecValeurs(FormuleMarquee(), true)));
    case 5:
        return NomModele(FGenreFit);
    default:
        return {};
    }
}

HRESULT TModelisateur::FournirFormuleEx(WordBool avecY, int32_t forme, std::string* out) noexcept {
    return SafeCall([&] { *out = FormuleEx(avecY != 0, forme); });
}

HRESULT TModelisateur::FournirCoefficientsEtFormule(WordBool notation, std::string* out) noexcept {
    return SafeCall([&] {
        std::string texte;
        TArrondie* arrondie = TArrondie::Partage();
        for (int i = 0; i < FCollectionParametre.Count(); ++i) {
            const TParametre* p = FCollectionParametre.Parametre(i);
            const double v = std::isnan(p->ValeurFinal) ? 0 : p->ValeurFinal;
            std::string valeur;
            if (notation && arrondie) {
                OleCheck(arrondie->Notation(v, &valeur));
            } else {
                valeur = FloatToStrGeneral(v, 15, '.');
            }
            texte += p->Nom + "=" + valeur + "\r";
        }
        *out = texte + FormuleEx(true, 2);
    });
}

HRESULT TModelisateur::EstimerValeur(double x, double* out) noexcept {
    return SafeCall([&] {
        TModeRadianTemporaire radian;
        FFonctionValeur.SetNomDesX(FNomDesX);
        FFonctionValeur.SetNomDesY(FNomDesY);
        FFonctionValeur.SetFormule(FormuleEx(false, 1));
        double v;
        try {
            v = FFonctionValeur.Convertir(x);
        } catch (...) {
            v = std::numeric_limits<double>::quiet_NaN();
        }
        *out = v;
    });
}

// ---- fitting ----

void TModelisateur::Avertir(int32_t type, const std::string& texte) {
    if (!FMessageActif) return;
    if (IEdition* edition = etat_traitement::Edition()) OleCheck(edition->Avertir(0, 0, texte, type));
}

void TModelisateur::EcritCible(const TCourbeFit& cible) {
    ComPtr<ICourbe1D> x = Abscisse(FCourbeCible.Get()), y = Ordonnee(FCourbeCible.Get());
    Remplacer(x.Get(), cible.X.data(), cible.Count());
    if (y.Get() != x.Get()) Remplacer(y.Get(), cible.Y.data(), cible.Count());
    // Code 2 (values changed): the program queues the first and runs its queue on the second.
    Avertir(2, "");
    Avertir(2, "EXECUTE");
}

void TModelisateur::Garde(const TResultatFit& r) {
    FMessageModele = r.Message;
    fCM = r.Critere;
    EcartType = r.EcartType;
    Correlation = r.Correlation;
}

bool TModelisateur::ExecuteLineaire() {
    TCourbeFit cible;
    const TResultatFit r = TModele::Execute(FSource, cible, fDeltaY, fDeltaX, FCollectionParametre, FGenreFit,
                                            FNbTermes, FNumPointTotal, FNumPointFin, FNumPointDebut);
    Garde(r);
    EcritCible(cible);
    return r.Valide;
}

bool TModelisateur::ExecuteNonLineaire() {
    TCourbeFit cible;
    std::function<void(const TCourbeFit&)> rafraichir;
    if (FMessageActif) rafraichir = [this](const TCourbeFit& c) { EcritCible(c); };
    const TResultatFit r =
        TModeleNL::Execute(FSource, cible, fDeltaX, fDeltaY, FCollectionParametre, FFormule, FGenreFit,
                           FCollectionParametre.Count(), FNumPointTotal, FNumPointFin, FNumPointDebut,
                           FNomDesX, FNomDesY, rafraichir, FIterationsMax);
    Garde(r);
    EcritCible(cible);
    return r.Valide;
}

bool TModelisateur::Estimer() {
    TCourbeFit cible;
    bool calculDirect = false;
    const TResultatFit r = TModeleNL::Estimer(FSource, cible, fDeltaX, fDeltaY, FCollectionParametre,
                                              FOptions, FFormule, FGenreFit, FNbTermes, FNumPointTotal,
                                              FNumPointFin, FNumPointDebut, calculDirect, FNomDesX, FNomDesY);
    FCalculDirect = calculDirect;
    Garde(r);
    const bool message = FMessageActif;
    // The user model's starting curve is drawn without notification.
    if (FGenreFit == 18) FMessageActif = false;
    EcritCible(cible);
    FMessageActif = message;
    return r.Valide;
}

void TModelisateur::PreparePlage(int nSource) {
    if (FNumPointDebut != 0 || FNumPointFin != 0) {
        FNumPointDebut = std::clamp(FNumPointDebut, 0, std::max(nSource - 1, 0));
        FNumPointFin = std::clamp(FNumPointFin, 0, std::max(nSource - 1, 0));
        FPartiel = true;
    } else {
        FNumPointDebut = 0;
        FNumPointFin = nSource - 1;
        FPartiel = false;
    }
    FNumPointTotal = FCalculUniquementSurPlage ? FNumPointFin - FNumPointDebut + 1 : nSource;
}

void TModelisateur::ArrondiEcartType() {
    if (EcartType == 0) return;
    const int n = FSource.Count();
    const double ecart = MaximumValeurs(n, FSource.Y.data()) - MinimumValeurs(n, FSource.Y.data());
    if (ecart / std::fabs(EcartType) > 1e9) EcartType = 0;
}

void TModelisateur::Termine(bool valide, bool equation) {
    if (equation) OleCheck(FCourbeCible->Set_EquationY(valide ? FormuleEx(false, 1) : std::string()));
    ArrondiEcartType();
    if (!valide) {
        Dimensionner(FCourbeCible.Get(), 0);
        Avertir(0, "");
    }
}

std::vector<TModelisateur::TParametreModele> TModelisateur::ParametresDuModele() {
    const std::string f = FormuleMarquee();
    // The rise and decay keep their delay, the damped sinusoids their frequency.
    std::string tenu;
    if (FGenreFit == 8 || FGenreFit == 9) tenu = NomDelta();
    if (FGenreFit == 14 || FGenreFit == 15) tenu = "Fo";
    std::vector<TParametreModele> r;
    for (size_t p = f.find('#'); p != std::string::npos;) {
        const size_t q = f.find('#', p + 1);
        if (q == std::string::npos) break;
        const std::string nom = f.substr(p + 1, q - p - 1);
        if (std::none_of(r.begin(), r.end(), [&](const TParametreModele& m) { return m.Nom == nom; }))
            r.push_back({nom, nom != tenu});
        p = f.find('#', q + 1);
    }
    return r;
}

int TModelisateur::ParametresAjustes(bool premiere) {
    int actifs = 0;
    if (premiere && FGenreFit != 18) {
        for (const TParametreModele& p : ParametresDuModele())
            if (p.Actif) ++actifs;
    } else {
        for (int i = 0; i < FCollectionParametre.Count(); ++i)
            if (FCollectionParametre.Parametre(i)->Actif) ++actifs;
    }
    return actifs;
}

bool TModelisateur::AssezDePoints(bool premiere) {
    // More parameters than a fit can take: the engine says so itself.
    if (FCollectionParametre.Count() > MaxCoeff) return true;
    const int ajustes = ParametresAjustes(premiere);
    const int points = supportfit::PointsUtilisables(FSource.X.data(), FSource.Y.data(), FSource.Count(),
                                                     FNumPointDebut, FNumPointFin);
    if (points >= ajustes) return true;
    // The model's parameters at their starting values, so that a refit from them is refused the same way.
    if (premiere && FGenreFit != 18) {
        FCollectionParametre.Clear();
        for (const TParametreModele& m : ParametresDuModele()) {
            TParametre* p = FCollectionParametre.AjouteParametre();
            p->Nom = m.Nom;
            p->Actif = m.Actif;
            p->ValeurInitial = 0;
        }
    }
    for (int i = 0; i < FCollectionParametre.Count(); ++i) {
        TParametre* p = FCollectionParametre.Parametre(i);
        p->ValeurFinal = p->ValeurInitial;
        p->Precision = 0;
    }
    TResultatFit r;
    r.Message = supportfit::MessagePointsInsuffisants(ajustes, points);
    Garde(r);
    Termine(false, true);
    return false;
}

bool TModelisateur::PremiereModelisation() {
    Requise(FCourbeSource.Get());
    Requise(FCourbeCible.Get());
    if (FGenreFit == 4) FOptions = 2;
    const int n = NbPoints(FCourbeSource.Get());
    FSource.X = Lire(Abscisse(FCourbeSource.Get()).Get(), n);
    FSource.Y = Lire(Ordonnee(FCourbeSource.Get()).Get(), n);
    PreparePlage(n);
    switch (FGenreFit) {
    case 1:
    case 19:
        FNbTermes = 1;
        break;
    case 3:
    case 4:
        FNbTermes = std::clamp(FOptions, 0, 8) + 1;
        break;
    case 8:
    case 9:
        FNbTermes = 4;
        break;
    case 12:
    case 13:
        FNbTermes = 3;
        break;
    case 16:
    case 17:
        FNbTermes = 3 * std::clamp(FOptions, 1, 4) + 1;
        break;
    default:
        FNbTermes = 2;
    }
    FFormule = FormuleEx(false, 6);
    if (FGenreFit != 18) FCollectionParametre.Clear();
    // A formula that does not compile says why, rather than failing to converge.
    if (FGenreFit == 18) FFonctionCalculEstimation.VerifieFormule();
    if (!AssezDePoints(true)) return false;

    bool valide = false;
    switch (FGenreFit) {
    case 18:
        Estimer();
        valide = ExecuteNonLineaire();
        break;
    case 1:
    case 2:
    case 16:
    case 17:
    case 19:
        valide = ExecuteLineaire();
        break;
    case 12:
    case 13: {
        valide = ExecuteLineaire();
        if (valide) {
            TCollectionParametre garde;
            for (int i = 0; i < FCollectionParametre.Count(); ++i)
                garde.AjouteParametre()->Assign(*FCollectionParametre.Parametre(i));
            valide = ExecuteNonLineaire();
            if (!valide) {
                FCollectionParametre.Clear();
                for (int i = 0; i < garde.Count(); ++i)
                    FCollectionParametre.AjouteParametre()->Assign(*garde.Parametre(i));
            }
        }
        if (!valide) {
            const int n4 = std::min(4, FCollectionParametre.Count());
            for (int i = 0; i < n4; ++i)
                FCollectionParametre.Parametre(i)->Actif = false;
            valide = ExecuteNonLineaire();
            for (int i = 0; i < n4; ++i)
                FCollectionParametre.Parametre(i)->Actif = true;
        }
        break;
    }
    default: {
        valide = Estimer();
        const bool affine = (FGenreFit >= 6 && FGenreFit <= 11) || FGenreFit == 14 || FGenreFit == 15;
        if (valide && affine) valide = ExecuteNonLineaire();
        if (!valide) {
            valide = Estimer();
            if (!valide) LeveErreurNiveau3(i18n::_("Impossible de trouver une estimation"));
        }
    }
    }
    Termine(valide, true);
    return valide;
}

HRESULT TModelisateur::CalculerPremiereModelisation(WordBool* valide) noexcept {
    return SafeCall([&] {
        if (valide) *valide = WB_FALSE;
        const bool v = PremiereModelisation();
        if (valide) *valide = ToWordBool(v);
    });
}

void TModelisateur::RelitSource(ICourbe2D* courbe) {
    if (courbe) PrendSource(courbe);
    Requise(FCourbeSource.Get());
    Requise(FCourbeCible.Get());
    const int n = NbPoints(FCourbeSource.Get());
    FSource.X = Lire(Abscisse(FCourbeSource.Get()).Get(), n);
    FSource.Y = Lire(Ordonnee(FCourbeSource.Get()).Get(), n);
    if (courbe) {
        FNumPointTotal = n;
        FNumPointFin = std::min(FNumPointFin, n - 1);
    }
    // As for the first modelling, a range 0 .. 0 is the whole curve.
    if (FNumPointDebut == 0 && FNumPointFin == 0) FNumPointFin = n - 1;
    if (FNumPointTotal <= 0) FNumPointTotal = n;
    FFormule = FormuleEx(false, 6);
    OleCheck(FCourbeCible->Set_EquationY(""));
}

HRESULT TModelisateur::RecalculerModele(ICourbe2D* courbe, WordBool* valide) noexcept {
    return SafeCall([&] {
        if (valide) *valide = WB_FALSE;
        RelitSource(courbe);
        if (!AssezDePoints(false)) return;
        const bool v = ExecuteNonLineaire();
        Termine(v, true);
        if (valide) *valide = ToWordBool(v);
    });
}

HRESULT TModelisateur::CalculSansOptimisation(ICourbe2D* courbe, WordBool* valide) noexcept {
    return SafeCall([&] {
        if (valide) *valide = WB_FALSE;
        RelitSource(courbe);
        TCourbeFit cible;
        const TResultatFit r = TModeleNL::CalculSansOptimisation(
            FSource, cible, fDeltaX, fDeltaY, FCollectionParametre, FFormule, FGenreFit,
            FCollectionParametre.Count(), FNumPointTotal, FNumPointFin, FNumPointDebut, FNomDesX, FNomDesY);
        Garde(r);
        EcritCible(cible);
        Termine(true, false);
        if (valide) *valide = WB_TRUE;
    });
}

HRESULT TModelisateur::CalculerQualite(ICourbe2D* courbe, WordBool* valide) noexcept {
    return SafeCall([&] {
        if (valide) *valide = WB_FALSE;
        if (courbe) PrendSource(courbe);
        Requise(FCourbeSource.Get());
        const int n = NbPoints(FCourbeSource.Get());
        FSource.X = Lire(Abscisse(FCourbeSource.Get()).Get(), n);
        FSource.Y = Lire(Ordonnee(FCourbeSource.Get()).Get(), n);
        int debut = FNumPointDebut, fin = FNumPointFin;
        // As for the modelling itself, a range 0 .. 0 is the whole curve.
        if (debut == 0 && fin == 0) fin = n - 1;
        fin = std::min(fin, n - 1);
        FFormule = FormuleEx(false, 6);
        const TResultatFit r = TModeleNL::Qualite(FSource, fDeltaX, fDeltaY, FCollectionParametre, FFormule,
                                                  FGenreFit, fin, debut, FNomDesX, FNomDesY);
        Garde(r);
        ArrondiEcartType();
        if (valide) *valide = ToWordBool(r.Valide);
    });
}
