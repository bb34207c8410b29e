/*
 * Shows a 3-D curve as a colour map, takes two cuts through it at a clicked point and turns these
 * cuts into document curves. Calcul picks the legend and the wavelengths to hide before the base
 * class does its part; TraceLesCoupes then passes the clicked pixel to the cut tracer and marks
 * the same place in the 3-D view. The menu actions copy values out of the cuts, so they do nothing
 * until CoupePrise holds. When the curve shown changes, SuitCourbe drops the old cuts, which
 * belong to the former curve.
 */
#include "app/processing/fichecinetiquespectrale.h"

#include "app/graph/imageflicker.h"
#include "app/graph/listeemplacementcourbe.h"
#include "app/graph/servicesgraphe.h"
#include "app/graph3d/graph3d.h"
#include "app/main/questionneur.h"
#include "app/widgets/texteqt.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/fctguid.h"

#include <QHBoxLayout>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Replaces the first "%s" only, and returns a format without one unchanged: " à %s" with "450"
// gives " à 450".
std::string AvecValeur(const std::string& format, const std::string& valeur) {
    std::string r = format;
    if (const size_t p = r.find("%s"); p != std::string::npos) r.replace(p, 2, valeur);
    return r;
}

// The member pointer chooses which text is read, the name or the unit. A null variable gives an
// empty text, so callers need not test it.
std::string TexteVariable(const ComPtr<ICourbe1D>& v, HRESULT (ICourbe1D::*lit)(std::string*)) {
    std::string t;
    if (v) OleCheck(((*v).*lit)(&t));
    return t;
}

constexpr int kHautLegende = 18;

// A value text put into a curve's name: the characters names do not admit (a minus sign, a decimal
// separator) become "_", so that the curve can be made whatever the value.
std::string PourNom(const std::string& texte) {
    const ComPtr<ICourbes2D> m = ManagerCourbes();
    QString r;
    for (const QChar c : QString::fromStdString(texte)) {
        WordBool ok = WB_FALSE;
        // Each character is tried behind an "a", so it is judged inside a name and not as its
        // first character. Spaces skip the test; without a curve manager, everything but spaces
        // becomes "_". If "-" and "." are refused, "-1.5" becomes "_1_5".
        const bool admis =
            c == ' ' || (m && m->ValideNom("a" + QString(c).toStdString(), WB_FALSE, &ok) == S_OK);
        r += admis ? c : QChar('_');
    }
    return r.toStdString();
}

} // namespace

