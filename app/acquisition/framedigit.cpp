/*
 * Shows one quantity, the Y or X of a curve or a constant, as digits or on a needle meter, and
 * holds the dialog that sets up the meter. FData is the shared state: binding, menu choices and
 * drops change it and then call Rafraichir, which looks the quantity up again, reads its value,
 * works out precision, prefix and texts, and feeds both displays. The order inside Rafraichir
 * matters, since the prefix needs the ranges and the precision, and the meter scale needs the
 * prefix. The dialog works on a test meter and touches the real one only when accepted.
 */
#include "app/acquisition/framedigit.h"

#include "app/acquisition/outilscarte.h"
#include "app/graph/servicesgraphe.h"
#include "app/main/framelistecourbes.h"
#include "app/widgets/afficheuraiguille.h"
#include "app/widgets/afficheurdigital.h"
#include "app/widgets/fichechoixcouleur.h"
#include "app/widgets/texteqt.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"
#include "core/base/texte/fctguid.h"
#include "core/base/texte/general.h"
#include "core/program/configurationfonctionreseau.h"
#include "shared/acquisition.h"
#include "shared/arrondie.h"
#include "shared/constantes.h"
#include "shared/courbes.h"
#include "shared/marqueurs.h"
#include "shared/safecall.h"
#include "shared/unites.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Null when no edition is available; DetermineValidite then leaves a constant invalid.
ComPtr<IConstantes> Constantes() {
    ComPtr<IConstantes> c;
    if (IEdition* e = EditionGraphe()) OleCheck(e->Constantes(c.Put()));
    return c;
}

ComPtr<IMarqueurs> Marqueurs() {
    ComPtr<IMarqueurs> m;
    if (IEdition* e = EditionGraphe()) OleCheck(e->Marqueurs(m.Put()));
    return m;
}

// The result stays null without a curve manager. DetermineValidite treats a null result as a
// quantity that no longer exists.
ComPtr<ICourbe2D> Courbe(const std::string& idf) {
    ComPtr<ICourbe2D> c;
    if (ComPtr<ICourbes2D> m = ManagerCourbes())
        OleCheck(m->RechercherCourbeParIDF(TFctGuid::StringToGuidSecurise(idf), c.Put()));
    return c;
}

// Accepts a null curve and passes the null on, which lets callers chain it after Courbe with a
// single test.
ComPtr<ICourbe1D> Variable(ICourbe2D* c, bool x) {
    ComPtr<ICourbe1D> v;
    if (c) OleCheck(x ? c->Get_X(v.Put()) : c->Get_Y(v.Put()));
    return v;
}

// p such that |x| 10^p lies in [1, 1000), by steps of 3.
int32_t QuelPuissance(double x) {
    int32_t p = 0;
    // The shared rounding service decides when there is one; the computation below is the
    // fallback.
    if (IArrondie* a = ArrondieGraphe()) {
        OleCheck(a->QuelPuissance(x, &p));
        return p;
    }
    // Written as a negated comparison so that NaN is caught together with zero.
    if (!(std::fabs(x) > 0) || !std::isfinite(x)) return 0;
    // 25000 has e = 4, floor(4 / 3.0) = 1, so p = -3 and 25 is shown. 0.02 has e = -2,
    // floor(-0.67) = -1, so p = 3 and 20 is shown. An integer division would round -2 / 3 to 0 and
    // miss the second case.
    const int e = static_cast<int>(std::floor(std::log10(std::fabs(x))));
    return -3 * static_cast<int32_t>(std::floor(e / 3.0));
}

bool MarqueursActifs() {
    return ReglagesGraphe().FctMarqueurAcquisition;
}

bool Drapeau(bool TConfiguration_Fonction_Reseau::*champ) {
    return outilscarte::Drapeau(champ);
}

std::string S(const QString& s) {
    return s.toStdString();
}

} // namespace

// Returns the power of ten of the prefix, the opposite sign of QuelPuissance: 25000 gives 3, and
// the value is later multiplied by 10^-3. The tests go from the strongest rule to the weakest, so
// their order decides the result.
int32_t PuissanceAfficheur(double x, double precision, int32_t actuelle, bool aiguille, double maxiAfficheur,
                           double echelleEntree) {
    // For a quantity tied to an input, the full scale replaces the value, so the prefix does not
    // change while the signal moves. A scale of 0.05 gives -3 whatever the reading, and 0.002 is
    // shown as 2 with that prefix.
    if (std::isfinite(echelleEntree) && echelleEntree > 0) x = echelleEntree;
    if (!std::isfinite(x)) return 0;
    // No prefix from 1 to 10000 inclusive: 2500 stays 2500 rather than becoming 2.5 with a prefix.
    if (std::fabs(x) >= 1 && std::fabs(x) <= 10000) return 0;
    // On the needle meter a large full scale sets the prefix, so that the graduations stay short:
    // a maximum of 50000 gives 3 even for a reading of 0.5.
    if (aiguille && maxiAfficheur > 10000) return -QuelPuissance(maxiAfficheur);
    // Below the precision the value is mostly noise, and zero has no magnitude at all; keeping the
    // present prefix stops it from jumping around zero.
    if (std::fabs(x) <= precision) return actuelle;
    return -QuelPuissance(x);
}

