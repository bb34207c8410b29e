/*
 * Runs the common cycle of a processing window: dropped curves are recorded in the processing
 * memory, the panels and the button are then redrawn from that memory, and a click runs
 * PreEffectuerCalcul, Calcul and PostEffectuerCalcul in that order. Qt drag events arrive through
 * eventFilter, which hands accepted drops to the panel handlers inside ExecuteAction. The handlers
 * change the memory first and refresh the display afterwards, because the captions and the button
 * state are worked out from what the memory holds. Derived windows supply Calcul and may replace
 * the virtual steps around it.
 */
#include "app/processing/fichetraitementbase.h"

#include "app/graph/servicesgraphe.h"
#include "app/main/erreursapplication.h"
#include "app/main/framelistecourbes.h"
#include "app/main/questionneur.h"
#include "app/processing/gestionobjetcom.h"
#include "app/widgets/texteqt.h"
#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/marquetexte.h"
#include "core/base/langue/messages.h"
#include "shared/safecall.h"

#include <QDropEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The source panels take a curve or a representation. The result panel takes a curve alone, since
// its handler needs the one curve whose GUID becomes the destination.
constexpr TEnsembleOnClickSur kSources = EnsembleOnClickSur({OCS_Courbe, OCS_Representation});
constexpr TEnsembleOnClickSur kDestination = EnsembleOnClickSur({OCS_Courbe});

} // namespace

// A null curve gives a null variable without an error, so a caller that uses the result directly
// must already know that the curve exists.
ComPtr<ICourbe1D> VariableTraitement(const ComPtr<ICourbe2D>& c, bool abscisse) {
    ComPtr<ICourbe1D> v;
    if (c) OleCheck(abscisse ? c->Get_X(v.Put()) : c->Get_Y(v.Put()));
    return v;
}

// A null curve counts as 0 points, so a test such as "< 2" covers the missing curve as well.
int32_t NbDataCourbe(const ComPtr<ICourbe2D>& c) {
    int32_t n = 0;
    if (c) OleCheck(c->NbData(&n));
    return n;
}

ComPtr<ICourbe2D> CourbeDeTravail() {
    ComPtr<ICourbe2D> c;
    ComPtr<ICourbes2D> m = ManagerCourbes();
    if (!m) LeverAvertissement(i18n::_("Pas de courbe à traiter"));
    OleCheck(m->NouvelleCourbe2D(c.Put()));
    return c;
}

// FCourbe is a reference to the caller's own pointer: the caller's variable must outlive this
// object, and it is null afterwards. A pointer that the caller has already emptied is left alone.
TLiberationCourbe::~TLiberationCourbe() {
    if (FCourbe) {
        FCourbe->CleanBeforeDestroy();
        FCourbe = nullptr;
    }
}

int32_t ArrondiPair(double v) {
    // Infinities and NaN have no integer value and converting them is undefined, so they become 0.
    // With the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    if (!std::isfinite(v)) return 0;
    return static_cast<int32_t>(std::nearbyint(v));
}

double ArrondiMillieme(double v) {
    // For example 1.23456 becomes 1234.56, then 1235, then 1.235.
    return std::nearbyint(v * 1000) / 1000;
}

