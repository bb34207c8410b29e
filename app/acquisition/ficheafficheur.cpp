/*
 * Shows measured quantities on up to four instrument displays tiled in one window. The window
 * always builds four frames and Affectation shows, hides and places them; the chosen layout is
 * kept in a single shared TGestionAfficheur, which also lists the frames and copies their settings
 * to and from a collection that can be saved. New values arrive through the window's
 * ActualiserValeurs, are merged per curve, and reach the frames in batches through Vidange. The
 * shared object holds plain pointers to the window's frames, so its life is tied to that of the
 * window.
 */
#include "app/acquisition/ficheafficheur.h"

#include "app/acquisition/mesureautomatique.h"
#include "app/acquisition/outilscarte.h"
#include "app/acquisition/tableaudebord.h"
#include "app/graph/servicesgraphe.h"
#include "app/main/managerplandetravail.h"
#include "app/main/menuprincipal.h"
#include "app/widgets/afficheuraiguille.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"
#include "core/program/configurationfonctionreseau.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

// ----- Settings --------------------------------------------------------------------------------

TParametreItem::TParametreItem()
    : Couleur1(static_cast<int32_t>(RGBCouleur(0, 128, 0))),
      Couleur2(static_cast<int32_t>(RGBCouleur(242, 149, 64))),
      Couleur3(static_cast<int32_t>(RGBCouleur(255, 0, 0))), MinValue(ReglagesGraphe().PlageCapteurMinDefaut),
      MaxValue(ReglagesGraphe().PlageCapteurMaxDefaut) {}

// Describes the settings of one display by property name. The strings are independent of the C++
// members: renaming a member leaves them alone, while changing a string changes the name under
// which the value is known. The table is built once, on first use.
const TClasseInfo& TParametreItem::StaticClassInfo() {
    using P = TProp<TParametreItem>;
    using C = TParametreItem;
    static const TClasseInfo info(
        "TParametreItem", &TCollectionItem::StaticClassInfo(), FabriqueDe<TParametreItem>,
        {
            P::Entier("Couleur1", &C::Couleur1),
            P::Entier("Couleur2", &C::Couleur2),
            P::Entier("Couleur3", &C::Couleur3),
            P::Entier("Step1", &C::Step1),
            P::Entier("Step2", &C::Step2),
            P::Reel("MinValue", &C::MinValue),
            P::Reel("MaxValue", &C::MaxValue),
            P::Booleen("PlageManuelle", &C::PlageManuelle),
            P::ChaineLarge("IDF", &C::IDF),
            P::Champ("TypeAfficheur", tkEnumeration, "TTypeAfficheur", &C::TypeAfficheur,
                     {"TA_Digital", "TA_Analogique", "TA_BareGraph"}),
            P::Champ("TypeData", tkEnumeration, "TTypeData", &C::TypeData,
                     {"TD_CourbeY", "TD_CourbeX", "TD_Constante"}),
            P::Entier("UnNumeroMarqueur", &C::UnNumeroMarqueur),
        });
    return info;
}

TCollectionParametreItem::TCollectionParametreItem() : TCollection(TParametreItem::StaticClassInfo()) {}

const TClasseInfo& TCollectionParametreItem::StaticClassInfo() {
    // No factory is given: TGestionAfficheur holds its collection as a direct member, so it comes
    // into being with its owner.
    static const TClasseInfo info("TCollectionParametreItem", &TCollection::StaticClassInfo(), nullptr, {});
    return info;
}

const TClasseInfo& TGestionAfficheur::StaticClassInfo() {
    using P = TProp<TGestionAfficheur>;
    using C = TGestionAfficheur;
    static const TClasseInfo info(
        "TGestionAfficheur", &TClassSauvegarde::StaticClassInfo(), FabriqueDe<TGestionAfficheur>,
        {
            P::Entier("NbreAfficheur", &C::NbreAfficheur),
            P::Champ("TypeDeMosaique", tkEnumeration, "TTypeDeMosaique", &C::TypeDeMosaique,
                     {"TM_Horizontal", "TM_Vertical", "TM_SemiHorizontal", "TM_SemiVertical", "TM_Carre"}),
            P::Objet("ListeParametre", "TCollectionParametreItem", &C::ListeParametre),
            P::Booleen("MosaiqueOuverte", &C::MosaiqueOuverte),
        });
    return info;
}