// Builds both captions from the same parts. The limit of 17 characters covers the name and the
// marker; the unit is added without being counted.
TTextesAfficheur TextesAfficheur(const std::string& nom, const std::string& unite,
                                 const std::string& marqueur) {
    const QString N = Q(nom), U = Q(unite), M = Q(marqueur);
    // 18 characters or more become 14 plus the dots, which is 17 again.
    const QString N1 = N.size() > 17 ? N.left(14) + "..." : N;
    // The marker text arrives in brackets, so the cut has to put the closing one back.
    const QString M1 = M.size() > 17 ? M.left(14) + "...)" : M;
    TTextesAfficheur t;
    t.Aiguille = S("|" + N1 + "|" + U + (M1.isEmpty() ? QString() : "|" + M1));
    if (M.isEmpty()) {
        t.Digit = S(N1 + U);
    } else if ((N + " " + M).size() <= 17) {
        t.Digit = S(N + U + " " + M);
    } else {
        // e is the excess and c the part of it taken from the name, which keeps at least 6
        // characters; the marker gives up what remains. A name of 20 with a marker of 6 makes 27,
        // so e = 10 and c = 10: the name becomes 7 characters plus the dots, e falls to 0 and the
        // marker stays whole.
        qsizetype e = (N + " " + M).size() - 17;
        const qsizetype c = std::max<qsizetype>(0, std::min<qsizetype>(N.size() - 6, e));
        const QString N2 = c > 0 ? N.left(N.size() - c - 3) + "..." : N;
        e -= c;
        const QString M2 = e > 0 ? M.left(std::max<qsizetype>(0, M.size() - e - 3)) + "...)" : M;
        t.Digit = S(N2 + U + " " + M2);
    }
    return t;
}

TFrameDigit::TFrameDigit(QWidget* parent) : QWidget(parent) {
    setAcceptDrops(true);
    resize(239, 120);
    auto* pile = new QStackedLayout(this);
    // Both displays cover the whole area at once; MontreControles decides which one is visible.
    pile->setStackingMode(QStackedLayout::StackAll);
    pile->setContentsMargins(0, 0, 0, 0);
    AfficheurDigitalAutoSize1 = new TAfficheurDigitalAutoSize(this);
    VrAngularMeter1 = new TAfficheurAiguille(this);
    VrAngularMeter1->SetMinimum(-10);
    VrAngularMeter1->SetMaximum(10);
    pile->addWidget(AfficheurDigitalAutoSize1);
    pile->addWidget(VrAngularMeter1);
    connect(VrAngularMeter1, &TAfficheurAiguille::DoubleClic, this, [this] { ProprietesAiguille(); });

    bsSkinPopupMenu1 = new QMenu(this);
    // A disabled entry that serves as the menu's heading.
    QAction* titre = bsSkinPopupMenu1->addAction("AFFICHEUR");
    titre->setEnabled(false);
    ItemNumerique = bsSkinPopupMenu1->addAction(Q(i18n::_("Numérique")));
    ItemAnalogique = bsSkinPopupMenu1->addAction(Q(i18n::_("Analogique")));
    ItemNumerique->setCheckable(true);
    ItemAnalogique->setCheckable(true);
    ItemAbscisse = bsSkinPopupMenu1->addAction(Q(i18n::_("Affichage des valeurs d'abscisse ")));
    ItemAbscisse->setCheckable(true);
    ItemAbscisse->setVisible(false);
    MenuMarqueur = bsSkinPopupMenu1->addMenu(Q(i18n::_("Mesure sur marqueur")));
    QAction* separateur = bsSkinPopupMenu1->addSeparator();
    ItemProprietes = bsSkinPopupMenu1->addAction(Q(i18n::_("Propriétés")));
    connect(ItemNumerique, &QAction::triggered, this, [this] { SetTypeAfficheur(TA_Digital); });
    connect(ItemAnalogique, &QAction::triggered, this, [this] { SetTypeAfficheur(TA_Analogique); });
    // Toggles from FData rather than from the check mark, which PreparePopup rewrites each time
    // the menu opens.
    connect(ItemAbscisse, &QAction::triggered, this, [this] { SetAfficheX(!GetAfficheX()); });
    connect(ItemProprietes, &QAction::triggered, this, [this] { ProprietesAiguille(); });
    // The separator follows the marker submenu, so that no stray line is left when the submenu is
    // hidden.
    const bool marqueursVisibles =
        Drapeau(&TConfiguration_Fonction_Reseau::FDEFINE_MARQUEURS_PRESENTS_SUR_AFFICHEUR);
    MenuMarqueur->menuAction()->setVisible(marqueursVisibles);
    separateur->setVisible(marqueursVisibles);
    if (Drapeau(&TConfiguration_Fonction_Reseau::FDEFINE_PasAFFICHEURAnalogique)) {
        ItemNumerique->setVisible(false);
        ItemAnalogique->setVisible(false);
    }

    TAfficheurDigital* a = AfficheurDigitalAutoSize1->AfficheurDigital();
    a->SetPrecision(0.01);
    QFont f = a->PanelInfo->font();
    f.setFamily("Verdana");
    a->PanelInfo->setFont(f);
    // This and Clear both end in Rafraichir, which writes to the two displays, so they must come
    // after the displays are built.
    SetIDFGrandeurAffiche(GuidNulTexte);
    FData.FTypeData = TD_CourbeY;
    Clear();
}

TFrameDigit::~TFrameDigit() = default;

// Binding again to the same quantity returns early, which preserves a range set by hand. The type
// is stored before the identifier because SetIDFGrandeurAffiche refreshes at once and reads it.
void TFrameDigit::LieeData(const TGUID& idf, TTypeData aTypeData) {
    const std::string texte = GUIDToString(idf);
    if (texte == FData.FIDFGrandeurAffiche && aTypeData == FData.FTypeData) return;
    FData.FTypeData = aTypeData;
    SetIDFGrandeurAffiche(texte);
    DetermineValidite();
    // A manual range belongs to the previous quantity. It is dropped before the last refresh,
    // which then recomputes the automatic one.
    FData.fPlageManuelle = false;
    Rafraichir(-1);
}

// Also looks up which acquisition input carries the curve; a negative index means none.
// GetIDFGrandeurAffiche and the input scale depend on this link.
void TFrameDigit::SetIDFGrandeurAffiche(const std::string& idf) {
    FData.FIDFGrandeurAffiche = idf;
    if (IManagerAcquisition* m = outilscarte::Manager()) {
        int32_t entree = -1;
        OleCheck(m->RechercheIDFCourbe(idf, &entree));
        FData.FLiaisonEntree = entree;
    }
    Rafraichir(-1);
}

