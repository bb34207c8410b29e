#include "app/video/fichecapturevideo.h"

#include "app/graph/feuillegraphique.h"
#include "app/graph/framegraphique2d.h"
#include "app/graph/imageflicker.h"
#include "app/graph/servicesgraphe.h"
#include "app/main/fichebaseskin.h"
#include "app/main/dialoguefichier.h"
#include "app/main/fichegraphique.h"
#include "app/main/fichemainbase.h"
#include "app/main/managerplandetravail.h"
#include "app/main/questionneur.h"
#include "app/video/choixcamera.h"
#include "app/video/dialoguecompression.h"
#include "app/video/dialoguereglagescamera.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"
#include "core/program/configurations.h"
#include "core/program/repertoireprive.h"
#include "video/compresseuravi.h"

#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFrame>
#include <QMenu>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <random>

#include <fcntl.h>
#include <unistd.h>

using i18n::_;

const TClasseInfo& TDataCaptureVideo::StaticClassInfo() {
    using P = TProp<TDataCaptureVideo>;
    static const TClasseInfo info("TDataCaptureVideo", &TClassSauvegarde::StaticClassInfo(),
                                  FabriqueDe<TDataCaptureVideo>,
                                  {P::Booleen("VideoCaptureOK", &TDataCaptureVideo::VideoCaptureOK),
                                   P::Champ("DeltaT", tkInteger, "Cardinal", &TDataCaptureVideo::DeltaT),
                                   P::Entier("Position", &TDataCaptureVideo::Position),
                                   P::ChaineLarge("Incomplete", &TDataCaptureVideo::Incomplete)});
    return info;
}

static TEnregistreClasse enregistreDataCaptureVideo(TDataCaptureVideo::StaticClassInfo());

TDataCaptureVideo::TDataCaptureVideo() {
    Clear(false);
}

void TDataCaptureVideo::Clear(bool aEnregistrement) {
    // The working recording is named when there is one (no file made for a window never used).
    fNomFichierLecture = aEnregistrement ? TFicheCaptureVideo::FichierTravail() : std::string();
    VideoCaptureOK = aEnregistrement;
    Incomplete.clear();
    DeltaT = 0;
    Position = 0;
}

