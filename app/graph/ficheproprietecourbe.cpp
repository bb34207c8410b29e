/*
 * Runs a modal editor for one curve, holding its GUID and looking the curve up again at each use.
 * Prepare must run before exec: it picks or creates the curve, decides which fields show, saves
 * the old values and fills the controls. While the window is open, names, units, style and colour
 * go straight to the curve through the handlers, and AvertirGraphe is called after most of these
 * writes. OK writes names, units and colour once more, while reject puts the saved values back.
 * For a virtual XY input there is no curve, and the texts go to the acquisition callbacks instead.
 */
#include "app/graph/ficheproprietecourbe.h"

#include "app/graph/comboboxunite.h"
#include "app/graph/ficheproprieteconstante.h"
#include "app/graph/ficheselectionstylecourbe.h"
#include "app/graph/ficheunite.h"
#include "app/graph/servicesgraphe.h"
#include "app/main/gestionfiche.h"
#include "app/main/questionneur.h"
#include "app/widgets/fichechoixcouleur.h"
#include "app/widgets/texteqt.h"
#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"
#include "core/base/texte/fctguid.h"
#include "shared/affichages.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString Tr(const char* t) { return QString::fromStdString(i18n::_(t)); }

// The member pointer lets one helper read any text property of a variable, for instance Get_Nom or
// Get_Unite. A null variable gives an empty text, while a failing call goes through OleCheck.
std::string Texte(ICourbe1D* v, HRESULT (ICourbe1D::*lire)(std::string*)) {
    std::string s;
    if (v) OleCheck((v->*lire)(&s));
    return s;
}

// Calling an empty std::function throws, so a callback that was not set counts as "no" here.
bool Vrai(const std::function<bool()>& f) { return f && f(); }

// A text is a valid variable name for the document (an ordinate, or an abscissa).
void VerifieNom(ICourbes2D* m, const std::string& nom, bool abscisse) {
    std::string simple;
    OleCheck(m->NomComplexToNomSimple(nom, "", &simple));
    WordBool ok = WB_FALSE;
    OleCheck(m->ValideNom(simple, ToWordBool(abscisse), &ok));
}

} // namespace

// The static is built on the first call and handed out by reference, so callbacks set by one
// caller are seen by every later one.
TAcquisitionPourProprietes& AcquisitionPourProprietes() {
    static TAcquisitionPourProprietes a;
    return a;
}

TFicheProprieteCourbe::~TFicheProprieteCourbe() {
    // The lambdas were connected with this window as their context object, so disconnect(this)
    // removes them too. The lists themselves are destroyed later, with the base class's children.
    for (QObject* o : {static_cast<QObject*>(EditUniteX), static_cast<QObject*>(EditUniteY)})
        if (o) o->disconnect(this);
}