// More than a getter: when the linked input now carries another curve, the display binds itself to
// that curve and refreshes before answering. This is how it follows an input whose curve has been
// replaced.
std::string TFrameDigit::GetIDFGrandeurAffiche() {
    if (FData.FLiaisonEntree >= 0)
        if (IManagerAcquisition* m = outilscarte::Manager()) {
            std::string actuel;
            OleCheck(m->IDFCourbe(FData.FLiaisonEntree, &actuel));
            if (!actuel.empty() && actuel != FData.FIDFGrandeurAffiche) SetIDFGrandeurAffiche(actuel);
        }
    return FData.FIDFGrandeurAffiche;
}

void TFrameDigit::MontreControles() {
    AfficheurDigitalAutoSize1->setVisible(FData.FTypeAfficheur == TA_Digital);
    VrAngularMeter1->setVisible(FData.FTypeAfficheur == TA_Analogique);
}

void TFrameDigit::SetTypeAfficheur(TTypeAfficheur t) {
    FData.FTypeAfficheur = t;
    MontreControles();
    Rafraichir(-1);
}

void TFrameDigit::SetAfficheX(bool v) {
    // A constant has no abscissa, so the choice does not apply to it.
    if (FData.FTypeData == TD_Constante) return;
    FData.FTypeData = v ? TD_CourbeX : TD_CourbeY;
    Rafraichir(-1);
}

// Run again at each refresh, since curves and constants can disappear in the meantime. For a
// constant it also renews IndexCst, which the reads of name, unit and value use.
void TFrameDigit::DetermineValidite() {
    FData.fValide = false;
    if (FData.FTypeData == TD_Constante) {
        FData.IndexCst = -1;
        if (ComPtr<IConstantes> c = Constantes())
            OleCheck(c->IndexParIDF(FData.FIDFGrandeurAffiche, &FData.IndexCst));
        FData.fValide = FData.IndexCst != -1;
    } else {
        FData.fValide = Courbe(FData.FIDFGrandeurAffiche) != nullptr;
    }
}

// Forgets what was computed and the link to the input, but keeps the identifier and the type, so a
// later refresh can still find the quantity if it comes back.
void TFrameDigit::ClearData() {
    FData.fValide = false;
    FData.fUniteString.clear();
    FData.fTexteAfficheurSansUnite.clear();
    FData.fTexteAfficheur_Marqueur.clear();
    FData.fTexteAfficheurDigit.clear();
    FData.fTexteAfficheurAiguille.clear();
    FData.fPrecision = 0.01;
    FData.fFacteur = 1;
    FData.fValeur_Relative = 0;
    FData.fValeur_reel = 0;
    FData.fCouleur = FCouleurDefaut;
    FData.FLiaisonEntree = -1;
    FEchelleEntree = TDataPourAfficheur::NaN;
}

// This range is only used to estimate a precision when the curve gives no LSB. It is kept apart
// from the range of the meter, which the user may set by hand.
void TFrameDigit::RechercheMinMax_PourPrecision(ICourbe2D* c) {
    if (FData.FTypeData == TD_Constante) {
        FData.Mini_PourPrecision = 0;
        FData.Maxi_PourPrecision = 1e-25;
        return;
    }
    FData.Mini_PourPrecision = 0;
    FData.Maxi_PourPrecision = 1;
    FEchelleEntree = TDataPourAfficheur::NaN;
    if (ComPtr<ICourbe1D> v = Variable(c, FData.FTypeData == TD_CourbeX)) {
        double mn = 0, mx = 0;
        OleCheck(v->Get_MinPlageCapteur(&mn));
        OleCheck(v->Get_MaxPlageCapteur(&mx));
        FData.Mini_PourPrecision = std::isnan(mn) ? 0 : mn;
        FData.Maxi_PourPrecision = std::isnan(mx) ? 1e-25 : mx;
        // The input scale is the larger bound in absolute value: -5 to 10 gives 10. It stays NaN
        // without an input or with an unknown bound, and the prefix then follows the value.
        if (FData.FLiaisonEntree >= 0 && std::isfinite(mn) && std::isfinite(mx))
            FEchelleEntree = std::max(std::fabs(mn), std::fabs(mx));
    }
}

// Unknown bounds of a Y curve fall back to the default sensor range from the settings, those of an
// abscissa to 0 and 1. A constant has no sensor and takes the default range directly.
void TFrameDigit::RechercheMinMax_PourAfficheur(ICourbe2D* c) {
    const double carteMin = ReglagesGraphe().PlageCapteurMinDefaut,
                 carteMax = ReglagesGraphe().PlageCapteurMaxDefaut;
    if (FData.FTypeData == TD_Constante) {
        FData.Mini_PourAfficheur = carteMin;
        FData.Maxi_PourAfficheur = carteMax;
        return;
    }
    FData.Mini_PourAfficheur = 0;
    FData.Maxi_PourAfficheur = 1;
    const bool x = FData.FTypeData == TD_CourbeX;
    if (ComPtr<ICourbe1D> v = Variable(c, x)) {
        double mn = 0, mx = 0;
        OleCheck(v->Get_MinPlageCapteur(&mn));
        OleCheck(v->Get_MaxPlageCapteur(&mx));
        FData.Mini_PourAfficheur = std::isnan(mn) ? (x ? 0 : carteMin) : mn;
        FData.Maxi_PourAfficheur = std::isnan(mx) ? (x ? 1 : carteMax) : mx;
    }
}

