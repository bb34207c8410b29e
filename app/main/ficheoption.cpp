/*
 * Shows the program's options on pages chosen from a category list, and writes them back on "OK".
 * The constructor builds the pages, makes check boxes out of the declared option keys and removes
 * the categories that do not apply. Each showing notes the current card and skin, then OptionToIHM
 * copies the configuration into the controls; Confirme copies them back, saves, and has the main
 * window apply the result. The card choice is the exception: it is written as soon as it is made,
 * and done restores the former one on cancel. FStopEvent keeps program-made changes from acting
 * like the user's.
 */
#include "app/main/ficheoption.h"

#include "app/acquisition/outilscarte.h"
#include "app/main/changementcarte.h"
#include "app/main/controleacquisition.h"
#include "app/main/fichemainbase.h"
#include "app/main/gestionfiche.h"
#include "app/main/icone.h"
#include "app/main/questionneur.h"
#include "app/main/textesskin.h"
#include "core/base/configuration/fonctionsoft.h"
#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/marquetexte.h"
#include "core/program/cartes.h"
#include "core/program/configurations.h"
#include "core/program/dossiers/fichierskin.h"
#include "core/program/lignecommande.h"
#include "shared/acquisition.h"
#include "shared/safecall.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace {

QString Tr(const char* t) { return QString::fromStdString(i18n::_(t)); }

// The categories of the declared keys that each page holds.
const std::vector<std::string> CategoriesTraitements = {N_("Traitement simple"), N_("Traitement avancée"), N_("Traitement bio"),
                                                        "Traitements"};
// These lists are compared with the declared category of a key as it stands, before any
// translation.
const std::vector<std::string> CategoriesEnvironnement = {N_("Général"), "Fenêtres", "Fichiers", "Vidéo"};
const std::vector<std::string> CategoriesAcquisition = {"Acquisition"};

// The order must match the order in which the constructor adds the pages to the stack, since these
// values serve as page numbers; NomsCategories and AidesPages are indexed by them too.
enum TPage { PageAcq, PageApp, PageNot, PageRes, PageSup, PageIco, PageEnv, PageTrai, PageLang, NbPages };

const char* const NomsCategories[NbPages] = {"Acquisition", N_("Apparence"), N_("Notation"), N_("Chemin & Réseau"), N_("Superviseur"),
                                             N_("Icônes"),      "Environnement", "Traitements", "Langue"};
// Zero means that the page gets no help context of its own.
const int AidesPages[NbPages] = {2910, 2940, 2930, 2950, 2960, 0, 0, 0, 0};

// Keys with a control of their own: never a plain option box.
bool CleAControlePropre(int k) {
    // Confirme writes the boxes after the dedicated controls, so a plain box for one of these keys
    // would overwrite the value just taken from its own control.
    switch (k) {
    case Fct_UnitesAutomatiques:
    case Fct_ArrondirTempsTotal:
    case Fct_ActiveMotDePasse:
    case Fct_ZeroNonSignificatif:
    case Fct_Langue: return true;
    default: return false;
    }
}

// A key whose default is a Boolean (the declarations hold it as "True" or "False").
bool EstBooleen(const TVariantConfig& v) {
    if (v.EstBooleen()) return true;
    // Spaces and letter case do not count: " true " is accepted as a Boolean, "1" is not.
    const QString t = QString::fromStdString(v.Texte()).trimmed();
    return t.compare("True", Qt::CaseInsensitive) == 0 || t.compare("False", Qt::CaseInsensitive) == 0;
}

// Either pointer may be null, so callers test it before use.
TConfiguration_Fonction_Reseau* R() { return Configuration_Fonction_Reseau(); }
TConfiguration_Fonction_Local* L() { return Configuration_Fonction_Local(); }

// The three readers below turn a failed read into a fallback value, so that one bad key does not
// stop the whole window from being filled. Here the fallback is false, shown as an unchecked box.
bool Booleen(TConfiguration_Fonction& c, int k) {
    try {
        return c.GetValueBoolean(k);
    } catch (const std::exception&) {
        return false;
    }
}
// The caller chooses the fallback: an unreadable Fct_SeuilZero, for instance, is shown as 12.
int Entier(TConfiguration_Fonction& c, int k, int defaut) {
    try {
        return c.GetValueInteger(k);
    } catch (const std::exception&) {
        return defaut;
    }
}
std::string Texte(TConfiguration_Fonction& c, int k) {
    try {
        return c.GetValueString(k);
    } catch (const std::exception&) {
        return {};
    }
}

// A folder set in the local configuration wins; when it is empty, or there is no local
// configuration, the application's own folder is used.
std::string DossierSkins() {
    TConfiguration_Fonction_Local* l = L();
    return l && !l->Repertoire_Skin().empty() ? l->Repertoire_Skin() : NomsConfigurations().RepertoireSkin;
}

// Appends the page to the stack, so the order of the calls decides the page numbers. The column is
// handed back through the reference for the caller to fill, and its content is kept at the top.
QWidget* PageAvecColonne(QStackedWidget* pages, QVBoxLayout*& colonne) {
    auto* p = new QWidget(pages);
    colonne = new QVBoxLayout(p);
    colonne->setAlignment(Qt::AlignTop);
    pages->addWidget(p);
    return p;
}

} // namespace

// The table is built once and lives as long as the program, so the returned reference stays valid.
// A key without dependants gets the shared empty list. Only direct dependants are listed, one
// level deep.
const std::vector<int>& TFicheOption::Dependants(int parent) {
    static const std::map<int, std::vector<int>> table = {
        {Fct_CapteurUser, {Fct_CapteurUser_Menu}},
        {Fct_Afficheurs, {Fct_Afficheurs_Marqueurvisible}},
        {Fct_AVI, {Fct_AVI_Analyse, Fct_AVI_AnalyseRelatif, Fct_AVI_AnalyseAutomatique}},
        {Fct_Graphique, {Fct_Graphique_Lineaire, Fct_Graphique_Logarithmique}},
        {Fct_PasaPas, {Fct_PasAPas_Titrage}},
        {Fct_Temporelle, {Fct_Temporelle_Trms, Fct_Temporelle_Periodique}},
        {Fct_Modelisation, {Fct_Modelisation_Graphique, Fct_Modelisation_Estimation}},
        {Fct_FFT, {Fct_FFT_Avancee}},
        {Fct_Synthese,
         {Fct_Synthese_Depuisamplitudeetphase, Fct_Synthese_Depuissinuscosinus, Fct_Synthese_Depuisnouveauspectre,
          Fct_Synthese_Depuisunecourbe}},
    };
    static const std::vector<int> aucun;
    auto it = table.find(parent);
    return it == table.end() ? aucun : it->second;
}