TFicheProprieteCourbe::TFicheProprieteCourbe() {
    setObjectName("FicheProprieteCourbe");
    setWindowTitle(Tr("Propriétés de..."));
    setModal(true);
    auto* v = new QVBoxLayout(this);
    auto* grille = new QGridLayout;
    LabelNomY = new QLabel(Tr("Nom de l'ordonnée :"));
    EditNomY = new QLineEdit;
    EditNomY->setObjectName("EditNomY");
    LabelUniteY = new QLabel(Tr("Unité de l'ordonnée :"));
    EditUniteY = new TComboBoxUnite;
    EditUniteY->setObjectName("EditUniteY");
    LabelNomX = new QLabel(Tr("Nom de l'abscisse :"));
    EditNomX = new QLineEdit;
    EditNomX->setObjectName("EditNomX");
    LabelUniteX = new QLabel(Tr("Unité de l'abscisse :"));
    EditUniteX = new TComboBoxUnite;
    EditUniteX->setObjectName("EditUniteX");
    // As wide as a unit's symbol needs, not as its longest name: the list shows the names whole.
    for (QComboBox* c : {static_cast<QComboBox*>(EditUniteY), static_cast<QComboBox*>(EditUniteX)}) {
        // With this policy the width follows the minimum contents length set below, 16 characters,
        // whatever the longest entry is.
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(16);
    }
    grille->addWidget(LabelNomY, 0, 0);
    grille->addWidget(EditNomY, 0, 1);
    grille->addWidget(LabelUniteY, 1, 0);
    grille->addWidget(EditUniteY, 1, 1);
    grille->addWidget(LabelNomX, 2, 0);
    grille->addWidget(EditNomX, 2, 1);
    grille->addWidget(LabelUniteX, 3, 0);
    grille->addWidget(EditUniteX, 3, 1);
    v->addLayout(grille);
    LabelNbpointY = new QLabel(Tr("0 points"));
    v->addWidget(LabelNbpointY);
    PanelAffichage = new QGroupBox(Tr("Affichage"));
    auto* h = new QHBoxLayout(PanelAffichage);
    h->addWidget(new QLabel(Tr("Style")));
    img1 = new QLabel;
    img1->setObjectName("img1");
    img1->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so the clicks on the style image and on the colour frame are
    // caught in eventFilter.
    img1->installEventFilter(this);
    h->addWidget(img1);
    h->addSpacing(12);
    h->addWidget(new QLabel(Tr("Couleur")));
    PanelCouleur = new QFrame;
    PanelCouleur->setObjectName("PanelCouleur");
    PanelCouleur->setFixedSize(40, 18);
    PanelCouleur->setFrameShape(QFrame::Box);
    PanelCouleur->setCursor(Qt::PointingHandCursor);
    PanelCouleur->installEventFilter(this);
    h->addWidget(PanelCouleur);
    h->addStretch(1);
    v->addWidget(PanelAffichage);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch(1);
    BoutonOK = new QPushButton(Q(MsgOK()));
    BoutonOK->setObjectName("BoutonOK");
    BoutonAnnuler = new QPushButton(Q(MsgAnnuler()));
    BoutonAnnuler->setObjectName("BoutonAnnuler");
    boutons->addWidget(BoutonOK);
    boutons->addWidget(BoutonAnnuler);
    v->addLayout(boutons);
    // Push buttons in a QDialog are auto-default, so Enter in a name field would also press one of
    // them. With this off, Enter only ends the editing and runs ValideNoms.
    BoutonOK->setAutoDefault(false);
    BoutonAnnuler->setAutoDefault(false);

    connect(EditNomY, &QLineEdit::editingFinished, this, [this] { ValideNoms(); });
    connect(EditNomX, &QLineEdit::editingFinished, this, [this] { ValideNoms(); });
    connect(EditUniteY, &TComboBoxUnite::Fermee, this, [this] { FermetureUniteY(); });
    connect(EditUniteX, &TComboBoxUnite::Fermee, this, [this] { FermetureUniteX(); });
    // While the list is open, each index change also moves the reference index that
    // FermetureUniteY compares with. A change made with the list closed leaves the reference alone
    // and so shows up there as a difference.
    connect(EditUniteY, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) {
        if (EditUniteY->ListeOuverte()) MemUniteIndexY = i;
    });
    connect(BoutonOK, &QPushButton::clicked, this, [this] { BoutonOKClick(); });
    connect(BoutonAnnuler, &QPushButton::clicked, this, [this] { reject(); });
    resize(380, 260);
}

// The index must be the one EnregistreFichesProprietes registers this class under. The cast gives
// nullptr when the registry returns nothing or a window of another class.
TFicheProprieteCourbe* TFicheProprieteCourbe::Instance() {
    return qobject_cast<TFicheProprieteCourbe*>(GestionFiche().FicheParIndex(2));
}

// The null GUID means that no curve is selected. The curve is searched for on each call instead of
// being kept, so callers must test the result: it is null without a manager or when the identifier
// is no longer found.
ComPtr<ICourbe2D> TFicheProprieteCourbe::Courbe() const {
    ComPtr<ICourbe2D> c;
    if (FCourbeSelectionnee == TGUID{}) return c;
    if (ComPtr<ICourbes2D> m = ManagerCourbes())
        if (m->RechercherCourbeParIDF(FCourbeSelectionnee, c.Put()) != S_OK) c = nullptr;
    return c;
}

// A missing curve gives a null variable, not an error; the handlers rely on that to do nothing.
ComPtr<ICourbe1D> TFicheProprieteCourbe::VarY() const {
    ComPtr<ICourbe1D> v;
    if (ComPtr<ICourbe2D> c = Courbe()) OleCheck(c->Get_Y(v.Put()));
    return v;
}

ComPtr<ICourbe1D> TFicheProprieteCourbe::VarX() const {
    ComPtr<ICourbe1D> v;
    if (ComPtr<ICourbe2D> c = Courbe()) OleCheck(c->Get_X(v.Put()));
    return v;
}