void TFrameDigit::RecupereNomCouleurUnite() {
    DetermineValidite();
    // Everything below relies on a quantity that exists, in particular on a constants object that
    // is not null.
    if (!FData.fValide) {
        ClearData();
        return;
    }
    const ComPtr<ICourbe2D> c = FData.FTypeData == TD_Constante ? nullptr : Courbe(FData.FIDFGrandeurAffiche);
    RechercheMinMax_PourPrecision(c.Get());
    // A range set by hand must survive refreshes, hence the test.
    if (!FData.fPlageManuelle) RechercheMinMax_PourAfficheur(c.Get());
    if (FData.FTypeData == TD_Constante) {
        const ComPtr<IConstantes> k = Constantes();
        OleCheck(k->Get_Nom(FData.IndexCst, &FData.FNom));
        OleCheck(k->Get_Unite(FData.IndexCst, &FData.FGuidUnite));
        FData.fCouleur = FCouleurDefaut;
        return;
    }
    // Y is fetched even when the abscissa is shown, because the colour of the display comes from
    // the Y curve.
    const ComPtr<ICourbe1D> y = Variable(c.Get(), false);
    const ComPtr<ICourbe1D> v = FData.FTypeData == TD_CourbeX ? Variable(c.Get(), true) : y;
    FData.FNom.clear();
    FData.FGuidUnite.clear();
    if (v) {
        OleCheck(FData.FTypeData == TD_CourbeX ? v->Get_Nom(&FData.FNom) : v->Get_NomAvecIndex(&FData.FNom));
        OleCheck(v->Get_Unite(&FData.FGuidUnite));
    }
    TColor couleur = 0;
    if (y) OleCheck(y->Get_Couleur(&couleur));
    FData.fCouleur = couleur;
}

// The value stays 0 whenever nothing can be read. For a constant, the object is used without a
// test because Rafraichir calls this only after DetermineValidite has found the constant.
void TFrameDigit::DetermineValeurData(ICourbe2D* c, int32_t aPointActu) {
    FData.fValeur_Data = 0;
    if (FData.FTypeData == TD_Constante) {
        OleCheck(Constantes()->ListeValeur(FData.IndexCst, &FData.fValeur_Data));
        return;
    }
    if (!c) return;
    WordBool avecX = WB_TRUE;
    OleCheck(c->Get_AvecX(&avecX));
    const ComPtr<ICourbe1D> y = Variable(c, false);
    int32_t index = aPointActu;
    // -1 asks for the latest sample: 200 samples give index 199. An empty curve gives -1 again and
    // leaves at the test below.
    if (index == -1) {
        int32_t n = 0;
        // The count comes from the pair when the curve has its own abscissa, otherwise from Y
        // alone.
        if (avecX)
            OleCheck(c->NbData(&n));
        else if (y)
            OleCheck(y->Get_NbData(&n));
        index = n - 1;
    }
    if (index < 0) return;
    if (!avecX) {
        if (y) OleCheck(y->Get_Valeur(index, &FData.fValeur_Data));
        return;
    }
    int32_t n = 0;
    OleCheck(c->NbData(&n));
    // The requested point may lie past the end of the curve; the value then stays 0.
    if (n <= 0 || index >= n) return;
    const ComPtr<ICourbe1D> v = FData.FTypeData == TD_CourbeX ? Variable(c, true) : y;
    if (v) OleCheck(v->Get_Valeur(index, &FData.fValeur_Data));
}

// NaN means that there is no marker reading, and Rafraichir then uses the sample value instead. It
// is set first so that every early return has that meaning.
void TFrameDigit::DetermineValeurMarqueur(ICourbe2D* c) {
    FData.fValeur_Marqueur = TDataPourAfficheur::NaN;
    FData.fTexteAfficheur_Marqueur.clear();
    if (!MarqueursActifs() || FData.FTypeData == TD_Constante || FData.FNumeroMarqueur == -1 || !c) return;
    const ComPtr<IMarqueurs> m = Marqueurs();
    if (!m) return;
    int32_t n = 0;
    OleCheck(m->Get_NbElement(&n));
    // Markers may have been removed since the choice was made, so the stored number is checked
    // against the present count.
    if (FData.FNumeroMarqueur < 0 || FData.FNumeroMarqueur >= n) return;
    ComPtr<IMarqueur> marqueur;
    OleCheck(m->Get_Marqueur(FData.FNumeroMarqueur, marqueur.Put()));
    if (!marqueur) return;
    double t = TDataPourAfficheur::NaN;
    OleCheck(marqueur->Get_Temps(&t));
    if (std::isnan(t)) return;
    // For Y the curve is evaluated at the marker's time; for the abscissa that time is itself the
    // reading.
    if (FData.FTypeData == TD_CourbeY)
        OleCheck(c->ValeurYPourX(t, &FData.fValeur_Marqueur));
    else
        FData.fValeur_Marqueur = t;
    if (!std::isnan(FData.fValeur_Marqueur)) {
        std::string nom;
        OleCheck(marqueur->Get_Nom(&nom));
        // TextesAfficheur counts on these brackets when it shortens the marker text.
        FData.fTexteAfficheur_Marqueur = "(" + nom + ")";
    }
}

// Converts the range to displayed units through fFacteur, so the factor must be up to date. Bounds
// entered the wrong way round are put back in order first.
void TFrameDigit::MAJ_MinMaxAfficheurAnalogique() {
    const double hi = std::max(FData.Maxi_PourAfficheur, FData.Mini_PourAfficheur);
    const double lo = std::min(FData.Maxi_PourAfficheur, FData.Mini_PourAfficheur);
    const double nouveauMax = hi * FData.fFacteur, nouveauMin = lo * FData.fFacteur;
    // The order of the two calls keeps the minimum from passing above the maximum midway. Going
    // from 10..20 to 0..5, the minimum drops first; going from 0..5 to 10..20, the maximum rises
    // first.
    if (nouveauMax < VrAngularMeter1->Minimum()) {
        VrAngularMeter1->SetMinimum(nouveauMin);
        VrAngularMeter1->SetMaximum(nouveauMax);
    } else {
        VrAngularMeter1->SetMaximum(nouveauMax);
        VrAngularMeter1->SetMinimum(nouveauMin);
    }
}