TFicheTraitementBase::TFicheTraitementBase(QWidget* parent, TClassMemorisation aClasse)
    : TFicheBaseSkin(parent) {
    SkinOutils = true;
    CacherALaFermeture = true;
    auto* principal = new QVBoxLayout(this);
    // Builds one row (caption, frame, drop label) and hands the three widgets back through the
    // pointer references, which are the window's members. The invitation text is shown as
    // received, while the caption and the tooltip are translated here. The event filter on the
    // inner label is what brings its drag events to eventFilter.
    auto panneau = [this, principal](const char* legende, QLabel*& label, QFrame*& cadre, QLabel*& cible,
                                     const std::string& invite, const char* bulle) {
        auto* ligne = new QHBoxLayout;
        label = new QLabel(Q(i18n::_(legende)), this);
        cadre = new QFrame(this);
        cadre->setFrameShape(QFrame::StyledPanel);
        cadre->setObjectName(Q(std::string("bsSkinPanel") + legende));
        auto* l = new QVBoxLayout(cadre);
        l->setContentsMargins(2, 2, 2, 2);
        cible = new QLabel(Q(invite), cadre);
        cible->setAlignment(Qt::AlignCenter);
        cible->setFixedWidth(LargeurPanneau);
        cible->setAcceptDrops(true);
        cible->setToolTip(Q(i18n::_(bulle)));
        cible->installEventFilter(this);
        l->addWidget(cible);
        ligne->addWidget(label);
        ligne->addWidget(cadre, 1);
        principal->addLayout(ligne);
    };
    panneau(N_("Courbe :"), LabelSource, bsSkinPanelSource, PanelSource, MsgGlisserCourbeSourceIci(),
            N_("Glisser une courbe à traiter"));
    panneau(N_("Courbe 2 :"), LabelSource2, bsSkinPanelSource2, PanelSource2, MsgGlisserCourbeSourceIci(),
            "Glisser une courbe à traiter");
    panneau(N_("Résultat :"), LabelDestination, bsSkinPanelDestination, PanelDestination,
            MsgGlisserCourbeDestinationIci(), N_("Glisser une courbe destination pour le traitement"));
    PanelSource->setObjectName("PanelSource");
    PanelSource2->setObjectName("PanelSource2");
    PanelDestination->setObjectName("PanelDestination");
    Source2Visible(false);
    ZoneSpecifique = new QWidget(this);
    LayoutSpecifique = new QVBoxLayout(ZoneSpecifique);
    LayoutSpecifique->setContentsMargins(0, 0, 0, 0);
    principal->addWidget(ZoneSpecifique);
    BoutonCalcul = new QPushButton(Q(i18n::_("Calcul")), this);
    BoutonCalcul->setObjectName("BoutonCalcul");
    BoutonCalcul->setToolTip(Q(i18n::_("Lancer le calcul")));
    BoutonCalcul->setEnabled(false);
    principal->addWidget(BoutonCalcul);
    connect(BoutonCalcul, &QPushButton::clicked, this, [this] { BoutonCalculClick(); });
    // A click on the greyed button says why the calculation cannot start.
    BoutonCalcul->installEventFilter(this);

    FSource2Active = false;
    // The memory must exist before InitFiche, because MAJFiche dereferences it at once.
    FMemorisationTraitement = aClasse ? aClasse() : std::make_unique<TMemorisationTraitement>();
    // Virtual calls made from this constructor reach this class's versions, not those of the
    // derived window. A derived window that overrides them has to call MAJFiche again at the end
    // of its own constructor.
    InitFiche();
    InitTraitement();
    NePasCreerLaCourbe = false;
    CalculJusteYpossible = false;
}

TFicheTraitementBase::~TFicheTraitementBase() = default;

void TFicheTraitementBase::Source2Visible(bool v) {
    LabelSource2->setVisible(v);
    bsSkinPanelSource2->setVisible(v);
}

// Nothing thrown by the action goes past this point, since Qt does not support exceptions crossing
// its event loop. The method returns normally after a failure, so the caller cannot tell that one
// occurred.
void TFicheTraitementBase::ExecuteAction(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        RapporteErreur(AnalyseErreur(e), false, {});
    } catch (...) {
        RapporteErreur(AnalyseErreurInconnue(), false, {});
    }
}

TGestionObjetCOM& TFicheTraitementBase::Objets() {
    TGestionObjetCOM* g = GestionObjetCOM();
    // Both the manager and its curve processing object are checked here, so callers can use the
    // returned reference without testing either again.
    if (!g || !g->fTraitementCourbe2D)
        LeverAvertissement(i18n::_("Le service de traitement des courbes est absent"));
    return *g;
}

