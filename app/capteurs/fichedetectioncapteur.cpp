/*
 * Takes the detection text from Execute to AnalyserDetection, which drops the results of the
 * previous pass, then walks the inputs one by one to set modes and ranges, fill the list and
 * append the menu entries. Calibrations are only queued during that walk and run after it, once
 * the panel and the curves are up to date. Each menu entry carries its input number and sensor
 * GUID in its tooltip, and EtalonnageClick works from that text alone. Modal windows opened on the
 * way can end the program's main window, so the pass checks after them whether it may go on.
 */
#include "app/capteurs/fichedetectioncapteur.h"

#include "app/acquisition/frameacquisition.h"
#include "app/acquisition/outilscarte.h"
#include "app/capteurs/choixmodecapteur.h"
#include "app/capteurs/etatetalonnage.h"
#include "app/capteurs/flagcapteur.h"
#include "app/capteurs/utilitairesentrees.h"
#include "app/main/controleacquisition.h"
#include "app/main/erreursapplication.h"
#include "app/main/fichemainbase.h"
#include "app/main/managerplandetravail.h"
#include "app/main/menuprincipal.h"
#include "app/main/questionneur.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"
#include "core/base/texte/fctguid.h"
#include "core/program/cartes.h"
#include "core/program/configurationfonctionreseau.h"
#include "core/program/gestionmanager.h"
#include "shared/carte_q7bt.h"
#include "shared/safecall.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <charconv>

namespace {

// Set by FicheDetectionCapteur on demand and put back to null by the destructor, so it does not
// outlive the window.
TFicheDetectionCapteur* gFiche = nullptr;

QString Tr(const char* t) { return QString::fromStdString(i18n::_(t)); }

// Lines as a string list reads them: CR, LF and CR LF end a line; a last line break adds no line.
std::vector<std::string> Lignes(const std::string& t) {
    // An empty line in the middle is kept, because a line's position is its input number:
    // "a\r\n\nb\r" gives "a", "" and "b".
    std::vector<std::string> r;
    std::string l;
    for (size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '\r' || c == '\n') {
            r.push_back(l);
            l.clear();
            if (c == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
        } else {
            l += c;
        }
    }
    if (!l.empty()) r.push_back(l);
    return r;
}

// The whole line must be a decimal integer once spaces and tabs are trimmed; otherwise the result
// is 0. " 801 " gives 801 and "-1" gives -1, while "801x", an empty line or an overflowing number
// gives 0, which the detection treats as no sensor.
int64_t Nombre(const std::string& ligne) {
    size_t d = 0, f = ligne.size();
    while (d < f && (ligne[d] == ' ' || ligne[d] == '\t')) ++d;
    while (f > d && (ligne[f - 1] == ' ' || ligne[f - 1] == '\t')) --f;
    int64_t v = 0;
    const auto r = std::from_chars(ligne.data() + d, ligne.data() + f, v);
    return r.ec == std::errc() && r.ptr == ligne.data() + f ? v : 0;
}

TConfiguration_Fonction_Reseau* Config() { return outilscarte::Config(); }
// A missing configuration counts as no card.
bool AvecCarte() { return Config() && Config()->FDEFINE_Carte; }

// Null when there is no main window; callers test the result before use.
TControleAcquisition* Controle() {
    TFicheMainBase* m = TFicheMainBase::Instance();
    return m ? m->ControleAcquisition() : nullptr;
}
// The acquisition panel when the main window is the acquisition one.
TFrameAcquisition* Panneau() {
    TControleAcquisition* c = Controle();
    return c ? c->FrameAcquisition() : nullptr;
}

// A null sensor gives 0, so callers can compare the result with known identifiers without testing
// the sensor first.
int32_t IdMateriel(ICapteur* c) {
    int32_t id = 0;
    if (c) OleCheck(c->Get_IDF(&id));
    return id;
}

// Needs a non-null sensor. The type of the pointer passed selects the GUID form of Get_IDF, where
// IdMateriel selects the integer one.
std::string GuidTexte(ICapteur* c) {
    TGUID g;
    OleCheck(c->Get_IDF(&g));
    return GUIDToString(g);
}

// Empty when there is no manager; callers test it before looking up a sensor.
ComPtr<ICapteurs> Capteurs() {
    TGestionManager* g = GetGestionManager();
    return g ? g->FManagerCapteur() : ComPtr<ICapteurs>();
}

// The card's own conductimeter mode of an input cleared.
void EffaceModeKRZCarte(int32_t i) {
    if (TIndexCarteEstPCI() || TIndexCarteEstRX4()) {
        // The mode is held per differential index here, not per input; a negative index has no
        // mode to clear.
        const int32_t idx = IndexEntreeDiff(i);
        if (idx >= 0)
            if (ComPtr<IAcquisition> a = outilscarte::Acquisition()) OleCheck(a->Set_ModeKRZ(idx, WB_FALSE));
    } else if (TIndexCarteEstQ7OuQ7B()) {
        // The box's connectors are numbered 0 to 3: a smart sensor's input 4 + n is connector n.
        if (i > 3)
            if (ComPtr<IAcquisition> a = outilscarte::Acquisition()) OleCheck(a->Set_ModeKRZ(i % 4, WB_FALSE));
    } else if (TIndexCarteEstQ7BT()) {
        // On this card the acquisition is asked of the card's own interface and takes the input
        // number unchanged.
        if (ComPtr<ICarte_Q7BT> bt = ComPtr<ICarte>(outilscarte::Carte()).As<ICarte_Q7BT>()) {
            ComPtr<IAcquisition> a;
            OleCheck(bt->Acquisition(a.Put()));
            if (a) OleCheck(a->Set_ModeKRZ(i, WB_FALSE));
        }
    }
}

// An input the card does not give is skipped.
void RegleCalibre(int32_t i, int32_t calibre) {
    if (ComPtr<IEntrees> e = outilscarte::Entree(i)) OleCheck(e->Set_IndexCalibreActif(calibre));
}

// Inputs 4 to 7 fold onto 0 to 3, so input 5 reads the mode of 1. Without an acquisition the
// answer is false.
bool ModeCO2(int32_t i) {
    WordBool co2 = WB_FALSE;
    if (ComPtr<IAcquisition> a = outilscarte::Acquisition()) OleCheck(a->Get_ModeCO2(i % 4, &co2));
    return co2 != WB_FALSE;
}

const QIcon& IconeNouveau() {
    // Built at the first call and not at program start, since the style needs a running
    // QApplication; later calls share the same icon.
    static const QIcon i = QApplication::style()->standardIcon(QStyle::SP_DialogApplyButton);
    return i;
}

} // namespace