// A skin is a set of three files with the same stem: for "bleu", the skin file itself, "bleu.dia"
// and "bleu.too" must all be present as regular files, otherwise the name is left out.
std::vector<std::string> TFicheOption::ScruteDossierFichier(const std::string& dossier, const std::string& valides,
                                                            bool modeSkin) {
    std::vector<std::string> r;
    std::error_code ec;
    // With the error code given, a missing or unreadable folder yields an iterator already at its
    // end, and the result is an empty list.
    for (const fs::directory_entry& e : fs::directory_iterator(dossier, ec)) {
        const fs::path p = e.path();
        if (p.extension() != ExtensionSkin || !e.is_regular_file(ec)) continue;
        const std::string nom = p.stem().string();
        // Confirme makes the same test before saving, so a name that NomSkinSur would alter is not
        // offered in the first place.
        if (NomSkinSur(nom) != nom) continue;
        fs::path dia = p, too = p;
        dia.replace_extension(".dia");
        too.replace_extension(".too");
        if (!fs::is_regular_file(dia, ec) || !fs::is_regular_file(too, ec)) continue;
        // In skin mode the list of valid names is not consulted; otherwise the name must also pass
        // EstSkinValide.
        if (modeSkin || EstSkinValide(nom, valides)) r.push_back(nom);
    }
    // A directory is read in no particular order; sorting gives the combo a stable one.
    std::sort(r.begin(), r.end());
    return r;
}

