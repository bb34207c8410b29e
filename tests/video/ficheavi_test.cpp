// The video study window offscreen, its questions answered: the guided steps, the captions, the
// picture's time step, the frame label and keys, the right-click menu, a new study, the detection's
// interruption, the close message and the window saved and read back with the document.
#include "../chemins_construction.h"
#include "app/main/dialoguefichier.h"
#include "app/video/ficheavi.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"
#include "core/base/xml/fichierblocs.h"
#include "core/program/configurations.h"
#include "tests/app/traitement_environnement.h"
#include "tests/core/demarrage_processus.h"
#include "tests/video/clipsynthetique.h"

#include <QApplication>
#include <QGroupBox>
#include <QRadioButton>
#include <QToolButton>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <deque>

#include <unistd.h>
#include <fstream>
#include <filesystem>

namespace {

// Fixture with a shown window and a 20-frame clip at 25 images per second. Text questions are
// answered from textes, so a test must queue its answers before the action that asks; an
// unanswered question counts as cancelled. Messages and ReponseQuestion, used by the tests, come
// from the base class.
class FicheAVITest : public EnvironnementTraitement {
protected:
    // The base environment comes first, then the text responder, then the window, so that nothing
    // the window asks can find the responder missing.
    void SetUp() override {
        EnvironnementTraitement::SetUp();
        // Records the title of each question, then answers with the front of the queue. The value
        // v is written only when an answer is given; a cancellation returns false and leaves it
        // untouched.
        TQuestionneur::InstalleRepondeurTexte([this](const std::string& titre, const std::string&, std::string& v) {
            questions.push_back(titre);
            if (textes.empty() || textes.front() == "<annuler>") {
                // The cancel marker is consumed like any other answer, so the next question sees
                // the entry after it. An empty queue has nothing to pop.
                if (!textes.empty()) textes.pop_front();
                return false;
            }
            v = textes.front();
            textes.pop_front();
            return true;
        });
        TOptionsClip o;
        // The same size as the video control below, so a click at (x, y) lands on pixel (x, y) of
        // the frame.
        o.Largeur = 320;
        o.Hauteur = 240;
        o.NombreImages = 20;
        o.ImagesParSeconde = 25;
        clip = dossier / "Chute.avi";
        ASSERT_TRUE(EcritClip(clip, o));
        fiche = std::make_unique<TFicheAVI>();
        // Control pixels are video pixels.
        fiche->PlayerVideo_Win->setMinimumSize(0, 0);
        fiche->PlayerVideo_Win->setFixedSize(320, 240);
        fiche->show();
        // Lets the show and layout events be handled before a test looks at what is visible or
        // clicks.
        QApplication::processEvents();
    }
    void TearDown() override {
        // The window goes before the responder, and the responder before the base: the responder
        // holds this fixture's address and must not stay installed once the fixture is gone.
        fiche.reset();
        TQuestionneur::InstalleRepondeurTexte({});
        EnvironnementTraitement::TearDown();
    }
    // Opens a file without going through the dialog, then pauses on frame 0 so that each test
    // starts from a known position. When a picture's time step is refused, the last two calls run
    // on a player with nothing open.
    void Ouvre(const std::string& nom) {
        fiche->LireUnFichierVideo(nom);
        fiche->PlayerVideo_Win->Pause();
        fiche->PlayerVideo_Win->Player().SetPosition(0);
    }
    // Sends a single button press, with no release. The event is delivered synchronously, so its
    // effects can be checked as soon as this returns.
    void Clic(int x, int y, Qt::MouseButton bouton = Qt::LeftButton) {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(x, y), fiche->PlayerVideo_Win->mapToGlobal(QPointF(x, y)),
                      bouton, bouton, Qt::NoModifier);
        QApplication::sendEvent(fiche->PlayerVideo_Win, &e);
    }
    // The key goes to the window itself, whichever control has the focus.
    void Touche(int touche) {
        QKeyEvent e(QEvent::KeyPress, touche, Qt::NoModifier);
        QApplication::sendEvent(fiche.get(), &e);
    }
    TDossierTemporaire dossier;
    std::string clip;
    std::unique_ptr<TFicheAVI> fiche;
    // Answers still to be given, first one first. Assigning a new list drops any left over from an
    // earlier step.
    std::deque<std::string> textes;
    std::vector<std::string> questions;
};

