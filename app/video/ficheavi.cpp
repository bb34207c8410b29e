#include "app/video/ficheavi.h"
#include "app/video/ficheavance.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "app/main/broadcastqt.h"
#include "app/main/dialoguefichier.h"
#include "app/main/erreursapplication.h"
#include "app/main/gestionfiche.h"
#include "app/main/questionneur.h"
#include "app/processing/fichevecteurs.h"
#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/marquetexte.h"
#include "core/base/langue/messages.h"
#include "core/base/texte/flottant.h"
#include "core/base/texte/general.h"
#include "core/program/configurationfonctionreseau.h"
#include "core/program/configurations.h"

namespace {

QString Tr(const char* t) { return QString::fromStdString(i18n::_(t)); }

std::string Formate(const std::string& modele, const std::string& valeur) {
    std::string t = modele;
    const auto p = t.find("%s");
    if (p != std::string::npos) t.replace(p, 2, valeur);
    return t;
}

// "Séquence vidéo - <name>"; without a file, the window's name alone, no dash left hanging.
std::string TitreSequence(const std::string& nom) {
    std::string t = Formate(MsgSequenceVideo(), nom);
    if (nom.empty())
        while (!t.empty() && (t.back() == ' ' || t.back() == '-')) t.pop_back();
    return t;
}

std::string FormateEntiers(std::string t, std::initializer_list<long long> valeurs) {
    for (long long v : valeurs) {
        const auto p = t.find("%d");
        if (p == std::string::npos) break;
        t.replace(p, 2, std::to_string(v));
    }
    return t;
}

// The containers the player opens.
constexpr const char* kMotifsVideo =
    "*.avi;*.mp4;*.m4v;*.mov;*.3gp;*.mkv;*.webm;*.wmv;*.asf;*.mpeg;*.mpg;*.ts;*.mts;*.m2ts;*.flv;*.ogv;*.dv";

QPixmap Apercu(const TImage24& image, const QSize& taille) {
    if (image.Vide() || taille.isEmpty()) return {};
    const QImage i(image.Pixels.data(), image.Largeur, image.Hauteur, image.Pas, QImage::Format_BGR888);
    return QPixmap::fromImage(i.scaled(taille));
}

} // namespace