// Puts the memory back to null source and destination GUIDs, then restores the default settings.
// The panels are not redrawn here, so a caller such as VerifieCourbe follows with MAJFiche.
void TFicheTraitementBase::InitTraitement() {
    FMemorisationTraitement->SetSource(TGUID{});
    FMemorisationTraitement->SetDestination(TGUID{});
    InitDataTraitementSpecifique();
}

void TFicheTraitementBase::InitFiche() {
    InitDataFicheSpecifique();
    MAJFiche();
}

void TFicheTraitementBase::AfficheAjuste(QLabel* panneau, const std::string& texte) {
    const QString complet = Q(texte);
    const QFontMetrics fm(panneau->font());
    // Usable text width: the label's margin is taken off on both sides, plus 4 pixels. A label 260
    // wide with a margin of 0 leaves 256.
    const int largeur = panneau->width() - 2 * panneau->margin() - 4;
    if (fm.horizontalAdvance(complet) <= largeur) {
        panneau->setText(complet);
        // A text that fits clears the tooltip, otherwise the full name of an earlier, longer text
        // would remain on the panel.
        panneau->setToolTip(QString());
        return;
    }
    // Characters are removed from the end until the rest plus "..." fits. The loop also stops on
    // an empty string, which leaves the dots alone, and the tooltip keeps the complete text.
    QString t = complet;
    while (!t.isEmpty() && fm.horizontalAdvance(t + "...") > largeur)
        t.chop(1);
    panneau->setText(t + "...");
    panneau->setToolTip(complet);
}

// The first source governs all three panels: without it the destination falls back to its
// invitation, because its future name is only asked for when a source exists, and the second
// source panel is greyed.
void TFicheTraitementBase::MAJNomCaption() {
    TMemorisationTraitement& m = *FMemorisationTraitement;
    if (m.FournirSource()) {
        AfficheAjuste(PanelSource, m.FournirNomSourceAvecAbscisse());
        AfficheAjuste(PanelDestination, m.FuturNomDestination(false));
        PanelSource2->setEnabled(true);
    } else {
        PanelSource->setText(Q(MsgGlisserCourbeSourceIci()));
        PanelDestination->setText(Q(MsgGlisserCourbeDestinationIci()));
        PanelSource2->setEnabled(false);
    }
    if (m.FournirSource2())
        AfficheAjuste(PanelSource2, m.FournirNomSource2AvecAbscisse());
    else
        PanelSource2->setText(Q(MsgGlisserCourbeSourceIci()));
}

void TFicheTraitementBase::MAJFiche() {
    // Declared first so that it lives through both calls below, as EffectuerCalcul does around the
    // calculation.
    const TMemorisationTraitement::TSourceRetenue retenue(*FMemorisationTraitement);
    MAJNomCaption();
    BoutonCalcul->setEnabled(BoutonCalculValide());
}

// The base rule is a source in place with at least two points and, for windows that work on two
// curves, a second source that is present. The number of points of the second curve is not tested
// here.
bool TFicheTraitementBase::BoutonCalculValide() {
    ComPtr<ICourbe2D> s = FMemorisationTraitement->SourceEnPlace();
    if (!s || NbDataCourbe(s) < 2) return false;
    if (FSource2Active) return FMemorisationTraitement->FournirSource2() != nullptr;
    return true;
}