TFicheOption::TFicheOption() {
    // Stays true until the last line of the constructor, so the handlers that test it, for the
    // card and for the password group, neither write nor ask anything while the controls are being
    // set up.
    FStopEvent = true;
    setObjectName("FicheOption");
    setWindowTitle(Tr("Options..."));
    setProperty("AideContexte", 2900);
    auto* racine = new QVBoxLayout(this);
    auto* corps = new QHBoxLayout;
    bsSkinListBoxCategorie = new QListWidget(this);
    bsSkinListBoxCategorie->setObjectName("bsSkinListBoxCategorie");
    bsSkinListBoxCategorie->setFixedWidth(150);
    Pages = new QStackedWidget(this);
    corps->addWidget(bsSkinListBoxCategorie);
    corps->addWidget(Pages, 1);
    racine->addLayout(corps, 1);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    BoutonOK = new QPushButton(Tr("OK"), this);
    BoutonOK->setObjectName("BoutonOK");
    BoutonAnnuler = new QPushButton(Tr("Annuler"), this);
    BoutonAnnuler->setObjectName("BoutonAnnuler");
    boutons->addWidget(BoutonOK);
    boutons->addWidget(BoutonAnnuler);
    racine->addLayout(boutons);
    // Both buttons end in done, which applies the options or puts the former card back.
    connect(BoutonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BoutonAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    // One slot per key, null where the key has no box. It must have its full size before
    // ConstruitCasesOption and TraiterClickCaseOption index it.
    FlisteCaseOption.assign(static_cast<size_t>(NbTypeFonction), nullptr);

    QVBoxLayout* c = nullptr;
    auto nomme = [](QWidget* w, const char* nom) {
        w->setObjectName(nom);
        return w;
    };
    // Acquisition.
    QWidget* acq = PageAvecColonne(Pages, c);
    auto* interface = new QGroupBox(Tr("Interface"), acq);
    interface->setFixedHeight(110);
    auto* gi = new QVBoxLayout(interface);
    bsSkinComboBoxInterface = new QComboBox(interface);
    nomme(bsSkinComboBoxInterface, "bsSkinComboBoxInterface");
    CaseAutoDetection = new QCheckBox(Tr("Auto-détection"), interface);
    nomme(CaseAutoDetection, "CaseAutoDetection");
    LabelNumSerie = new QLabel(interface);
    LabelDateEtalonnage = new QLabel(interface);
    LabelFirmware = new QLabel(interface);
    auto* ligne = new QHBoxLayout;
    ligne->addWidget(bsSkinComboBoxInterface);
    ligne->addWidget(CaseAutoDetection);
    gi->addLayout(ligne);
    auto* infos = new QHBoxLayout;
    infos->addWidget(LabelNumSerie);
    infos->addWidget(LabelDateEtalonnage);
    infos->addWidget(LabelFirmware);
    gi->addLayout(infos);
    c->addWidget(interface);
    // It has no layout because ConstruitCasesOption sets the geometry of the boxes by hand, and a
    // layout would move them.
    auto* casesAcq = new QWidget(acq);
    c->addWidget(casesAcq, 1);
    // Appearance.
    QWidget* app = PageAvecColonne(Pages, c);
    ComboSkin = new QComboBox(app);
    nomme(ComboSkin, "ComboSkin");
    ApercuSkin = new QFrame(app);
    ApercuSkin->setObjectName("ApercuSkin");
    ApercuSkin->setMinimumSize(200, 120);
    ApercuSkin->setFrameShape(QFrame::StyledPanel);
    FenetreApercu = CreerApercuSkin(ApercuSkin, QString());
    // Large enough to show the miniature's inputs panel whole.
    if (const QWidget* e = FenetreApercu->findChild<QWidget*>("PanelEntreeApercu")) {
        // Brings the panel's rectangle into the frame's coordinates. Adding the miniature's own
        // offset then leaves the same margin on the far side: with the miniature at x 10 and the
        // panel's last pixel at 249, the width needed is 249 + 1 + 10 = 260. A smaller result
        // keeps the minimum of 200 by 120.
        const QRect g = e->geometry().translated(FenetreApercu->pos());
        ApercuSkin->setMinimumSize(
            std::max(ApercuSkin->minimumWidth(), g.right() + 1 + FenetreApercu->x()),
            std::max(ApercuSkin->minimumHeight(), g.bottom() + 1 + FenetreApercu->y()));
    }
    ComboStyle = new QComboBox(app);
    nomme(ComboStyle, "ComboStyle");
    // The position in this list is the value stored under Fct_StyleDefaut, so inserting or moving
    // an entry would change the meaning of styles already saved.
    for (const char* s : {N_("Trait continu"), N_("Trait avec gros points"), "Trait avec croix", N_("Gros points"), "Croix", "Points",
                          N_("Histogrammes"), N_("Paliers"), N_("Spectres"), N_("Paliers reliés")})
        ComboStyle->addItem(Tr(s));
    c->addWidget(new QLabel(Tr("Skin"), app));
    c->addWidget(ComboSkin);
    c->addWidget(ApercuSkin);
    c->addWidget(new QLabel(Tr("Style des courbes"), app));
    c->addWidget(ComboStyle);
    // Notation.
    QWidget* nota = PageAvecColonne(Pages, c);
    auto* type = new QGroupBox(Tr("Type de notation"), nota);
    auto* gt = new QVBoxLayout(type);
    RadioIngenieur = new QRadioButton(Tr("Notation Ingénieur"), type);
    nomme(RadioIngenieur, "RadioIngenieur");
    RadioIntelligente = new QRadioButton(Tr("Notation Ingénieur Intelligente"), type);
    nomme(RadioIntelligente, "RadioIntelligente");
    gt->addWidget(RadioIngenieur);
    gt->addWidget(RadioIntelligente);
    c->addWidget(type);
    LabelChiffresSignificatifs = new QLabel(Tr("Nombre de chiffres significatifs"), nota);
    SpinChiffresSignificatifs = new QSpinBox(nota);
    nomme(SpinChiffresSignificatifs, "SpinChiffresSignificatifs");
    // A spin box brings a value outside its range to the nearest bound, so a stored 2 would be
    // shown, and then saved, as 3.
    SpinChiffresSignificatifs->setRange(3, 10);
    LabelChiffresApresVirgule = new QLabel(Tr("Nombre de chiffres après la virgule"), nota);
    SpinChiffresApresVirgule = new QSpinBox(nota);
    nomme(SpinChiffresApresVirgule, "SpinChiffresApresVirgule");
    SpinChiffresApresVirgule->setRange(2, 10);
    SpinSeuilZero = new QSpinBox(nota);
    nomme(SpinSeuilZero, "SpinSeuilZero");
    SpinSeuilZero->setRange(3, 25);
    LabelSeuilZero = new QLabel(nota);
    CaseUnitesAuto = new QCheckBox(Tr("Gérer automatiquement les unités "), nota);
    nomme(CaseUnitesAuto, "CaseUnitesAuto");
    CaseArrondirTempsTotal =
        new QCheckBox(Tr("Arrondir l'affichage du champ ") + "\"" + Tr("Temps Total") + "\"", nota);
    nomme(CaseArrondirTempsTotal, "CaseArrondirTempsTotal");
    // The list's type is spelled out because labels and spin boxes are different pointer types,
    // from which no common type can be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{LabelChiffresSignificatifs, SpinChiffresSignificatifs,
                                                      LabelChiffresApresVirgule, SpinChiffresApresVirgule})
        c->addWidget(w);
    auto* zero = new QHBoxLayout;
    zero->addWidget(new QLabel(Tr("Seuil du Zéro :"), nota));
    zero->addWidget(SpinSeuilZero);
    zero->addWidget(LabelSeuilZero);
    c->addLayout(zero);
    c->addWidget(CaseUnitesAuto);
    c->addWidget(CaseArrondirTempsTotal);
    // Paths and network.
    QWidget* res = PageAvecColonne(Pages, c);
    EditCheminTravail = new QLineEdit(res);
    nomme(EditCheminTravail, "EditCheminTravail");
    LabelCheminVideo = new QLabel(Tr("Répertoire vidéo :"), res);
    EditCheminVideo = new QLineEdit(res);
    nomme(EditCheminVideo, "EditCheminVideo");
    auto* recup = new QGroupBox(Tr("Récupération au démarrage "), res);
    auto* gr = new QVBoxLayout(recup);
    EditCheminReseau = new QLineEdit(recup);
    nomme(EditCheminReseau, "EditCheminReseau");
    CaseFichiersReseau = new QCheckBox(Tr("Récupérer les fichiers capteurs et unités"), recup);
    nomme(CaseFichiersReseau, "CaseFichiersReseau");
    CaseOptionsReseau = new QCheckBox(Tr("Récupérer les options"), recup);
    nomme(CaseOptionsReseau, "CaseOptionsReseau");
    gr->addWidget(EditCheminReseau);
    gr->addWidget(CaseFichiersReseau);
    gr->addWidget(CaseOptionsReseau);
    c->addWidget(new QLabel(Tr("Répertoire de travail :"), res));
    c->addWidget(EditCheminTravail);
    c->addWidget(LabelCheminVideo);
    c->addWidget(EditCheminVideo);
    c->addWidget(recup);
    // Supervisor.
    QWidget* sup = PageAvecColonne(Pages, c);
    ListeProfils = new QListWidget(sup);
    nomme(ListeProfils, "ListeProfils");
    LabelConfigActuelle = new QLabel(sup);
    c->addWidget(ListeProfils);
    auto* comptes = new QHBoxLayout;
    // The position of a button is the action number passed to TraiterActionCompte, so both arrays
    // and the cases of its switch must keep the same order.
    const char* const nomsComptes[] = {N_("Créer"), N_("Renommer"), "Supprimer", N_("Sélectionner")};
    const char* const objetsComptes[] = {"BoutonCreer", "BoutonRenommer", "BoutonSupprimer", "BoutonSelectionner"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(Tr(nomsComptes[i]), sup);
        b->setObjectName(objetsComptes[i]);
        connect(b, &QPushButton::clicked, this, [this, i] { TraiterActionCompte(i); });
        comptes->addWidget(b);
    }
    c->addLayout(comptes);
    c->addWidget(LabelConfigActuelle);
    BoutonCapteurs = new QPushButton(Tr("Gestion des capteurs"), sup);
    nomme(BoutonCapteurs, "BoutonCapteurs");
    BoutonUnites = new QPushButton(Tr("Gestion des unités"), sup);
    nomme(BoutonUnites, "BoutonUnites");
    c->addWidget(BoutonCapteurs);
    c->addWidget(BoutonUnites);
    GroupeMotDePasse = new QGroupBox(Tr("Activer la sécurité des options par mot de passe"), sup);
    nomme(GroupeMotDePasse, "GroupeMotDePasse");
    // The group's own check box is the control for Fct_ActiveMotDePasse; ticking it by hand leads
    // to MotDePasseGroupe.
    GroupeMotDePasse->setCheckable(true);
    auto* gm = new QVBoxLayout(GroupeMotDePasse);
    BoutonModifierMotDePasse = new QPushButton(Tr("Modifier le mot de passe"), GroupeMotDePasse);
    nomme(BoutonModifierMotDePasse, "BoutonModifierMotDePasse");
    gm->addWidget(BoutonModifierMotDePasse);
    c->addWidget(GroupeMotDePasse);
    // Icons (the icon bar's buttons).
    QWidget* ico = PageAvecColonne(Pages, c);
    ListeIcones = new QListWidget(ico);
    nomme(ListeIcones, "ListeIcones");
    c->addWidget(ListeIcones);
    // Environment and processing: option boxes.
    QWidget* env = new QWidget(Pages);
    Pages->addWidget(env);
    QWidget* trai = new QWidget(Pages);
    Pages->addWidget(trai);
    // Language.
    QWidget* lang = PageAvecColonne(Pages, c);
    auto* choix = new QGroupBox(Tr("Choix de la langue"), lang);
    auto* gl = new QVBoxLayout(choix);
    RadioFrancais = new QRadioButton("Français", choix);
    nomme(RadioFrancais, "RadioFrancais");
    RadioAnglais = new QRadioButton("English", choix);
    nomme(RadioAnglais, "RadioAnglais");
    RadioArabe = new QRadioButton(Tr("Arabe"), choix);
    nomme(RadioArabe, "RadioArabe");
    gl->addWidget(RadioFrancais);
    gl->addWidget(RadioAnglais);
    gl->addWidget(RadioArabe);
    c->addWidget(choix);
    // The notice is given in three languages and not passed through Tr, so it reads the same
    // whatever language is in use.
    c->addWidget(new QLabel("Le changement de langue n'aura lieu qu'au redémarrage de Pirox", lang));
    c->addWidget(new QLabel("Language will only be changed when Pirox is restarted", lang));
    c->addWidget(new QLabel(QString::fromUtf8("لن يتم تغيير اللغة إلا عند إعادة تشغيل Pirox"), lang));

    // The list's rows and FCorrespondanceIndex are filled together and must stay parallel: entry i
    // holds the page shown by row i, even after categories have been removed.
    for (int i = 0; i < NbPages; ++i) {
        bsSkinListBoxCategorie->addItem(Tr(NomsCategories[i]));
        FCorrespondanceIndex.push_back(i);
        if (AidesPages[i]) Pages->widget(i)->setProperty("AideContexte", AidesPages[i]);
    }
    TConfiguration_Fonction_Reseau* r = R();
    // The list must already be filled, since the category is found by its translated text. Without
    // a network configuration both categories stay.
    if (r && !Booleen(*r, Fct_Langue)) RetireCategorie(Tr("Langue"));
    if (r && !Booleen(*r, Fct_Carte)) RetireCategorie(Tr("Acquisition"));
    // The last argument is the height at which the first box is placed. A key can have only one
    // box, so if two pages could hold it, the earlier call gets it.
    ConstruitCasesOption(trai, CategoriesTraitements, 15);
    ConstruitCasesOption(env, CategoriesEnvironnement, 15);
    ConstruitCasesOption(casesAcq, CategoriesAcquisition, 4);
    // Brings the dependants in line with their parents' initial state. It has to wait until the
    // three calls above have made the boxes, as a parent and its dependants may be on different
    // pages.
    for (int parent : {Fct_AVI, Fct_Modelisation, Fct_PasaPas, Fct_Temporelle, Fct_Graphique, Fct_CapteurUser,
                       Fct_Afficheurs, Fct_Synthese, Fct_FFT})
        TraiterClickCaseOption(parent);
    const bool avi = r && Booleen(*r, Fct_AVI);
    EditCheminVideo->setVisible(avi);
    LabelCheminVideo->setVisible(avi);
    BoutonCapteurs->setVisible(r && r->FDEFINE_Carte && NomsConfigurations().NomApplication != "PiroxVorsa");

    const std::string skins = DossierSkins();
    // FSkins and the combo receive the same names in the same order, so an index found in the one
    // selects the right row of the other in OptionToIHM.
    for (const std::string& s : ScruteDossierFichier(skins, SkinsValides(), ModeSkin()))
        FSkins << QString::fromStdString(s);
    ComboSkin->addItems(FSkins);
    // The authorised cards come as one text separated by carriage returns. A row number in this
    // combo is later passed to CarteAutoriseeALaPosition as the card's position, so the order must
    // not be changed here.
    const QStringList cartes = QString::fromStdString(ListeCartesAutorisees()).split('\r', Qt::SkipEmptyParts);
    bsSkinComboBoxInterface->addItems(cartes);
    bsSkinComboBoxInterface->setEnabled(r && Booleen(*r, Fct_Carte_Choix));

    // The row is not the page number once a category has been removed: without "Acquisition", row
    // 0 shows page 1. Row -1, no selection, is ignored.
    connect(bsSkinListBoxCategorie, &QListWidget::currentRowChanged, this, [this](int i) {
        if (i >= 0 && i < static_cast<int>(FCorrespondanceIndex.size()))
            Pages->setCurrentIndex(FCorrespondanceIndex[static_cast<size_t>(i)]);
    });
    // The card type is written at once, without waiting for "OK", and the boxes that depend on the
    // card are shown or hidden accordingly. The test of FStopEvent keeps OptionToIHM from writing
    // it while it fills the combo.
    connect(bsSkinComboBoxInterface, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (FStopEvent || i < 0) return;
        if (TConfiguration_Fonction_Local* l = L()) l->SetValue(FctL_TypeCarte, CarteAutoriseeALaPosition(i));
        VisibiliteParCarte();
    });
    // One connection is enough for the two radio buttons: they exclude each other, so choosing
    // either one toggles this one. Only the spin box of the chosen notation is left visible.
    connect(RadioIngenieur, &QRadioButton::toggled, this, [this](bool) {
        const bool ingenieur = RadioIngenieur->isChecked();
        LabelChiffresSignificatifs->setVisible(ingenieur);
        SpinChiffresSignificatifs->setVisible(ingenieur);
        LabelChiffresApresVirgule->setVisible(!ingenieur);
        SpinChiffresApresVirgule->setVisible(!ingenieur);
    });
    // Shows the threshold as a power of ten: 12 is displayed as "10E-12".
    connect(SpinSeuilZero, &QSpinBox::valueChanged, this,
            [this](int v) { LabelSeuilZero->setText("10E-" + QString::number(v)); });
    // Only the miniature takes the style sheet, so trying a skin leaves the rest of the program as
    // it is. A skin whose path is not found gives the miniature no style at all.
    connect(ComboSkin, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i < 0) return;
        const std::string chemin = CheminSkinDans(DossierSkins(), ComboSkin->itemText(i).toStdString());
        FenetreApercu->setStyleSheet(chemin.empty() ? QString() : QString::fromStdString(LitFeuilleStyleSkin(chemin)));
    });
    // Without the test, loading a configuration with the password option on would ask the user for
    // a new password.
    connect(GroupeMotDePasse, &QGroupBox::toggled, this, [this](bool coche) {
        if (!FStopEvent) MotDePasseGroupe(coche);
    });
    // A cancelled entry comes back as false, two differing entries as an exception. Both are
    // reported here, since an exception must not pass through a Qt signal.
    connect(BoutonModifierMotDePasse, &QPushButton::clicked, this, [this] {
        try {
            if (!ChangementMotDePasse()) TQuestionneur::Informe(TTypeDialogue::Avertissement, i18n::_("Mot de passe non modifié"));
        } catch (const std::exception& e) {
            TQuestionneur::Informe(TTypeDialogue::Erreur, e.what());
        }
    });
    // The card can be picked by hand only when detection is off and the configuration allows a
    // choice.
    connect(CaseAutoDetection, &QCheckBox::clicked, this, [this] {
        TConfiguration_Fonction_Reseau* rr = R();
        bsSkinComboBoxInterface->setEnabled(!CaseAutoDetection->isChecked() && rr && Booleen(*rr, Fct_Carte_Choix));
    });
    // The window is looked up by its registry number at the moment of the click; when there is
    // none, the button does nothing.
    connect(BoutonUnites, &QPushButton::clicked, this, [] {
        if (TFicheBaseSkin* f = GestionFiche().FicheParIndex(5)) f->exec();
    });
    connect(BoutonCapteurs, &QPushButton::clicked, this, [] {
        if (TFicheBaseSkin* f = GestionFiche().FicheParIndex(0)) f->exec();
    });
    // Done after the connection above, so that the page follows the row: the first remaining
    // category may not be page 0.
    bsSkinListBoxCategorie->setCurrentRow(0);
    resize(640, 460);
    FStopEvent = false;
}