TFicheCinetiqueSpectrale::TFicheCinetiqueSpectrale(QWidget* parent) : TFiche3DBase(parent) {
    setWindowTitle(Q(i18n::_("Cinétique spectrale")));
    FMemorisationTraitement->SetNomDefautNouveau(i18n::_("Cinétique spectrale de "));
    TTraceur_C3D& t = *fTraceur_C3D;
    t.DecritAxes(i18n::_("Cinétique spectrale"), {i18n::_("Temps"), "{69405710-DA29-48F9-BF51-15267642CEF1}", 0},
                 {i18n::_("Longueur d'onde"), "{68EA46E0-24D3-4B85-8A00-D44E1824ECB0}", 0},
                 {i18n::_("Absorbance"), "{00000000-0000-0000-0000-000000000000}", 2});
    t.CouleurRepresentation = CR_Variation;
    t.Degrade_C1 = RGBCouleur(0, 0, 128);
    t.Degrade_C2 = RGBCouleur(255, 255, 255);
    t.Wavelength = true;
    t.ReticuleActif = true;
    // The 3-D view holds its own copy of the palette settings, so they are set on both sides here;
    // PaletteSuivante must likewise change both, or the map and the view would differ in colour.
    Graph3D->CouleurRepresentation = t.CouleurRepresentation;
    Graph3D->Color_Degrade1 = t.Degrade_C1;
    Graph3D->Color_Degrade2 = t.Degrade_C2;
    Graph3D->TypeCouleurRepresentation = t.NomVariationCouleurRepresentation;
    Graph3D->Wavelength = t.Wavelength;

    LabelSpectre = new QLabel(Q(i18n::_("Spectre")), PanelFond);
    LabelCinetique = new QLabel(Q(i18n::_("Cinétique")), PanelFond);
    for (QLabel* l : {LabelSpectre, LabelCinetique})
        l->setStyleSheet("color: white; background-color: black");
    ImageFlickerCoupeTCX = new TImageFlicker(PanelFond);
    ImageFlickerCoupeTCX->setObjectName("ImageFlickerCoupeTCX");
    ImageFlickerCoupeTCY = new TImageFlicker(PanelFond);
    ImageFlickerCoupeTCY->setObjectName("ImageFlickerCoupeTCY");
    for (TImageFlicker* f : {ImageFlickerCoupeTCX, ImageFlickerCoupeTCY}) {
        f->setToolTip(Q(i18n::_("Cliquer pour déplacer la coupe")));
        // Mouse events of the two cut plots reach this window through eventFilter, which tells the
        // plots apart by their address.
        f->installEventFilter(this);
    }
    ImageFlickerSpectrogramme->setToolTip(Q(i18n::_("Cliquer pour voir les coupes")));
    ImageFlickerAxeZ->setToolTip(Q(i18n::_("Double cliquer pour changer la couleur de reprensentation")));
    ImageFlickerAxeZ->installEventFilter(this);
    Graph3D->setToolTip(Q(i18n::_("Double cliquer pour lancer ou arreter la rotation")));
    Graph3D->OnDoubleClic = [this] {
        if (Timer->isActive())
            Timer->stop();
        else
            Timer->start();
    };
    CaseUV = new QCheckBox(Q(i18n::_("Afficher UV")), BarreOutils);
    CaseUV->setObjectName("CaseUV");
    static_cast<QHBoxLayout*>(BarreOutils->layout())->addWidget(CaseUV);
    static_cast<QHBoxLayout*>(BarreOutils->layout())->addStretch();
    // The ultraviolet choice is applied inside Calcul, so a toggle needs a full recalculation,
    // then new cut coefficients, then a new frame of the 3-D view.
    connect(CaseUV, &QCheckBox::toggled, this, [this] {
        ExecuteAction([this] {
            if (!Courbe3DSource()) return;
            EffectuerCalcul();
            fTraceur_C3D_Coupe->CalculCoeefCoupe();
            Graph3D->Render();
        });
    });

    bsSkinPopupMenuTCY = new QMenu(this);
    bsSkinPopupMenuTCY->setObjectName("bsSkinPopupMenuTCY");
    ObtenirCinetique =
        bsSkinPopupMenuTCY->addAction(Q(i18n::_("Obtenir cette cinétique sur la courbe existante")));
    CreerCinetique =
        bsSkinPopupMenuTCY->addAction(Q(i18n::_("Créer une courbe puis obtenir cette cinétique")));
    CreerCinetiqueEtSpectre =
        bsSkinPopupMenuTCY->addAction(Q(i18n::_("Créer deux courbes et obtenir la cinetique et le spectre")));
    bsSkinPopupMenuTCX = new QMenu(this);
    bsSkinPopupMenuTCX->setObjectName("bsSkinPopupMenuTCX");
    CreerSpectre = bsSkinPopupMenuTCX->addAction(Q(i18n::_("Créer une courbe puis obtenir ce spectre")));
    connect(ObtenirCinetique, &QAction::triggered, this,
            [this] { ExecuteAction([this] { ObtenirCinetiqueSurCourbeExistante(); }); });
    connect(CreerCinetique, &QAction::triggered, this,
            [this] { ExecuteAction([this] { CreerCourbeCinetique(); }); });
    connect(CreerCinetiqueEtSpectre, &QAction::triggered, this,
            [this] { ExecuteAction([this] { CreerDeuxCourbes(); }); });
    connect(CreerSpectre, &QAction::triggered, this,
            [this] { ExecuteAction([this] { CreerCourbeSpectre(false); }); });
    // The item states are worked out again at each opening, since a cut may have been taken or
    // dropped in the meantime.
    for (QMenu* m : {bsSkinPopupMenuTCX, bsSkinPopupMenuTCY})
        connect(m, &QMenu::aboutToShow, this, [this] { MAJMenus(); });

    // Made after the plots and the map tracer because it keeps plain pointers to them. The mouse
    // callbacks set below use it, so it must exist before they can run.
    fTraceur_C3D_Coupe = std::make_unique<TTraceur_C3D_Coupe>();
    fTraceur_C3D_Coupe->ImageFlickerCoupeTCX = ImageFlickerCoupeTCX;
    fTraceur_C3D_Coupe->ImageFlickerCoupeTCY = ImageFlickerCoupeTCY;
    fTraceur_C3D_Coupe->fTraceur_C3D = fTraceur_C3D.get();
    fTraceur_C3D->fMem_Flicker_Spectrogramme_MouseDown = [this](int x, int y) { TraceLesCoupes(x, y); };
    // Moving over the map drags the cuts only while the left button is held.
    fTraceur_C3D->fMem_Flicker_Spectrogramme_MouseMove = [this](int x, int y, bool gauche) {
        if (gauche) TraceLesCoupes(x, y);
    };
    resize(1100, 560);
    LieTraceur();
    Graph3D->show();
    LabelLegendeX->hide();
    Buttonmoins->show();
    Buttonplus->show();
    fTraceur_C3D_Coupe->CalculCoeefCoupe();
    MAJMenus();
}