// Looks the identifier up in a table of user settings: 1060 is found beside 804 and returns the
// value of the MOLKQ7 setting. An identifier outside the table, or a missing configuration, gives
// true.
bool BoiteEtalonnageAutomatique(int32_t id) {
    struct TLigne {
        // Two identifiers share one setting; a row with a single identifier repeats it, so the
        // search needs no marker for an empty slot.
        int32_t Ids[2];
        TTypeFonction Cle;
    };
    static constexpr TLigne table[] = {
        {{801, 1057}, Fct_Afficher_Etalonnage_KRZQ7},     {{831, 1087}, Fct_Afficher_Etalonnage_GRUMAXQ7},
        {{812, 812}, Fct_Afficher_Etalonnage_MIRVOQ7},    {{826, 1338}, Fct_Afficher_Etalonnage_GRUMAQ7},
        {{823, 1335}, Fct_Afficher_Etalonnage_BOLRINQ7},  {{804, 1060}, Fct_Afficher_Etalonnage_MOLKQ7},
        {{827, 827}, Fct_Afficher_Etalonnage_VUDEXQ7},    {{806, 806}, Fct_Afficher_Etalonnage_GLAVQ7},
        {{820, 820}, Fct_Afficher_Etalonnage_KIVOQ7},     {{1076, 1076}, Fct_Afficher_Etalonnage_REDOXQ7},
        {{1321, 1833}, Fct_Afficher_Etalonnage_PAVRIQ7},
    };
    for (const TLigne& l : table)
        if (l.Ids[0] == id || l.Ids[1] == id) return Config() ? Config()->GetValueBoolean(l.Cle) : true;
    return true;
}