TEST_F(FicheAVITest, GuidedStepsAndCaptions) {
    TFicheAVI& f = *fiche;
    // With no video open, none of the study's controls may be used.
    for (QWidget* w : std::initializer_list<QWidget*>{f.ButtonOrigine, f.bsSkinButtonEtalon, f.ButtonPoint,
                                                       f.ButtonPointAuto, f.bsSkinGroupBoxSensAxe, f.bsSkinGroupBoxMode,
                                                       f.bsSkinButtonDetection, f.BoutonNouvelleEtude,
                                                       f.bsSkinButtonVecteur})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    Ouvre(clip);
    EXPECT_EQ(f.windowTitle().toStdString(), "Séquence vidéo - Chute.avi - 25 images/s");
    EXPECT_TRUE(f.ButtonOrigine->isEnabled());
    EXPECT_TRUE(f.bsSkinButtonEtalon->isEnabled());
    EXPECT_FALSE(f.ButtonPoint->isEnabled());
    // Origin, then scale: pointing becomes available.
    f.ButtonOrigine->click();
    Clic(100, 200);
    EXPECT_FALSE(f.ButtonPoint->isEnabled());
    f.bsSkinButtonEtalon->click();
    Clic(100, 100);
    // The answer is queued before the second end of the scale is clicked, because that click asks
    // for the length. Here 0.5 stands for the 200 pixels between x = 100 and x = 300; with an
    // empty queue the question would be cancelled.
    textes = {"0.5"};
    Clic(300, 100);
    EXPECT_TRUE(f.EtudeAVI().ConversionOK());
    EXPECT_TRUE(f.ButtonPoint->isEnabled());
    EXPECT_TRUE(f.ButtonPointAuto->isEnabled());
    EXPECT_EQ(f.ButtonPoint->text().toStdString(), MsgSelectionManuelleDesPoints());
    f.ButtonPoint->click();
    EXPECT_EQ(f.ButtonPoint->text().toStdString(), MsgTerminerLaSelectionManuelle());
    EXPECT_FALSE(f.ButtonOrigine->isEnabled());
    EXPECT_FALSE(f.bsSkinButtonEtalon->isEnabled());
    EXPECT_TRUE(f.BoutonNouvelleEtude->isEnabled());
    Clic(150, 150);
    // Pointing on frame 0 moves the player on by one frame. Positions count from 0 while the label
    // counts from 1, hence "Image 2/20" further down.
    EXPECT_EQ(f.PlayerVideo_Win->Player().Position(), 1);
    f.ButtonPoint->click();
    EXPECT_EQ(f.EtudeAVI().StatusSaisie(), SS_Idle);
    EXPECT_TRUE(f.ButtonOrigine->isEnabled());
    // Frame label and keys.
    f.AfficherNumeroImage();
    EXPECT_EQ(f.LabelImageEnCours->text().toStdString(), "Image 2/20");
    Touche(Qt::Key_PageDown);
    Touche(Qt::Key_PageDown);
    EXPECT_EQ(f.PlayerVideo_Win->Player().Position(), 3);
    Touche(Qt::Key_PageUp);
    EXPECT_EQ(f.PlayerVideo_Win->Player().Position(), 2);
    Touche(Qt::Key_Plus);
    EXPECT_NEAR(f.EtudeAVI().ValeurZoom, 4.2, 1e-9);
    // The right-click menu only on a frame with a point.
    Clic(10, 10, Qt::RightButton);
    EXPECT_FALSE(f.PopupMenuPoint->isVisible());
    f.PlayerVideo_Win->Player().SetPosition(0);
    Clic(10, 10, Qt::RightButton);
    EXPECT_TRUE(f.PopupMenuPoint->isVisible());
    f.PopupMenuPoint->hide();
    // Automatic mode: detection waits for object and zone; refused in relative movement.
    f.ButtonPointAuto->click();
    EXPECT_TRUE(f.bsSkinExPanel1->isVisible());
    EXPECT_FALSE(f.bsSkinExPanel3->isVisible());
    EXPECT_FALSE(f.bsSkinButtonDetection->isEnabled());
    // Two clicks give opposite corners of the zone. The zone alone does not enable detection; the
    // object, clicked at (150, 150) inside it, completes the pair.
    f.bsSkinButtonZone->click();
    Clic(20, 20);
    Clic(300, 220);
    EXPECT_FALSE(f.bsSkinButtonDetection->isEnabled());
    f.bsSkinButtonObjet->click();
    Clic(150, 150);
    EXPECT_TRUE(f.bsSkinButtonDetection->isEnabled());
    // The automatic mode is left first, so that the next click on ButtonPointAuto is a fresh
    // request, made with relative movement ticked.
    f.BoutonFermerModeAuto->click();
    f.CaseMvtRelatif->setChecked(true);
    Messages.clear();
    f.ButtonPointAuto->click();
    // An assertion that stops the test, since the next line reads the first message.
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Texte, MsgSelectionAutoMouvementRelatif());
    EXPECT_FALSE(f.bsSkinExPanel1->isVisible());
}

