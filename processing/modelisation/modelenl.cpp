#include "processing/modelisation/modelenl.h"

#include "processing/formules/class_fonctioncalcul.h"
#include "processing/modelisation/parametre.h"
#include "shared/runtime.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

namespace {
const double NaN = std::numeric_limits<double>::quiet_NaN();

// Keeps the library's angle mode for the duration of a fit.
struct TModeRadianTemporaire {
    bool ancien = TClass_FonctionCalcul::ModeRadian();
    TModeRadianTemporaire() { TClass_FonctionCalcul::SetModeRadian(true); }
    ~TModeRadianTemporaire() { TClass_FonctionCalcul::SetModeRadian(ancien); }
};
} // namespace

TModeleNL::TModeleNL() : FonctionCalcul(std::make_unique<TClass_FonctionCalcul>()) {
    for (int i = 0; i < 2 * MaxCoeff; ++i)
        ListeFonctionCalcul.push_back(std::make_unique<TClass_FonctionCalcul>());
}

TModeleNL::~TModeleNL() = default;

void TModeleNL::IntroduireCoefficient(int n, const std::string& nom, TypeEtatNL etat, double valeur) {
    if (n < 1 || n > MaxCoeff) return;
    TypeVarNL& v = TVarNL[static_cast<size_t>(n)];
    v.Nom = nom;
    v.Etat = etat;
    v.Valeur = valeur;
}

void TModeleNL::DefinirVariables() {
    NbTermesNL = 0;
    NbTermesNLTotal = 0;
    for (int i = 1; i <= MaxCoeff; ++i) {
        TypeVarNL& v = TVarNL[static_cast<size_t>(i)];
        v.Position = 0;
        if (!v.Nom.empty()) ++NbTermesNLTotal;
        if (!v.Nom.empty() && v.Etat == NLActif) {
            ++NbTermesNL;
            TCoeff[static_cast<size_t>(NbTermesNL)] = v.Valeur;
            v.Position = static_cast<uint8_t>(NbTermesNL);
        } else if (!CalculDirect) {
            TCoeff[static_cast<size_t>(i)] = 0;
        }
    }
}

void TModeleNL::PrepareFonctions() {
    // Every function receives the same formula and the named variables in table order, so that a
    // variable's fast index is the same in all of them.
    auto prepare = [&](TClass_FonctionCalcul& f) {
        f.SetNomDesX(NomDesX);
        f.SetNomDesY(NomDesY);
        f.SetFormule(Formule);
        for (int i = 1; i <= MaxCoeff; ++i) {
            const TypeVarNL& v = TVarNL[static_cast<size_t>(i)];
            if (!v.Nom.empty()) f.AffecteVariable(v.Nom, v.Valeur);
        }
    };
    prepare(*FonctionCalcul);
    const int n = std::max(NbTermesNL, 0);
    for (int k = 0; k < 2 * n; ++k)
        prepare(*ListeFonctionCalcul[static_cast<size_t>(k)]);
    int index = 0;
    for (int i = 1; i <= MaxCoeff; ++i)
        FIndex[i] = TVarNL[static_cast<size_t>(i)].Nom.empty() ? -1 : index++;
}

void TModeleNL::DonneValeurs(TClass_FonctionCalcul& f, int perturbe, double h) {
    for (int i = 1; i <= MaxCoeff; ++i) {
        const TypeVarNL& v = TVarNL[static_cast<size_t>(i)];
        if (v.Nom.empty() || FIndex[i] < 0) continue;
        double valeur = v.Position > 0 ? FEssai[v.Position] : v.Valeur;
        if (v.Position > 0 && v.Position == perturbe) valeur += h;
        f.AffecteVariableRapide(FIndex[i], valeur);
    }
}

double TModeleNL::Evalue(TClass_FonctionCalcul& f, double x) {
    double y;
    try {
        y = f.Convertir(x);
    } catch (...) {
        ErrFormule = true;
        FitEnErreur = true;
        return NaN;
    }
    if (std::isinf(y)) y = std::copysign(1e90, y);
    return y;
}

double TModeleNL::Valeur(double x) {
    FEssai = TCoeff;
    try {
        DonneValeurs(*FonctionCalcul, 0, 0);
    } catch (...) {
        ErrFormule = true;
        return NaN;
    }
    return Evalue(*FonctionCalcul, x);
}