TFicheCinetiqueSpectrale::~TFicheCinetiqueSpectrale() {
    // The cut tracer goes first, while the map tracer and the plots it points to still exist.
    fTraceur_C3D_Coupe.reset();
}

int TFicheCinetiqueSpectrale::LargeurDroite() const {
    // Two fifths of the panel, with a floor of 280 pixels: a width of 1100 gives 440, a width of
    // 600 gives 280 instead of 240.
    return std::max(280, PanelFond->width() * 2 / 5);
}

void TFicheCinetiqueSpectrale::Dispose() {
    TFiche3DBase::Dispose();
    const int W = PanelFond->width(), H = PanelFond->height();
    const int droite = LargeurDroite();
    const int x = W - droite + 6, largeur = std::max(60, droite - 10);
    // A third of the height left after the captions, at least 60 pixels. With H = 560 each plot
    // gets (560 - 54 - 8) / 3 = 166; the 3-D view starts at 376 and takes the remaining 184, so
    // rounding losses end up there.
    const int hauteur = std::max(60, (H - 3 * kHautLegende - 8) / 3);
    LabelSpectre->setGeometry(x, 0, largeur, kHautLegende);
    ImageFlickerCoupeTCX->setGeometry(x, kHautLegende, largeur, hauteur);
    LabelCinetique->setGeometry(x, kHautLegende + hauteur + 4, largeur, kHautLegende);
    ImageFlickerCoupeTCY->setGeometry(x, 2 * kHautLegende + hauteur + 4, largeur, hauteur);
    Graph3D->setGeometry(x, 2 * kHautLegende + 2 * hauteur + 8, largeur,
                         std::max(60, H - 2 * kHautLegende - 2 * hauteur - 8));
    // Wide enough for their sign inside the skin's padding.
    Buttonmoins->setGeometry(x + 2, H - 28, 30, 24);
    Buttonplus->setGeometry(x + 36, H - 28, 30, 24);
    // The buttons lie over the 3-D view's area and must be raised to stay visible and clickable.
    Buttonmoins->raise();
    Buttonplus->raise();
    for (TImageFlicker* f : {ImageFlickerCoupeTCX, ImageFlickerCoupeTCY})
        f->Dimensionne();
    // The plots have just changed size, so the coefficients are computed again. The pointer is
    // null until late in the constructor, hence the test.
    if (fTraceur_C3D_Coupe) fTraceur_C3D_Coupe->CalculCoeefCoupe();
}

void TFicheCinetiqueSpectrale::SuitCourbe() {
    // The stored pointer serves only to recognise the curve: it is compared, not dereferenced, and
    // holds no reference. The same curve keeps its cuts through a recalculation.
    if (fTraceur_C3D->C3D() == fCourbeCoupee) return;
    fCourbeCoupee = fTraceur_C3D->C3D();
    fTraceur_C3D_Coupe->OublieCoupes();
    MAJMenus();
}