TEST_F(FicheAVITest, PictureAsksItsTimeStep) {
    TOptionsClip o;
    o.Largeur = 160;
    o.Hauteur = 120;
    const std::string photo = dossier / "photo.jpg";
    ASSERT_TRUE(EcritImageFichier(photo, ImageClip(o, 5), "mjpeg"));
    // Zero, an empty text and a cancelled question all end in the same message, with no picture
    // open.
    for (const std::string refus : {"0", "", "<annuler>"}) {
        SCOPED_TRACE(refus);
        textes = {refus};
        Messages.clear();
        Ouvre(photo);
        EXPECT_FALSE(fiche->PlayerVideo_Win->Player().Open());
        ASSERT_EQ(Messages.size(), 1u);
        EXPECT_EQ(Messages[0].Texte, "La valeur du temps entre deux images est invalide");
        // No file: the window's name, no dash left hanging.
        EXPECT_EQ(fiche->windowTitle().toStdString(), "Séquence vidéo");
    }
    textes = {"40"};
    Ouvre(photo);
    EXPECT_EQ(questions.back(), "Choix du Delta-T");
    // The answer is in milliseconds and the player works in seconds: 40 gives 0.04, and 1 / 0.04
    // is the 25 images/s of the caption.
    EXPECT_NEAR(fiche->PlayerVideo_Win->Player().TimePerFrame(), 0.04, 1e-12);
    EXPECT_EQ(fiche->windowTitle().toStdString(), "Séquence vidéo - photo.jpg - 25 images/s");
    // A single picture has nothing to play and no following frame to search, so both buttons stay
    // off even though the file is open.
    EXPECT_FALSE(fiche->Button2->isEnabled());
    EXPECT_FALSE(fiche->ButtonPointAuto->isEnabled());
    // A one-frame video shows no frame rate.
    TOptionsClip une;
    une.NombreImages = 1;
    ASSERT_TRUE(EcritClip(dossier / "une.avi", une));
    Ouvre(dossier / "une.avi");
    EXPECT_EQ(fiche->windowTitle().toStdString(), "Séquence vidéo - une.avi");
}