// aPointActu is the sample to show, -1 for the latest. An invalid quantity skips the computations
// but still reaches the end, where the cleared texts and values are sent to the displays.
void TFrameDigit::Rafraichir(int32_t aPointActu) {
    RecupereNomCouleurUnite();
    if (FData.fValide) {
        const ComPtr<ICourbe2D> c =
            FData.FTypeData == TD_Constante ? nullptr : Courbe(FData.FIDFGrandeurAffiche);
        DetermineValeurMarqueur(c.Get());
        DetermineValeurData(c.Get(), aPointActu);
        // A marker reading, when there is one, takes the place of the sample.
        FData.fValeur_reel = std::isnan(FData.fValeur_Marqueur) ? FData.fValeur_Data : FData.fValeur_Marqueur;
        if (!std::isfinite(FData.fValeur_reel)) FData.fValeur_reel = 0;
        // Precision.
        if (ModeKRZ) {
            FData.fPrecision = 1.0;
        } else if (FData.FTypeData == TD_Constante) {
            // Practically zero, so that even a very small constant gets its own prefix instead of
            // counting as noise.
            FData.fPrecision = 1e-25;
        } else {
            double lsb = TDataPourAfficheur::NaN;
            if (ComPtr<ICourbe1D> v = Variable(c.Get(), FData.FTypeData == TD_CourbeX))
                OleCheck(v->Get_LSB(&lsb));
            // Without an LSB, the range is divided into 4096 levels, as by a 12-bit converter: -10
            // to 10 gives about 0.00488.
            FData.fPrecision =
                std::isnan(lsb) ? std::fabs(FData.Maxi_PourPrecision - FData.Mini_PourPrecision) / 4096 : lsb;
        }
        FData.fTexteAfficheurSansUnite = FData.FNom;
        // SI prefix.
        if (ModeKRZ) FData.fPowerFacteur = -6;
        // The present power goes in as the one to keep for values under the precision. In ModeKRZ
        // that is -6 with a precision of 1, and the input scale is disabled: on the digital
        // display 0.0005 keeps -6 and is shown as 500.
        FData.fPowerFacteur = PuissanceAfficheur(
            FData.fValeur_reel, FData.fPrecision, FData.fPowerFacteur, FData.FTypeAfficheur == TA_Analogique,
            FData.Maxi_PourAfficheur, ModeKRZ ? TDataPourAfficheur::NaN : FEchelleEntree);
        // Unit text.
        std::string symbole;
        if (ComPtr<IUnites> u = ManagerUnites()) {
            int32_t puissance = FData.fPowerFacteur;
            OleCheck(
                u->SymbolePourIDF(TFctGuid::StringToGuidSecurise(FData.FGuidUnite), &puissance, &symbole));
            // The power is passed by address and read back, since the unit service may change it.
            // The factor must therefore be computed after this call.
            FData.fPowerFacteur = puissance;
        }
        FData.fUniteString = symbole.empty() ? std::string() : " " + MsgEn() + " " + symbole;
        const TTextesAfficheur t =
            TextesAfficheur(FData.FNom, FData.fUniteString, FData.fTexteAfficheur_Marqueur);
        FData.fTexteAfficheurDigit = t.Digit;
        FData.fTexteAfficheurAiguille = t.Aiguille;
        // Power 3 gives a factor of 0.001, so 25000 is shown as 25.
        FData.fFacteur = std::pow(10.0, -FData.fPowerFacteur);
        if (!FData.fPlageManuelle) MAJ_MinMaxAfficheurAnalogique();
        // The conductimeter format, for the next refresh.
        ModeKRZ = false;
        if (c) {
            std::string capteur, unite;
            OleCheck(c->Get_IDFCapteur(&capteur));
            if (ComPtr<ICourbe1D> y = Variable(c.Get(), false)) OleCheck(y->Get_Unite(&unite));
            auto egal = [](const std::string& a, const char* b) {
                // Compared as GUIDs rather than as text, so two spellings of the same identifier
                // match.
                return TFctGuid::GuidIdentique(TFctGuid::StringToGuidSecurise(a),
                                               TFctGuid::StringToGuidSecurise(b));
            };
            // Sensor and unit must agree, both for conductance or both for conductivity; a
            // matching sensor with another unit keeps the ordinary format.
            ModeKRZ = (egal(capteur, CapteurConductance) && egal(unite, UniteConductance)) ||
                      (egal(capteur, CapteurConductivite) && egal(unite, UniteConductivite));
        }
        FData.fValeur_Relative = FData.fValeur_reel * FData.fFacteur;
    }
    SetCouleur(FData.fCouleur);
    TAfficheurDigital* a = AfficheurDigitalAutoSize1->AfficheurDigital();
    VrAngularMeter1->SetCaption(FData.fTexteAfficheurAiguille);
    // The text is sent only when it differs, since refreshes can follow each other quickly during
    // an acquisition.
    if (a->Texte() != FData.fTexteAfficheurDigit) a->SetTexte(FData.fTexteAfficheurDigit);
    VrAngularMeter1->SetPosition(FData.fValeur_Relative);
    // The precision is scaled like the value: 0.005 with a factor of 1000 becomes 5. ModeKRZ is
    // here the state just worked out, whereas the prefix above used that of the previous refresh.
    a->SetPrecision(ModeKRZ ? 1 : FData.fPrecision * FData.fFacteur);
    a->SetValeur(FData.fValeur_Relative);
}

// An empty identifier addresses every display. Otherwise the comparison goes through
// GetIDFGrandeurAffiche, so a display tied to an input first catches up with the input's present
// curve.
void TFrameDigit::VerificationRafraichir(const std::string& aIDFCourbe, int32_t aPointActu) {
    if (aIDFCourbe.empty() || aIDFCourbe == GetIDFGrandeurAffiche()) Rafraichir(aPointActu);
}