namespace {
// Registers the item class during static initialisation. This works in whatever order files are
// initialised, because StaticClassInfo builds its table on first call.
const TEnregistreClasse enregistreParametreItem(TParametreItem::StaticClassInfo());

std::unique_ptr<TGestionAfficheur>& InstanceGestion() {
    static std::unique_ptr<TGestionAfficheur> g;
    return g;
}
} // namespace

// Creates the object on demand, so a call after LibereGestionAfficheur yields a fresh one with
// default settings and no frames. References obtained before the release must not be kept.
TGestionAfficheur& GetGestionAfficheur() {
    if (!InstanceGestion()) InstanceGestion() = std::make_unique<TGestionAfficheur>();
    return *InstanceGestion();
}

void LibereGestionAfficheur() {
    InstanceGestion().reset();
}

// Offers the update to all listed frames, hidden ones included; the curve and point are handed on
// unchanged and the unnamed flag has no effect.
void TGestionAfficheur::ActualiserValeurs(const std::string& aIDFCourbe, bool, int32_t aPoint) {
    for (TFrameDigit* f : ListeAfficheur)
        f->VerificationRafraichir(aIDFCourbe, aPoint);
}

void TGestionAfficheur::VerifierCourbeValide() {
    for (TFrameDigit* f : ListeAfficheur)
        f->VerifierCourbeValide();
}

// Rebuilds the collection from scratch, one item per listed frame in list order. That order is the
// sole link between an item and its frame when AffecterParametre reads them back.
void TGestionAfficheur::RecupererParametre() {
    ListeParametre.Clear();
    for (TFrameDigit* f : ListeAfficheur) {
        TParametreItem* i = ListeParametre.Ajoute();
        i->IDF = f->GetIDFGrandeurAffiche();
        i->UnNumeroMarqueur = f->GetNumeroMarqueur();
        i->TypeAfficheur = f->GetTypeAfficheur();
        TAfficheurAiguille* a = f->VrAngularMeter1;
        i->Couleur1 = static_cast<int32_t>(a->Couleur(1));
        i->Couleur2 = static_cast<int32_t>(a->Couleur(2));
        i->Couleur3 = static_cast<int32_t>(a->Couleur(3));
        i->Step1 = a->Percent1();
        i->Step2 = a->Percent2();
        i->MinValue = a->Minimum();
        i->MaxValue = a->Maximum();
        i->PlageManuelle = f->GetPlageManuelle();
        i->TypeData = f->GetTypeData();
    }
}

void TGestionAfficheur::AffecterParametre() {
    // Pairs items and frames by position up to the shorter list: with 2 items and 4 frames, the
    // first two frames are set and the others keep what they had.
    const int n = std::min<int>(ListeParametre.Count(), static_cast<int>(ListeAfficheur.size()));
    for (int k = 0; k < n; ++k) {
        const TParametreItem* i = ListeParametre.Item(k);
        TFrameDigit* f = ListeAfficheur[static_cast<size_t>(k)];
        if (!i) continue;
        f->SetIDFGrandeurAffiche(i->IDF);
        f->SetNumeroMarqueur(i->UnNumeroMarqueur);
        f->SetTypeAfficheur(i->TypeAfficheur);
        TAfficheurAiguille* a = f->VrAngularMeter1;
        a->SetCouleur(1, static_cast<TCouleur>(i->Couleur1));
        a->SetCouleur(2, static_cast<TCouleur>(i->Couleur2));
        a->SetCouleur(3, static_cast<TCouleur>(i->Couleur3));
        a->SetPercent2(i->Step2);
        a->SetPercent1(i->Step1);
        a->SetMinimum(i->MinValue);
        a->SetMaximum(i->MaxValue);
        f->SetTypeData(i->TypeData);
        f->SetPlageManuelle(i->PlageManuelle);
        // The refresh comes after the settings are in place, and a manual range is restored after
        // the refresh, so the refresh does not have the last word on it.
        f->Rafraichir(-1);
        if (i->PlageManuelle) f->RetrouvePlageManuelle();
    }
    ActualiserValeurs(std::string(), true, -1);
}