// A file the study cannot open (missing, a loop of links, a folder, not a video) is refused with the
// player's message, after a good video as at the start: the study is left empty and closed, no
// caption of the refused name, nothing to play. A good video opens after each refusal.
TEST_F(FicheAVITest, FilesThatCannotBeOpenedAreRefusedWithTheirMessage) {
    const std::string boucle = dossier / "boucle.avi";
    // The link's target is its own relative name, which resolves in the link's folder and so leads
    // back to itself.
    ASSERT_EQ(::symlink("boucle.avi", boucle.c_str()), 0);
    const std::string repertoire = dossier / "dossier.avi";
    std::filesystem::create_directory(repertoire);
    const std::string texte = dossier / "texte.avi";
    // The extension is that of a video but the content is not, so this refusal has to come from
    // reading the file.
    std::ofstream(texte) << "pas une vidéo\n";
    const std::string absent = dossier / "absent.avi";
    struct Cas {
        std::string nom, message;
    };
    // The first round opens the bad files one after another with no video before them; the second
    // opens the good clip before each, to show that nothing of it remains after the refusal.
    for (const bool avantUneVideo : {false, true})
        for (const Cas& c :
             {Cas{absent, "Le fichier " + absent + " n'existe pas"}, Cas{boucle, "lien symbolique qui boucle"},
              Cas{repertoire, "est un dossier"}, Cas{texte, "Impossible de lire"}}) {
            SCOPED_TRACE(c.nom + (avantUneVideo ? " after a video" : ""));
            if (avantUneVideo) Ouvre(clip);
            Messages.clear();
            // The opening runs inside Action, and the refusal must come out as exactly one
            // message.
            fiche->Action([&] { Ouvre(c.nom); });
            ASSERT_EQ(Messages.size(), 1u);
            // Searches for a part of the text, as a message may also carry the path.
            EXPECT_NE(Messages[0].Texte.find(c.message), std::string::npos) << Messages[0].Texte;
            EXPECT_FALSE(fiche->PlayerVideo_Win->Player().Open());
            EXPECT_TRUE(fiche->EtudeAVI().NomDuFichier().empty());
            EXPECT_EQ(fiche->windowTitle().toStdString(), "Séquence vidéo");
            EXPECT_FALSE(fiche->Button2->isEnabled());
            EXPECT_FALSE(fiche->ButtonOrigine->isEnabled());
        }
    // A document read after a refusal plays its video again.
    Ouvre(clip);
    const std::string document = dossier / "document.blocs";
    // Saved while the clip is open, so the block names a video that can be played. Lire must be
    // given the same block name to find it again.
    fiche->Ecrire(document, "BLOC-AVI", true);
    std::string bloc;
    uint64_t taille = 0;
    bool bom = false;
    ASSERT_TRUE(fichierblocs::LitTexte(document, bloc, taille, bom));
    // Empties the study again, so that the button enabled after Lire can only come from the
    // document.
    fiche->Action([&] { Ouvre(absent); });
    EXPECT_FALSE(fiche->Button2->isEnabled());
    fiche->Lire(bloc, "BLOC-AVI");
    EXPECT_TRUE(fiche->Button2->isEnabled());
    EXPECT_EQ(fiche->EtudeAVI().NomDuFichier(), clip);
    Messages.clear();
    Ouvre(clip);
    EXPECT_TRUE(Messages.empty());
    EXPECT_TRUE(fiche->Button2->isEnabled());
    EXPECT_EQ(fiche->EtudeAVI().NomDuFichier(), clip);
}

// A video whose frames come at irregular intervals says so once when it opens, with the smallest and
// largest interval; an unreadable frame's label gives its number and time; a regular video says
// nothing.
TEST_F(FicheAVITest, IrregularTimesAndUnreadableFramesAreSaid) {
    TOptionsClip o;
    o.NombreImages = 9;
    o.Conteneur = "matroska";
    // One instant per frame, in steps of 40 ms. The gaps from 3 to 5 and from 8 to 10 are two
    // steps, giving intervals of 40 and 80 ms. Matroska stores a time with each frame, which lets
    // such gaps survive in the file.
    o.Instants = {0, 1, 2, 3, 5, 6, 7, 8, 10};
    const std::string irregulier = dossier / "irregulier.mkv";
    ASSERT_TRUE(EcritClip(irregulier, o));
    Messages.clear();
    Ouvre(irregulier);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Type, TTypeDialogue::Information);
    EXPECT_NE(Messages[0].Texte.find("irréguliers"), std::string::npos) << Messages[0].Texte;
    EXPECT_NE(Messages[0].Texte.find("40"), std::string::npos) << Messages[0].Texte;
    EXPECT_NE(Messages[0].Texte.find("80"), std::string::npos) << Messages[0].Texte;
    Messages.clear();
    Ouvre(clip);
    EXPECT_TRUE(Messages.empty());
    TOptionsClip d;
    d.NombreImages = 12;
    // Each MJPEG frame is coded on its own, so erasing some leaves the frames after them readable,
    // as the check on position 10 needs.
    d.Codec = "mjpeg";
    const std::string abime = dossier / "abime.avi";
    ASSERT_TRUE(EcritClip(abime, d));
    ASSERT_TRUE(EffaceImagesAVI(abime, 6, 9));
    Ouvre(abime);
    fiche->PlayerVideo_Win->Player().SetPosition(6);
    fiche->AfficherNumeroImage();
    const std::string etiquette = fiche->LabelImageEnCours->text().toStdString();
    // Position 6 is image 7, at 6 / 25 = 0.240 s. The text is checked in two pieces around the
    // decimal separator, which may then be a point or a comma.
    EXPECT_EQ(etiquette.rfind("Image 7/12 illisible (t = 0", 0), 0u) << etiquette;
    EXPECT_NE(etiquette.find("240 s)"), std::string::npos) << etiquette;
    fiche->PlayerVideo_Win->Player().SetPosition(10);
    fiche->AfficherNumeroImage();
    EXPECT_EQ(fiche->LabelImageEnCours->text().toStdString(), "Image 11/12");
}