// Does nothing while the quantity exists; once it is gone, the display is emptied at once.
void TFrameDigit::VerifierCourbeValide() {
    DetermineValidite();
    if (FData.fValide) return;
    ClearData();
    Rafraichir(-1);
}

void TFrameDigit::Clear() {
    FData.FNumeroMarqueur = -1;
    FData.FTypeAfficheur = TA_Digital;
    MontreControles();
    VrAngularMeter1->SetCouleur(1, RGBCouleur(0, 128, 0));
    VrAngularMeter1->SetCouleur(2, RGBCouleur(242, 149, 64));
    VrAngularMeter1->SetCouleur(3, RGBCouleur(255, 0, 0));
    // With 60 for the first zone, 25 leaves 15 percent for the third, the same sum that the dialog
    // uses for its second slider.
    VrAngularMeter1->SetPercent2(25);
    VrAngularMeter1->SetPercent1(60);
    SetIDFGrandeurAffiche(GuidNulTexte);
}

// The first colour received becomes the default one, used later for constants and for an empty
// display. That first call comes from the constructor, through Rafraichir.
void TFrameDigit::SetCouleur(TCouleur c) {
    if (FPremierSetCouleur) {
        FPremierSetCouleur = false;
        FCouleurDefaut = c;
    }
    TAfficheurDigital* a = AfficheurDigitalAutoSize1->AfficheurDigital();
    if (a->CouleurDigit() == FData.fCouleur && a->CouleurDigit() == c) return;
    a->SetCouleurDigit(c);
    // Read after the digit colour has been set, so that the surround matches the display in its
    // new state.
    AfficheurDigitalAutoSize1->SetCouleurFond(VersQColor(a->CouleurFond()));
}

// Rebuilds the state of the menu from FData each time it opens, so nothing else has to keep the
// check marks up to date.
void TFrameDigit::PreparePopup() {
    const bool digital = FData.FTypeAfficheur == TA_Digital;
    ItemNumerique->setChecked(digital);
    ItemAnalogique->setChecked(!digital);
    ItemProprietes->setEnabled(FData.FTypeAfficheur == TA_Analogique);
    ItemAbscisse->setChecked(FData.FTypeData == TD_CourbeX);
    MenuMarqueur->clear();
    QAction* item = MenuMarqueur->menuAction();
    MarqueurActivable = false;
    item->setEnabled(false);
    item->setCheckable(true);
    item->setChecked(FData.FNumeroMarqueur != -1);
    if (!MarqueursActifs()) return;
    const ComPtr<IMarqueurs> m = Marqueurs();
    int32_t n = 0;
    if (m) OleCheck(m->Get_NbElement(&n));
    // A hidden action reads as disabled: the state is kept apart.
    MarqueurActivable = n > 0 && FData.FTypeData != TD_Constante;
    item->setEnabled(MarqueurActivable);
    if (!MarqueurActivable) return;
    auto ajoute = [this](const QString& texte, int32_t numero) {
        QAction* a = MenuMarqueur->addAction(texte);
        a->setCheckable(true);
        a->setChecked(FData.FNumeroMarqueur == numero);
        // The number is captured by value because the action is triggered long after this call has
        // returned.
        connect(a, &QAction::triggered, this, [this, numero] {
            SetNumeroMarqueur(numero);
            Rafraichir(-1);
        });
    };
    // -1 is the number that DetermineValeurMarqueur reads as no marker.
    ajoute(Q(i18n::_("Non")), -1);
    for (int32_t i = 0; i < n; ++i) {
        ComPtr<IMarqueur> mq;
        OleCheck(m->Get_Marqueur(i, mq.Put()));
        std::string nom;
        if (mq) OleCheck(mq->Get_Nom(&nom));
        // The position in the list serves as the marker number, so a marker that cannot be read
        // still gets its entry, with an empty name.
        ajoute(Q(nom), i);
    }
}

void TFrameDigit::contextMenuEvent(QContextMenuEvent* e) {
    PreparePopup();
    bsSkinPopupMenu1->exec(e->globalPos());
}

void TFrameDigit::dragEnterEvent(QDragEnterEvent* e) {
    if (DragCourbeAccepte(e->mimeData(), EnsembleOnClickSur({OCS_Courbe, OCS_Abscisse, OCS_Constante})))
        e->acceptProposedAction();
    else
        e->ignore();
}