// ----- Window ----------------------------------------------------------------------------------

namespace {

// The tens digit is the number of displays and the units digit the mosaic value: 42 means four
// displays in mosaic 2. IconeDisposition and the click handlers split the tag in the same way.
constexpr int TagsBoutons[12] = {10, 20, 21, 30, 31, 32, 33, 40, 41, 42, 43, 44};
constexpr TCouleur CouleursDefaut[4] = {RGBCouleur(0, 128, 255), RGBCouleur(0, 255, 64),
                                        RGBCouleur(255, 28, 28), RGBCouleur(255, 255, 85)};

// A small picture of a layout for its button.
QIcon IconeDisposition(int tag) {
    QPixmap p(24, 18);
    p.fill(Qt::white);
    QPainter painter(&p);
    painter.setPen(Qt::black);
    // Uses the same geometry as the real window, so a button's picture follows any change made to
    // Rectangles.
    const std::vector<QRect> r =
        TFicheAfficheur::Rectangles(tag / 10, static_cast<TTypeDeMosaique>(tag % 10), QSize(23, 17), {});
    for (const QRect& q : r)
        painter.drawRect(q.adjusted(0, 0, -1, -1));
    return QIcon(p);
}

} // namespace

// Computes the cells for n displays in an area of size fond. Cells without a rule for the given
// layout keep their entry from actuels, so hidden panels are not moved; the result has four
// entries whatever is passed in.
std::vector<QRect> TFicheAfficheur::Rectangles(int n, TTypeDeMosaique v, QSize fond,
                                               const std::vector<QRect>& actuels) {
    const int W = fond.width(), H = fond.height();
    std::vector<QRect> r = actuels;
    r.resize(4);
    // Computed as position plus size because QRect::bottom() and right() give the last pixel
    // inside, one less. Neighbouring cells thus touch without overlapping.
    auto bas = [&](int i) { return r[static_cast<size_t>(i)].y() + r[static_cast<size_t>(i)].height(); };
    auto droite = [&](int i) { return r[static_cast<size_t>(i)].x() + r[static_cast<size_t>(i)].width(); };
    if (n <= 1) {
        r[0] = QRect(0, 0, W, H);
    } else if (n == 2) {
        // With two displays there are just two arrangements, one above the other or side by side;
        // a mosaic value other than TM_Horizontal gives the second.
        if (v == TM_Horizontal) {
            r[0] = QRect(0, 0, W, H / 2);
            r[1] = QRect(0, r[0].height(), W, H - r[0].height());
        } else {
            r[0] = QRect(0, 0, W / 2, H);
            r[1] = QRect(r[0].width(), 0, W - r[0].width(), H);
        }
    } else if (n == 3) {
        switch (v) {
        case TM_Horizontal:
            r[0] = QRect(0, 0, W, H / 3);
            r[1] = QRect(0, bas(0), W, H / 3);
            // The last cell takes what the division leaves: a height of 100 gives 33, 33 and 34.
            r[2] = QRect(0, bas(1), W, H - bas(1));
            break;
        case TM_Vertical:
            r[0] = QRect(0, 0, W / 3, H);
            r[1] = QRect(droite(0), 0, W / 3, H);
            r[2] = QRect(droite(1), 0, W - droite(1), H);
            break;
        case TM_SemiHorizontal:
            r[0] = QRect(0, 0, W, H / 2);
            r[1] = QRect(0, r[0].height(), W / 2, H - r[0].height());
            r[2] = QRect(r[1].width(), r[0].height(), W / 2, H - r[0].height());
            break;
        // Here the second display is the tall one on the right, while the first and third share
        // the left half.
        case TM_SemiVertical:
            r[0] = QRect(0, 0, W / 2, H / 2);
            r[1] = QRect(r[0].width(), 0, W - r[0].width(), H);
            r[2] = QRect(0, r[0].height(), W / 2, H - r[0].height());
            break;
        // There is no square arrangement of three, so the current rectangles are kept.
        case TM_Carre:
            break;
        }
    } else {
        switch (v) {
        case TM_Horizontal:
            // The loop must run upwards, since a cell's position is read from the one before. A
            // height of 103 gives 25, 25, 25 and 28.
            for (int i = 0; i < 4; ++i)
                r[static_cast<size_t>(i)] = QRect(0, i == 0 ? 0 : bas(i - 1), W, i == 3 ? H - bas(2) : H / 4);
            break;
        case TM_Vertical:
            for (int i = 0; i < 4; ++i)
                r[static_cast<size_t>(i)] =
                    QRect(i == 0 ? 0 : droite(i - 1), 0, i == 3 ? W - droite(2) : W / 4, H);
            break;
        case TM_SemiHorizontal:
            for (int i = 0; i < 3; ++i)
                r[static_cast<size_t>(i)] = QRect(i == 0 ? 0 : droite(i - 1), 0, W / 3, H / 2);
            r[3] = QRect(0, r[0].height(), W, H - r[0].height());
            break;
        case TM_SemiVertical:
            for (int i = 0; i < 3; ++i)
                r[static_cast<size_t>(i)] = QRect(0, i == 0 ? 0 : bas(i - 1), W / 2, H / 3);
            r[3] = QRect(r[0].width(), 0, W - r[0].width(), H);
            break;
        // Filled by columns: the second display is under the first, and the third starts the
        // right-hand column.
        case TM_Carre:
            r[0] = QRect(0, 0, W / 2, H / 2);
            r[1] = QRect(0, r[0].height(), W / 2, H - r[0].height());
            r[2] = QRect(r[0].width(), 0, W - r[0].width(), H / 2);
            r[3] = QRect(r[0].width(), r[0].height(), W - r[0].width(), H - r[0].height());
            break;
        }
    }
    return r;
}