// Changes the display only; the curve's style is written by ChoixStyle. An unknown style shows a
// blank image with an empty tooltip.
void TFicheProprieteCourbe::AfficheStyle(int32_t aStyle) {
    img1->setPixmap(QPixmap::fromImage(ImageStyleAffichage(aStyle)));
    img1->setToolTip(Q(NomStyleCourbe(aStyle)));
}

// CouleurPanel is more than a display value: BoutonOKClick writes it to the curve, so it must
// follow each colour shown.
void TFicheProprieteCourbe::AfficheCouleur(TColor c) {
    CouleurPanel = c;
    PanelCouleur->setStyleSheet(QString("background-color: %1;").arg(CouleurQt(c).name()));
}

// Does nothing unless a card is configured, the acquisition panel exists and the refresh callback
// is set, so callers need not test for these.
void TFicheProprieteCourbe::ActualiseAcquisition() {
    const TAcquisitionPourProprietes& a = AcquisitionPourProprietes();
    if (Vrai(a.CarteConfiguree) && Vrai(a.AvecFrameAcquisition) && a.ActualiseLesCourbes) a.ActualiseLesCourbes();
}

// Sets the window up in a fixed order: select or create the curve, find its acquisition input,
// choose the visible fields, then save and show the values. A aEntreeVirtuelle of -1 means a real
// curve; another value names a virtual input and, with an empty aIDFCourbeY, leaves no curve
// selected. The same window can be prepared many times, so each state must be set again here.
void TFicheProprieteCourbe::Prepare(const std::string& aIDFCourbeY, const std::string& aIDFCourbeX, bool aYisX,
                                    int32_t aEntreeVirtuelle) {
    // Filling the controls emits their change signals; the live handlers ignore them until this
    // flag is true again at the end.
    ModifOk = false;
    EditUniteY->Remplir();
    EditUniteX->Remplir();
    FEntreeVirtuelle = aEntreeVirtuelle;
    courbexyAbscisse = aEntreeVirtuelle != -1;
    enum { Complet, UneVariable, OrdonneeSeule } mode = Complet;
    // aYisX shows a single variable, using the abscissa fields. Otherwise, two different
    // identifiers show the ordinate alone, and twice the same identifier shows the whole curve.
    if (aYisX)
        mode = UneVariable;
    else if (aIDFCourbeY != aIDFCourbeX)
        mode = OrdonneeSeule;
    std::string idfY = aIDFCourbeY;
    ModeCreation = false;
    // An empty identifier without a virtual input asks for a new curve. It is created in the
    // document now, before the window is shown, with null GUIDs as its units, so the rest of the
    // preparation can treat it like an existing one.
    if (idfY.empty() && !courbexyAbscisse) {
        ComPtr<ICourbes2D> m = ManagerCourbes();
        if (!m) LeverInformation(MsgVar());
        ComPtr<ICourbe2D> c;
        const std::string sansUnite = GUIDToString(TGUID{});
        OleCheck(m->CreationCourbe2DEx(MsgVar(), "X", sansUnite, sansUnite, 0, WB_FALSE, WB_FALSE, c.Put()));
        TGUID g{};
        OleCheck(c->Get_IDF(&g));
        idfY = GUIDToString(g);
        ModeCreation = true;
    }
    // With a virtual input and no identifier this stays null, so Courbe, VarY and VarX all give
    // null from here on.
    FCourbeSelectionnee = idfY.empty() ? TGUID{} : TFctGuid::StringToGuidSecurise(idfY);
    const ComPtr<ICourbe2D> courbe = Courbe();
    WordBool avecX = WB_FALSE;
    if (courbe) OleCheck(courbe->Get_AvecX(&avecX));

    const TAcquisitionPourProprietes& a = AcquisitionPourProprietes();
    courbexy = false;
    courbePASAP = false;
    IndexEntree = -1;
    if (Vrai(a.CarteConfiguree)) {
        if (Vrai(a.AvecFrameAcquisition)) {
            courbexy = Vrai(a.ModeXYActif);
            courbePASAP = Vrai(a.ModePAPSelectionne);
        }
        const std::vector<std::string> entrees = a.IDFCourbesEntrees ? a.IDFCourbesEntrees() : std::vector<std::string>{};
        // Finds which card input feeds the selected curve. With inputs A, B, C and curve B
        // selected, IndexEntree becomes 1; it stays -1 when none matches. GUIDs are compared, not
        // texts, so the way they are written does not matter.
        for (size_t i = 0; i < entrees.size() && !idfY.empty(); ++i)
            if (TFctGuid::StringToGuidSecurise(entrees[i]) == FCourbeSelectionnee) {
                IndexEntree = static_cast<int32_t>(i);
                break;
            }
        // XY mode concerns this curve only if it is one of the inputs, whereas a virtual input
        // always counts as XY. When no input matched, the virtual index itself is used, so
        // BoutonOKClick knows where to store the name and unit.
        courbexy = (courbexy && IndexEntree >= 0) || courbexyAbscisse;
        if (courbexyAbscisse && IndexEntree < 0) IndexEntree = aEntreeVirtuelle;
    }

    // The abscissa shows when it is the single variable, or for a whole curve that has one
    // (Get_AvecX). A virtual input shows only the ordinate fields, which then hold the input's
    // name and unit.
    const bool xVisible = mode == UneVariable || (mode == Complet && avecX && !courbexyAbscisse);
    const bool yVisible = mode != UneVariable;
    EditNomY->setVisible(yVisible);
    EditNomX->setVisible(xVisible);
    // With a single variable on screen, "ordinate" or "abscissa" would tell the user nothing, so
    // the visible pair of labels is shortened.
    if (mode == UneVariable || !xVisible) {
        (mode == UneVariable ? LabelNomX : LabelNomY)->setText(Tr("Nom :"));
        (mode == UneVariable ? LabelUniteX : LabelUniteY)->setText(Tr("Unité :"));
    } else {
        LabelNomY->setText(Tr("Nom de l'ordonnée :"));
        LabelUniteY->setText(Tr("Unité de l'ordonnée :"));
    }
    // Puts the full abscissa labels back, since an earlier preparation of the same window may have
    // shortened them.
    if (mode != UneVariable) {
        LabelNomX->setText(Tr("Nom de l'abscisse :"));
        LabelUniteX->setText(Tr("Unité de l'abscisse :"));
    }
    for (QWidget* w : {static_cast<QWidget*>(LabelNomY), static_cast<QWidget*>(LabelUniteY),
                       static_cast<QWidget*>(EditUniteY)})
        w->setVisible(yVisible);
    for (QWidget* w : {static_cast<QWidget*>(LabelNomX), static_cast<QWidget*>(LabelUniteX),
                       static_cast<QWidget*>(EditUniteX)})
        w->setVisible(xVisible);
    // Style and colour are read from the ordinate, so the group is hidden when only the abscissa
    // fields show or when there is no curve.
    PanelAffichage->setVisible(mode != UneVariable && !courbexyAbscisse);
    // In XY or PAP mode the abscissa can be seen but not edited.
    EditNomX->setEnabled(!courbexy && !courbePASAP);
    EditUniteX->setEnabled(!courbexy && !courbePASAP);

    // The name and unit already given to the XY input come first; when one is empty, the input's
    // own is used instead.
    if (courbexyAbscisse && Vrai(a.CarteConfiguree)) {
        std::string nom = a.NomPourXY ? a.NomPourXY(aEntreeVirtuelle) : std::string();
        if (nom.empty() && a.NomEntree) nom = a.NomEntree(IndexEntree);
        std::string unite = a.UnitePourXY ? a.UnitePourXY(aEntreeVirtuelle) : std::string();
        if (unite.empty() && a.UniteEntree) unite = a.UniteEntree(IndexEntree);
        EditNomY->setText(Q(nom));
        EditUniteY->AfficheUnite(unite);
    }
    if (courbe) {
        // These saved values are what reject restores, so they must be read before any edit can
        // reach the curve. The names are saved in their complex form, while the fields show the
        // plain Get_Nom.
        const ComPtr<ICourbe1D> y = VarY(), x = VarX();
        AncienNomX = Texte(x.Get(), &ICourbe1D::Get_NomComplexe);
        AncienNomY = Texte(y.Get(), &ICourbe1D::Get_NomComplexe);
        AncienUnite = Texte(y.Get(), &ICourbe1D::Get_Unite);
        AncienUniteX = Texte(x.Get(), &ICourbe1D::Get_Unite);
        OleCheck(y->Get_Style(&AncienStyle));
        OleCheck(y->Get_Couleur(&AncienCouleur));
        OleCheck(x->Get_PrefixeUnite(&AncienPrefixeUniteX));
        OleCheck(y->Get_PrefixeUnite(&AncienPrefixeUniteY));
        EditNomY->setText(Q(Texte(y.Get(), &ICourbe1D::Get_Nom)));
        EditNomX->setText(Q(Texte(x.Get(), &ICourbe1D::Get_Nom)));
        EditUniteY->AfficheUnite(AncienUnite);
        EditUniteX->AfficheUnite(AncienUniteX);
        int32_t n = 0;
        OleCheck(courbe->NbData(&n));
        LabelNbpointY->setText(QString::number(n) + Q(MsgPoints()));
        AfficheStyle(AncienStyle);
        AfficheCouleur(AncienCouleur);
        setWindowTitle(Q(MsgProprietesDe() + Texte(y.Get(), &ICourbe1D::Get_NomAvecIndex)));
    }
    // Taken after AfficheUnite, so the unit just shown counts as unchanged in FermetureUniteY.
    MemUniteIndexY = EditUniteY->currentIndex();
    ModifOk = true;
}