// The tests follow the order of BoutonCalculValide, so the first condition that fails is the one
// told. Five points all at abscissa 2 merge into one: the source in place counts 1, the direct
// source 5, and the message about equal abscissas is chosen. The last sentence serves windows
// whose own BoutonCalculValide adds further conditions.
std::string TFicheTraitementBase::RaisonCalculImpossible() {
    ComPtr<ICourbe2D> s = FMemorisationTraitement->SourceEnPlace();
    if (!s)
        return i18n::_("Le calcul ne peut pas commencer : aucune courbe n'a été déposée. Glissez une courbe de la "
                       "liste des courbes sur la fenêtre.");
    // The source is taken sorted by abscissa, points of equal abscissa merged.
    if (NbDataCourbe(s) < 2 && NbDataCourbe(FMemorisationTraitement->GetSourceDirect()) >= 2)
        return i18n::_("Le calcul ne peut pas commencer : les points de la courbe ont tous la même abscisse.");
    if (NbDataCourbe(s) < 2) return i18n::_("Le calcul ne peut pas commencer : la courbe a moins de deux points.");
    if (FSource2Active && !FMemorisationTraitement->FournirSource2())
        return i18n::_("Le calcul ne peut pas commencer : la deuxième courbe n'a pas été déposée.");
    return i18n::_("Le calcul ne peut pas commencer : les réglages de la fenêtre sont incomplets.");
}

// Has to run after the source is set or the memory is loaded, because the settings are taken from
// the memory as it then stands. Empty data means nothing is remembered, and the window's defaults
// apply.
void TFicheTraitementBase::MAJTraitement() {
    const std::string d = FMemorisationTraitement->GetData();
    if (!d.empty())
        SetDataTraitementSpecifique(d);
    else
        InitDataTraitementSpecifique();
}

void TFicheTraitementBase::PanelSourceDragDrop(const TInfoDragDrop& aInfo) {
    TMemorisationTraitement& m = *FMemorisationTraitement;
    // IDF1 designates the curve that gives the ordinates and IDF2 the one that gives the
    // abscissas. The two flags say when the values come from the other variable: IDF1_IsX reads
    // the X of the first curve, IDF2_IsY the Y of the second.
    m.SetSourceX(aInfo.IDF2);
    m.SetSource(aInfo.IDF1);
    m.FSource_IsX = aInfo.IDF1_IsX;
    m.FSourceX_IsY = aInfo.IDF2_IsY;
    MAJTraitement();
    MAJFiche();
    // What follows only explains an empty source: the curve stays recorded and the button has
    // already been set by MAJFiche. Windows with CalculJusteYpossible skip it, as they can work
    // without abscissas.
    if (CalculJusteYpossible || NbDataCourbe(m.FournirSource()) > 0) return;
    int32_t n = 0;
    if (ComPtr<ICourbe1D> y = VariableTraitement(m.GetSourceDirect(), aInfo.IDF1_IsX))
        OleCheck(y->Get_NbData(&n));
    if (n == 0) {
        TQuestionneur::Informe(
            TTypeDialogue::Information,
            i18n::_("La courbe sélectionnée n'a pas de donnée en ordonnée.\r\nCalcul impossible."));
        return;
    }
    // The counter still holds the number of ordinates. Without this reset a missing abscissa
    // variable would pass for one that has data.
    n = 0;
    if (ComPtr<ICourbe1D> x = VariableTraitement(m.FournirSourceX(), !aInfo.IDF2_IsY))
        OleCheck(x->Get_NbData(&n));
    if (n == 0)
        TQuestionneur::Informe(
            TTypeDialogue::Information,
            i18n::_("La courbe sélectionnée n'a pas de donnée en abscisse.\r\nCalcul impossible."));
}

void TFicheTraitementBase::PanelSource2DragDrop(const TInfoDragDrop& aInfo) {
    FMemorisationTraitement->SetSource2X(aInfo.IDF2);
    FMemorisationTraitement->SetSource2(aInfo.IDF1);
    MAJTraitement();
    MAJFiche();
}