// A password typed but not yet saved is overwritten with zeros before its memory is released.
TFicheOption::~TFicheOption() {
    std::fill(FMotDePasseEnAttente.begin(), FMotDePasseEnAttente.end(), '\0');
}

// Removes the row and its entry in FCorrespondanceIndex together, which keeps the two parallel.
// takeItem hands the item over to the caller, hence the delete. A name that is not in the list
// changes nothing.
void TFicheOption::RetireCategorie(const QString& nom) {
    for (int i = 0; i < bsSkinListBoxCategorie->count(); ++i)
        if (bsSkinListBoxCategorie->item(i)->text() == nom) {
            delete bsSkinListBoxCategorie->takeItem(i);
            FCorrespondanceIndex.erase(FCorrespondanceIndex.begin() + i);
            return;
        }
}

QStringList TFicheOption::Categories() const {
    QStringList r;
    for (int i = 0; i < bsSkinListBoxCategorie->count(); ++i) r << bsSkinListBoxCategorie->item(i)->text();
    return r;
}

// Goes through the declared keys and makes a box on this page for those that are options of the
// given categories, have a Boolean default and have no control of their own. The boxes are stacked
// in the order of the declarations.
void TFicheOption::ConstruitCasesOption(QWidget* page, const std::vector<std::string>& categories, int haut) {
    TConfiguration_Fonction_Reseau* r = R();
    int placees = 0;
    if (r) {
        for (int k = 0; k < r->Fonctions.Count(); ++k) {
            auto* f = r->Fonctions.Item<TFonction_Soft>(k);
            // The range test protects FlisteCaseOption, which is indexed by TypeFonction further
            // down.
            if (!f || !f->EstOption() || f->TypeFonction < 0 || f->TypeFonction >= NbTypeFonction) continue;
            if (std::find(categories.begin(), categories.end(), f->Categorie) == categories.end()) continue;
            if (CleAControlePropre(f->TypeFonction) || !EstBooleen(f->ValeurDefaut)) continue;
            // A reference to the slot itself, so storing the new box through it fills the table. A
            // slot already taken, by a repeated key or by an earlier page, is left alone.
            QCheckBox*& existante = FlisteCaseOption[static_cast<size_t>(f->TypeFonction)];
            if (existante) continue;
            auto* b = new QCheckBox(QString::fromStdString(i18n::_(f->Nom)), page);
            b->setObjectName("CaseOption" + QString::number(f->TypeFonction));
            // Rows are 18 pixels high: from a start of 15, the third box is at 15 + 18 * 2 = 51. A
            // key with a subcategory is indented to 25 instead of 10.
            b->setGeometry(f->SousCategorie.empty() ? 10 : 25, haut + 18 * placees, 350, 18);
            b->setChecked(Booleen(*r, f->TypeFonction));
            const int cle = f->TypeFonction;
            // clicked is emitted for the user's clicks but not for setChecked, so loading the
            // options does not alter the dependants through this handler.
            connect(b, &QCheckBox::clicked, this, [this, cle] { TraiterClickCaseOption(cle); });
            existante = b;
            ++placees;
        }
    }
    // Three boxes from a start of 15 need 15 + 54 + 10 = 79 pixels.
    page->setMinimumHeight(haut + 18 * placees + 10);
    // An empty page loses its category. The boxes of the acquisition page sit in an inner widget
    // that is not itself in the stack, so its index is -1 and that category stays.
    if (placees == 0) {
        const int index = Pages->indexOf(page);
        if (index == PageEnv) RetireCategorie(Tr("Environnement"));
        if (index == PageTrai) RetireCategorie(Tr("Traitements"));
    }
}