TFicheAfficheur::TFicheAfficheur(QWidget* parent) : TFicheBaseSkinPlanDeTravail(parent) {
    setObjectName("FicheAfficheur");
    setWindowTitle(QString::fromStdString(MsgAfficheurs()));
    auto* contenu = new QWidget;
    auto* ligne = new QHBoxLayout(contenu);
    ligne->setContentsMargins(0, 0, 0, 0);
    ligne->setSpacing(2);
    bsSkinPanelFond = new QWidget(contenu);
    bsSkinPanelFond->setObjectName("bsSkinPanelFond");
    // The panels sit in this area without a layout, so the filter has to place them again whenever
    // it is resized.
    bsSkinPanelFond->installEventFilter(this);
    ligne->addWidget(bsSkinPanelFond, 1);
    TGestionAfficheur& g = GetGestionAfficheur();
    // The shared object may still list the frames of an earlier window; they are dropped so that
    // updates go to the ones created here.
    g.ListeAfficheur.clear();
    for (size_t i = 0; i < 4; ++i) {
        Panels[i] = new QFrame(bsSkinPanelFond);
        Panels[i]->setObjectName(QString("bsSkinPanel%1").arg(i + 1));
        Panels[i]->setFrameStyle(QFrame::Panel | QFrame::Raised);
        auto* l = new QVBoxLayout(Panels[i]);
        l->setContentsMargins(1, 1, 1, 1);
        FrameDigit[i] = new TFrameDigit(Panels[i]);
        FrameDigit[i]->setObjectName(QString("FrameDigit%1").arg(i + 1));
        l->addWidget(FrameDigit[i]);
        FrameDigit[i]->FPremierSetCouleur = true;
        FrameDigit[i]->SetCouleur(CouleursDefaut[i]);
        FrameDigit[i]->VrAngularMeter1->SetCouleurAiguille(RGBCouleur(192, 192, 192));
        g.ListeAfficheur.push_back(FrameDigit[i]);
    }
    bsSkinExPanelDisposition = new QWidget(contenu);
    bsSkinExPanelDisposition->setObjectName("bsSkinExPanelDisposition");
    auto* colonne = new QVBoxLayout(bsSkinExPanelDisposition);
    colonne->setContentsMargins(0, 0, 0, 0);
    BoutonDisposition = new QToolButton(bsSkinExPanelDisposition);
    BoutonDisposition->setObjectName("BoutonDisposition");
    BoutonDisposition->setText(QString::fromStdString(i18n::_("Disposition")));
    BoutonDisposition->setCheckable(true);
    colonne->addWidget(BoutonDisposition);
    auto* grille = new QGridLayout;
    for (size_t i = 0; i < 12; ++i) {
        Boutons[i] = new QToolButton(bsSkinExPanelDisposition);
        Boutons[i]->setObjectName(QString("Bouton%1").arg(i + 1));
        Boutons[i]->setIcon(IconeDisposition(TagsBoutons[i]));
        const int tag = TagsBoutons[i];
        connect(Boutons[i], &QToolButton::clicked, this,
                [this, tag] { Affectation(tag / 10, static_cast<TTypeDeMosaique>(tag % 10)); });
        // Two buttons per row: index 7 goes to row 3, column 1.
        grille->addWidget(Boutons[i], static_cast<int>(i) / 2, static_cast<int>(i) % 2);
    }
    colonne->addLayout(grille);
    colonne->addStretch();
    ligne->addWidget(bsSkinExPanelDisposition);
    connect(BoutonDisposition, &QToolButton::toggled, this,
            [this](bool deroule) { EnrouleDisposition(!deroule); });
    // Folds the choice at the start. It also applies the stored layout, which the call at the end
    // of the constructor then replaces with a single display.
    EnrouleDisposition(true);
    if (outilscarte::Drapeau(&TConfiguration_Fonction_Reseau::FDEFINE_PasChoixMosaique))
        bsSkinExPanelDisposition->hide();
    setWidget(contenu);
    // One shot is enough: ActualiserValeurs starts the timer again when a further batch has to
    // wait.
    FMinuterie.setSingleShot(true);
    connect(&FMinuterie, &QTimer::timeout, this, [this] { Vidange(); });
    Affectation(1, TM_Horizontal);
}