bool TModeleNL::Courbure(const TCourbeFit& source, const ColonneReelleMaxCoeff& a,
                         MatriceCarreMaxCoeff& alpha, ColonneReelleMaxCoeff& beta, double& chi2) {
    const int m = NbTermesNL;
    alpha = MatriceCarreMaxCoeff{};
    beta = ColonneReelleMaxCoeff{};
    chi2 = 0;
    double S = 0;
    double h[MaxCoeff + 1];
    FEssai = a;
    try {
        DonneValeurs(*FonctionCalcul, 0, 0);
        for (int k = 1; k <= m; ++k) {
            h[k] = a[static_cast<size_t>(k)] != 0 ? 0.01 * a[static_cast<size_t>(k)] : 0.01;
            DonneValeurs(*ListeFonctionCalcul[static_cast<size_t>(2 * (k - 1))], k, -h[k]);
            DonneValeurs(*ListeFonctionCalcul[static_cast<size_t>(2 * (k - 1) + 1)], k, h[k]);
        }
    } catch (...) {
        ErrFormule = true;
        return false;
    }
    double d[MaxCoeff + 1];
    for (int j = FNumPointDebut; j <= FNumPointFin; ++j) {
        const double x = source.X[static_cast<size_t>(j)];
        const double y = Evalue(*FonctionCalcul, x);
        for (int k = 1; k <= m; ++k) {
            const double ym = Evalue(*ListeFonctionCalcul[static_cast<size_t>(2 * (k - 1))], x);
            const double yp = Evalue(*ListeFonctionCalcul[static_cast<size_t>(2 * (k - 1) + 1)], x);
            d[k] = (yp - ym) / (2 * h[k]);
        }
        if (ErrFormule) return false;
        double sigma = Deviation[static_cast<size_t>(j)];
        if (!(sigma > 1e-15)) sigma = 1e-15;
        const double r = source.Y[static_cast<size_t>(j)] - y;
        const double w = 1 / (sigma * sigma);
        for (int k = 1; k <= m; ++k) {
            const double wd = w * d[k];
            for (int l = 1; l <= k; ++l)
                alpha[static_cast<size_t>(k)][static_cast<size_t>(l)] += wd * d[l];
            beta[static_cast<size_t>(k)] += wd * r;
        }
        S += r * r;
        chi2 += w * r * r;
    }
    for (int k = 2; k <= m; ++k)
        for (int l = 1; l < k; ++l)
            alpha[static_cast<size_t>(l)][static_cast<size_t>(k)] =
                alpha[static_cast<size_t>(k)][static_cast<size_t>(l)];
    FSommeCarres = S;
    return true;
}

bool TModeleNL::Pas(const TCourbeFit& source, MatriceCarreMaxCoeff& alpha) {
    const int m = NbTermesNL;
    const int n = FNumPointFin - FNumPointDebut + 1;
    ForcerContinuer = false;
    if (Lamda < 0) {
        Lamda = 0.001;
        double chi2;
        if (!Courbure(source, TCoeff, alpha, MrqminBeta, chi2)) return false;
        ChiOld = chi2;
        ChiCarre = chi2;
        EcartType = supportfit::EcartType(FSommeCarres, n - m);
    } else if (Lamda == 0) {
        double chi2;
        if (!Courbure(source, TCoeff, alpha, MrqminBeta, chi2)) return false;
    }
    MatriceCarreMaxCoeff C = alpha;
    ColonneReelleMaxCoeff delta = MrqminBeta;
    for (int k = 1; k <= m; ++k)
        C[static_cast<size_t>(k)][static_cast<size_t>(k)] *= 1 + Lamda;
    if (!supportfit::GaussJordan(C, m, delta)) return false;
    if (Lamda == 0) {
        Covar = C;
        return true;
    }
    ColonneReelleMaxCoeff essai = TCoeff;
    for (int k = 1; k <= m; ++k)
        essai[static_cast<size_t>(k)] += delta[static_cast<size_t>(k)];
    double chi2;
    if (!Courbure(source, essai, C, delta, chi2)) return false;
    FChiEssai = chi2;
    // Compared with the best χ² so far, give or take a millionth (absolute above χ² = 1, relative
    // below, so that a fit of exact data never drifts upwards): a rejected trial never becomes the
    // reference.
    if (chi2 <= ChiOld + 1e-6 * std::min(1.0, ChiOld)) {
        Lamda *= 0.1;
        ChiOld = chi2;
        alpha = C;
        MrqminBeta = delta;
        TCoeff = essai;
        EcartType = supportfit::EcartType(FSommeCarres, n - m);
    } else {
        Lamda *= 10;
        ForcerContinuer = true;
    }
    ChiCarre = ChiOld;
    return true;
}