// Q7 and ZELK captions count from 1, the others from 0: index 1 reads 2 on the former and 1 on the
// latter.
std::string TexteEntreeMenu(int32_t aEntree) {
    const bool rx4 = TIndexCarteEstRX4();
    const int32_t n = IndexEntreeDiff(aEntree, rx4);
    if (TIndexCarteEstQ7OuQ7B()) return MsgSurCapteur() + std::to_string(n + 1);
    if (TIndexCarteEstZELK()) return MsgSurEntree() + std::to_string(n + 1);
    return MsgSurCanal() + std::to_string(n);
}

// Freeing also clears the pointer, so a later call with false makes a fresh window. Pointers
// obtained before a freeing call must not be kept.
TFicheDetectionCapteur* FicheDetectionCapteur(bool aLiberer) {
    if (aLiberer) {
        delete gFiche;
        gFiche = nullptr;
        return nullptr;
    }
    if (!gFiche) gFiche = new TFicheDetectionCapteur;
    return gFiche;
}

// Unlike FicheDetectionCapteur, this does not create the window: null means there is none at the
// moment.
TFicheDetectionCapteur* FicheDetectionCapteurExistante() { return gFiche; }

TFicheDetectionCapteur::TFicheDetectionCapteur() {
    setObjectName("FicheDetectionCapteur");
    setWindowTitle(Tr("Nouveau(x) capteur(s)..."));
    setWindowFlag(Qt::Tool, true);
    SkinOutils = true;
    CacherALaFermeture = true;
    auto* v = new QVBoxLayout(this);
    bsSkinExPanelCapteurTavomirel = new QGroupBox(Tr("Capteur(s) connecté(s)"), this);
    bsSkinExPanelCapteurTavomirel->setObjectName("bsSkinExPanelCapteurTavomirel");
    auto* p = new QVBoxLayout(bsSkinExPanelCapteurTavomirel);
    ListBoxCapteurTavomirel = new QListWidget(bsSkinExPanelCapteurTavomirel);
    ListBoxCapteurTavomirel->setObjectName("ListBoxCapteurTavomirel");
    // The list only informs; its lines cannot be selected.
    ListBoxCapteurTavomirel->setSelectionMode(QAbstractItemView::NoSelection);
    ListBoxCapteurTavomirel->setIconSize(QSize(16, 16));
    p->addWidget(ListBoxCapteurTavomirel);
    v->addWidget(bsSkinExPanelCapteurTavomirel);
    bsSkinButton1 = new QPushButton(Tr("OK"), this);
    bsSkinButton1->setObjectName("bsSkinButton1");
    v->addWidget(bsSkinButton1, 0, Qt::AlignHCenter);
    connect(bsSkinButton1, &QPushButton::clicked, this, [this] { close(); });
    // The calibration flags of the two families start cleared with the window. AnalyserDetection
    // reads them without resetting them, so they carry over from one detection to the next.
    ModeEtalonnageVIRELMO.fill(false);
    ModeEtalonnageBOLRIN.fill(false);
    resize(320, 260);
    Clear();
}

TFicheDetectionCapteur::~TFicheDetectionCapteur() {
    // The actions have the "&Edition" menu as parent, not this window, so they would stay in the
    // menu if they were not withdrawn here.
    RetireEntrees();
    if (gFiche == this) gFiche = nullptr;
}

QMenu* TFicheDetectionCapteur::MenuEdition() {
    TFicheMainBase* m = TFicheMainBase::Instance();
    TMenuPrincipal* menu = m ? m->MenuPrincipal() : nullptr;
    return menu ? menu->Menu("&Edition") : nullptr;
}