void TFicheProprieteCourbe::AfficheProporieteDeEx(const std::string& aIDFCourbeY, const std::string& aIDFCourbeX,
                                                  bool aYisX, bool /*aXisY*/) {
    // A null identifier is stopped here because an empty one would make Prepare create a curve.
    if (TFctGuid::StringToGuidSecurise(aIDFCourbeY) == TGUID{}) return;
    Prepare(aIDFCourbeY, aIDFCourbeX, aYisX, -1);
    exec();
    // exec returns only once the window is closed. The refresh follows OK and cancel alike, since
    // both may have written to the curve.
    ActualiseAcquisition();
}

void TFicheProprieteCourbe::AfficheProporieteDe(const std::string& aIDFCourbe) {
    // Passing the same identifier twice is what selects the whole-curve mode in Prepare.
    AfficheProporieteDeEx(aIDFCourbe, aIDFCourbe, false, false);
}

// Opens the window for what a display draws. When its two identifiers differ, as for one variable
// plotted against another, only the ordinate can be edited. An unknown display opens nothing.
void TFicheProprieteCourbe::AfficheProporieteDeAffichage(const TGUID& aIDFAffichage) {
    ComPtr<IAffichages> affichages = ManagerAffichages();
    ComPtr<IAffichage> d;
    if (!affichages || affichages->Get_AffichageParIDF(aIDFAffichage, d.Put()) != S_OK || !d) return;
    TGUID y{}, x{};
    WordBool yIsX = WB_FALSE, xIsY = WB_FALSE;
    OleCheck(d->Get_IDFCourbe2D(&y));
    OleCheck(d->Get_IDFAbscisee(&x));
    OleCheck(d->Get_IDFCourbe2D_IsX(&yIsX));
    OleCheck(d->Get_IDFAbscisee_IsY(&xIsY));
    AfficheProporieteDeEx(GUIDToString(y), GUIDToString(x), yIsX != WB_FALSE, xIsY != WB_FALSE);
}