TFicheAfficheur::~TFicheAfficheur() {
    FMinuterie.stop();
    // The settings object goes with the window whose frames it lists.
    const TGestionAfficheur& g = GetGestionAfficheur();
    // Released only if the list is empty or begins with this window's first frame. If a newer
    // window has since listed its own frames, the object belongs to that one and must survive.
    if (g.ListeAfficheur.empty() || g.ListeAfficheur.front() == FrameDigit[0]) LibereGestionAfficheur();
}

void TFicheAfficheur::EnrouleDisposition(bool enroule) {
    for (QToolButton* b : Boutons)
        b->setVisible(!enroule);
    // Checked means unfolded, so equal values mean the button disagrees with the new state.
    // Signals are blocked while it is corrected; otherwise toggled would call this method again.
    if (BoutonDisposition->isChecked() == enroule) {
        const QSignalBlocker bloque(BoutonDisposition);
        BoutonDisposition->setChecked(!enroule);
    }
    Affectation(GetGestionAfficheur().NbreAfficheur, GetGestionAfficheur().TypeDeMosaique);
}

// The one place where panels are shown, placed and the choice stored, so the saved layout matches
// the screen. The count is held between 1 and 4, which also covers a value read from a file.
void TFicheAfficheur::Affectation(int n, TTypeDeMosaique v) {
    n = std::clamp(n, 1, 4);
    for (int i = 0; i < 4; ++i)
        Panels[static_cast<size_t>(i)]->setVisible(i < n);
    // Current positions are passed along for the panels that the layout does not use.
    std::vector<QRect> actuels;
    for (QFrame* p : Panels)
        actuels.push_back(p->geometry());
    const std::vector<QRect> r = Rectangles(n, v, bsSkinPanelFond->size(), actuels);
    for (size_t i = 0; i < 4; ++i)
        Panels[i]->setGeometry(r[i]);
    TGestionAfficheur& g = GetGestionAfficheur();
    g.SetNbreAfficheur(n);
    g.SetTypeDeMosaique(v);
}