TFicheAVI::TFicheAVI(QWidget* parent) : TFicheBaseSkin(parent), fEtudeAVI(std::make_unique<TEtudeAVI>()) {
    setObjectName("FicheAVI");
    setWindowTitle(QString::fromStdString(TitreSequence("")));
    if (TConfiguration_Fonction_Reseau* c = Configuration_Fonction_Reseau()) {
        fModeAnalyse = c->GetValueBoolean(Fct_AVI_Analyse);
        fModeAnalyseRelatif = c->GetValueBoolean(Fct_AVI_AnalyseRelatif);
        fModeAnalyseAutomatique = c->GetValueBoolean(Fct_AVI_AnalyseAutomatique);
    }
    auto bouton = [](const char* nom, const char* texte, QWidget* parent) {
        // Arrows and signs are not translated.
        const bool mots = std::any_of(texte, texte + std::strlen(texte), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
        auto* b = new QPushButton(mots ? Tr(texte) : QString::fromUtf8(texte), parent);
        b->setObjectName(nom);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    auto* principal = new QHBoxLayout(this);
    // Video panel.
    bsSkinPanel2 = new QWidget(this);
    bsSkinPanel2->setObjectName("bsSkinPanel2");
    auto* colonneVideo = new QVBoxLayout(bsSkinPanel2);
    PlayerVideo_Win = new TPlayerVideo_Win(bsSkinPanel2);
    PlayerVideo_Win->setObjectName("PlayerVideo_Win");
    PlayerVideo_Win->setMinimumSize(480, 360);
    colonneVideo->addWidget(PlayerVideo_Win, 1);
    auto* ligneBoutons = new QHBoxLayout;
    Button2 = bouton("Button2", "Lecture", bsSkinPanel2);
    Button11 = bouton("Button11", "Pause", bsSkinPanel2);
    Button7 = bouton("Button7", "<<", bsSkinPanel2);
    Button6 = bouton("Button6", "<", bsSkinPanel2);
    Button1 = bouton("Button1", ">", bsSkinPanel2);
    Button8 = bouton("Button8", ">>", bsSkinPanel2);
    bsSkinButton1 = bouton("bsSkinButton1", "Fichiers", bsSkinPanel2);
    for (QPushButton* b : {Button2, Button11, Button7, Button6, Button1, Button8, bsSkinButton1}) ligneBoutons->addWidget(b);
    LabelImageEnCours = new QLabel(N_("Image 0/0"), bsSkinPanel2);
    LabelImageEnCours->setObjectName("LabelImageEnCours");
    LabelImageEnCours->hide();
    ligneBoutons->addWidget(LabelImageEnCours);
    colonneVideo->addLayout(ligneBoutons);
    bsSkinLabelEtalonSaisi = new QLabel(bsSkinPanel2);
    bsSkinLabelEtalonSaisi->setObjectName("bsSkinLabelEtalonSaisi");
    bsSkinLabelEtalonSaisi->hide();
    colonneVideo->addWidget(bsSkinLabelEtalonSaisi);
    principal->addWidget(bsSkinPanel2, 1);

    // Parameters.
    auto* colonne = new QVBoxLayout;
    bsSkinExPanel3 = new QGroupBox(Tr("Paramètres"), this);
    bsSkinExPanel3->setObjectName("bsSkinExPanel3");
    auto* parametres = new QVBoxLayout(bsSkinExPanel3);
    ButtonOrigine = bouton("ButtonOrigine", N_("Sélection de l'origine"), bsSkinExPanel3);
    bsSkinButtonEtalon = bouton("bsSkinButtonEtalon", "Sélection de l'étalon", bsSkinExPanel3);
    parametres->addWidget(ButtonOrigine);
    parametres->addWidget(bsSkinButtonEtalon);
    bsSkinGroupBoxSensAxe = new QGroupBox(Tr("Sens des axes"), bsSkinExPanel3);
    bsSkinGroupBoxSensAxe->setObjectName("bsSkinGroupBoxSensAxe");
    auto* axes = new QHBoxLayout(bsSkinGroupBoxSensAxe);
    auto* groupeAxes = new QButtonGroup(this);
    auto axe = [&](const char* nom, const char* fleche) {
        auto* b = new QToolButton(bsSkinGroupBoxSensAxe);
        b->setObjectName(nom);
        b->setText(QString::fromUtf8(fleche));
        b->setCheckable(true);
        groupeAxes->addButton(b);
        axes->addWidget(b);
        connect(b, &QToolButton::toggled, this, [this](bool coche) {
            if (coche) Action([this] { Axes(); });
        });
        return b;
    };
    SpeedButtonAxeHautDroit = axe("SpeedButtonAxeHautDroit", "↗");
    SpeedButtonAxeHautGauche = axe("SpeedButtonAxeHautGauche", "↖");
    SpeedButtonAxeBasDroit = axe("SpeedButtonAxeBasDroit", "↘");
    SpeedButtonAxeBasGauche = axe("SpeedButtonAxeBasGauche", "↙");
    {
        const QSignalBlocker bloque(SpeedButtonAxeHautDroit);
        SpeedButtonAxeHautDroit->setChecked(true);
    }
    parametres->addWidget(bsSkinGroupBoxSensAxe);
    bsSkinGroupBoxMode = new QGroupBox(Tr("Déplacement"), bsSkinExPanel3);
    bsSkinGroupBoxMode->setObjectName("bsSkinGroupBoxMode");
    auto* modes = new QHBoxLayout(bsSkinGroupBoxMode);
    CaseMvtRelatif = new QRadioButton(Tr("Relatif"), bsSkinGroupBoxMode);
    CaseMvtRelatif->setObjectName("CaseMvtRelatif");
    CaseMvtAbsolue = new QRadioButton(Tr("Absolu"), bsSkinGroupBoxMode);
    CaseMvtAbsolue->setObjectName("CaseMvtAbsolue");
    CaseMvtAbsolue->setChecked(true);
    modes->addWidget(CaseMvtRelatif);
    modes->addWidget(CaseMvtAbsolue);
    parametres->addWidget(bsSkinGroupBoxMode);
    ButtonPoint = bouton("ButtonPoint", "Sélection manuelle des points", bsSkinExPanel3);
    ButtonPointAuto = bouton("ButtonPointAuto", N_("Sélection Auto des points"), bsSkinExPanel3);
    CheckBoxAfficherTousLesPoints = new QCheckBox(Tr("Afficher tous les points"), bsSkinExPanel3);
    CheckBoxAfficherTousLesPoints->setObjectName("CheckBoxAfficherTousLesPoints");
    CheckBoxAfficherTousLesPoints->setChecked(true);
    CheckBoxAfficherTousLesPoints->hide();
    BoutonNouvelleEtude = bouton("BoutonNouvelleEtude", N_("Nouvelle étude"), bsSkinExPanel3);
    bsSkinButtonVecteur = bouton("bsSkinButtonVecteur", N_("Transférer vers les vecteurs"), bsSkinExPanel3);
    BoutonNouvelleEtude->setEnabled(false);
    bsSkinButtonVecteur->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{ButtonPoint, ButtonPointAuto, CheckBoxAfficherTousLesPoints,
                                                       BoutonNouvelleEtude, bsSkinButtonVecteur})
        parametres->addWidget(w);
    // The parts the configuration leaves out are hidden.
    bsSkinExPanel3->setVisible(fModeAnalyse);
    bsSkinGroupBoxMode->setVisible(fModeAnalyseRelatif);
    ButtonPointAuto->setVisible(fModeAnalyseAutomatique);
    bsSkinButtonVecteur->setVisible(Configuration_Fonction_Reseau() == nullptr ||
                                    Configuration_Fonction_Reseau()->GetValueBoolean(Fct_Vecteurs));
    bsSkinExPanel4 = new QGroupBox(Tr("ZOOM"), bsSkinExPanel3);
    bsSkinExPanel4->setObjectName("bsSkinExPanel4");
    auto* zoom = new QVBoxLayout(bsSkinExPanel4);
    ImageFlicker2 = new QLabel(bsSkinExPanel4);
    ImageFlicker2->setObjectName("ImageFlicker2");
    ImageFlicker2->setFixedSize(160, 120);
    zoom->addWidget(ImageFlicker2);
    auto* ligneZoom = new QHBoxLayout;
    bsSkinButton2 = bouton("bsSkinButton2", "+", bsSkinExPanel4);
    bsSkinButton7 = bouton("bsSkinButton7", "-", bsSkinExPanel4);
    ligneZoom->addWidget(bsSkinButton2);
    ligneZoom->addWidget(bsSkinButton7);
    zoom->addLayout(ligneZoom);
    parametres->addWidget(bsSkinExPanel4);
    colonne->addWidget(bsSkinExPanel3);
    fZoom = QImage(160, 120, QImage::Format_RGB32);
    fZoom.fill(Qt::black);

    // Automatic mode.
    bsSkinExPanel1 = new QGroupBox(Tr("Mode automatique"), this);
    bsSkinExPanel1->setObjectName("bsSkinExPanel1");
    auto* auto_ = new QVBoxLayout(bsSkinExPanel1);
    auto apercu = [&](const char* nom, const char* titre) {
        auto* g = new QGroupBox(Tr(titre), bsSkinExPanel1);
        auto* l = new QVBoxLayout(g);
        auto* i = new QLabel(g);
        i->setObjectName(nom);
        i->setFixedSize(160, 120);
        l->addWidget(i);
        auto_->addWidget(g);
        return i;
    };
    ImageZoneMobile = apercu("ImageZoneMobile", N_("Zone mobile"));
    ImageFondVirtuel = apercu("ImageFondVirtuel", N_("Fond virtuel"));
    bsSkinButtonZone = bouton("bsSkinButtonZone", N_("Sélection de la zone "), bsSkinExPanel1);
    bsSkinButtonObjet = bouton("bsSkinButtonObjet", N_("Sélection de l'objet "), bsSkinExPanel1);
    bsSkinButtonDetection = bouton("bsSkinButtonDetection", N_("Détection"), bsSkinExPanel1);
    BoutonInterrompre = bouton("BoutonInterrompre", N_("Interrompre"), bsSkinExPanel1);
    BoutonFermerModeAuto = bouton("BoutonFermerModeAuto", "Fermer", bsSkinExPanel1);
    BoutonInterrompre->hide();
    for (QPushButton* b : {bsSkinButtonZone, bsSkinButtonObjet, bsSkinButtonDetection, BoutonInterrompre, BoutonFermerModeAuto})
        auto_->addWidget(b);
    bsSkinExPanel1->hide();
    colonne->addWidget(bsSkinExPanel1);
    colonne->addStretch();
    principal->addLayout(colonne);

    PopupMenuPoint = new QMenu(this);
    QAction* supprimer = PopupMenuPoint->addAction(Tr("Supprimer le point en cours"));
    supprimer->setObjectName("Supprimerlepointencours1");
    connect(supprimer, &QAction::triggered, this, [this] { Action([this] { fEtudeAVI->SupprimerPointEnCours(); }); });

    // The study on the player.
    TEtudeAVI& e = *fEtudeAVI;
    e.Affecte_PlayerVideo(&PlayerVideo_Win->Player());
    e.SetLongeurEtalon(1);
    e.OnInvalide = [this] { PlayerVideo_Win->update(); };
    e.OnLabelEtalon = [this](bool visible, const std::string& texte) {
        bsSkinLabelEtalonSaisi->setText(QString::fromStdString(texte));
        bsSkinLabelEtalonSaisi->setVisible(visible);
    };
    e.OnPompe = [] { QCoreApplication::processEvents(); };
    TDetecteurMouvement& d = e.DetecteurMouvement();
    d.OnApercus = [this] { MAJApercus(); };
    d.OnSelectionObjet = [this](const TImage24&) { PlayerVideo_Win->update(); };
    PlayerVideo_Win->OnPaint = [this](QPainter& p) {
        fEtudeAVI->TraceTotal(p);
        AfficherNumeroImage();
    };
    PlayerVideo_Win->OnMouseDown = [this](QMouseEvent* ev) { SourisBas(ev); };
    PlayerVideo_Win->OnMouseMove = [this](QMouseEvent* ev) {
        fEtudeAVI->MoveSurDCAPlayer(ev->position().toPoint().x(), ev->position().toPoint().y());
        fEtudeAVI->TracerZoom(PlayerVideo_Win->grab().toImage(), fZoom);
        ImageFlicker2->setPixmap(QPixmap::fromImage(fZoom));
    };

    connect(Button2, &QPushButton::clicked, this, [this] { PlayerVideo_Win->Play(); });
    connect(Button11, &QPushButton::clicked, this, [this] { PlayerVideo_Win->Pause(); });
    connect(Button7, &QPushButton::clicked, this, [this] { Action([this] { fEtudeAVI->FirstFrame(); }); });
    connect(Button6, &QPushButton::clicked, this, [this] { Action([this] { fEtudeAVI->PreviousFrame(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { Action([this] { fEtudeAVI->NextFrame(); }); });
    connect(Button8, &QPushButton::clicked, this, [this] { Action([this] { fEtudeAVI->LastFrame(); }); });
    connect(bsSkinButton1, &QPushButton::clicked, this, [this] { Action([this] { Fichiers(); }); });
    connect(ButtonOrigine, &QPushButton::clicked, this, [this] {
        fEtudeAVI->ModeSaisieOrigine();
        VerificationAvancement();
        PlayerVideo_Win->setCursor(Qt::CrossCursor);
    });
    connect(bsSkinButtonEtalon, &QPushButton::clicked, this, [this] {
        fEtudeAVI->ModeSaisieEchelle();
        VerificationAvancement();
        PlayerVideo_Win->setCursor(Qt::CrossCursor);
    });
    connect(ButtonPoint, &QPushButton::clicked, this, [this] { Action([this] { Point(); }); });
    connect(ButtonPointAuto, &QPushButton::clicked, this, [this] { Action([this] { PointAuto(); }); });
    connect(BoutonFermerModeAuto, &QPushButton::clicked, this, [this] { FermerModeAuto(); });
    connect(bsSkinButtonZone, &QPushButton::clicked, this, [this] {
        fEtudeAVI->ModeSaisieZoneDetection();
        VerificationAvancement();
        PlayerVideo_Win->setCursor(Qt::CrossCursor);
    });
    connect(bsSkinButtonObjet, &QPushButton::clicked, this, [this] {
        fEtudeAVI->ModeSaisieObjetDetection();
        VerificationAvancement();
        PlayerVideo_Win->setCursor(Qt::PointingHandCursor);
    });
    connect(bsSkinButtonDetection, &QPushButton::clicked, this, [this] { Action([this] { Detection(); }); });
    connect(BoutonInterrompre, &QPushButton::clicked, this, [this] { Interrompre(); });
    connect(BoutonNouvelleEtude, &QPushButton::clicked, this, [this] { Action([this] { NouvelleEtude(); }); });
    connect(bsSkinButtonVecteur, &QPushButton::clicked, this, [this] { Action([this] { TransfertVecteurs(); }); });
    connect(bsSkinButton2, &QPushButton::clicked, this, [this] { fEtudeAVI->AugmenteZoom(); });
    connect(bsSkinButton7, &QPushButton::clicked, this, [this] { fEtudeAVI->DiminueZoom(); });
    connect(CheckBoxAfficherTousLesPoints, &QCheckBox::toggled, this, [this](bool b) {
        fEtudeAVI->AfficherTousLesPoints = b;
        PlayerVideo_Win->update();
    });
    auto* minuterie = new QTimer(this);
    connect(minuterie, &QTimer::timeout, this, [this] { AfficherNumeroImage(); });
    minuterie->start(100);
    VerificationAvancement();
}

TFicheAVI::~TFicheAVI() { fEtudeAVI->DetecteurMouvement().StopDetection = true; }

// Errors of the study and of the player reach the program's handler.
void TFicheAVI::Action(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        RapporteErreur(AnalyseErreur(e), false, {});
    } catch (...) {
        RapporteErreur(AnalyseErreurInconnue(), false, {});
    }
    VerificationAvancement();
}

std::string TFicheAVI::SuffixeImagesParSeconde() {
    const TPlayerVideo& p = PlayerVideo_Win->Player();
    if (p.FrameCount() <= 1 || p.TimePerFrame() == 0) return {};
    // Frames at irregular intervals have no one rate: their smallest and largest interval.
    double mini = 0, maxi = 0;
    if (p.TempsIrreguliers(mini, maxi)) {
        std::string t = i18n::_("intervalles de %s à %s ms");
        for (double v : {mini, maxi}) t = Formate(t, FloatToStrFixed(v * 1000, 15, 1));
        return " - " + t;
    }
    return " - " + FormateEntiers(MsgImagesParSeconde(), {std::lround(1 / p.TimePerFrame())});
}

void TFicheAVI::MAJCaption(const std::string& nom) {
    setWindowTitle(QString::fromStdString(TitreSequence(nom) + SuffixeImagesParSeconde()));
}

void TFicheAVI::AfficherNumeroImage() {
    const TPlayerVideo& p = PlayerVideo_Win->Player();
    const bool ouvert = p.Open() && p.StopFrame() >= 0;
    LabelImageEnCours->setVisible(ouvert);
    // Frames counted from 1 to their number.
    std::string texte =
        FormateEntiers(MsgImageSurNombre(), {ouvert ? p.Position() + 1 : 0, ouvert ? p.FrameCount() : 0});
    // A frame that does not decode says so, with its time.
    if (p.Open() && p.ImageIllisible())
        texte += " " +
                 Formate(i18n::_("illisible (t = %s s)"), FloatToStrFixed(p.TempsImage(p.Position()), 15, 3));
    LabelImageEnCours->setText(QString::fromStdString(texte));
}

std::string TFicheAVI::MessageTempsIrreguliers() const {
    double mini = 0, maxi = 0;
    if (!PlayerVideo_Win->Player().TempsIrreguliers(mini, maxi)) return {};
    std::string t = i18n::_(
        "Images à intervalles irréguliers (de %s à %s ms) : chaque point prend le temps de son image.");
    for (double v : {mini, maxi}) {
        const auto p = t.find("%s");
        if (p != std::string::npos) t.replace(p, 2, FloatToStrFixed(v * 1000, 15, 1));
    }
    return t;
}

void TFicheAVI::LireUnFichierVideo(const std::string& nom) {
    Clear();
    TEtudeAVI& e = *fEtudeAVI;
    TPlayerVideo& p = PlayerVideo_Win->Player();
    e.DetecteurMouvement().StopDetection = true;
    try {
        e.OuvrirFichier(nom);
    } catch (...) {
        // Refused: the study stays empty, nothing to play.
        Button2->setEnabled(false);
        Button11->setEnabled(false);
        VerificationAvancement();
        throw;
    }
    if (p.ModeJPEG()) {
        std::string texte;
        const bool ok = TQuestionneur::DemandeTexte(i18n::_("Choix du Delta-T"),
                                                    i18n::_("Indiquer le temps entre deux images (en ms)"), texte);
        const double v = ok ? StrToFloatSecurise(texte) : std::nan("");
        if (std::isnan(v) || v == 0) {
            e.SetNomDuFichier("");
            TQuestionneur::Demande(TTypeDialogue::Avertissement,
                                   i18n::_("La valeur du temps entre deux images est invalide"), boutons::OK);
            setWindowTitle(QString::fromStdString(TitreSequence("")));
            VerificationAvancement();
            return;
        }
        p.SetTimePerFrame(v / 1000);
    }
    Button2->setEnabled(!p.ModeJPEG());
    Button11->setEnabled(!p.ModeJPEG());
    ButtonPointAuto->setEnabled(!p.ModeJPEG());
    MAJCaption(std::filesystem::path(nom).filename().string());
    e.StopModeSaisie();
    e.OrigineOK = e.EchellePoint1OK = e.EchellePoint2OK = false;
    e.DetecteurMouvement().ZoneDetectPoint1OK = e.DetecteurMouvement().ZoneDetectPoint2OK = false;
    e.DetecteurMouvement().ObjetDetectionOK = false;
    e.CourbeOK = false;
    PlayerVideo_Win->Play();
    VerificationAvancement();
    // Said once, when the video is opened.
    if (const std::string irregulier = MessageTempsIrreguliers(); !irregulier.empty())
        TQuestionneur::Informe(TTypeDialogue::Information, irregulier);
}

void TFicheAVI::Fichiers() {
    const TPlayerVideo& p = PlayerVideo_Win->Player();
    if (fDossierInitial.empty()) {
        std::error_code erreur;
        const std::filesystem::path actuel = std::filesystem::path(fEtudeAVI->NomDuFichier()).parent_path();
        std::string images;
        if (TConfiguration_Fonction_Reseau* c = Configuration_Fonction_Reseau()) images = c->GetValueString(Fct_CheminImages);
        if (!p.FileName().empty() && std::filesystem::is_directory(actuel, erreur))
            fDossierInitial = actuel.string();
        else if (!images.empty() && std::filesystem::is_directory(images, erreur))
            fDossierInitial = images;
        else
            fDossierInitial = std::filesystem::path(NomsConfigurations().RepertoireExe).string();
    }
    TDemandeFichier d;
    d.Titre = i18n::_("Ouvrir un fichier");
    d.Dossier = fDossierInitial;
    d.Filtre = i18n::_("Fichiers vidéo") + "|" + kMotifsVideo + "|" + i18n::_("Fichier Images") + "|*.jpg;*.jpeg;*.bmp";
    const std::string nom = TDialogueFichier::Demande(this, d);
    if (!nom.empty()) LireUnFichierVideo(nom);
}

void TFicheAVI::VerificationAvancement() {
    const TEtudeAVI& e = *fEtudeAVI;
    const TPlayerVideo& p = PlayerVideo_Win->Player();
    const bool pointe = e.StatusSaisie() == SS_Point;
    const bool ouvert = !e.NomDuFichier().empty() && p.Open();
    const bool etapes = ouvert && !pointe;
    for (QWidget* w : std::initializer_list<QWidget*>{ButtonOrigine, SpeedButtonAxeHautDroit, SpeedButtonAxeHautGauche,
                                                       SpeedButtonAxeBasDroit, SpeedButtonAxeBasGauche,
                                                       bsSkinButtonEtalon, bsSkinGroupBoxSensAxe, bsSkinGroupBoxMode})
        w->setEnabled(etapes);
    ButtonPoint->setEnabled(ouvert && e.ConversionOK());
    if (pointe)
        ButtonPoint->setText(QString::fromStdString(fModeAnalyseAutomatique ? MsgTerminerLaSelectionManuelle()
                                                                            : MsgTerminerLaSelection()));
    else
        ButtonPoint->setText(QString::fromStdString(fModeAnalyseAutomatique ? MsgSelectionManuelleDesPoints()
                                                                            : MsgSelectionDesPoints()));
    ButtonPointAuto->setEnabled(ButtonPoint->isEnabled() && !p.ModeJPEG());
    const TDetecteurMouvement& d = const_cast<TEtudeAVI&>(e).DetecteurMouvement();
    bsSkinButtonDetection->setEnabled(d.ObjetDetectionOK && d.ZoneDetectPoint1OK && d.ZoneDetectPoint2OK);
}

void TFicheAVI::Axes() {
    fEtudeAVI->SetAxeVersLaDroite(SpeedButtonAxeHautDroit->isChecked() || SpeedButtonAxeBasDroit->isChecked());
    fEtudeAVI->SetAxeVersLeHaut(SpeedButtonAxeHautDroit->isChecked() || SpeedButtonAxeHautGauche->isChecked());
}

void TFicheAVI::Point() {
    TEtudeAVI& e = *fEtudeAVI;
    if (e.StatusSaisie() == SS_Point) {
        e.DetecteurMouvement().StopDetection = true;
        e.StopModeSaisie();
        PlayerVideo_Win->unsetCursor();
        PlayerVideo_Win->update();
        return;
    }
    BoutonNouvelleEtude->setEnabled(true);
    bsSkinButtonVecteur->setEnabled(true);
    e.MvtRelatif = CaseMvtRelatif->isChecked();
    if (!e.CourbeOK || !e.FournirCourbeX() || !e.FournirCourbeY()) e.CreationDesCourbes();
    e.ModeSaisiePoint();
    PlayerVideo_Win->update();
    PlayerVideo_Win->setCursor(e.MvtRelatif ? Qt::SizeAllCursor : Qt::CrossCursor);
}

void TFicheAVI::PointAuto() {
    if (CaseMvtRelatif->isChecked()) LeverInformation(MsgSelectionAutoMouvementRelatif());
    for (QLabel* l : {ImageZoneMobile, ImageFondVirtuel}) {
        QPixmap blanc(l->size());
        blanc.fill(Qt::white);
        l->setPixmap(blanc);
    }
    bsSkinExPanel3->hide();
    bsSkinExPanel1->show();
    PlayerVideo_Win->update();
}

void TFicheAVI::FermerModeAuto() {
    bsSkinExPanel1->hide();
    bsSkinExPanel3->setVisible(fModeAnalyse);
    PlayerVideo_Win->update();
}

void TFicheAVI::MAJApercus() {
    const TDetecteurMouvement& d = fEtudeAVI->DetecteurMouvement();
    ImageZoneMobile->setPixmap(Apercu(d.ResultatMotionDetector(), ImageZoneMobile->size()));
    if (d.ModeFond) ImageFondVirtuel->setPixmap(Apercu(d.FrameFond(), ImageFondVirtuel->size()));
}

void TFicheAVI::Detection() {
    TEtudeAVI& e = *fEtudeAVI;
    TDetecteurMouvement& d = e.DetecteurMouvement();
    TPlayerVideo& p = PlayerVideo_Win->Player();
    PlayerVideo_Win->Pause();
    d.Init(p.WidthVideo(), p.HeightVideo());
    bsSkinPanel2->setEnabled(false);
    d.StopDetection = false;
    BoutonInterrompre->show();
    if (!d.StopDetection) {
        if (!e.CourbeOK || !e.FournirCourbeX() || !e.FournirCourbeY()) e.CreationDesCourbes();
        e.MasqueOrigine = e.MasqueEchelle = e.MasqueZoneDetection = true;
    }
    PlayerVideo_Win->update();
    if (!d.StopDetection) e.DetectionAutomatique();
    FermerModeAuto();
    BoutonInterrompre->hide();
    BoutonNouvelleEtude->setEnabled(true);
    bsSkinButtonVecteur->setEnabled(true);
    bsSkinPanel2->setEnabled(true);
}

void TFicheAVI::Interrompre() {
    if (TQuestionneur::Demande(TTypeDialogue::Avertissement, MsgInterrompreLaDetection(),
                               boutons::OK | boutons::Annuler) == reponse::OK)
        fEtudeAVI->DetecteurMouvement().StopDetection = true;
}

void TFicheAVI::NouvelleEtude() {
    TEtudeAVI& e = *fEtudeAVI;
    if (e.CourbeOK) {
        const int32_t r = TQuestionneur::Demande(TTypeDialogue::Confirmation,
                                                 i18n::_("Voulez-vous conserver les courbes précédentes ?"),
                                                 boutons::Oui | boutons::Non | boutons::Annuler);
        if (r == reponse::Annuler) return;
        if (r == reponse::Non)
            e.ViderLesCourbes();
        else
            e.CourbeOK = false;
    }
    BoutonNouvelleEtude->setEnabled(false);
    PlayerVideo_Win->Player().SetPosition(0);
    e.IndexPremierPoint = 0;
    e.DetecteurMouvement().StopDetection = true;
    e.StopModeSaisie();
    VerificationAvancement();
    e.ClickSurDCAPlayer(0, 0);
}

void TFicheAVI::TransfertVecteurs() {
    close();
    if (TransfertVersVecteurs) TransfertVersVecteurs(fEtudeAVI->CourbeX, fEtudeAVI->CourbeY);
}

void TFicheAVI::SourisBas(QMouseEvent* ev) {
    const QPoint pos = ev->position().toPoint();
    if (ev->button() == Qt::LeftButton) {
        Action([&] { fEtudeAVI->ClickSurDCAPlayer(pos.x(), pos.y()); });
        if (fEtudeAVI->StatusSaisie() == SS_Idle) PlayerVideo_Win->unsetCursor();
    } else if (ev->button() == Qt::RightButton && fEtudeAVI->PointEnCoursOk()) {
        PopupMenuPoint->popup(PlayerVideo_Win->mapToGlobal(pos));
    }
}

void TFicheAVI::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_PageUp:
        Action([this] { fEtudeAVI->PreviousFrame(); });
        return;
    case Qt::Key_PageDown:
        Action([this] { fEtudeAVI->NextFrame(); });
        return;
    case Qt::Key_Plus:
        fEtudeAVI->AugmenteZoom();
        return;
    case Qt::Key_Minus:
        fEtudeAVI->DiminueZoom();
        return;
    case Qt::Key_Escape:
        fEtudeAVI->DetecteurMouvement().StopDetection = true;
        return;
    default:
        TFicheBaseSkin::keyPressEvent(e);
    }
}

void TFicheAVI::wheelEvent(QWheelEvent* e) {
    if (e->angleDelta().y() < 0)
        fEtudeAVI->DiminueZoom();
    else if (e->angleDelta().y() > 0)
        fEtudeAVI->AugmenteZoom();
}

void TFicheAVI::showEvent(QShowEvent* e) {
    TFicheBaseSkin::showEvent(e);
    CaseMvtRelatif->setChecked(fEtudeAVI->MvtRelatif);
    CaseMvtAbsolue->setChecked(!fEtudeAVI->MvtRelatif);
    VerificationAvancement();
}

void TFicheAVI::closeEvent(QCloseEvent* e) {
    PlayerVideo_Win->Pause();
    fEtudeAVI->DetecteurMouvement().StopDetection = true;
    fEtudeAVI->StopModeSaisie();
    TFicheBaseSkin::closeEvent(e);
    VerificationAvancement();
}

void TFicheAVI::Clear() {
    TFicheBaseSkin::Clear();
    fEtudeAVI->Clear();
    VerificationAvancement();
    MAJCaption(fEtudeAVI->NomDuFichier());
}

void TFicheAVI::FermeVideo(const std::string& nom) {
    auto majuscules = [](std::string s) {
        for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    };
    if (fEtudeAVI->NomDuFichier().empty() || majuscules(fEtudeAVI->NomDuFichier()) != majuscules(nom)) return;
    fEtudeAVI->Clear();
    PlayerVideo_Win->Player().CloseMedia();
    VerificationAvancement();
}

void TFicheAVI::Ecrire(const std::string& aNomfichier, const std::string& aTag, bool aRewrite) {
    TFicheBaseSkin::Ecrire(aNomfichier, aTag, aRewrite);
    fEtudeAVI->PositionEnCours = static_cast<int32_t>(PlayerVideo_Win->Player().Position());
    fEtudeAVI->Ecrire(aNomfichier, aTag + "PARAMETRES", false);
}

void TFicheAVI::Lire(const std::string& aTexte, const std::string& aTag) {
    TFicheBaseSkin::Lire(aTexte, aTag);
    fEtudeAVI->SetDataXML(aTag + "PARAMETRES", aTexte);
    const bool droite = fEtudeAVI->AxeVersLaDroite(), haut = fEtudeAVI->AxeVersLeHaut();
    (haut ? (droite ? SpeedButtonAxeHautDroit : SpeedButtonAxeHautGauche)
          : (droite ? SpeedButtonAxeBasDroit : SpeedButtonAxeBasGauche))
        ->setChecked(true);
    CaseMvtRelatif->setChecked(fEtudeAVI->MvtRelatif);
    CaseMvtAbsolue->setChecked(!fEtudeAVI->MvtRelatif);
    if (!fEtudeAVI->NomFichierManquant().empty())
        setWindowTitle(QString::fromStdString(TitreSequence(fEtudeAVI->NomFichierManquant()) + " " +
                                              MsgFichierNonTrouve()));
    else
        MAJCaption(fEtudeAVI->NomDuFichier());
    // Playing as after opening the file by hand (a refusal before may have turned it off).
    const TPlayerVideo& p = PlayerVideo_Win->Player();
    Button2->setEnabled(!p.ModeJPEG());
    Button11->setEnabled(!p.ModeJPEG());
    VerificationAvancement();
}

void EnregistreFichesVideo() {
    EnregistreFicheAvance();
    if (!TGestionFiche::ClasseEnregistree(15)) TGestionFiche::EnregistreClasse(15, [] { return new TFicheAVI; });
    if (!TFicheAVI::TransfertVersVecteurs) TFicheAVI::TransfertVersVecteurs = TransfertVersFicheVecteurs;
}

void RelieCibleVideo(TCibleReceptionQt& cible) {
    cible.OuvrirVideo = [](const std::string& nom) {
        if (auto* f = static_cast<TFicheAVI*>(GestionFiche().FicheParIndex(15))) {
            f->show();
            f->raise();
            f->Action([&] { f->LireUnFichierVideo(nom); });
        }
    };
    cible.FichierVideo = [] {
        auto* f = static_cast<TFicheAVI*>(GestionFiche().Existante(15));
        return f ? f->EtudeAVI().NomDuFichier() : std::string();
    };
    cible.FermerVideo = [] {
        if (auto* f = static_cast<TFicheAVI*>(GestionFiche().Existante(15))) f->FermeVideo(f->EtudeAVI().NomDuFichier());
    };
}