bool TFicheProprieteCourbe::NouvelleCourbe() {
    Prepare(std::string(), std::string(), false, -1);
    return exec() == QDialog::Accepted;
}

// No curve is touched here: the fields describe the input, and BoutonOKClick passes them to the
// acquisition callbacks.
bool TFicheProprieteCourbe::EntreeVirtuelPourXy(int32_t aIndex) {
    Prepare(std::string(), std::string(), false, aIndex);
    return exec() == QDialog::Accepted;
}

// True means that the caller may go on, which includes having nothing to do: no curve, or names
// equal to the stored ones. False comes back only after the user has been told of a refused name.
bool TFicheProprieteCourbe::AppliqueNoms() {
    const ComPtr<ICourbe1D> y = VarY(), x = VarX();
    const ComPtr<ICourbes2D> m = ManagerCourbes();
    if (!y || !x || !m) return true;
    const std::string nomY = Texte(y.Get(), &ICourbe1D::Get_Nom), nomX = Texte(x.Get(), &ICourbe1D::Get_Nom);
    const std::string editY = EditNomY->text().toStdString(), editX = EditNomX->text().toStdString();
    if (editY == nomY && editX == nomX) return true;
    // Both names are checked before either is set: a refused name changes nothing.
    try {
        VerifieNom(m.Get(), editY, false);
        VerifieNom(m.Get(), editX, true);
    } catch (const std::exception&) {
        // Both fields go back to the stored names, even if only one was refused, so the window
        // again shows what the curve holds.
        EditNomY->setText(Q(nomY));
        EditNomX->setText(Q(nomX));
        TQuestionneur::Informe(TTypeDialogue::Avertissement, i18n::_("Nom invalide"));
        return false;
    }
    OleCheck(y->Set_Nom(editY));
    OleCheck(x->Set_Nom(editX));
    ActualiseAcquisition();
    AvertirGraphe(0, 0, std::string(), 1);
    return true;
}