// Goes through the menu position that the last detection stored for the pair; -1 means there is no
// such entry. The position is checked against the current number of actions, and it stays right
// only while nothing is inserted or removed before it.
void RenommeEntreeEtalonnagePH(int32_t aEntree, const std::string& aIntitule) {
    const int32_t p = IndexEntreeDiff(aEntree);
    if (p < 0 || p > 3) return;
    const int32_t index = IndexMenuEtalonnagePH[static_cast<size_t>(p)];
    TFicheMainBase* m = TFicheMainBase::Instance();
    TMenuPrincipal* menu = m ? m->MenuPrincipal() : nullptr;
    QMenu* edition = menu ? menu->Menu("&Edition") : nullptr;
    if (!edition || index < 0 || index >= edition->actions().size()) return;
    edition->actions().at(index)->setText(QString::fromStdString(aIntitule + TexteEntreeMenu(aEntree)));
}

std::vector<QAction*> TFicheDetectionCapteur::EntreesEtalonnage() const {
    std::vector<QAction*> r;
    // A QPointer turns null when its action is destroyed elsewhere, for example with the menu;
    // such entries are skipped.
    for (const QPointer<QAction>& a : FEntrees)
        if (a) r.push_back(a);
    return r;
}

void TFicheDetectionCapteur::RetireEntrees() {
    // The entry being clicked may be the one removed: it goes once its click is over.
    for (QPointer<QAction>& a : FEntrees)
        if (a) {
            // The action leaves the menu at once, though its deletion is deferred, so positions
            // taken for the next entries do not count it.
            if (QMenu* m = MenuEdition()) m->removeAction(a);
            a->deleteLater();
        }
    FEntrees.clear();
}

void TFicheDetectionCapteur::Execute(const std::string& aListeIDFCapteur) {
    TFicheMainBase* m = TFicheMainBase::Instance();
    if (m && m->fFermetureEnCours) return;
    FicheDetectionCapteur(false)->AnalyserDetection(aListeIDFCapteur);
    // The analysis can run modal windows, during which closing may have begun, hence the second
    // test.
    if (m && m->fFermetureEnCours) return;
    if (AvecCarte())
        if (TFrameAcquisition* f = Panneau()) f->GereTrioPourCalculTeOuTempsTotal(nullptr);
}