// Qt asks again as the pointer moves, so the answer has to match the one given on entry.
void TFrameDigit::dragMoveEvent(QDragMoveEvent* e) {
    if (DragCourbeAccepte(e->mimeData(), EnsembleOnClickSur({OCS_Courbe, OCS_Abscisse, OCS_Constante})))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TFrameDigit::dropEvent(QDropEvent* e) {
    TInfoDragDrop info;
    InfoDragDrop(e->mimeData(), info);
    TTypeData type = TD_CourbeY;
    // The place where the drag began decides which side of the curve is bound. An origin other
    // than these three is refused and the present binding is kept.
    if (info.OnClickSur == OCS_Abscisse)
        type = TD_CourbeX;
    else if (info.OnClickSur == OCS_Constante)
        type = TD_Constante;
    else if (info.OnClickSur != OCS_Courbe) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    LieeData(info.IDF1, type);
}

void TFrameDigit::AppliquePlageManuelle(double minAffiche, double maxAffiche) {
    // The meter shows the range times the prefix factor: what was typed is brought back to the
    // quantity's own unit.
    const double f = FData.fFacteur != 0 ? FData.fFacteur : 1;
    // With a factor of 1000, a typed 50 is stored as 0.05, and MAJ_MinMaxAfficheurAnalogique
    // multiplies it back to 50. Keeping the quantity's own unit lets the range follow a later
    // change of prefix.
    FData.Mini_PourAfficheur = minAffiche / f;
    FData.Maxi_PourAfficheur = maxAffiche / f;
    // From now on refreshes leave both the stored range and the meter's scale alone, until another
    // quantity is bound.
    FData.fPlageManuelle = true;
    MAJ_MinMaxAfficheurAnalogique();
}

// The inverse path: takes the bounds from the meter as it stands and divides the factor out. The
// manual flag is not changed.
void TFrameDigit::RetrouvePlageManuelle() {
    const double f = FData.fFacteur != 0 ? FData.fFacteur : 1;
    FData.Mini_PourAfficheur = VrAngularMeter1->Minimum() / f;
    FData.Maxi_PourAfficheur = VrAngularMeter1->Maximum() / f;
}

void TFrameDigit::ProprietesAiguille() {
    TFicheConfigurationAfficheur& d = TFicheConfigurationAfficheur::Instance();
    double mn = FData.Mini_PourAfficheur, mx = FData.Maxi_PourAfficheur;
    bool manuelle = FData.fPlageManuelle;
    // The dialog returns the bounds as the meter shows them, prefix included, which is why they go
    // through AppliquePlageManuelle instead of being stored directly.
    if (d.Execute(*VrAngularMeter1, mn, mx, manuelle)) AppliquePlageManuelle(mn, mx);
}

// ---------------------------------------------------------------------------------------------

namespace {
// A function-local static is built on first use, so it does not depend on the initialisation order
// of other globals.
std::unique_ptr<TFicheConfigurationAfficheur>& InstanceConfiguration() {
    static std::unique_ptr<TFicheConfigurationAfficheur> d;
    return d;
}
} // namespace

// One dialog is shared by the displays and created on demand, also after Libere.
TFicheConfigurationAfficheur& TFicheConfigurationAfficheur::Instance() {
    if (!InstanceConfiguration()) InstanceConfiguration() = std::make_unique<TFicheConfigurationAfficheur>();
    return *InstanceConfiguration();
}

// Has to be called while QApplication is still alive, since a widget cannot outlive it. References
// obtained from Instance are dead afterwards.
void TFicheConfigurationAfficheur::Libere() {
    InstanceConfiguration().reset();
}

TFicheConfigurationAfficheur::TFicheConfigurationAfficheur(QWidget* parent) : QDialog(parent) {
    setObjectName("FicheConfigurationAfficheur");
    setWindowTitle(Q(i18n::_("Propriétés...")));
    auto* grille = new QGridLayout(this);
    A3nalogGaugeTest = new TAfficheurAiguille(this);
    A3nalogGaugeTest->setMinimumSize(200, 150);
    grille->addWidget(A3nalogGaugeTest, 0, 0, 1, 3);
    for (size_t i = 0; i < 3; ++i) {
        PanelCouleur[i] = new QFrame(this);
        PanelCouleur[i]->setObjectName(QString("PanelCouleur%1").arg(i + 1));
        PanelCouleur[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        PanelCouleur[i]->setAutoFillBackground(true);
        PanelCouleur[i]->setMinimumSize(30, 20);
        // QFrame has no click signal, so the dialog watches the panels through eventFilter.
        PanelCouleur[i]->installEventFilter(this);
        grille->addWidget(PanelCouleur[i], 1, static_cast<int>(i));
    }
    TrackBar1 = new QSlider(Qt::Horizontal, this);
    TrackBar3 = new QSlider(Qt::Horizontal, this);
    // Two sliders are enough for three zones: the middle one is whatever the other two leave.
    for (QSlider* s : {TrackBar1, TrackBar3}) {
        s->setRange(0, 100);
        connect(s, &QSlider::valueChanged, this, [this] { TrackBarChange(); });
    }
    TrackBar1->setObjectName("TrackBar1");
    TrackBar3->setObjectName("TrackBar3");
    Label1 = new QLabel(this);
    Label3 = new QLabel(this);
    grille->addWidget(TrackBar1, 2, 0, 1, 2);
    grille->addWidget(Label1, 2, 2);
    grille->addWidget(TrackBar3, 3, 0, 1, 2);
    grille->addWidget(Label3, 3, 2);
    grille->addWidget(new QLabel(Q(i18n::_("Valeur Min :")), this), 4, 0);
    grille->addWidget(new QLabel(Q(i18n::_("Valeur Max :")), this), 5, 0);
    EditMin = new QLineEdit(this);
    EditMax = new QLineEdit(this);
    EditMin->setObjectName("EditValeurMin");
    EditMax->setObjectName("EditValeurMax");
    grille->addWidget(EditMin, 4, 1, 1, 2);
    grille->addWidget(EditMax, 5, 1, 1, 2);
    // Emitted on Enter or when the field loses focus, so a bound is checked once complete and not
    // at each key.
    connect(EditMin, &QLineEdit::editingFinished, this, [this] { LitEdit(false); });
    connect(EditMax, &QLineEdit::editingFinished, this, [this] { LitEdit(true); });
    auto* ok = new QPushButton(Q(i18n::_("OK")), this);
    auto* annuler = new QPushButton(Q(i18n::_("Annuler")), this);
    ok->setObjectName("BoutonOK");
    annuler->setObjectName("BoutonAnnuler");
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
    grille->addWidget(ok, 6, 1);
    grille->addWidget(annuler, 6, 2);
}

// Copies the real meter into the dialog. It is needed before each opening because the shared
// dialog still holds the state of its previous use.
void TFicheConfigurationAfficheur::Prepare(const TAfficheurAiguille& jauge, double aBorneMin,
                                           double aBorneMax) {
    BorneMin = aBorneMin;
    BorneMax = aBorneMax;
    if (!std::isnan(BorneMin) && !std::isnan(BorneMax)) {
        EditMin->setToolTip(Q(i18n::_("Valeur min = ")) + QString::number(BorneMin));
        EditMax->setToolTip(Q(i18n::_("Valeur max = ")) + QString::number(BorneMax));
    } else {
        EditMin->setToolTip({});
        EditMax->setToolTip({});
    }
    // The meter numbers its zones from 1, the arrays from 0.
    for (int z = 1; z <= 3; ++z) {
        Couleurs[static_cast<size_t>(z - 1)] = jauge.Couleur(z);
        QPalette p = PanelCouleur[static_cast<size_t>(z - 1)]->palette();
        p.setColor(QPalette::Window, VersQColor(jauge.Couleur(z)));
        PanelCouleur[static_cast<size_t>(z - 1)]->setPalette(p);
        A3nalogGaugeTest->SetCouleur(z, jauge.Couleur(z));
    }
    A3nalogGaugeTest->SetMinimum(jauge.Minimum());
    A3nalogGaugeTest->SetMaximum(jauge.Maximum());
    A3nalogGaugeTest->SetPercent1(jauge.Percent1());
    A3nalogGaugeTest->SetPercent2(jauge.Percent2());
    EditMin->setText(QString::number(jauge.Minimum()));
    EditMax->setText(QString::number(jauge.Maximum()));
    // Without the blockers the first setValue would run TrackBarChange while the other slider
    // still holds its old value.
    const QSignalBlocker b1(TrackBar1), b3(TrackBar3);
    // TrackBarChange narrows these maxima; left as they were, they would clip the values set next.
    TrackBar1->setMaximum(100);
    TrackBar3->setMaximum(100);
    TrackBar1->setValue(jauge.Percent1());
    // The slider shows the third zone, which the meter does not store: 100 - 60 - 25 = 15.
    TrackBar3->setValue(100 - jauge.Percent1() - jauge.Percent2());
    Label1->setText(QString::number(TrackBar1->value()));
    Label3->setText(QString::number(TrackBar3->value()));
}

// Each slider may go no further than what the other leaves, so the middle zone never becomes
// negative. With 60 and 15 the maxima become 85 and 40, and the middle zone gets 25.
void TFicheConfigurationAfficheur::TrackBarChange() {
    // Changing a maximum can move a slider's value, which would call this method again.
    const QSignalBlocker b1(TrackBar1), b3(TrackBar3);
    TrackBar3->setMaximum(100 - TrackBar1->value());
    TrackBar1->setMaximum(100 - TrackBar3->value());
    A3nalogGaugeTest->SetPercent2(100 - TrackBar1->value() - TrackBar3->value());
    A3nalogGaugeTest->SetPercent1(TrackBar1->value());
    Label1->setText(QString::number(TrackBar1->value()));
    Label3->setText(QString::number(TrackBar3->value()));
}

void TFicheConfigurationAfficheur::LitEdit(bool maximum) {
    QLineEdit* e = maximum ? EditMax : EditMin;
    QString t = e->text();
    // Accepts a decimal comma as well as a point.
    t.replace(',', '.');
    const double v = StrToFloatSecurise(t.toStdString());
    // Text that is not a number is replaced by the bound still in force on the test meter.
    if (std::isnan(v)) {
        e->setText(QString::number(maximum ? A3nalogGaugeTest->Maximum() : A3nalogGaugeTest->Minimum()));
        return;
    }
    if (maximum) {
        // The limit is the opposite bound received when the dialog opened, not the one typed
        // since. With BorneMin = 0, a maximum of -5 becomes 0, and the field is rewritten to show
        // it.
        A3nalogGaugeTest->SetMaximum(std::isnan(BorneMin) ? v : std::max(v, BorneMin));
        e->setText(QString::number(A3nalogGaugeTest->Maximum()));
    } else {
        A3nalogGaugeTest->SetMinimum(std::isnan(BorneMax) ? v : std::min(v, BorneMax));
        e->setText(QString::number(A3nalogGaugeTest->Minimum()));
    }
}

// The chosen colour goes to the array, the panel and the test meter; the real meter gets it in
// Valide.
void TFicheConfigurationAfficheur::ChoisitCouleur(int zone) {
    const size_t i = static_cast<size_t>(zone - 1);
    Couleurs[i] = TFicheChoixCouleur::Execute(Couleurs[i]);
    QPalette p = PanelCouleur[i]->palette();
    p.setColor(QPalette::Window, VersQColor(Couleurs[i]));
    PanelCouleur[i]->setPalette(p);
    A3nalogGaugeTest->SetCouleur(zone, Couleurs[i]);
}

bool TFicheConfigurationAfficheur::eventFilter(QObject* o, QEvent* e) {
    // Qt reports the second press of a double click as a separate type, so both are handled.
    // Returning true stops the event there.
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)
        for (size_t i = 0; i < 3; ++i)
            if (o == PanelCouleur[i]) {
                ChoisitCouleur(static_cast<int>(i) + 1);
                return true;
            }
    return QDialog::eventFilter(o, e);
}

// Percentages and colours are written straight to the real meter, while the bounds are only
// returned, because the caller still has to convert them.
void TFicheConfigurationAfficheur::Valide(TAfficheurAiguille& jauge, double& aBorneMin, double& aBorneMax,
                                          bool& aPlageManuelle) const {
    jauge.SetPercent1(A3nalogGaugeTest->Percent1());
    jauge.SetPercent2(A3nalogGaugeTest->Percent2());
    for (int z = 1; z <= 3; ++z)
        jauge.SetCouleur(z, Couleurs[static_cast<size_t>(z - 1)]);
    aBorneMin = A3nalogGaugeTest->Minimum();
    aBorneMax = A3nalogGaugeTest->Maximum();
    // Accepting makes the range manual even if the bounds were not changed.
    aPlageManuelle = true;
}

// Runs modally. On cancel neither the meter nor the arguments have been touched, since the edits
// stayed in the test meter and Couleurs.
bool TFicheConfigurationAfficheur::Execute(TAfficheurAiguille& jauge, double& aBorneMin, double& aBorneMax,
                                           bool& aPlageManuelle) {
    Prepare(jauge, aBorneMin, aBorneMax);
    if (exec() != QDialog::Accepted) return false;
    Valide(jauge, aBorneMin, aBorneMax, aPlageManuelle);
    return true;
}