// Makes the dependants follow their parent: unticking Fct_AVI disables and clears its three boxes,
// ticking it again enables and ticks them.
void TFicheOption::TraiterClickCaseOption(int cle) {
    if (cle < 0 || cle >= NbTypeFonction) return;
    QCheckBox* parent = FlisteCaseOption[static_cast<size_t>(cle)];
    if (!parent) return;
    TConfiguration_Fonction_Reseau* r = R();
    const bool bio = r && r->FDEFINE_BIO;
    for (int d : Dependants(cle)) {
        QCheckBox* b = FlisteCaseOption[static_cast<size_t>(d)];
        // A dependant already in the right state is skipped, so what the user has chosen among
        // enabled dependants is not reset.
        if (!b || b->isEnabled() == parent->isChecked()) continue;
        b->setEnabled(parent->isChecked());
        if (b->isEnabled())
            b->setChecked(!(bio && d == Fct_PasAPas_Titrage));
        else
            b->setChecked(false);
    }
}

// Shows the option boxes that suit the card selected in the combo. With IC_KaltoQ7, for example,
// the Fct_Modedifferentiel and Fct_Logique boxes disappear and Fct_Wattmetre appears. Hiding a box
// does not change its tick, and Confirme still saves it.
void TFicheOption::VisibiliteParCarte() {
    const int k = CarteAutoriseeALaPosition(bsSkinComboBoxInterface->currentIndex());
    auto montre = [this](int cle, bool v) {
        // A key may have no box, if it is not declared as an option for example; it is then passed
        // over.
        if (QCheckBox* b = FlisteCaseOption[static_cast<size_t>(cle)]) b->setVisible(v);
    };
    montre(Fct_Modedifferentiel, k != IC_KaltoZELK && k != IC_KaltoQ7 && k != IC_KaltoQ7B);
    montre(Fct_Logique, k != IC_KaltoQ7 && k != IC_KaltoQ7B);
    montre(Fct_Wattmetre, k == IC_KaltoQ7);
    montre(Fct_FrequenceMetre, k == IC_KaltoRX4);
    montre(Fct_PreTriger, k != IC_KaltoPCI && k != IC_KaltoZELK);
}