// The window in French and in English: the "Fichiers" dialog's filter offers every container the
// player opens, and each opens (whatever the letter case of its name); the frame label counts from 1
// to the number of frames; the caption gives a constant rate in frames/s and, for frames at irregular
// intervals, their smallest and largest interval; a missing file and a file that is no video are
// refused in the language, with their cause.
TEST_F(FicheAVITest, FileFilterCountsRateAndRefusalsInTheLanguage) {
    // One row per file to write: the extension put in its name, the FFmpeg container and a codec
    // that container accepts.
    struct Conteneur {
        const char *extension, *format, *codec;
    };
    const Conteneur conteneurs[] = {
        {"avi", "avi", "ffv1"},      {"mp4", "mp4", "mpeg4"},       {"MP4", "mp4", "mpeg4"},
        {"mov", "mov", "mpeg4"},     {"MOV", "mov", "mpeg4"},       {"mkv", "matroska", "ffv1"},
        {"wmv", "asf", "wmv2"},      {"asf", "asf", "msmpeg4"},     {"mpeg", "mpeg", "mpeg1video"},
        {"mpg", "mpeg", "mpeg2video"}, {"ts", "mpegts", "mpeg2video"}, {"m2ts", "mpegts", "mpeg2video"},
        {"mts", "mpegts", "mpeg2video"}, {"m4v", "mp4", "mpeg4"},    {"3gp", "3gp", "mpeg4"},
        {"flv", "flv", "flv"},
    };
    TOptionsClip cent;
    cent.NombreImages = 100;
    const std::string constant = dossier / "cent.avi";
    ASSERT_TRUE(EcritClip(constant, cent));
    TOptionsClip irr;
    irr.NombreImages = 9;
    irr.Conteneur = "matroska";
    irr.Instants = {0, 1, 2, 3, 5, 6, 7, 8, 10};
    const std::string variable = dossier / "variable.mkv";
    ASSERT_TRUE(EcritClip(variable, irr));
    const std::string absent = dossier / "absent.avi", texte = dossier / "texte.avi";
    std::ofstream(texte) << "pas une vidéo\n";
    // The texts expected in one language. The rows below are filled by position, so a new field
    // must be added at the same place in both.
    struct Langue {
        const char* code;
        std::string titre, filtre, image1, image100, constante, variable, absent, pasVideo;
    };
    // The patterns are the same in both languages; only the descriptions around them change.
    const std::string motifs = "*.avi;*.mp4;*.m4v;*.mov;*.3gp;*.mkv;*.webm;*.wmv;*.asf;*.mpeg;*.mpg;*.ts;*.mts;*.m2ts;"
                               "*.flv;*.ogv;*.dv";
    const Langue langues[] = {
        {"fr", "Ouvrir un fichier", "Fichiers vidéo|" + motifs + "|Fichier Images|*.jpg;*.jpeg;*.bmp", "Image 1/100",
         "Image 100/100", "Séquence vidéo - cent.avi - 25 images/s",
         "Séquence vidéo - variable.mkv - intervalles de 40.0 à 80.0 ms", "Le fichier " + absent + " n'existe pas",
         "Impossible de lire: " + texte + "\r\nle fichier n'est pas une vidéo, ou ses données sont abîmées"},
        {"en", "Open a file", "Video files|" + motifs + "|Picture files|*.jpg;*.jpeg;*.bmp", "Frame 1/100",
         "Frame 100/100", "Video sequence - cent.avi - 25 frames/s",
         "Video sequence - variable.mkv - intervals of 40.0 to 80.0 ms", "The file " + absent + " does not exist",
         "Unable to read: " + texte + "\r\nthe file is not a video, or its data is damaged"},
    };
    // Puts French back when the test ends, even if an assertion leaves it early, so that the tests
    // run afterwards find the language they expect.
    struct Retour {
        ~Retour() { i18n::UtiliseLangue("fr"); }
    } retour;
    TDemandeFichier demande;
    std::string reponse;
    // Stands in for the file dialog: keeps the request for checking and returns the path prepared
    // in reponse.
    TDialogueFichier::InstalleRepondeur([&](const TDemandeFichier& d) {
        demande = d;
        return reponse;
    });
    // Declared after demande and reponse, so it is destroyed before them and the responder is
    // removed while the variables it refers to still exist.
    struct Repondeur {
        ~Repondeur() { TDialogueFichier::InstalleRepondeur({}); }
    } repondeur;
    for (const Langue& l : langues) {
        SCOPED_TRACE(l.code);
        // The language changes while the same window stays open, so its captions, label and
        // messages have to follow without the window being made again.
        i18n::UtiliseLangue(l.code);
        TFicheAVI& f = *fiche;
        // Every container of the filter, chosen in the dialog.
        for (const Conteneur& c : conteneurs) {
            SCOPED_TRACE(c.extension);
            const std::string extension = c.extension;
            std::string minuscules = extension;
            // The cast avoids passing a negative char to tolower, which is undefined.
            for (char& x : minuscules) x = static_cast<char>(std::tolower(static_cast<unsigned char>(x)));
            // The leading "*." keeps ts from being found inside mts or m2ts. The ";" closes the
            // pattern, so this check cannot match the last one, dv, which has none after it.
            EXPECT_NE(motifs.find("*." + minuscules + ";"), std::string::npos);
            TOptionsClip o;
            o.NombreImages = 12;
            o.Conteneur = c.format;
            o.Codec = c.codec;
            reponse = dossier / (std::string("clip_") + l.code + "." + extension);
            if (!EcritClip(reponse, o)) {
                // A container FFmpeg cannot write counts as a failure, but the remaining rows are
                // still tried.
                ADD_FAILURE() << "FFmpeg does not write " << c.format << " with " << c.codec;
                continue;
            }
            Messages.clear();
            // Goes through the button and the dialog, unlike Ouvre, so the title and filter
            // requested can be checked too.
            f.bsSkinButton1->click();
            EXPECT_TRUE(Messages.empty()) << (Messages.empty() ? "" : Messages[0].Texte);
            EXPECT_EQ(demande.Titre, l.titre);
            EXPECT_EQ(demande.Filtre, l.filtre);
            EXPECT_EQ(f.EtudeAVI().NomDuFichier(), reponse);
            EXPECT_EQ(f.PlayerVideo_Win->Player().FrameCount(), 12);
        }
        reponse.clear();
        // Frames counted from 1 to 100; the constant rate.
        Ouvre(constant);
        f.AfficherNumeroImage();
        EXPECT_EQ(f.LabelImageEnCours->text().toStdString(), l.image1);
        // The last of 100 frames is position 99, shown as 100.
        f.PlayerVideo_Win->Player().SetPosition(99);
        f.AfficherNumeroImage();
        EXPECT_EQ(f.LabelImageEnCours->text().toStdString(), l.image100);
        EXPECT_EQ(f.windowTitle().toStdString(), l.constante);
        // Irregular intervals: their range, no one rate.
        Ouvre(variable);
        EXPECT_EQ(f.windowTitle().toStdString(), l.variable);
        // Refusals with their cause.
        for (const std::pair<std::string, std::string>& refus : {std::pair{absent, l.absent}, std::pair{texte, l.pasVideo}}) {
            Messages.clear();
            f.Action([&] { Ouvre(refus.first); });
            ASSERT_EQ(Messages.size(), 1u);
            // Compares the whole text, line break included, so both the file's name and the cause
            // must be there in the right language.
            EXPECT_EQ(Messages[0].Texte, refus.second);
            f.AfficherNumeroImage();
            // With no video open there is no frame to number, and the label is hidden.
            EXPECT_FALSE(f.LabelImageEnCours->isVisible());
        }
    }
}