void TFicheProprieteCourbe::ValideNoms() {
    // editingFinished also fires when a field loses the focus, so it can arrive while the window
    // is hidden or being filled. A virtual input has no curve to rename before OK.
    if (!isVisible() || !ModifOk || courbexyAbscisse) return;
    try {
        if (!AppliqueNoms()) return;
        const ComPtr<ICourbe1D> y = VarY(), x = VarX();
        if (!y || !x) return;
        if (Texte(y.Get(), &ICourbe1D::Get_Unite) != EditUniteY->IDFUnite() ||
            Texte(x.Get(), &ICourbe1D::Get_Unite) != EditUniteX->IDFUnite()) {
            ActualiseAcquisition();
            AvertirGraphe(0, 0, std::string(), 1);
        }
    } catch (const std::exception& e) {
        TQuestionneur::Informe(TTypeDialogue::Erreur, e.what());
    }
}

void TFicheProprieteCourbe::FermetureUniteY() {
    if (!isVisible() || !ModifOk || courbexyAbscisse) return;
    const ComPtr<ICourbe1D> y = VarY();
    if (!y) return;
    // The reference index comes from Prepare or from the last choice in the open list. A
    // difference sets the unit prefix to 10, the value the saved prefixes also start with, and
    // applies names still pending in the fields.
    if (EditUniteY->currentIndex() != MemUniteIndexY) {
        OleCheck(y->Set_PrefixeUnite(10));
        // A refused name stops here, before the unit is written.
        if (!AppliqueNoms()) return;
    }
    OleCheck(y->Set_Unite(EditUniteY->IDFUnite()));
    AvertirGraphe(0, 0, std::string(), 1);
}

void TFicheProprieteCourbe::FermetureUniteX() {
    if (!isVisible() || !ModifOk || courbexyAbscisse) return;
    const ComPtr<ICourbe1D> x = VarX();
    // A text that matches no entry of the list leaves the abscissa's unit as it was.
    if (!x || !EditUniteX->TexteDansListe()) return;
    OleCheck(x->Set_Unite(EditUniteX->IDFUnite()));
    AvertirGraphe(0, 0, std::string(), 1);
}

void TFicheProprieteCourbe::ChoixStyle() {
    const ComPtr<ICourbe1D> y = VarY();
    if (!y) return;
    int32_t style = 0;
    OleCheck(y->Get_Style(&style));
    // The chooser receives the current style by reference and changes it in place. When it returns
    // false, neither the curve nor the image is touched.
    const bool choisi = ChoisirStyle ? ChoisirStyle(style) : TFicheSelectionStyleCourbe::ChoisirUnStyle(style);
    if (!choisi) return;
    OleCheck(y->Set_Style(style));
    AvertirGraphe(0, 0, std::string(), 2);
    AfficheStyle(style);
}

void TFicheProprieteCourbe::ChoixCouleur() {
    // The colour chooser has no "cancelled" result: whatever colour it returns is shown and kept
    // for OK.
    const TColor c = ChoisirCouleur ? ChoisirCouleur(CouleurPanel) : TFicheChoixCouleur::Execute(CouleurPanel);
    AfficheCouleur(c);
    const ComPtr<ICourbe1D> y = VarY();
    if (!y) return;
    TColor actuelle = 0;
    OleCheck(y->Get_Couleur(&actuelle));
    // The curve is written only when the colour really differs.
    if (actuelle != c) OleCheck(y->Set_Couleur(c));
}