void TFicheOption::OptionToIHM() {
    // The caller's value is put back at the end, because this is called both from showEvent and
    // from an account change.
    const bool stop = FStopEvent;
    FStopEvent = true;
    TConfiguration_Fonction_Reseau* r = R();
    TConfiguration_Fonction_Local* l = L();
    if (r) {
        ListeProfils->clear();
        // The rows follow the configuration's list of accounts, and TraiterActionCompte uses the
        // row number as the account's index.
        ListeProfils->addItems(QString::fromStdString(r->ListeCompteText()).split("\r\n", Qt::SkipEmptyParts));
        LabelConfigActuelle->setText(Tr("Configuration actuelle : ") + "\"" + QString::fromStdString(r->CompteActu()) +
                                     "\"");
        // A saved skin that is no longer offered falls back to the first one; with no skin at all
        // the combo has no selection.
        const int skin = FSkins.indexOf(QString::fromStdString(Texte(*r, Fct_NomSkin)));
        ComboSkin->setCurrentIndex(skin < 0 ? (FSkins.isEmpty() ? -1 : 0) : skin);
        EditCheminTravail->setText(QString::fromStdString(Texte(*r, Fct_CheminTravail)));
        EditCheminVideo->setText(QString::fromStdString(Texte(*r, Fct_CheminImages)));
        const bool choix = Booleen(*r, Fct_Carte_Choix);
        CaseAutoDetection->setVisible(choix);
        CaseAutoDetection->setChecked(l && Booleen(*l, FctL_SuiviUSB) && choix);
        CaseArrondirTempsTotal->setChecked(Booleen(*r, Fct_ArrondirTempsTotal));
        (Entier(*r, Fct_TypeNotation, 0) == 1 ? RadioIntelligente : RadioIngenieur)->setChecked(true);
        SpinChiffresSignificatifs->setValue(Entier(*r, Fct_NombreChiffresIngenieur, 3));
        SpinChiffresApresVirgule->setValue(Entier(*r, Fct_NombreChiffresApresVirguleIngenieurIntelligente, 3));
        GroupeMotDePasse->setChecked(Booleen(*r, Fct_ActiveMotDePasse));
        CaseUnitesAuto->setChecked(Booleen(*r, Fct_UnitesAutomatiques));
        SpinSeuilZero->setValue(Entier(*r, Fct_SeuilZero, 12));
        // Keeps a stored number within the ten styles: 12 selects the last one, index 9, and a
        // negative number the first.
        ComboStyle->setCurrentIndex(std::clamp(Entier(*r, Fct_StyleDefaut, 0), 0, ComboStyle->count() - 1));
        for (int k = 0; k < NbTypeFonction; ++k)
            if (QCheckBox* b = FlisteCaseOption[static_cast<size_t>(k)]) b->setChecked(Booleen(*r, k));
        // The icon states are rebuilt from their saved text. A row is translated by
        // IndexToIndexInhibe here and again in Confirme, so the rows must stay in the order of
        // NomDesBouton.
        FIcone = std::make_unique<TIcone>(Texte(*r, Fct_ChoixIcones));
        ListeIcones->clear();
        const QStringList noms = QString::fromStdString(FIcone->NomDesBouton()).split("\r\n", Qt::SkipEmptyParts);
        for (int i = 0; i < noms.size(); ++i) {
            auto* item = new QListWidgetItem(noms[i], ListeIcones);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(FIcone->GetEtat(FIcone->IndexToIndexInhibe(i)) ? Qt::Checked : Qt::Unchecked);
        }
    }
    // AncienNumInterface must have been set beforehand, which showEvent does. FStopEvent is still
    // raised, so selecting the row does not write the card type, and VisibiliteParCarte has to be
    // called explicitly.
    bsSkinComboBoxInterface->setCurrentIndex(AncienNumInterface);
    VisibiliteParCarte();
    if (l) {
        EditCheminReseau->setText(QString::fromStdString(Texte(*l, FctL_RepertoirePartage)));
        CaseFichiersReseau->setChecked(Booleen(*l, FctL_FichiersPartages));
        CaseOptionsReseau->setChecked(Booleen(*l, FctL_OptionsProf));
    }
    // Reloading the options also abandons a new password that was waiting for "OK"; its characters
    // are zeroed before the string is emptied.
    FMotDePasseChange = false;
    std::fill(FMotDePasseEnAttente.begin(), FMotDePasseEnAttente.end(), '\0');
    FMotDePasseEnAttente.clear();
    // The language comes from TI18N and not from the configuration objects; a code that is neither
    // English nor Arabic selects French.
    const int langue = TI18N::CodeLangue();
    (langue == TI18N::CodeAnglais ? RadioAnglais : langue == TI18N::CodeArabe ? RadioArabe : RadioFrancais)
        ->setChecked(true);
    // A control set to the value it already had emits nothing, so what depends on it might not
    // have been updated; the three signals are therefore sent by hand.
    FStopEvent = false;
    // The notation's spins and the skin's preview follow their controls.
    emit RadioIngenieur->toggled(RadioIngenieur->isChecked());
    emit ComboSkin->currentIndexChanged(ComboSkin->currentIndex());
    emit SpinSeuilZero->valueChanged(SpinSeuilZero->value());
    // MotDePasseGroupe does not run while FStopEvent is raised, so the button's state is set here.
    BoutonModifierMotDePasse->setEnabled(GroupeMotDePasse->isChecked());
    FStopEvent = stop;
}