void TFicheTraitementBase::PanelDestinationDragDrop(const QMimeData* aSource) {
    ComPtr<ICourbe2D> c;
    CourbeDragDrop(aSource, c);
    // A drop that yields no curve ends here, with the destination unchanged.
    if (!c) return;
    std::string nom;
    OleCheck(VariableTraitement(c, false)->Get_NomAvecIndex(&nom));
    std::string question = MsgUtiliserCommeDestination();
    // The name replaces the first "%s" only, and a text without that mark is shown as it is.
    if (const size_t p = question.find("%s"); p != std::string::npos) question.replace(p, 2, nom);
    if (TQuestionneur::Demande(TTypeDialogue::Avertissement, question, boutons::OK | boutons::Annuler) !=
        reponse::OK)
        return;
    TGUID g{};
    OleCheck(c->Get_IDF(&g));
    FMemorisationTraitement->SetDestination(g);
    // Only this caption is refreshed: the base BoutonCalculValide does not depend on the
    // destination.
    AfficheAjuste(PanelDestination, FMemorisationTraitement->FuturNomDestination(false));
}

void TFicheTraitementBase::BoutonCalculClick() {
    ExecuteAction([this] { EffectuerCalcul(); });
}

// Notes the destination and whether it was valid, so it must be built before PreEffectuerCalcul,
// the step that may create a curve.
TResultatProvisoire::TResultatProvisoire(TMemorisationTraitement& m)
    : fM(m), fAvant(m.Destination()), fExistait(m.DestinationValide()) {}

TResultatProvisoire::~TResultatProvisoire() {
    if (fGarde) return;
    // Destructors are noexcept by default and this one may run while another exception is
    // unwinding, so an error escaping from here would end the program.
    try {
        // A destination that was valid before and is still the same one was merely being
        // refreshed, so it is kept even after a failure. A different valid destination is removed.
        if (fExistait && fM.Destination() == fAvant) return;
        if (!fM.DestinationValide()) return;
        fM.SupprimeDestination();
        AvertirGraphe(0, 0, "", 5);
    } catch (...) {
        // The failure being reported matters more than this clean-up.
    }
}

void TFicheTraitementBase::EffectuerCalcul() {
    // Locals are destroyed in reverse order, so the clean-up done by provisoire runs while retenue
    // is still alive. Garde comes last: an exception in any of the three steps, the final
    // notification included, leaves the result provisional.
    const TMemorisationTraitement::TSourceRetenue retenue(*FMemorisationTraitement);
    TResultatProvisoire provisoire(*FMemorisationTraitement);
    PreEffectuerCalcul();
    Calcul();
    PostEffectuerCalcul();
    provisoire.Garde();
}

void TFicheTraitementBase::PreEffectuerCalcul() {
    // Passes the current settings to the memory, and asks for no curve when NePasCreerLaCourbe is
    // set. The answer is stored before Calcul runs, so a derived window can consult it there.
    NouvelleCourbe =
        FMemorisationTraitement->ValidationDuTraitement(GetDataTraitementSpecifique(), !NePasCreerLaCourbe);
}

void TFicheTraitementBase::PostEffectuerCalcul() {
    TMemorisationTraitement& m = *FMemorisationTraitement;
    if (!m.FXSpecifique && !m.PropreX())
        if (ComPtr<ICourbe2D> d = m.FournirDestination())
            if (ComPtr<ICourbe2D> sx = m.FournirSourceX())
                OleCheck(VariableTraitement(d, false)->CopierDonnees(VariableTraitement(sx, false).Get()));
    // Both calls come after the last data write, so whatever they trigger meets the finished
    // values.
    AvertirGraphe(0, 0, "", 4);
    m.CalibreFenetre();
}

void TFicheTraitementBase::VerifieCourbe(const std::string& aIDF) {
    TFicheBaseSkin::VerifieCourbe(aIDF);
    FMemorisationTraitement->VerifieCourbe(aIDF);
    // When the check leaves no source, the destination and settings tied to it are reset too. The
    // refresh follows in either case.
    if (!FMemorisationTraitement->FournirSource()) InitTraitement();
    MAJFiche();
}