// Closes the window only if everything went through: a refused name returns early, and an
// exception shows its message, both leaving the window open for a correction.
void TFicheProprieteCourbe::BoutonOKClick() {
    try {
        const TAcquisitionPourProprietes& a = AcquisitionPourProprietes();
        // When the curve is fed by a card input, or a virtual input is being edited, the
        // ordinate's name and unit are also stored for that input, provided the card is present.
        if (Vrai(a.CarteConfiguree) && IndexEntree >= 0 && Vrai(a.CartePresente)) {
            if (a.SetNomPourXY) a.SetNomPourXY(IndexEntree, EditNomY->text().toStdString());
            if (a.SetUnitePourXY) a.SetUnitePourXY(IndexEntree, EditUniteY->IDFUnite());
        }
        // A virtual input has no curve to update, so the work ends here. done(Accepted) is what
        // makes EntreeVirtuelPourXy return true.
        if (courbexyAbscisse) {
            done(QDialog::Accepted);
            ActualiseAcquisition();
            AvertirGraphe(0, 0, std::string(), 0);
            return;
        }
        const ComPtr<ICourbe1D> y = VarY(), x = VarX();
        if (y && x) {
            // Names come first because they alone can be refused by the user-facing check; colour
            // and units are not yet written at that point.
            if (!AppliqueNoms()) return;
            OleCheck(y->Set_Couleur(CouleurPanel));
            OleCheck(y->Set_Unite(EditUniteY->IDFUnite()));
            AvertirGraphe(0, 0, std::string(), 1);
            OleCheck(x->Set_Unite(EditUniteX->IDFUnite()));
            AvertirGraphe(0, 0, std::string(), 1);
        }
        AvertirGraphe(0, 0, std::string(), 0);
        done(QDialog::Accepted);
    } catch (const std::exception& e) {
        TQuestionneur::Informe(TTypeDialogue::Erreur, e.what());
    }
}

// Undoes the edits already applied: if the style went from 0 to 3 while the window was open, it
// returns to 0. A curve created by Prepare gets its initial values back but is not removed.
// Without a curve, there is nothing to restore.
void TFicheProprieteCourbe::reject() {
    // Keeps the live handlers idle while the saved values are written back.
    ModifOk = false;
    try {
        const ComPtr<ICourbe1D> y = VarY(), x = VarX();
        if (y && x) {
            OleCheck(y->Set_Nom(AncienNomY));
            OleCheck(x->Set_Nom(AncienNomX));
            OleCheck(y->Set_Unite(AncienUnite));
            OleCheck(x->Set_Unite(AncienUniteX));
            OleCheck(x->Set_PrefixeUnite(AncienPrefixeUniteX));
            OleCheck(y->Set_PrefixeUnite(AncienPrefixeUniteY));
            OleCheck(y->Set_Style(AncienStyle));
            OleCheck(y->Set_Couleur(AncienCouleur));
            AvertirGraphe(0, 0, std::string(), 1);
        }
    } catch (const std::exception& e) {
        TQuestionneur::Informe(TTypeDialogue::Erreur, e.what());
    }
    ModifOk = true;
    // Reached even when the restoring failed: the error is shown, and the window closes all the
    // same.
    TFicheBaseSkin::reject();
}

bool TFicheProprieteCourbe::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::MouseButtonRelease && (o == img1 || o == PanelCouleur)) {
        // Qt does not support exceptions that escape from an event handler, so errors of the two
        // choosers are shown here.
        try {
            if (o == img1)
                ChoixStyle();
            else
                ChoixCouleur();
        } catch (const std::exception& ex) {
            TQuestionneur::Informe(TTypeDialogue::Erreur, ex.what());
        }
        // The release is consumed, so the label does not handle it as well.
        return true;
    }
    return TFicheBaseSkin::eventFilter(o, e);
}

// Each number is the key under which the registry finds the window; Instance above depends on 2.
// The tests allow repeated calls, and a class already registered under a key is kept.
void EnregistreFichesProprietes() {
    if (!TGestionFiche::ClasseEnregistree(2)) TGestionFiche::EnregistreClasse(2, [] { return new TFicheProprieteCourbe; });
    if (!TGestionFiche::ClasseEnregistree(5)) TGestionFiche::EnregistreClasse(5, [] { return new TFicheUnite; });
    if (!TGestionFiche::ClasseEnregistree(39))
        TGestionFiche::EnregistreClasse(39, [] { return new TFicheProprieteConstante; });
}