void TFicheCinetiqueSpectrale::Calcul() {
    const ComPtr<ICourbe3D> c = Courbe3DSource();
    TTraceur_C3D& t = *fTraceur_C3D;
    if (c) {
        TGUID classe{};
        OleCheck(c->Get_ClassDeCourbe(&classe));
        // Any class other than absorbance gets the transmission legend and unit here; DeposeSurVue
        // is where an unsuitable class is reported to the user.
        if (classe == TFctGuid::StringToGuidSecurise(IDFClasseAbsorbance)) {
            t.Legende_Z = i18n::_("Absorbance");
            t.Unite_Z = "{00000000-0000-0000-0000-000000000000}";
        } else {
            t.Legende_Z = i18n::_("Transmission");
            t.Unite_Z = "{7E59E629-5C51-4BD8-9CDA-B185FF7E902F}";
        }
        // The "%s" stays in the text as the place of the value. The legend must be chosen first,
        // as this text is built from it.
        t.Reticule_Z = t.Legende_Z + " %s";
        t.InitZ();
    }
    t.SetC3DSansTrace(c.Get());
    if (c) {
        // The leading ultraviolet wavelengths (below 350 nm) are hidden unless asked for.
        OleCheck(c->Set_DecalageY(0));
        // The offset has just been put back to 0, so one left by an earlier run does not count;
        // with the box ticked it stays 0 and nothing is hidden.
        if (!CaseUV->isChecked()) {
            double premiere = NAN;
            OleCheck(c->Get_ValeurY(0, &premiere));
            // Wavelengths are in metres, hence the 1e9, and the offset counts one step per
            // nanometre below 350. A first value of 200e-9 gives 150; 400e-9 gives -50, clamped to
            // 0. An unreadable first value hides nothing, and the upper bound keeps the cast
            // within int32_t.
            const double d = std::isfinite(premiere) ? std::nearbyint(350 - premiere * 1e9) : 0;
            OleCheck(c->Set_DecalageY(static_cast<int32_t>(std::clamp(d, 0.0, 1e9))));
        }
    }
    TFiche3DBase::Calcul();
    SuitCourbe();
}

void TFicheCinetiqueSpectrale::DeposeSurVue(const TInfoDragDrop& aInfo) {
    // NaN stands for "no cut" in the 3-D view. The marks and the cuts are cleared before the base
    // class takes the drop, so nothing from the former curve is left over the new one.
    Graph3D->VCoupeX = Graph3D->VCoupeY = std::numeric_limits<double>::quiet_NaN();
    fTraceur_C3D->ReticuleCoupeOff();
    fTraceur_C3D_Coupe->OublieCoupes();
    TFiche3DBase::DeposeSurVue(aInfo);
    fTraceur_C3D_Coupe->CalculCoeefCoupe();
    Graph3D->Render();
    MAJMenus();
    // Starts false, so a drop that leaves no curve at all is reported too, like one of a class
    // that is neither transmission nor absorbance. The check comes last: the view is already up to
    // date when the message appears.
    bool donnees = false;
    if (ICourbe3D* c = fTraceur_C3D->C3D()) {
        TGUID classe{};
        OleCheck(c->Get_ClassDeCourbe(&classe));
        donnees = classe == TFctGuid::StringToGuidSecurise(IDFClasseTransmission) ||
                  classe == TFctGuid::StringToGuidSecurise(IDFClasseAbsorbance);
    }
    if (!donnees)
        TQuestionneur::Informe(
            TTypeDialogue::Information,
            i18n::_("La courbe sélectionnée n'a pas les données nécessaire.\r\nCalcul impossible."));
}

void TFicheCinetiqueSpectrale::Lire(const std::string& aTexte, const std::string& aTag) {
    TFiche3DBase::Lire(aTexte, aTag);
    // The base class must have read the saved text first, because the title is taken from the
    // destination panel; the calculation and the 3-D frame then follow from the restored state.
    LabelTitre->setText(PanelDestination->text());
    ExecuteAction([this] { EffectuerCalcul(); });
    fTraceur_C3D_Coupe->CalculCoeefCoupe();
    Graph3D->Render();
}

void TFicheCinetiqueSpectrale::TraceLesCoupes(int X, int Y) {
    if (fTraceur_C3D->C3D()) {
        // Done before cutting, so that cuts of a former curve are forgotten and not mistaken for
        // the new ones.
        SuitCourbe();
        fTraceur_C3D_Coupe->TraceLesCoupes(X, Y);
        const int w = std::max(2, ImageFlickerSpectrogramme->width()),
                  h = std::max(2, ImageFlickerSpectrogramme->height());
        // The pixel becomes a fraction from 0 to 1 of the map. With w = 401, X = 200 gives 0.5; Y
        // is turned over because pixel rows run downwards, so with h = 301, Y = 75 gives 0.75. The
        // minimum size of 2 avoids a division by zero.
        Graph3D->VCoupeX = static_cast<double>(X) / (w - 1);
        Graph3D->VCoupeY = 1 - static_cast<double>(Y) / (h - 1);
        Graph3D->Render();
    }
    MAJMenus();
}

// Needs a curve and both cuts. The menu actions dereference the cut pointers without another test,
// so each calls this first.
bool TFicheCinetiqueSpectrale::CoupePrise() const {
    return fTraceur_C3D->C3D() && fTraceur_C3D_Coupe->Ptr_Mini_C2D_TCX() &&
           fTraceur_C3D_Coupe->Ptr_Mini_C2D_TCY();
}