TEST_F(FicheAVITest, NewStudyInterruptionAndCloseMessage) {
    TFicheAVI& f = *fiche;
    Ouvre(clip);
    TEtudeAVI& e = f.EtudeAVI();
    e.DefinirOrigine(100, 100);
    e.DefinirPoint1Echelle(0, 0);
    e.DefinirPoint2Echelle(100, 0);
    // The origin and the scale were set on the study directly, without clicks, so the window must
    // be told to update its buttons. A click on a button still disabled would do nothing.
    f.VerificationAvancement();
    f.ButtonPoint->click();
    // Two points, on frames 0 and 1, give the two values counted after the cancelled question.
    Clic(120, 120);
    Clic(130, 120);
    f.ButtonPoint->click();
    // Kept now because answering Yes gives the study new curves; this identifier is then the way
    // back to the old one.
    const std::string x1 = e.CourbeX;
    // Cancel keeps everything; No empties the same curves; Yes keeps them for new ones.
    ReponseQuestion = reponse::Annuler;
    f.BoutonNouvelleEtude->click();
    EXPECT_EQ(Valeurs(e.FournirCourbeX(), false).size(), 2u);
    EXPECT_TRUE(f.BoutonNouvelleEtude->isEnabled());
    ReponseQuestion = reponse::Non;
    f.BoutonNouvelleEtude->click();
    EXPECT_EQ(Messages.back().Texte, "Voulez-vous conserver les courbes précédentes ?");
    EXPECT_TRUE(Valeurs(e.FournirCourbeX(), false).empty());
    // The same curves stay attached to the study, only emptied, whereas after Yes this flag is
    // false.
    EXPECT_TRUE(e.CourbeOK);
    EXPECT_EQ(f.PlayerVideo_Win->Player().Position(), 0);
    EXPECT_FALSE(f.BoutonNouvelleEtude->isEnabled());
    f.ButtonPoint->click();
    // A single point, so the kept curve must have 1 value; finding 3 would mean that No had not
    // emptied it.
    Clic(120, 120);
    f.ButtonPoint->click();
    ReponseQuestion = reponse::Oui;
    f.BoutonNouvelleEtude->click();
    EXPECT_FALSE(e.CourbeOK);
    EXPECT_EQ(Valeurs(CourbeParIDF(TFctGuid::StringToGuidSecurise(x1)), false).size(), 1u);
    // "Interrompre": OK stops, Cancel does not.
    e.DetecteurMouvement().StopDetection = false;
    ReponseQuestion = reponse::Annuler;
    f.BoutonInterrompre->click();
    EXPECT_FALSE(e.DetecteurMouvement().StopDetection);
    ReponseQuestion = reponse::OK;
    f.BoutonInterrompre->click();
    EXPECT_EQ(Messages.back().Texte, MsgInterrompreLaDetection());
    EXPECT_TRUE(e.DetecteurMouvement().StopDetection);
    // "xCLOSE_VIDEOx": another name leaves the study, the same name in other letters closes it.
    f.FermeVideo(dossier / "Autre.avi");
    EXPECT_TRUE(f.PlayerVideo_Win->Player().Open());
    std::string majuscules = clip;
    // The whole path is put in capitals, not just the file name, to show that the comparison
    // ignores letter case.
    for (auto& c : majuscules) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    f.FermeVideo(majuscules);
    EXPECT_FALSE(f.PlayerVideo_Win->Player().Open());
    EXPECT_EQ(e.NomDuFichier(), "");
}