void TFicheTraitementBase::CourbeModifier(const std::string&) {
    // A change of data can alter the point count but not the names, so only the button is
    // re-evaluated, whichever curve is concerned.
    BoutonCalcul->setEnabled(BoutonCalculValide());
}

void TFicheTraitementBase::VerifieNomCourbe() {
    TFicheBaseSkin::VerifieNomCourbe();
    MAJNomCaption();
}

void TFicheTraitementBase::Ecrire(const std::string& aNomfichier, const std::string& aTag, bool aRewrite) {
    // The window's own data must be placed in ParametreFenetre before the base class writes. The
    // memory follows under the tag with "PARAMETRES" added, so a tag "A" gives "APARAMETRES", and
    // Lire must build the same tag.
    ParametreFenetre.Data = GetDataFicheSpecifique();
    TFicheBaseSkin::Ecrire(aNomfichier, aTag, aRewrite);
    FMemorisationTraitement->Ecrire(aNomfichier, aTag + "PARAMETRES", false);
}

void TFicheTraitementBase::Lire(const std::string& aTexte, const std::string& aTag) {
    FMemorisationTraitement->SetDataXML(aTag + "PARAMETRES", aTexte);
    // ParametreFenetre.Data is tested only after the base class has read the text. The memory is
    // loaded earlier still, because MAJTraitement below takes its settings from it.
    TFicheBaseSkin::Lire(aTexte, aTag);
    if (!ParametreFenetre.Data.empty())
        SetDataFicheSpecifique(ParametreFenetre.Data);
    else
        InitDataFicheSpecifique();
    MAJTraitement();
    MAJFiche();
}

bool TFicheTraitementBase::eventFilter(QObject* o, QEvent* e) {
    if (o == BoutonCalcul) {
        // A disabled button emits no clicked signal, but its event filter still sees the mouse
        // release. Requiring the left button and a position inside the button imitates a real
        // click, and the event then goes on to the base class.
        if (e->type() == QEvent::MouseButtonRelease && !BoutonCalcul->isEnabled() && BoutonCalcul->isVisible()) {
            auto* m = static_cast<QMouseEvent*>(e);
            if (m->button() == Qt::LeftButton && BoutonCalcul->rect().contains(m->position().toPoint()))
                ExecuteAction([this] { TQuestionneur::Informe(TTypeDialogue::Information, RaisonCalculImpossible()); });
        }
        return TFicheBaseSkin::eventFilter(o, e);
    }
    if (o != PanelSource && o != PanelSource2 && o != PanelDestination)
        return TFicheBaseSkin::eventFilter(o, e);
    const TEnsembleOnClickSur kinds = o == PanelDestination ? kDestination : kSources;
    switch (e->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // The drag enter and drag move events both derive from QDropEvent, so one cast serves the
        // two. Returning true in the refused case as well keeps the label's own handling from
        // changing the answer.
        auto* d = static_cast<QDropEvent*>(e);
        if (DragCourbeAccepte(d->mimeData(), kinds))
            d->acceptProposedAction();
        else
            d->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* d = static_cast<QDropEvent*>(e);
        if (!DragCourbeAccepte(d->mimeData(), kinds)) {
            d->ignore();
            return true;
        }
        d->acceptProposedAction();
        if (o == PanelDestination) {
            // Capturing the raw event pointer works because ExecuteAction runs the action before
            // returning, while the event still exists. A deferred call would need a copy of the
            // data.
            ExecuteAction([this, d] { PanelDestinationDragDrop(d->mimeData()); });
            return true;
        }
        TInfoDragDrop info;
        InfoDragDrop(d->mimeData(), info);
        if (o == PanelSource)
            ExecuteAction([this, info] { PanelSourceDragDrop(info); });
        else
            ExecuteAction([this, info] { PanelSource2DragDrop(info); });
        return true;
    }
    default:
        break;
    }
    return TFicheBaseSkin::eventFilter(o, e);
}