void TFicheOption::showEvent(QShowEvent* e) {
    TConfiguration_Fonction_Local* l = L();
    // The former card and skin are noted before anything can change them: the first is needed by
    // OptionToIHM, by done on cancel and by Confirme, the second by Confirme to see whether the
    // skin has changed. A card that is not in the authorised list counts as row 0.
    AncienNumInterface = std::max(0, PositionCarteAutorisee(l ? l->TypeCarte() : IC_Aucune));
    TConfiguration_Fonction_Reseau* r = R();
    Ancien_CheminEtNomSkin = r ? r->FNomSkin : std::string();
    OptionToIHM();
    QString serie = "-", date = "-", version = "-";
    if (r && r->FDEFINE_Carte) {
        // A failed call counts as no card. The card's details are asked for only when one is
        // present; otherwise the three labels keep their dashes.
        WordBool presente = WB_FALSE;
        if (IManagerAcquisition* m = outilscarte::Manager())
            if (Failed(m->Get_CartePresente(&presente))) presente = WB_FALSE;
        if (presente)
            if (std::optional<TInfos> i = outilscarte::Infos()) {
                serie = QString::fromStdString(i->NumSerie);
                date = QString::fromStdString(i->DateEtalonnage);
                version = QString::fromStdString(i->VersionFirmware);
            }
    }
    LabelNumSerie->setText(serie);
    LabelDateEtalonnage->setText(date);
    LabelFirmware->setText(version);
    TFicheBaseSkin::showEvent(e);
}

// Asks for a new password twice and keeps it in FMotDePasseEnAttente; nothing is stored until
// Confirme. True means a password is waiting, false that the user gave up at either question, and
// differing entries raise an error for the caller to show.
bool TFicheOption::ChangementMotDePasse() {
    std::string premiere;
    for (;;) {
        premiere.clear();
        if (!TQuestionneur::DemandeTexte(i18n::_("Première saisie"), i18n::_("Veuillez saisir le mot de passe"), premiere,
                                         true))
            return false;
        // An entry made only of spaces is refused and asked for again. The trimming serves this
        // test alone: the password is kept exactly as typed.
        if (!QString::fromStdString(premiere).trimmed().isEmpty()) break;
        TQuestionneur::Informe(TTypeDialogue::Avertissement, i18n::_("Le mot de passe ne doit pas être vide"));
    }
    std::string seconde;
    const bool ok =
        TQuestionneur::DemandeTexte(i18n::_("Seconde saisie"), i18n::_("Veuillez saisir le mot de passe"), seconde, true);
    // The comparison has to come before the second entry is zeroed on the next line.
    const bool egales = ok && seconde == premiere;
    std::fill(seconde.begin(), seconde.end(), '\0');
    if (!ok) {
        std::fill(premiere.begin(), premiere.end(), '\0');
        return false;
    }
    if (!egales) {
        std::fill(premiere.begin(), premiere.end(), '\0');
        LeveErreurNiveau1(i18n::_("Les deux saisies sont différentes. Mot de passe non modifié"));
    }
    // An earlier password still waiting is zeroed before it is replaced. Leaving by one of the
    // paths above keeps it as it was.
    std::fill(FMotDePasseEnAttente.begin(), FMotDePasseEnAttente.end(), '\0');
    FMotDePasseEnAttente = std::move(premiere);
    FMotDePasseChange = true;
    return true;
}

// Ticking the group asks for the password straight away, and the tick is taken back if none
// results, so the option is not turned on by a cancelled entry. Unticking only disables the
// button.
void TFicheOption::MotDePasseGroupe(bool coche) {
    BoutonModifierMotDePasse->setEnabled(coche);
    if (!coche) return;
    auto decoche = [this] {
        // Raised so that unticking by program does not come back into this method; the button must
        // then be disabled explicitly.
        FStopEvent = true;
        GroupeMotDePasse->setChecked(false);
        BoutonModifierMotDePasse->setEnabled(false);
        FStopEvent = false;
    };
    try {
        if (!ChangementMotDePasse()) decoche();
    } catch (const std::exception& e) {
        decoche();
        TQuestionneur::Informe(TTypeDialogue::Erreur, e.what());
    }
}

// Carries out one of the four account actions, numbered like the buttons: 0 creates, 1 renames, 2
// deletes, 3 selects. Errors are shown as warnings, and the list is rebuilt afterwards whatever
// the outcome.
void TFicheOption::TraiterActionCompte(int bouton) {
    TConfiguration_Fonction_Reseau* r = R();
    if (!r) return;
    const int index = ListeProfils->currentRow();
    auto avertit = [](const std::exception& e) { TQuestionneur::Informe(TTypeDialogue::Avertissement, e.what()); };
    // The controls are reloaded only after the account has been selected and the configuration
    // updated. Edits not yet confirmed in this window are thereby replaced by the values of the
    // selected account.
    auto selectionne = [&](int i) {
        r->SelectionneUnCompte(i);
        r->SaveListeCompte();
        r->MAJ();
        OptionToIHM();
        VisibiliteParCarte();
    };
    try {
        switch (bouton) {
        case 0: {
            // A name refused with an exception is reported and asked for again; only a success or
            // a cancelled question ends the loop.
            for (;;) {
                std::string nom;
                if (!TQuestionneur::DemandeTexte(i18n::_("Nouvelle configuration"),
                                                 i18n::_("Indiquer le nom de la nouvelle configuration"), nom))
                    break;
                try {
                    r->AjouteUnCompte(nom);
                    // The new account is taken to be the last of the list: with three names, index
                    // 2 is selected.
                    selectionne(static_cast<int>(
                        QString::fromStdString(r->ListeCompteText()).split("\r\n", Qt::SkipEmptyParts).size() - 1));
                    break;
                } catch (const std::exception& e) {
                    avertit(e);
                }
            }
            break;
        }
        case 1: {
            try {
                // Checked before the item at this index is read below, as there may be no current
                // row; a refusal is shown and ends the action.
                r->ValideIndex(index, false);
            } catch (const std::exception& e) {
                avertit(e);
                break;
            }
            for (;;) {
                // Set inside the loop, so after a refused name the question starts again from the
                // current one.
                std::string nom = ListeProfils->item(index)->text().toStdString();
                if (!TQuestionneur::DemandeTexte(i18n::_("Renomer la configuration"),
                                                 i18n::_("Indiquer le nouveau nom de la configuration"), nom))
                    break;
                try {
                    r->RenomeUnCompte(index, nom);
                    r->SaveOption();
                    break;
                } catch (const std::exception& e) {
                    avertit(e);
                }
            }
            break;
        }
        case 2:
            // With no current row the index is -1 and item would give null, so the test must come
            // before the question that quotes its text.
            if (index >= 0 &&
                TQuestionneur::Demande(TTypeDialogue::Confirmation,
                                       i18n::_("Voulez vous supprimer la configuration ") + "\"" +
                                           ListeProfils->item(index)->text().toStdString() + "\"" + " ?",
                                       boutons::Oui | boutons::Non) == reponse::Oui)
                r->SupprimeUnCompte(index);
            break;
        case 3:
            if (index >= 0) selectionne(index);
            break;
        default: break;
        }
    } catch (const std::exception& e) {
        avertit(e);
    }
    const bool stop = FStopEvent;
    FStopEvent = true;
    const int courant = ListeProfils->currentRow();
    ListeProfils->clear();
    ListeProfils->addItems(QString::fromStdString(r->ListeCompteText()).split("\r\n", Qt::SkipEmptyParts));
    // Keeps the row where possible: after deleting the last of four accounts, the minimum of 3 and
    // 2 selects the new last row. An empty list gives -1, no selection.
    ListeProfils->setCurrentRow(std::min(courant, ListeProfils->count() - 1));
    LabelConfigActuelle->setText(Tr("Configuration actuelle : ") + "\"" + QString::fromStdString(r->CompteActu()) + "\"");
    FStopEvent = stop;
}