bool TFicheAfficheur::eventFilter(QObject* o, QEvent* e) {
    if (o == bsSkinPanelFond && e->type() == QEvent::Resize) {
        Affectation(GetGestionAfficheur().NbreAfficheur, GetGestionAfficheur().TypeDeMosaique);
    }
    // The event is passed on and not consumed, so the area's normal resize handling still takes
    // place.
    return TFicheBaseSkinPlanDeTravail::eventFilter(o, e);
}

void TFicheAfficheur::RafraichirNomCouleurUnite() {
    for (TFrameDigit* f : FrameDigit)
        f->RafraichirNomCouleurUnite();
}

// Limits how often the displays are redrawn. Points 12, 13 and 14 of one curve arriving within an
// interval leave just 14 to show. The first call is served at once, because FDerniere has not
// started yet.
void TFicheAfficheur::ActualiserValeurs(int32_t point, bool, const std::string& courbe) {
    // An empty name stands for all curves: it replaces what was waiting, and while it waits,
    // requests for a single curve add nothing and are ignored.
    if (courbe.empty()) FEnAttente.clear();
    if (!FEnAttente.count(std::string())) FEnAttente[courbe] = point;
    if (!FDerniere.isValid() || FDerniere.elapsed() >= IntervalleRafraichissement) {
        Vidange();
    } else if (!FMinuterie.isActive()) {
        // Waits for the rest of the interval: 30 ms after the last batch, the delay is the
        // interval less 30 ms. A timer already running is left alone, so steady updates cannot
        // keep pushing the redraw back.
        FMinuterie.start(static_cast<int>(IntervalleRafraichissement - FDerniere.elapsed()));
    }
}

void TFicheAfficheur::Vidange() {
    FMinuterie.stop();
    std::map<std::string, int32_t> attente;
    // The waiting list is taken over before the frames are called, so an update that arrives
    // during the redraw goes into a new list and does not disturb the loop.
    attente.swap(FEnAttente);
    if (attente.empty()) return;
    // Restarted before drawing, so the time spent drawing counts towards the interval.
    FDerniere.restart();
    ++FNombreRafraichissements;
    for (const auto& [courbe, point] : attente)
        GetGestionAfficheur().ActualiserValeurs(courbe, true, point);
}

void TFicheAfficheur::VerifierCourbeValide() {
    GetGestionAfficheur().VerifierCourbeValide();
}

std::string TFicheAfficheur::GetDataXML() {
    return GetGestionAfficheur().GetDataXML(Tag);
}

void TFicheAfficheur::SetDataXML(const std::string& xml) {
    GetGestionAfficheur().SetDataXML(Tag, xml);
    // Loading changes the stored count and mosaic but not the panels, so the layout has to be
    // applied afterwards.
    Affectation(GetGestionAfficheur().NbreAfficheur, GetGestionAfficheur().TypeDeMosaique);
}

// Returns to a single display and clears all four frames, so a frame shown again later does not
// bring back old content.
void TFicheAfficheur::Clear() {
    Affectation(1, TM_Horizontal);
    for (TFrameDigit* f : FrameDigit)
        f->Clear();
}

// Hooks the display window and two menu actions into the application. The static flag makes
// repeated calls harmless, so the factory and actions are registered once.
void EnregistreAfficheurs() {
    static bool fait = false;
    if (fait) return;
    fait = true;
    TManagerPlanDeTravail::EnregistreFabrique(TF_Afficheur, [] { return new TFicheAfficheur; });
    TMenuPrincipal::EnregistreAction("MesureAuto1", [] { ManagerMesureAuto().AjouterMesureAuto(); });
    TMenuPrincipal::EnregistreAction("TableauDeBord1", [] { TFicheTableauDeBord::Ouvre(); });
}