TEST_F(FicheAVITest, SavedWithTheDocumentAndReadBack) {
    Ouvre(clip);
    TEtudeAVI& e = fiche->EtudeAVI();
    e.DefinirOrigine(100, 100);
    e.DefinirPoint1Echelle(0, 0);
    e.DefinirPoint2Echelle(100, 0);
    // Checking this button sets both directions of the axes at once, to the left and downwards.
    fiche->SpeedButtonAxeBasGauche->setChecked(true);
    EXPECT_FALSE(e.AxeVersLaDroite());
    EXPECT_FALSE(e.AxeVersLeHaut());
    fiche->PlayerVideo_Win->Player().SetPosition(7);
    const std::string document = dossier / "document.blocs";
    fiche->Ecrire(document, "BLOC-AVI", true);
    std::string texte;
    uint64_t taille = 0;
    bool bom = false;
    ASSERT_TRUE(fichierblocs::LitTexte(document, texte, taille, bom));
    // A second window reads the text while the first still has the clip open, so what it shows
    // comes from the document alone.
    TFicheAVI relue;
    relue.Lire(texte, "BLOC-AVI");
    EXPECT_EQ(relue.PlayerVideo_Win->Player().FileName(), clip);
    EXPECT_EQ(relue.PlayerVideo_Win->Player().Position(), 7);
    EXPECT_TRUE(relue.SpeedButtonAxeBasGauche->isChecked());
    // After reading a document the caption shows the full path, where opening the file directly
    // shows only its name.
    EXPECT_EQ(relue.windowTitle().toStdString(), "Séquence vidéo - " + clip + " - 25 images/s");
    // The video gone: its name stays in the caption with "(fichier non trouvé)".
    std::filesystem::remove(clip);
    TFicheAVI sans;
    // The document text is already in memory, so the same block is read again with only the video
    // missing.
    sans.Lire(texte, "BLOC-AVI");
    EXPECT_FALSE(sans.PlayerVideo_Win->Player().Open());
    EXPECT_EQ(sans.windowTitle().toStdString(), "Séquence vidéo - " + clip + " (fichier non trouvé)");
}

} // namespace