// The buttons, Escape and the window's closing all come through here. The base class is called
// last, so Confirme still reads the controls while the window is open.
void TFicheOption::done(int resultat) {
    if (resultat == QDialog::Accepted) {
        Confirme();
    } else if (TConfiguration_Fonction_Local* l = L()) {
        // The combo wrote the card type as soon as it changed, so leaving without "OK" has to
        // write the former one back.
        l->SetValue(FctL_TypeCarte, CarteAutoriseeALaPosition(AncienNumInterface));
    }
    TFicheBaseSkin::done(resultat);
}

// Copies the controls into the two configurations, saves them through the main window, then lets
// it apply the changes. Without a network configuration it does nothing.
void TFicheOption::Confirme() {
    TConfiguration_Fonction_Reseau* r = R();
    TConfiguration_Fonction_Local* l = L();
    if (!r) return;
    FStopEvent = true;
    const std::string comptes = r->ListeCompteText();
    r->SetValue(Fct_StyleDefaut, ComboStyle->currentIndex());
    // Written only when a new password was entered in this window, so a plain "OK" leaves the
    // stored one untouched.
    if (FMotDePasseChange) EnregistreMotDePasseOptions(FMotDePasseEnAttente);
    std::fill(FMotDePasseEnAttente.begin(), FMotDePasseEnAttente.end(), '\0');
    FMotDePasseEnAttente.clear();
    FMotDePasseChange = false;
    r->SetValue(Fct_CheminImages, EditCheminVideo->text().toStdString());
    r->SetValue(Fct_CheminTravail, EditCheminTravail->text().toStdString());
    TI18N langue;
    langue.AppliqueLangue(RadioAnglais->isChecked()  ? TI18N::CodeAnglais
                          : RadioArabe->isChecked()  ? TI18N::CodeArabe
                                                     : TI18N::CodeFrancais);
    r->SetValue(Fct_ArrondirTempsTotal, CaseArrondirTempsTotal->isChecked());
    // Only a skin of the folder, by a safe name.
    const std::string skin = ComboSkin->currentText().toStdString();
    if (!skin.empty() && NomSkinSur(skin) == skin && !CheminSkinDans(DossierSkins(), skin).empty())
        r->SetValue(Fct_NomSkin, skin);
    // 1 stands for the intelligent notation and 0 for the other, as OptionToIHM reads them. Both
    // digit counts are saved, including that of the hidden spin box.
    r->SetValue(Fct_TypeNotation, RadioIntelligente->isChecked() ? 1 : 0);
    r->SetValue(Fct_NombreChiffresIngenieur, SpinChiffresSignificatifs->value());
    r->SetValue(Fct_NombreChiffresApresVirguleIngenieurIntelligente, SpinChiffresApresVirgule->value());
    r->SetValue(Fct_ActiveMotDePasse, GroupeMotDePasse->isChecked());
    r->SetValue(Fct_UnitesAutomatiques, CaseUnitesAuto->isChecked());
    r->SetValue(Fct_SeuilZero, SpinSeuilZero->value());
    // Hidden and disabled boxes are saved too; a dependant whose parent was unticked has been
    // cleared and is therefore saved as false.
    for (int k = 0; k < NbTypeFonction; ++k)
        if (QCheckBox* b = FlisteCaseOption[static_cast<size_t>(k)]) r->SetValue(k, b->isChecked());
    // Each entry shows or hides its button (the text form keeps the shown state).
    if (FIcone) {
        for (int i = 0; i < ListeIcones->count(); ++i)
            FIcone->SetEtat(FIcone->IndexToIndexInhibe(i), ListeIcones->item(i)->checkState() == Qt::Checked);
        FIcone->Ajuste();
        r->SetValue(Fct_ChoixIcones, FIcone->EtatGeneral());
    }
    // Called once the values above are set and before the files are saved and the main window
    // applies the options.
    r->MAJ();
    // These four belong to the local configuration. The card type, also local, is not among them
    // because the combo has already written it.
    if (l) {
        l->SetValue(FctL_RepertoirePartage, EditCheminReseau->text().toStdString());
        l->SetValue(FctL_FichiersPartages, CaseFichiersReseau->isChecked());
        l->SetValue(FctL_OptionsProf, CaseOptionsReseau->isChecked());
        l->SetValue(FctL_SuiviUSB, CaseAutoDetection->isChecked());
    }
    (void)comptes;
    FStopEvent = false;
    TFicheMainBase* fiche = TFicheMainBase::Instance();
    // With no main window the values stay set in the configuration objects, but the saving and
    // applying below are not done.
    if (!fiche) return;
    fiche->SaveOPTLocal();
    fiche->SaveOPT();
    fiche->Execute([&] {
        if (TControleAcquisition* c = fiche->ControleAcquisition()) {
            // Automatic detection takes precedence over the card chosen by hand. When it is off,
            // the card is changed only if the row differs from the one noted in showEvent.
            if (CaseAutoDetection->isChecked())
                c->Carte().Detection_Tavomirel_Event(false, IC_KaltoPCI, false);
            else if (bsSkinComboBoxInterface->currentIndex() != AncienNumInterface)
                c->Carte().ChangementCarte();
        }
        fiche->RepercuteOptionSurPirox(false, false);
        // The skin is loaded again only if its name is no longer the one noted when the window was
        // shown.
        if (r->FNomSkin != Ancien_CheminEtNomSkin) fiche->ChargerSkin();
    });
}

void EnregistreFicheOption() {
    // Number 3 is this window's place in the registry. The test lets the function be called more
    // than once without registering it again.
    if (!TGestionFiche::ClasseEnregistree(3)) TGestionFiche::EnregistreClasse(3, [] { return new TFicheOption; });
}