void TFicheCinetiqueSpectrale::MAJMenus() {
    const bool actif = CoupePrise();
    for (QAction* a : {ObtenirCinetique, CreerCinetique, CreerCinetiqueEtSpectre, CreerSpectre})
        a->setEnabled(actif);
}

void TFicheCinetiqueSpectrale::PaletteSuivante() {
    TTraceur_C3D& t = *fTraceur_C3D;
    // Steps through the palettes in enum order and returns to value 0 after NV_Moche1; a palette
    // added after that one would not be reached unless this bound moves.
    const int suivante = (static_cast<int>(t.NomVariationCouleurRepresentation) + 1) % (NV_Moche1 + 1);
    t.NomVariationCouleurRepresentation = static_cast<TNomVariationCouleurRepresentation>(suivante);
    Graph3D->TypeCouleurRepresentation = t.NomVariationCouleurRepresentation;
    Graph3D->Render();
    t.Trace(false);
}

// Writes the kinetics over the ordinates of the source curve chosen in the window, leaving its
// abscissas alone. With 500 points in the curve and 320 in the cut, the first 320 are replaced and
// the last 180 keep their values.
void TFicheCinetiqueSpectrale::ObtenirCinetiqueSurCourbeExistante() {
    if (!CoupePrise()) return;
    const TMini_C2D& cut = *fTraceur_C3D_Coupe->Ptr_Mini_C2D_TCY();
    const ComPtr<ICourbe1D> y = VariableTraitement(FMemorisationTraitement->GetSourceDirect(), false);
    if (!y) return;
    int32_t n = 0;
    OleCheck(y->Get_NbData(&n));
    // Only as many values as both hold.
    const size_t k = std::min(static_cast<size_t>(std::max(n, 0)), cut.Y.size());
    for (size_t i = 0; i < k; ++i)
        OleCheck(y->Set_Valeur(cut.Y[i], static_cast<int32_t>(i)));
    AvertirGraphe(0, 0, "", 4);
}

ComPtr<ICourbe2D> TFicheCinetiqueSpectrale::CreerCourbeCinetique() {
    if (!CoupePrise()) return nullptr;
    // A copy, not a reference: the values written below stay those of this cut even if the
    // tracer's cuts change while the curve is created and placed.
    const TMini_C2D cut = *fTraceur_C3D_Coupe->Ptr_Mini_C2D_TCY();
    // The wavelength of the cut, used for both the curve's name and its colour.
    const double lo = fTraceur_C3D_Coupe->VCoupeY_Juste();
    const ComPtr<ICourbe2D> source = FMemorisationTraitement->GetSourceDirect();
    const ComPtr<ICourbe1D> sx = VariableTraitement(source, true), sy = VariableTraitement(source, false);
    const std::string nomY =
        FMemorisationTraitement->SourceToXYGuid() +
        AvecValeur(i18n::_(" à %s"), PourNom(TexteValeur3D(fTraceur_C3D->Unite_Y, 0, false, lo)));
    const size_t n = std::min(cut.X.size(), cut.Y.size());
    ComPtr<ICourbe2D> c;
    OleCheck(ManagerCourbes()->CreationCourbe2DEx(
        nomY, TexteVariable(sx, &ICourbe1D::Get_Nom), TexteVariable(sy, &ICourbe1D::Get_Unite),
        TexteVariable(sx, &ICourbe1D::Get_Unite), static_cast<int32_t>(n), WB_FALSE, WB_TRUE, c.Put()));
    const ComPtr<ICourbe1D> cx = VariableTraitement(c, true), cy = VariableTraitement(c, false);
    OleCheck(cy->Set_Couleur(LongueurOndeVersCouleur(lo)));
    for (size_t i = 0; i < n; ++i)
        OleCheck(cx->Set_Valeur(cut.X[i], static_cast<int32_t>(i)));
    bool principale = true;
    const TGUID g = FMemorisationTraitement->FounirIDFGraphique(principale);
    TGUID idf{};
    OleCheck(c->Get_IDF(&idf));
    // Without a graph identifier the curve is still created and filled; only its placement is not
    // recorded. The placement is stored before the ordinates are written and the graph is
    // notified.
    if (!g.IsNull())
        MemoriseEmplacementCourbe(idf, idf, 7, GUIDToString(g) + "¤" + "0", "", true, !principale, false,
                                  false, false, false, false, false);
    for (size_t i = 0; i < n; ++i)
        OleCheck(cy->Set_Valeur(cut.Y[i], static_cast<int32_t>(i)));
    AvertirGraphe(0, 0, "", 4);
    return c;
}