// Each configuration key hides its own part only: "Paramètres" for the analysis, "Déplacement" for
// relative movement; both on, everything is shown.
TEST_F(FicheAVITest, ConfigurationKeysHideTheirPart) {
    // Sets up configurations for the length of the test and frees them at its end, even on an
    // early return. Home, settings, data and temporary folders all point into the test's own
    // folder, so the settings of the user running the tests are not touched.
    struct TConfigurationEssai {
        explicit TConfigurationEssai(const TDossierTemporaire& d) {
            // Frees any configurations already loaded, so that the ones used here are those made
            // from the names below.
            LibereConfigurations();
            TLigneCommande ligne;
            TEnvironnement env;
            env.Home = d.Chemin();
            env.XdgConfigHome = d / "config";
            env.XdgDataHome = d / "data";
            env.TmpDir = d.Chemin();
            const TNomsProcessus n =
                TNomsProcessus::Forme(std::string(CheminConstruction()) + "/bin/pirox", ligne, env);
            // The options folder is created before the configurations are initialised, since it
            // does not exist yet in a new temporary folder.
            std::filesystem::create_directories(n.RepertoireOptions);
            InitialiseConfigurations(n);
        }
        ~TConfigurationEssai() { LibereConfigurations(); }
    } configuration(dossier);
    TConfiguration_Fonction_Reseau* cfg = Configuration_Fonction_Reseau();
    ASSERT_NE(cfg, nullptr);
    struct TCas {
        bool Analyse, Relatif;
    };
    for (const TCas c : {TCas{true, true}, TCas{false, true}, TCas{true, false}}) {
        SCOPED_TRACE(std::to_string(c.Analyse) + " " + std::to_string(c.Relatif));
        // Both keys are written on each pass, so no value carries over from the previous case, and
        // before the window is made. The fixture's own window was built in SetUp, ahead of these
        // settings, and is not used here.
        cfg->SetValue(Fct_AVI_Analyse, c.Analyse);
        cfg->SetValue(Fct_AVI_AnalyseRelatif, c.Relatif);
        TFicheAVI f;
        f.show();
        QApplication::processEvents();
        EXPECT_EQ(f.bsSkinExPanel3->isVisible(), c.Analyse);
        // isVisible also depends on the parents, while isHidden tells only of the widget itself.
        // With analysis off and relative movement on, the box is not visible because the panel
        // around it is hidden, yet it is not hidden itself.
        EXPECT_EQ(f.bsSkinGroupBoxMode->isVisible(), c.Analyse && c.Relatif);
        EXPECT_EQ(f.bsSkinGroupBoxMode->isHidden(), !c.Relatif);
        // The rest stays.
        for (QWidget* w : std::initializer_list<QWidget*>{f.bsSkinPanel2, f.PlayerVideo_Win, f.Button2, f.bsSkinButton1})
            EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
        // These are tested with isHidden because, with analysis off, a hidden parent could make
        // them invisible without their own state having changed.
        for (QWidget* w : std::initializer_list<QWidget*>{f.ButtonOrigine, f.bsSkinButtonEtalon, f.bsSkinGroupBoxSensAxe,
                                                           f.ButtonPoint, f.ButtonPointAuto, f.bsSkinExPanel4})
            EXPECT_FALSE(w->isHidden()) << w->objectName().toStdString();
        EXPECT_FALSE(f.CaseMvtRelatif->isHidden());
        EXPECT_FALSE(f.CaseMvtAbsolue->isHidden());
        // Leaving the automatic mode does not bring back a panel the configuration hides.
        f.BoutonFermerModeAuto->click();
        EXPECT_EQ(f.bsSkinExPanel3->isVisible(), c.Analyse);
    }
}