void TModeleNL::Iterations(const TCourbeFit& source, TCourbeFit& cible) {
    Lamda = -1;
    int compte = 1;
    int petit = 0;
    // The same count under the absolute rule alone (changes below 0.01).
    int petitAbsolu = 0;
    bool convergeAbsolu = false;
    double chi2 = 0;
    double donnees = 0;
    for (int j = FNumPointDebut; j <= FNumPointFin; ++j) {
        const double y = source.Y[static_cast<size_t>(j)];
        const double sigma = std::max(Deviation[static_cast<size_t>(j)], 1e-15);
        if (std::isfinite(y)) donnees += (y / sigma) * (y / sigma);
    }
    FPlancher = 1e-24 * donnees;
    // A key still held from the command that started the fit does not stop it.
    while (PiroxEscapeEnfonce())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    while (!PiroxEscapeEnfonce()) {
        const double ancien = chi2;
        if (!Pas(source, FAlpha)) {
            ErreurM = 500;
            break;
        }
        chi2 = ChiCarre;
        if (Rafraichir) {
            // The current model at the source abscissas, for live drawing.
            cible.Redimensionne(source.Count());
            std::copy(source.X.begin(), source.X.end(), cible.X.begin());
            FEssai = TCoeff;
            DonneValeurs(*FonctionCalcul, 0, 0);
            for (int k = 0; k < cible.Count(); ++k)
                cible.Y[static_cast<size_t>(k)] = Evalue(*FonctionCalcul, cible.X[static_cast<size_t>(k)]);
            Rafraichir(cible);
        }
        ++compte;
        NumIteration = compte;
        if (std::isfinite(ancien) && std::isfinite(chi2)) {
            // χ² is measured against uncertainties that are often a guess (a fraction of the data's
            // swing): a change is small below 0.01 and below a millionth of χ², so that close fits
            // of exact data are carried to their end; at the rounding level of the data every
            // change, a rejection included, is small.
            const double seuil = std::min(0.01, 1e-6 * ancien) + FPlancher;
            const bool hausse = chi2 > ancien + 1e-6 * std::min(1.0, ancien) + FPlancher;
            if (ForcerContinuer)
                petit = std::fabs(FChiEssai - chi2) <= FPlancher ? petit + 1 : 0;
            else if (hausse)
                petit = 0;
            else if (std::fabs(ancien - chi2) < seuil)
                ++petit;
            if (ForcerContinuer || hausse)
                petitAbsolu = 0;
            else if (std::fabs(ancien - chi2) < 0.01)
                ++petitAbsolu;
            if (petitAbsolu > 1) convergeAbsolu = true;
        }
        if (NbTermesNL == 0 || petit > 1) break;
        if (compte > 100) {
            // Still improving at the hundredth step: a fit that has met the absolute rule stays valid.
            if (!convergeAbsolu) ErreurM = 500;
            break;
        }
    }
    double sommeSigma = 0;
    for (int j = FNumPointDebut; j <= FNumPointFin; ++j)
        sommeSigma += Deviation[static_cast<size_t>(j)];
    const int n = FNumPointFin - FNumPointDebut + 1;
    Correlation = n > 0 ? supportfit::Correlation(ChiCarre, source.Y.data(), FNumPointDebut, FNumPointFin,
                                                  sommeSigma / n)
                        : 0;
}

void TModeleNL::CalculerCourbe(const TCourbeFit& source, TCourbeFit& cible, bool final) {
    PrepareFonctions();
    const int n = source.Count();
    if (final) {
        const std::vector<double> xf =
            supportfit::AbscissesCourbeFinale(source.X.data(), n, FNumPointDebut, FNumPointFin);
        cible.Redimensionne(static_cast<int>(xf.size()));
        std::copy(xf.begin(), xf.end(), cible.X.begin());
    } else {
        cible.Redimensionne(n);
        std::copy(source.X.begin(), source.X.end(), cible.X.begin());
    }
    FEssai = TCoeff;
    DonneValeurs(*FonctionCalcul, 0, 0);
    ErrFormule = false;
    for (int k = 0; k < cible.Count(); ++k)
        cible.Y[static_cast<size_t>(k)] = Evalue(*FonctionCalcul, cible.X[static_cast<size_t>(k)]);
}

void TModeleNL::CalculerModele(const TCourbeFit& source, TCourbeFit& cible, int nbTermes) {
    if (nbTermes == 0) return;
    ErreurM = 0;
    NumIteration = 0;
    try {
        DefinirVariables();
        PrepareFonctions();
        const int n = source.Count();
        cible.Redimensionne(n);
        std::copy(source.X.begin(), source.X.end(), cible.X.begin());
        FNumPointDebut = std::max(0, FNumPointDebut);
        FNumPointFin = std::min(FNumPointFin, n - 1);
        if (FNumPointFin < FNumPointDebut) {
            ErreurM = 500;
        } else {
            Deviation.assign(static_cast<size_t>(n), 0.0);
            supportfit::CalculeIncertitudes(source.X.data(), source.Y.data(), FNumPointDebut, FNumPointFin,
                                            DeltaX, DeltaY, Deviation.data());
            Iterations(source, cible);
        }
        if (ErreurM == 0) {
            try {
                CalculerCourbe(source, cible, true);
            } catch (...) {
            }
        }
        if (ErreurM == 0 && DeltaX + DeltaY != 0) {
            PiroxTraiterMessages();
            const double lamda = Lamda;
            Lamda = 0;
            if (!Pas(source, FAlpha)) ErreurM = 500;
            Lamda = lamda;
        }
    } catch (...) {
        ErreurM = 500;
    }
    OkModele = ErreurM == 0;
}