// The text is the flag lines, a '/', then the identifier lines; line k of each part describes
// input k. The work goes in a fixed order: clear the old results, treat each input, refresh the
// display, then run the queued calibrations.
void TFicheDetectionCapteur::AnalyserDetection(const std::string& aTexte) {
    if (!AvecCarte()) return;
    const size_t barre = aTexte.find('/');
    const std::vector<std::string> flags = Lignes(aTexte.substr(0, barre));
    // Without a '/' there are no identifiers: the loop does not run, but the old entries and list
    // are still cleared.
    const std::vector<std::string> ids =
        barre == std::string::npos ? std::vector<std::string>() : Lignes(aTexte.substr(barre + 1));
    FListeCompleteCapteur = barre == std::string::npos ? std::string() : aTexte.substr(barre + 1);

    ComPtr<ICapteurs> capteurs = Capteurs();
    ListBoxCapteurTavomirel->clear();

    // Entries and stored positions go together: a position left from the previous detection would
    // point at some other action of the menu.
    RetireEntrees();
    IndexMenuEtalonnagePH.fill(-1);
    NbCapteursAvecBoiteSpe = 0;
    FEtalonnageAuto.fill(false);
    FEtalonnages.clear();

    TFicheMainBase* principale = TFicheMainBase::Instance();
    IManagerAcquisition* manager = outilscarte::Manager();
    TConfiguration_Fonction_Reseau* r = Config();
    const bool pciOuRx4 = TIndexCarteEstPCI() || TIndexCarteEstRX4();
    bool rafraichir = false, calibrageGraphe = false, nerf = false;
    // The modal windows below run the events: the main window may close, and free this one, meanwhile.
    const QPointer<TFicheDetectionCapteur> vivante(this);
    // Captures the guarded pointer and not this, so it can still be called after the window is
    // destroyed. It has to be called after each modal step, before any member is touched.
    const auto interrompue = [&vivante] {
        const TFicheMainBase* m = TFicheMainBase::Instance();
        return !vivante || (m && m->fFermetureEnCours);
    };

    // At most 16 inputs are treated. Several per-input arrays hold only 8 entries, which is why i
    // < 8 is tested before they are indexed.
    const int32_t nombre = static_cast<int32_t>(std::min<size_t>(ids.size(), 16));
    for (int32_t i = 0; i < nombre; ++i) {
        const size_t k = static_cast<size_t>(i);
        // An input with an identifier but no flag line is read as flags 0.
        const TFlagCapteur F(static_cast<uint32_t>(k < flags.size() ? Nombre(flags[k]) : 0));
        const int32_t id = static_cast<int32_t>(Nombre(ids[k]));
        ComPtr<ICapteur> S;
        if (capteurs) OleCheck(capteurs->RetrouveCapteurMateriel(id, WB_FALSE, S.Put()));
        // A changed input is either new or removed, not both. An unchanged one is neither, yet it
        // still gets its list line and menu entry below.
        bool nouveau = F.Changement() && F.CapteurTavomirel();
        const bool retire = F.Changement() && !F.CapteurTavomirel();
        const bool utilisateur = F.CapteurUser();
        const bool inconnu = !S && !utilisateur;
        bool virtuel = false;
        if (!utilisateur) {
            // Identifier -1 is virtual by itself, with no sensor to ask; for other known sensors
            // the sensor object says so.
            if (id == -1) {
                virtuel = true;
            } else if (!inconnu) {
                WordBool v = WB_FALSE;
                OleCheck(S->Get_virtuel(&v));
                virtuel = v != WB_FALSE;
            }
        }
        // Identifier 0 means nothing is plugged in, and a virtual sensor does not count as
        // present; a user sensor does whatever its identifier.
        bool present = (id != 0 && !virtuel) || utilisateur;
        int32_t paire = 0;
        if (pciOuRx4) {
            // On these cards input i is paired with the one 4 further: 1 goes with 5, and 5 with
            // 1. The pair's identifier is used below so that a channel stays in use while the
            // other input still has a sensor.
            const size_t autre = static_cast<size_t>(i < 4 ? i + 4 : i - 4);
            if (autre < ids.size()) paire = static_cast<int32_t>(Nombre(ids[autre]));
        }
        const int32_t idS = IdMateriel(S.Get());

        if (retire && manager) OleCheck(manager->Set_NomPourXY(i, ""));
        if (nouveau || retire) {
            // With no sensor found this is false, so the same call sets the mode for a
            // conductimeter and clears it for anything else.
            const bool krz = S && (idS == 801 || idS == 1057 || idS == 288 || idS == 544);
            const int32_t idx = IndexEntreeDiff(i);
            if (manager && idx >= 0 && idx < 4) OleCheck(manager->Set_ModeKRZ(idx, krz ? WB_TRUE : WB_FALSE));
            EffaceModeKRZCarte(i);
        }
        // On the paired cards a removed sensor puts the input back on range 0, and a new one
        // selects range 1 below.
        if (retire && pciOuRx4) RegleCalibre(i, 0);
        if (nouveau && present) {
            if (pciOuRx4) RegleCalibre(i, 1);
            bool marque = S ? BoiteEtalonnageAutomatique(idS) : false;
            if (S) {
                TChoixMode famille;
                bool change = false;
                if (FamilleModeCapteur(idS, famille)) {
                    // For these two families, an input already in calibration mode is marked for
                    // calibration without asking for the mode again; otherwise the choice is
                    // offered.
                    if (famille == TChoixMode::VIRELMO || famille == TChoixMode::Bolrin) {
                        const bool etalonnage = i < 8 && (famille == TChoixMode::VIRELMO ? ModeEtalonnageVIRELMO[k]
                                                                                         : ModeEtalonnageBOLRIN[k]);
                        marque = marque || etalonnage;
                        if (!etalonnage) change = ChoixModeCapteur(famille, i, marque);
                    } else {
                        change = ChoixModeCapteur(famille, i, false);
                    }
                }
                // The mode choice may have run events, so this test comes before any member is
                // written.
                if (interrompue()) return;
                // After a mode change the input counts as neither new nor present for the rest of
                // this pass: no list line, menu entry, queued calibration or channel update
                // follows from it.
                if (change) present = nouveau = false;
            }
            if (i < 8) FEtalonnageAuto[k] = marque;
            if (r && r->FDEFINE_Nerf && S && (idS == 298 || idS == 1592)) nerf = true;
            if (S && idS == 300) {
                TQuestionneur::Informe(TTypeDialogue::Information, MsgReglageBancDeChute());
                if (interrompue()) return;
            }
            if (S && nouveau) {
                const std::string g = GuidTexte(S.Get());
                // These three sensors are left out of the calibration at plug-in; the test for a
                // menu entry below does not depend on it.
                if (g != "{D1B8888F-1A56-47FA-8B6C-81B43B971F7E}" && g != "{F8D98B01-A963-459A-AE0C-106D315AAEEF}" &&
                    g != "{C9AD183C-AA66-429F-A72D-6C9E0656D7FB}")
                    FEtalonnages.push_back(TEtalonnage{S, idS > 512, i});
            }
        }
        // Applies to unchanged sensors too, because the entries of the whole menu were withdrawn
        // at the start of the pass.
        if (present && S && !utilisateur && TGestionEtalonnage::AvecFicheDediee(GuidTexte(S.Get()))) {
            if (QMenu* menu = MenuEdition()) {
                std::string titre;
                // The CO2 caption wins over the sensor's own; otherwise the menu caption is used,
                // or the sensor's name when that is empty.
                if ((idS == 304 || idS == 1076) && ModeCO2(i)) {
                    titre = i18n::_("CO2 dissous");
                } else {
                    OleCheck(S->Get_IntituleMenu(&titre));
                    if (titre.empty()) OleCheck(S->Get_Nom(&titre));
                }
                titre += TexteEntreeMenu(i);
                auto* a = new QAction(QString::fromStdString(titre), menu);
                // Input 3 gives "3#{...}" with the sensor's GUID. EtalonnageClick splits at the
                // '#', so both sides must keep this form.
                const QString hint = QString::number(i) + "#" + QString::fromStdString(GuidTexte(S.Get()));
                a->setToolTip(hint);
                a->setStatusTip(hint);
                menu->addAction(a);
                connect(a, &QAction::triggered, this, [this, a] { ExecuteRapporte([this, a] { EtalonnageClick(a); }); });
                FEntrees.emplace_back(a);
                ++NbCapteursAvecBoiteSpe;
                if (idS == 304 || idS == 820 || idS == 1076) {
                    const int32_t p = IndexEntreeDiff(i);
                    // Taken right after the action is appended; RenommeEntreeEtalonnagePH finds
                    // the entry again by this position.
                    if (p >= 0 && p < 4) IndexMenuEtalonnagePH[static_cast<size_t>(p)] = menu->actions().indexOf(a);
                }
            }
        }
        if (present && !virtuel) {
            QString texte;
            if (inconnu) {
                texte = QString::fromStdString(MsgCapteurInconnu() + ids[k]);
            } else if (utilisateur) {
                ComPtr<ICapteur> u;
                std::string nom;
                // User sensors are numbered from 65536 in the text: 65538 asks for item 2 of the
                // list. A lower number leaves the name empty.
                if (capteurs && id >= 65536) OleCheck(capteurs->Get_CapteurListe(id - 65536, 2, -1, u.Put()));
                if (u) OleCheck(u->Get_Nom(&nom));
                texte = QString::fromStdString(nom);
            } else {
                std::string nom;
                // S is set here, since the unknown and user cases have been dealt with above.
                OleCheck(S->Get_Nom(&nom));
                texte = QString::fromStdString(nom);
            }
            auto* item = new QListWidgetItem(texte, ListBoxCapteurTavomirel);
            // 0 marks a newly plugged sensor, -1 one that was already there.
            item->setData(Qt::UserRole, nouveau ? 0 : -1);
            if (nouveau) item->setIcon(IconeNouveau());
        }
        if (nouveau && present) calibrageGraphe = true;
        if ((nouveau || retire) && !utilisateur) {
            if (TFrameAcquisition* f = Panneau())
                if (!principale->fLectureEnCours || id == -1) f->ModifierEtatVoie(i, !virtuel, present || paire != 0, present && !virtuel);
            rafraichir = true;
        }
    }

    if (isVisible()) bsSkinButton1->setFocus();
    // Done once after the loop, when the state of every treated input is known.
    if (rafraichir)
        if (TFrameAcquisition* f = Panneau()) f->ActualiseLesCourbes(false);
    if (calibrageGraphe && Panneau() && principale->ManagerPlanDeTravail())
        principale->ManagerPlanDeTravail()->ModifierCalibrageAuto(1);
    if (principale) principale->LanceMosaiqueAuto();

    // The calibration windows are modal: they follow one another.
    const TTableauEtalonnage etalonnages = FEtalonnages;
    const std::array<bool, 8> marques = FEtalonnageAuto;
    // A calibration needs both a queue entry and the input's mark, so a sensor whose setting is
    // off stays queued but opens nothing.
    for (const TEtalonnage& e : etalonnages)
        if (e.Et_Voie >= 0 && e.Et_Voie < 8 && marques[static_cast<size_t>(e.Et_Voie)]) {
            TGestionEtalonnage::Etalonne(e.Et_Capteur.Get(), e.Et_Voie, false, e.Et_DeuxiemeVoie, -1);
            if (interrompue()) return;
        }

    if (r && r->FDEFINE_Nerf)
        if (TControleAcquisition* c = Controle()) {
            // The mode is left before its availability is withdrawn.
            if (c->EtudeDesNerfActif() && !nerf) c->ModeEtudeDesNerf(false);
            c->SetEtudeDesNerfPossible(nerf);
        }
    // Lets go of the sensor references held by the queue.
    FEtalonnages.clear();
}