namespace {

std::string DossierTravail() {
    if (!TFicheCaptureVideo::RepertoireTravail.empty()) return TFicheCaptureVideo::RepertoireTravail;
    std::string prive = NomsConfigurations().RepertoirePrive;
    if (prive.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        prive = std::string(tmp && *tmp ? tmp : "/tmp") + "/pirox-" + std::to_string(geteuid()) + "/";
    }
    if (prive.back() != '/') prive += '/';
    return prive + "video/";
}

bool MemeFichier(const std::string& a, const std::string& b) {
    if (a == b) return true;
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

// Every visible graph of the work plan draws its markers again (the video marker among them).
void RedessineGraphes() {
    TFicheMainBase* m = TFicheMainBase::Instance();
    TManagerPlanDeTravail* plan = m ? m->ManagerPlanDeTravail() : nullptr;
    if (!plan) return;
    for (int k = 0; TFicheGraphique* g = plan->FicheGraphiqueVisible(k); ++k) {
        TFrameGraphique2D* f = g->FrameGraphique2D1;
        if (!f || !f->FeuilleGraphique || !f->ImageFlickerCentre) continue;
        f->FeuilleGraphique->TraceLesMarqueurAcquisition();
        f->ImageFlickerCentre->Trace(true);
    }
}

void Signale(const std::string& texte) {
    TQuestionneur::Informe(TTypeDialogue::Erreur, texte);
}

} // namespace

std::string TFicheCaptureVideo::FichierTravail() {
    // One name per folder and running program: the process id and a random part, the file made
    // here first (exclusive, no link followed) in a folder only the user can enter.
    static std::string dossierDuNom, nom;
    const std::string dossier = DossierTravail();
    if (dossier == dossierDuNom && !nom.empty()) return nom;
    try {
        const std::string parent = std::filesystem::path(dossier).parent_path().parent_path().string();
        if (!parent.empty()) PrepareRepertoirePrive(parent);
        PrepareRepertoirePrive(dossier);
    } catch (const std::exception&) {
        return {};
    }
    std::random_device aleas;
    for (int essai = 0; essai < 16; ++essai) {
        char suffixe[64];
        std::snprintf(suffixe, sizeof suffixe, "capture-%d-%08x.avi", static_cast<int>(getpid()), aleas());
        const std::string candidat = dossier + suffixe;
        const int fd = open(candidat.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) continue;
        ::close(fd);
        dossierDuNom = dossier;
        nom = candidat;
        return nom;
    }
    return {};
}

TFicheCaptureVideo::TFicheCaptureVideo(QWidget* parent)
    : QWidget(parent), fDataCaptureVideo(std::make_unique<TDataCaptureVideo>()) {
    setObjectName("PanelFond");
    Capture_Video.FPS = 15;
    Capture_Video.DeviceIndex = 0;
    Capture_Video.SetFabrique(CameraDuProgramme);
    Capture_Video.NomFichier_CaptureBitmap = "toto.bmp";
    auto* colonne = new QVBoxLayout(this);
    colonne->setContentsMargins(2, 2, 2, 2);
    colonne->setSpacing(2);
    bsSkinPageControl = new QTabBar(this);
    bsSkinPageControl->setObjectName("bsSkinPageControl");
    bsSkinPageControl->addTab(QString::fromStdString(_("Capture")));
    bsSkinPageControl->addTab(QString::fromStdString(_("Lecture")));
    colonne->addWidget(bsSkinPageControl);
    PanelRouge = new QFrame(this);
    PanelRouge->setObjectName("PanelRouge");
    PanelRouge->setAutoFillBackground(true);
    auto* cadre = new QVBoxLayout(PanelRouge);
    cadre->setContentsMargins(4, 4, 4, 4);
    PanelNoir = new QWidget(PanelRouge);
    PanelNoir->setObjectName("PanelNoir");
    PanelNoir->setAutoFillBackground(true);
    QPalette noir = PanelNoir->palette();
    noir.setColor(QPalette::Window, Qt::black);
    PanelNoir->setPalette(noir);
    auto* dansNoir = new QVBoxLayout(PanelNoir);
    dansNoir->setContentsMargins(0, 0, 0, 0);
    VideoArea = new QWidget(PanelNoir);
    VideoArea->setObjectName("VideoArea");
    VideoArea->setAttribute(Qt::WA_OpaquePaintEvent);
    VideoArea->installEventFilter(this);
    dansNoir->addWidget(VideoArea);
    cadre->addWidget(PanelNoir, 1);
    PlayerVideo_Win = new TPlayerVideo_Win(PanelRouge);
    PlayerVideo_Win->setObjectName("PlayerVideo_Win");
    cadre->addWidget(PlayerVideo_Win, 1);
    colonne->addWidget(PanelRouge, 1);
    VideoTBar = new QSlider(Qt::Horizontal, this);
    VideoTBar->setObjectName("VideoTBar");
    VideoTBar->setRange(0, 100);
    colonne->addWidget(VideoTBar);
    Start = new QPushButton("Start", this);
    Start->setObjectName("Start");
    Start->hide();
    Stop = new QPushButton("Stop", this);
    Stop->setObjectName("Stop");
    Stop->hide();
    connect(Start, &QPushButton::clicked, this, [this] { Action(TA_StartCapture); });
    connect(Stop, &QPushButton::clicked, this, [this] { Action(TA_StopCapture); });

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName("PopupMenu");
    ConfigureAffichage = PopupMenu->addAction(QString::fromStdString(_("Configure affichage")));
    ConfigureCamera = PopupMenu->addAction(QString::fromStdString(_("Configure caméra")));
    ConfigureFlux = PopupMenu->addAction(QString::fromStdString(_("Configure flux Video")));
    ConfigureCompression = PopupMenu->addAction(QString::fromStdString(_("Configure compréssion")));
    CaptureImage = PopupMenu->addAction(QString::fromStdString(_("Capturer une image")));
    connect(CaptureImage, &QAction::triggered, this, [this] { CaptureUneImage(); });
    connect(ConfigureAffichage, &QAction::triggered, this, [this] { Action(TA_CFG_Display); });
    connect(ConfigureCamera, &QAction::triggered, this, [this] { Action(TA_CFG_Source); });
    connect(ConfigureFlux, &QAction::triggered, this, [this] { Action(TA_CFG_FORMAT); });
    connect(ConfigureCompression, &QAction::triggered, this, [this] { Action(TA_CFG_Compression); });
    PopupMenu->addSeparator()->setVisible(false);
    auto* groupe = new QActionGroup(this);
    groupe->setExclusive(true);
    const int cadences[6] = {5, 10, 15, 20, 25, 30};
    for (int i = 0; i < 6; ++i) {
        Cadences[i] = PopupMenu->addAction(
            QString::fromStdString(std::to_string(cadences[i]) + " " + _("images par seconde")));
        Cadences[i]->setCheckable(true);
        Cadences[i]->setVisible(false);
        groupe->addAction(Cadences[i]);
        const int fps = cadences[i];
        connect(Cadences[i], &QAction::triggered, this, [this, fps] {
            if (Capture_Video.FPS == fps) return;
            Capture_Video.FPS = fps;
            // The camera is opened again at the new rate when it previews.
            if (fMode == MT_Capture && Capture_Video.Connecte() && !Capture_Video.CaptureOn()) {
                LibereCamera();
                ModeCapture();
            }
        });
    }
    Cadences[2]->setChecked(true);
    for (QAction* a : {ConfigureAffichage, ConfigureCamera, ConfigureFlux, CaptureImage})
        a->setEnabled(false);

    connect(bsSkinPageControl, &QTabBar::currentChanged, this, [this](int i) {
        if (!fMiseAJour) SetMode(i == 1 ? MT_Lecture : MT_Capture);
    });
    connect(VideoTBar, &QSlider::valueChanged, this, [this](int v) {
        if (!fMiseAJour) TrackBarChange(v);
    });
    Timermodelecture.setSingleShot(true);
    Timermodelecture.setInterval(1000);
    // A new recording started meanwhile keeps the capture mode.
    connect(&Timermodelecture, &QTimer::timeout, this, [this] {
        if (!Capture_Video.CaptureOn()) SetMode(MT_Lecture);
    });
    fTimerApercu.setInterval(40);
    connect(&fTimerApercu, &QTimer::timeout, this, [this] {
        if (Capture_Video.DerniereImage(fApercu, fNumeroApercu)) VideoArea->update();
    });
    // Status events come from the recording thread: handled on this one.
    Capture_Video.OnStatus = [this](int32_t id, const std::string& texte) {
        QMetaObject::invokeMethod(
            this, [this, id, texte] { Statut(id, texte); }, Qt::QueuedConnection);
    };
    QPalette p = PanelRouge->palette();
    p.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
    PanelRouge->setPalette(p);
    Visibilites();
}

TFicheCaptureVideo::~TFicheCaptureVideo() {
    Capture_Video.Disconnect();
    Capture_Video.OnStatus = {};
    SetTempsVideoGraphe(std::numeric_limits<double>::quiet_NaN());
    PlayerVideo_Win->Player().CloseMedia();
    // The working recording goes with the window: a document keeps its own copy.
    std::error_code ec;
    if (!Capture_Video.NomFichier_CaptureVideo.empty())
        std::filesystem::remove(Capture_Video.NomFichier_CaptureVideo, ec);
}

void TFicheCaptureVideo::SetMode(TModeTravail aMode) {
    fMode = aMode;
    if (bsSkinPageControl->currentIndex() != static_cast<int>(aMode)) {
        fMiseAJour = true;
        bsSkinPageControl->setCurrentIndex(static_cast<int>(aMode));
        fMiseAJour = false;
    }
    if (aMode == MT_Capture)
        ModeCapture();
    else
        ModeLecture();
    Visibilites();
}

void TFicheCaptureVideo::Visibilites() {
    const bool lecture = fMode == MT_Lecture;
    VideoTBar->setVisible(lecture && VideoTBar->isEnabled());
    PlayerVideo_Win->setVisible(lecture);
    VideoArea->setVisible(!lecture);
    PanelNoir->setVisible(!lecture);
}

void TFicheCaptureVideo::ModeCapture() {
    Timermodelecture.stop();
    PlaceMarqueur(-1);
    PlayerVideo_Win->Stop();
    PlayerVideo_Win->Player().CloseMedia();
    PlayerVideo_Win->update();
    Capture_Video.NomFichier_CaptureVideo = FichierTravail();
    if (Capture_Video.NomFichier_CaptureVideo.empty()) {
        SetMode(MT_Lecture);
        Signale(RemplaceS(_("Le dossier privé %s n'est pas utilisable"), DossierTravail()));
        return;
    }
    if (!Capture_Video.PeripheriquePresent()) {
        SetMode(MT_Lecture);
        Signale(_("Pas de périphérique disponible"));
        return;
    }
    if (!Capture_Video.Connect()) {
        SetMode(MT_Lecture);
        Signale(_("Connexion au périphérique impossible"));
        return;
    }
    ConfigureCamera->setEnabled(Capture_Video.BoiteDeDialogue_Presente(TBoiteDeDialogue::BD_SourceVideo));
    ConfigureAffichage->setEnabled(Capture_Video.BoiteDeDialogue_Presente(TBoiteDeDialogue::BD_Affichage));
    ConfigureFlux->setEnabled(Capture_Video.BoiteDeDialogue_Presente(TBoiteDeDialogue::BD_FormatVideo));
    CaptureImage->setEnabled(true);
    Capture_Video.StartPreview();
    fTimerApercu.start();
    AjusteApercu();
}

void TFicheCaptureVideo::LibereCamera() {
    fTimerApercu.stop();
    Capture_Video.Disconnect();
    for (QAction* a : {ConfigureAffichage, ConfigureCamera, ConfigureFlux, CaptureImage})
        a->setEnabled(false);
    fApercu = TImage24();
    VideoArea->update();
}

void TFicheCaptureVideo::ModeLecture() {
    LibereCamera();
    TPlayerVideo& p = PlayerVideo_Win->Player();
    PlayerVideo_Win->Stop();
    p.CloseMedia();
    if (fDataCaptureVideo->VideoCaptureOK && !fDataCaptureVideo->fNomFichierLecture.empty()) {
        try {
            p.SetFileName(fDataCaptureVideo->fNomFichierLecture);
        } catch (const std::exception&) {
            // A kept video that is gone: no frames.
            p.CloseMedia();
        }
    }
    const int64_t images = p.Open() && !p.ModeJPEG() ? p.FrameCount() : 0;
    fMiseAJour = true;
    VideoTBar->setEnabled(images > 0);
    VideoTBar->setRange(0, static_cast<int>(std::clamp<int64_t>(images - 1, 0, INT32_MAX)));
    VideoTBar->setValue(std::max(0, fDataCaptureVideo->Position));
    fMiseAJour = false;
    if (images > 0) {
        p.SetPosition(VideoTBar->value());
        PlaceMarqueur(VideoTBar->value());
    } else {
        PlaceMarqueur(-1);
    }
    PlayerVideo_Win->update();
}

void TFicheCaptureVideo::TrackBarChange(int aValeur) {
    TPlayerVideo& p = PlayerVideo_Win->Player();
    if (!p.Open()) return;
    p.SetPosition(aValeur);
    PlayerVideo_Win->update();
    if (fDataCaptureVideo->Position != aValeur) {
        fDataCaptureVideo->Position = aValeur;
        if (TEnvironnementFenetres::DocumentModifie) TEnvironnementFenetres::DocumentModifie();
    }
    PlaceMarqueur(aValeur);
}

void TFicheCaptureVideo::PlaceMarqueur(int64_t aImage) {
    const TPlayerVideo& p = PlayerVideo_Win->Player();
    // The frame's own time in the file, which keeps each frame's capture time.
    const double t = aImage < 0 || !p.Open() || !(p.TimePerFrame() > 0)
                         ? std::numeric_limits<double>::quiet_NaN()
                         : p.TempsImage(aImage) + fDataCaptureVideo->DeltaT / 1000.0;
    SetTempsVideoGraphe(t);
    RedessineGraphes();
}

void TFicheCaptureVideo::Statut(int32_t aIdentifiant, const std::string& aTexte) {
    QPalette p = PanelRouge->palette();
    if (aIdentifiant == 302) {
        // The recording stopped on a failed write: said at once, and again when the document is saved.
        if (fEnregistrementCommence) fDataCaptureVideo->Incomplete = aTexte;
        TQuestionneur::Informe(TTypeDialogue::Erreur, aTexte);
        return;
    }
    if (aIdentifiant == 300) {
        fEnregistrementCommence = true;
        fDataCaptureVideo->NouvelleCapture();
        fDataCaptureVideo->fNomFichierLecture = Capture_Video.NomFichier_CaptureVideo;
        p.setColor(QPalette::Window, Qt::red);
        PanelRouge->setPalette(p);
        if (TEnvironnementFenetres::DocumentModifie) TEnvironnementFenetres::DocumentModifie();
    } else if (aIdentifiant == 301) {
        fEnregistrementCommence = false;
        const double d = Capture_Video.DeltaT();
        fDataCaptureVideo->DeltaT = d > 0 && d < 4294967295.0 ? static_cast<uint32_t>(std::lround(d)) : 0;
        p.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
        PanelRouge->setPalette(p);
        Timermodelecture.start();
    }
}

void TFicheCaptureVideo::Action(TTYpeAction aType) {
    switch (aType) {
    case TA_StartCapture:
        Capture_Video.StartCapture();
        break;
    case TA_StopCapture:
        Capture_Video.StopCapture();
        break;
    case TA_Close:
        LibereCamera();
        break;
    case TA_CFG_Source:
        OuvreReglages(TBoiteDeDialogue::BD_SourceVideo);
        break;
    case TA_CFG_Display:
        OuvreReglages(TBoiteDeDialogue::BD_Affichage);
        break;
    case TA_CFG_FORMAT:
        OuvreReglages(TBoiteDeDialogue::BD_FormatVideo);
        break;
    case TA_CFG_Compression:
        OuvreCompression();
        break;
    case TA_PrepareCapture:
        Capture_Video.PrepareCapture();
        break;
    }
}

void TFicheCaptureVideo::OuvreReglages(TBoiteDeDialogue aType) {
    if (!Capture_Video.Connecte() || !Capture_Video.BoiteDeDialogue_Presente(aType)) return;
    TDialogueReglagesCamera d(Capture_Video, aType, this);
    d.exec();
}

void TFicheCaptureVideo::OuvreCompression() {
    if (Capture_Video.CaptureOn()) return;
    TDialogueCompression d(Capture_Video.Compression, Capture_Video.LargeurDemandee, Capture_Video.HauteurDemandee,
                           this);
    if (d.exec() != QDialog::Accepted) return;
    Capture_Video.Compression = d.Options();
    fCompressionChoisie = true;
}

void TFicheCaptureVideo::CaptureUneImage() {
    if (!Capture_Video.Connecte()) return;
    TDemandeFichier demande;
    demande.Ouvrir = false;
    demande.Titre = _("Capturer une image");
    demande.Filtre = _("Images bitmap") + "|*.bmp";
    std::string nom = TDialogueFichier::Demande(this, demande);
    if (nom.empty()) return;
    if (std::filesystem::path(nom).extension().empty()) nom += ".bmp";
    Capture_Video.NomFichier_CaptureBitmap = nom;
    if (!Capture_Video.Capture_Frame()) Signale(RemplaceS(_("Impossible d'enregistrer l'image %s"), nom));
}

void TFicheCaptureVideo::Set_NBFrameMax(double aDuree) {
    const double n = std::nearbyint(aDuree * 15);
    Capture_Video.NombreFrameMaximum = n >= 0 && n <= 4294967295.0 ? static_cast<uint32_t>(n) : 0;
}

void TFicheCaptureVideo::LireFichier(const std::string& aNomDocument) {
    if (!fDataCaptureVideo->VideoCaptureOK) return;
    fDataCaptureVideo->fNomFichierLecture = aNomDocument + ".avi";
    SetMode(MT_Lecture);
    SignaleIncomplete();
}

void TFicheCaptureVideo::SignaleIncomplete() {
    const TDataCaptureVideo& d = *fDataCaptureVideo;
    if (d.VideoCaptureOK && !d.Incomplete.empty())
        TQuestionneur::Informe(TTypeDialogue::Avertissement,
                               _("La vidéo enregistrée avec le document est incomplète.") + "\r\n" +
                                   d.Incomplete);
}

bool TFicheCaptureVideo::EnregistrementFichier(const std::string& aNomDocument) {
    const std::string cible = aNomDocument + ".avi";
    TDataCaptureVideo& d = *fDataCaptureVideo;
    SignaleIncomplete();
    if (!d.VideoCaptureOK || MemeFichier(d.fNomFichierLecture, cible)) return true;
    // A recording still being written is not copied half-made.
    if (Capture_Video.CaptureOn()) return false;
    QProgressDialog progression(QString::fromStdString(_("Compression de la vidéo :")),
                                QString::fromStdString(_("Annuler")), 0, 0, this);
    bsSkinProgressDialog = &progression;
    progression.setObjectName("bsSkinProgressDialog");
    progression.setWindowTitle(QString::fromStdString(_("Capture vidéo")));
    progression.setWindowModality(Qt::WindowModal);
    progression.setMinimumDuration(0);
    progression.setAutoClose(false);
    progression.setAutoReset(false);
    progression.show();
    const bool ok = RecompresseAVI(d.fNomFichierLecture, cible, [&](int64_t fait, int64_t total) {
        if (total > 0) progression.setMaximum(static_cast<int>(std::min<int64_t>(total - 1, INT32_MAX)));
        progression.setValue(static_cast<int>(std::min<int64_t>(fait - 1, INT32_MAX)));
        if (OnProgression) OnProgression(fait, total);
        QCoreApplication::processEvents();
        return !progression.wasCanceled();
    }, fCompressionChoisie ? &Capture_Video.Compression : nullptr);
    bsSkinProgressDialog = nullptr;
    if (!ok) return false;
    d.fNomFichierLecture = cible;
    // The player reads the kept copy from now on, at the same frame.
    if (fMode == MT_Lecture) ModeLecture();
    return true;
}

std::string TFicheCaptureVideo::GetDataXML() {
    return fDataCaptureVideo->GetDataXML(TDataCaptureVideo::Tag);
}

void TFicheCaptureVideo::SetDataXML(const std::string& aTexte) {
    fDataCaptureVideo->SetDataXML(TDataCaptureVideo::Tag, aTexte);
}

void TFicheCaptureVideo::Clear() {
    fDataCaptureVideo->Clear(false);
    if (fMode == MT_Lecture) {
        ModeLecture();
        Visibilites();
    }
}

void TFicheCaptureVideo::AjusteApercu() {
    VideoArea->update();
}

void TFicheCaptureVideo::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    AjusteApercu();
}

bool TFicheCaptureVideo::eventFilter(QObject* o, QEvent* e) {
    if (o == VideoArea && e->type() == QEvent::Paint) {
        QPainter p(VideoArea);
        p.fillRect(VideoArea->rect(), Qt::black);
        if (!fApercu.Vide()) {
            // The picture keeps its ratio, centred in the area.
            const TRectangleApercu r = Calcul_LTWH(static_cast<double>(fApercu.Hauteur) / fApercu.Largeur,
                                                   VideoArea->width(), VideoArea->height());
            const QImage image(fApercu.Pixels.data(), fApercu.Largeur, fApercu.Hauteur, fApercu.Pas,
                               QImage::Format_BGR888);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRect(r.Gauche, r.Haut, r.Largeur, r.Hauteur), image);
        }
        return true;
    }
    if (o == VideoArea && e->type() == QEvent::ContextMenu) {
        PopupMenu->popup(static_cast<QContextMenuEvent*>(e)->globalPos());
        return true;
    }
    return QWidget::eventFilter(o, e);
}