void TModeleNL::EcritParametres(TCollectionParametre& parametres) const {
    for (int i = 0; i < parametres.Count() && i < MaxCoeff; ++i) {
        TParametre* p = parametres.Parametre(i);
        const TypeVarNL& v = TVarNL[static_cast<size_t>(i + 1)];
        p->ValeurFinal = v.Position > 0 ? TCoeff[v.Position] : v.Valeur;
    }
}

namespace {
void Remplit(TModeleNL& modele, const TCourbeFit& source, double deltaX, double deltaY,
             TCollectionParametre& parametres, const std::string& formule, int genre, int nTotal, int fin,
             int debut, const std::string& nomDesX, const std::string& nomDesY) {
    modele.DeltaX = deltaX;
    modele.DeltaY = deltaY;
    modele.Formule = formule;
    modele.GenreFit = genre;
    modele.FNumPointDebut = debut;
    modele.FNumPointFin = fin;
    modele.FNumPointTotal = nTotal < 0 ? source.Count() : nTotal;
    modele.NomDesX = nomDesX;
    modele.NomDesY = nomDesY;
    for (int i = 0; i < parametres.Count() && i < MaxCoeff; ++i) {
        const TParametre* p = parametres.Parametre(i);
        modele.IntroduireCoefficient(i + 1, p->Nom, p->Actif ? NLActif : NLFixe, p->ValeurInitial);
    }
}

double CritereNL(const TModeleNL& modele, int fin, int debut) {
    const int diviseur = fin - debut - modele.NbTermesNL + 1;
    return diviseur != 0 ? modele.ChiCarre / diviseur / 3 : 0;
}
} // namespace

TResultatFit TModeleNL::Execute(const TCourbeFit& source, TCourbeFit& cible, double deltaX, double deltaY,
                                TCollectionParametre& parametres, const std::string& formule, int genre,
                                int m, int nTotal, int fin, int debut, const std::string& nomDesX,
                                const std::string& nomDesY,
                                const std::function<void(const TCourbeFit&)>& rafraichir) {
    TModeRadianTemporaire radian;
    TModeleNL modele;
    Remplit(modele, source, deltaX, deltaY, parametres, formule, genre, nTotal, fin, debut, nomDesX, nomDesY);
    modele.Rafraichir = rafraichir;
    modele.CalculerModele(source, cible, m);
    modele.EcritParametres(parametres);
    supportfit::FixePrecisions(parametres, modele.Covar);
    TResultatFit r;
    r.Valide = modele.OkModele;
    r.Critere = CritereNL(modele, fin, debut);
    r.EcartType = modele.EcartType;
    r.Correlation = modele.Correlation;
    return r;
}

TResultatFit TModeleNL::CalculSansOptimisation(const TCourbeFit& source, TCourbeFit& cible, double deltaX,
                                               double deltaY, TCollectionParametre& parametres,
                                               const std::string& formule, int genre, int m, int nTotal,
                                               int fin, int debut, const std::string& nomDesX,
                                               const std::string& nomDesY) {
    (void)m;
    TModeRadianTemporaire radian;
    TModeleNL modele;
    for (int i = 0; i < parametres.Count(); ++i)
        parametres.Parametre(i)->ValeurFinal = parametres.Parametre(i)->ValeurInitial;
    Remplit(modele, source, deltaX, deltaY, parametres, formule, genre, nTotal, fin, debut, nomDesX, nomDesY);
    for (int i = 1; i <= MaxCoeff; ++i)
        modele.TVarNL[static_cast<size_t>(i)].Etat = NLFixe;
    modele.DefinirVariables();
    TResultatFit r;
    try {
        modele.CalculerCourbe(source, cible, false);
        const int n = source.Count();
        const int d = std::max(0, debut), f = std::min(fin, n - 1);
        modele.Deviation.assign(static_cast<size_t>(n), 0.0);
        if (d <= f) {
            supportfit::CalculeIncertitudes(source.X.data(), source.Y.data(), d, f, deltaX, deltaY,
                                            modele.Deviation.data());
            modele.FNumPointDebut = d;
            modele.FNumPointFin = f;
            double chi2 = 0;
            MatriceCarreMaxCoeff a;
            ColonneReelleMaxCoeff b;
            if (modele.Courbure(source, modele.TCoeff, a, b, chi2)) modele.ChiCarre = chi2;
        }
    } catch (...) {
    }
    r.Valide = true;
    r.Critere = CritereNL(modele, fin, debut);
    return r;
}