// Finds the sensor from the entry's text, offers the mode choice of multi-mode sensors, then opens
// the calibration.
void TFicheDetectionCapteur::EtalonnageClick(QAction* aItem) {
    if (!aItem) return;
    // A new detection may replace the entries: the hint is read first.
    const std::string hint = aItem->toolTip().toStdString();
    const size_t diese = hint.find('#');
    // A tooltip without '#', or with nothing before it, is not one of the detection's and is
    // ignored.
    if (diese == std::string::npos || diese == 0) return;
    const int32_t entree = static_cast<int32_t>(Nombre(hint.substr(0, diese)));
    const std::string guid = hint.substr(diese + 1);
    if (AvecCarte())
        if (IManagerAcquisition* m = outilscarte::Manager()) OleCheck(m->ChercheCapteur());
    int32_t id = 0;
    // Read after the search just above, so it is the input's present identifier and not the one of
    // the time the entry was made; 0 ends the click.
    if (ComPtr<IEntrees> e = outilscarte::Entree(entree)) OleCheck(e->Get_idFCapteur(&id));
    if (id == 0) return;
    TChoixMode famille;
    if (FamilleModeCapteur(id, famille)) {
        const bool marque = famille == TChoixMode::VIRELMO || famille == TChoixMode::Bolrin;
        const bool change = ChoixModeCapteur(famille, entree, marque);
        // A changed mode ends the click without a calibration.
        if (change) return;
        if (famille == TChoixMode::KIVO) {
            int32_t apres = 0;
            // The identifier is read again after the mode choice; the curves are redrawn only if
            // it is now 1076.
            if (ComPtr<IEntrees> e = outilscarte::Entree(entree)) OleCheck(e->Get_idFCapteur(&apres));
            if (apres == 1076)
                if (TFrameAcquisition* f = Panneau()) f->ActualiseLesCourbes(false);
        }
    }
    ComPtr<ICapteurs> capteurs = Capteurs();
    ComPtr<ICapteur> S;
    // The lookup uses the GUID kept in the entry, not the identifier just read.
    if (capteurs) OleCheck(capteurs->RetrouveCapteurEx(TFctGuid::StringToGuidSecurise(guid), S.Put()));
    if (S) TGestionEtalonnage::Etalonne(S.Get(), entree, false, IdMateriel(S.Get()) > 512, -1);
}