// Built like the kinetics curve, with three differences: the name does not start with the
// source's, the abscissa unit is that of the map's Y axis since a spectrum runs along wavelengths,
// and no placement is recorded.
ComPtr<ICourbe2D> TFicheCinetiqueSpectrale::CreerCourbeSpectre(bool couleurLongueurOnde) {
    if (!CoupePrise()) return nullptr;
    const TMini_C2D cut = *fTraceur_C3D_Coupe->Ptr_Mini_C2D_TCX();
    const ComPtr<ICourbe2D> source = FMemorisationTraitement->GetSourceDirect();
    const ComPtr<ICourbe1D> sx = VariableTraitement(source, true), sy = VariableTraitement(source, false);
    const std::string nomY = AvecValeur(
        i18n::_(" Spectre à %s"),
        PourNom(TexteValeur3D(fTraceur_C3D->Unite_X, 0, false, fTraceur_C3D_Coupe->VCoupeX_Juste())));
    const size_t n = std::min(cut.X.size(), cut.Y.size());
    ComPtr<ICourbe2D> c;
    OleCheck(ManagerCourbes()->CreationCourbe2DEx(
        nomY, TexteVariable(sx, &ICourbe1D::Get_Nom), TexteVariable(sy, &ICourbe1D::Get_Unite),
        fTraceur_C3D->Unite_Y, static_cast<int32_t>(n), WB_FALSE, WB_TRUE, c.Put()));
    const ComPtr<ICourbe1D> cx = VariableTraitement(c, true), cy = VariableTraitement(c, false);
    // CreerDeuxCourbes asks for this so that the spectrum gets the same colour as the kinetics
    // made with it, both from the wavelength of the cut. The single menu item leaves the colour
    // alone.
    if (couleurLongueurOnde)
        OleCheck(cy->Set_Couleur(LongueurOndeVersCouleur(fTraceur_C3D_Coupe->VCoupeY_Juste())));
    for (size_t i = 0; i < n; ++i) {
        OleCheck(cx->Set_Valeur(cut.X[i], static_cast<int32_t>(i)));
        OleCheck(cy->Set_Valeur(cut.Y[i], static_cast<int32_t>(i)));
    }
    AvertirGraphe(0, 0, "", 4);
    return c;
}

void TFicheCinetiqueSpectrale::CreerDeuxCourbes() {
    if (!CoupePrise()) return;
    CreerCourbeCinetique();
    CreerCourbeSpectre(true);
}

bool TFicheCinetiqueSpectrale::eventFilter(QObject* o, QEvent* e) {
    if (o == ImageFlickerAxeZ && e->type() == QEvent::MouseButtonDblClick) {
        ExecuteAction([this] { PaletteSuivante(); });
        return true;
    }
    if (o == ImageFlickerCoupeTCX || o == ImageFlickerCoupeTCY) {
        const bool spectre = o == ImageFlickerCoupeTCX;
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove: {
            auto* m = static_cast<QMouseEvent*>(e);
            // A right press opens the menu of the plot under the pointer and is consumed, so it
            // does not also move a cut.
            if (e->type() == QEvent::MouseButtonPress && m->button() == Qt::RightButton) {
                MAJMenus();
                (spectre ? bsSkinPopupMenuTCX : bsSkinPopupMenuTCY)->popup(m->globalPosition().toPoint());
                return true;
            }
            // Moves without the left button go on to the base class.
            if (!(m->buttons() & Qt::LeftButton)) break;
            const int x = static_cast<int>(m->position().x());
            // Each plot moves the other one's cut: a click on the spectrum picks a wavelength,
            // thus a new kinetics, and a click on the kinetics picks a time, thus a new spectrum.
            ExecuteAction([this, spectre, x] {
                if (spectre)
                    fTraceur_C3D_Coupe->DeplaceCoupeY(x);
                else
                    fTraceur_C3D_Coupe->DeplaceCoupeX(x);
            });
            return true;
        }
        case QEvent::MouseButtonRelease:
            // Releasing a button ends the drag, so the reticle is taken off the map.
            fTraceur_C3D->ReticuleOff();
            return true;
        default:
            break;
        }
    }
    return TFiche3DBase::eventFilter(o, e);
}
