// The curve import and export windows on the real main window and libraries: pairing frames that
// grow and shrink, the column pairs and first-line flag handed to the reader, native documents taken
// whole, refused files that leave the document as it was; the export lists, formats, separators and
// filters, and a text file written by the export that the import reads back into the same curves.
#include "../chemins_construction.h"
#include "app/main/dialoguefichier.h"
#include "app/main/ficheexport.h"
#include "app/main/ficheimport.h"
#include "app/main/fichemainbase.h"
#include "app/main/menuprincipal.h"
#include "app/main/questionneur.h"
#include "core/base/langue/i18n.h"
#include "core/program/configurations.h"
#include "core/program/document/lecturedocument.h"
#include "shared/courbes.h"
#include "shared/runtime.h"
#include "tests/app/application_test.h"
#include "tests/attente_evenements.h"
#include "tests/core/config_environnement.h"
#include "tests/valeurs_courbe.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include <unistd.h>

namespace {

// A drag entering then dropped on the widget; true when the drop was taken.
bool Depose(QWidget* cible, const QMimeData* donnees) {
    const QPoint centre(cible->width() / 2, cible->height() / 2);
    QDragEnterEvent entree(centre, Qt::CopyAction, donnees, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(cible, &entree);
    if (!entree.isAccepted()) return false;
    QDropEvent depot(QPointF(centre), Qt::CopyAction, donnees, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(cible, &depot);
    return depot.isAccepted();
}

// Row `ligne` of the column list dragged onto a slot of frame k (from 0).
bool DeposeColonne(TFicheImport& f, size_t k, bool abscisse, int ligne) {
    f.ListBoxCourbeDispo->setCurrentRow(ligne);
    TFrameImport* frame = f.FFrameList.at(k);
    return Depose(abscisse ? frame->bsSkinStdLabelAbscisseG : frame->bsSkinStdLabelOrdonneesG,
                  f.ListBoxCourbeDispoStartDrag().get());
}

std::vector<std::string> Items(const QListWidget* l) {
    std::vector<std::string> r;
    for (int i = 0; i < l->count(); ++i) r.push_back(l->item(i)->text().toStdString());
    return r;
}

bool MemeValeur(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

class ImportExport : public EnvironnementConfig, protected ValeursCourbe {
protected:
    void SetUp() override {
        EnvironnementConfig::SetUp();
        AssureApplication();
        ChargeConfigurations([](TConfiguration_Fonction_Local& l) {
            l.SetValue(FctL_DLL_Acquisition, Fixture("libfixture_Surnevo.so"));
            l.SetValue(FctL_Repertoire_Skin, CheminConstruction("/share/pirox/Skin/"));
        });
        TQuestionneur::InstalleRepondeur([this](TTypeDialogue t, const std::string& texte, uint32_t) {
            Vus.push_back({t, texte});
            return reponse::OK;
        });
        TDialogueFichier::InstalleRepondeur([this](const TDemandeFichier& d) {
            Demandes.push_back(d);
            if (Reponses.empty()) return std::string();
            const std::string r = Reponses.front();
            Reponses.pop_front();
            return r;
        });
        fiche = std::make_unique<TFicheMainBase>();
    }
    void TearDown() override {
        fiche.reset();
        TQuestionneur::InstalleRepondeur({});
        TDialogueFichier::InstalleRepondeur({});
        EnvironnementConfig::TearDown();
    }

    std::string Ecrit(const std::string& nom, const std::string& texte) {
        const std::string chemin = Chemin(nom);
        std::ofstream(chemin, std::ios::binary) << texte;
        return chemin;
    }
    ComPtr<ICourbes2D> Courbes() { return fiche->GestionManager()->FManagerCourbe2D(); }
    int32_t NbCourbes() {
        int32_t n = 0;
        OleCheck(Courbes()->Get_NbElement(&n));
        return n;
    }
    ComPtr<ICourbe2D> Courbe(int32_t i) {
        ComPtr<ICourbe2D> c;
        OleCheck(Courbes()->Get_Courbe(i, c.Put()));
        return c;
    }
    static std::string Nom(const ComPtr<ICourbe2D>& c, bool abscisse) {
        ComPtr<ICourbe1D> v;
        OleCheck(abscisse ? c->Get_X(v.Put()) : c->Get_Y(v.Put()));
        std::string n;
        OleCheck(v->Get_Nom(&n));
        return n;
    }
    ComPtr<ICourbe2D> CreeCourbe(const std::string& nom, const std::vector<double>& x, const std::vector<double>& y) {
        ComPtr<ICourbe2D> c;
        OleCheck(Courbes()->CreationCourbe2DEx(nom, "t" + nom, "", "", static_cast<int32_t>(y.size()), WB_FALSE, WB_TRUE,
                                               c.Put()));
        ComPtr<ICourbe1D> vx, vy;
        OleCheck(c->Get_X(vx.Put()));
        OleCheck(c->Get_Y(vy.Put()));
        for (size_t i = 0; i < y.size(); ++i) {
            OleCheck(vx->Set_Valeur(x[i], static_cast<int32_t>(i)));
            OleCheck(vy->Set_Valeur(y[i], static_cast<int32_t>(i)));
        }
        return c;
    }
    // The main menu's item, run as a click does; the first import window it shows handed to regle.
    bool MenuImport(const std::function<void(TFicheImport&)>& regle) {
        QAction* a = fiche->MenuPrincipal()->Action("Import1");
        EXPECT_TRUE(a && a->isVisible() && a->isEnabled());
        return PendantFenetreModale<TFicheImport>([a] { a->trigger(); }, regle);
    }
    bool MenuExport(const std::function<void(TFicheExport&)>& regle) {
        QAction* a = fiche->MenuPrincipal()->Action("Export1");
        EXPECT_TRUE(a && a->isVisible() && a->isEnabled());
        return PendantFenetreModale<TFicheExport>([a] { a->trigger(); }, regle);
    }

    std::unique_ptr<TFicheMainBase> fiche;
    std::vector<std::pair<TTypeDialogue, std::string>> Vus;
    std::vector<TDemandeFichier> Demandes;
    std::deque<std::string> Reponses;
};

// One frame at first; completing it adds a free one, emptying it again removes the extra one; a slot
// takes only a column dragged from this window's list; frames (0, 2) and (0, 3) give "0, 2, 0, 3" and
// a frame with only an ordinate is left out; the curves are made from those pairs.
TEST_F(ImportExport, LesCadresAppariesDonnentLesCourbes) {
    Reponses = {Ecrit("quatre.csv", "t;a;b;c\r\n0;1;10;100\r\n1;2;20;200\r\n2;3;30;300\r\n")};
    const bool vu = MenuImport([&](TFicheImport& f) {
        EXPECT_EQ(Items(f.ListBoxCourbeDispo), (std::vector<std::string>{"t", "a", "b", "c"}));
        ASSERT_EQ(f.FFrameList.size(), 1u);
        EXPECT_EQ(f.FFrameList[0]->bsSkinStdLabelAbscisseG->text(), "...");

        // A drag from elsewhere: a curve of the curve list, another import window's column.
        QMimeData texte;
        texte.setText("t");
        EXPECT_FALSE(Depose(f.FFrameList[0]->bsSkinStdLabelAbscisseG, &texte));
        TFicheImport autre;
        EXPECT_FALSE(Depose(f.FFrameList[0]->bsSkinStdLabelAbscisseG, autre.ListBoxCourbeDispoStartDrag().get()));
        EXPECT_EQ(f.FFrameList[0]->bsSkinStdLabelAbscisseG->Tag, -1);

        ASSERT_TRUE(DeposeColonne(f, 0, true, 0));
        EXPECT_EQ(f.FFrameList.size(), 1u);
        ASSERT_TRUE(DeposeColonne(f, 0, false, 2));
        EXPECT_EQ(f.FFrameList[0]->bsSkinStdLabelOrdonneesG->text(), "b");
        EXPECT_EQ(f.FFrameList[0]->bsSkinStdLabelOrdonneesG->Tag, 2);
        ASSERT_EQ(f.FFrameList.size(), 2u);
        f.FFrameList[0]->BoutonRetirer->click();
        ASSERT_EQ(f.FFrameList.size(), 1u);
        EXPECT_TRUE(f.FFrameList[0]->Vide());

        ASSERT_TRUE(DeposeColonne(f, 0, true, 0));
        ASSERT_TRUE(DeposeColonne(f, 0, false, 2));
        ASSERT_TRUE(DeposeColonne(f, 1, false, 3));
        ASSERT_TRUE(DeposeColonne(f, 1, true, 0));
        ASSERT_EQ(f.FFrameList.size(), 3u);
        ASSERT_TRUE(DeposeColonne(f, 2, false, 1));
        EXPECT_EQ(f.FFrameList.size(), 3u);
        EXPECT_EQ(f.ListeIndicesVoulus(), "0\r\n2\r\n0\r\n3\r\n");
        f.BoutonValider->click();
    });
    ASSERT_TRUE(vu);
    ASSERT_EQ(Demandes.size(), 1u);
    EXPECT_EQ(Demandes[0].Titre, "Importation de Courbes");
    EXPECT_TRUE(Demandes[0].Ouvrir);
    EXPECT_EQ(Demandes[0].Filtre, FiltreTexte());
    EXPECT_TRUE(Vus.empty()) << Vus.front().second;
    ASSERT_EQ(NbCourbes(), 2);
    EXPECT_EQ(Nom(Courbe(0), false), "b");
    EXPECT_EQ(Nom(Courbe(0), true), "t");
    EXPECT_EQ(Valeurs(Courbe(0), false), (std::vector<double>{10, 20, 30}));
    EXPECT_EQ(Valeurs(Courbe(0), true), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(Nom(Courbe(1), false), "c");
    EXPECT_EQ(Valeurs(Courbe(1), false), (std::vector<double>{100, 200, 300}));
}

// The first line's recognition as names decides whether it is read as data; the separator follows
// the file's first line (";" or a tab, a tab-separated text with "," decimals included).
TEST_F(ImportExport, LaPremiereLigneEtLeSeparateurSuiventLeFichier) {
    const struct {
        const char* nom;
        const char* texte;
        std::vector<std::string> colonnes;
        bool noms;
        char separateur;
        std::vector<double> x, y;
    } cas[] = {
        {"noms.csv", "temps;u1\r\n0;1\r\n2;3\r\n", {"temps", "u1"}, true, ';', {0, 2}, {1, 3}},
        {"donnees.csv", "5;6\r\n7;8\r\n", {"A", "B"}, false, ';', {5, 7}, {6, 8}},
        {"tabulations.txt", "temps3\tu3\r\n0,5\t1,25\r\n2\t-3\r\n", {"temps3", "u3"}, true, '\t', {0.5, 2}, {1.25, -3}},
    };
    for (const auto& c : cas) {
        const int32_t avant = NbCourbes();
        Reponses = {Ecrit(c.nom, c.texte)};
        const bool vu = MenuImport([&](TFicheImport& f) {
            EXPECT_EQ(Items(f.ListBoxCourbeDispo), c.colonnes) << c.nom;
            EXPECT_EQ(TFicheImport::PremiereLigneNoms, c.noms) << c.nom;
            EXPECT_EQ(f.FSeparateur, c.separateur) << c.nom;
            ASSERT_TRUE(DeposeColonne(f, 0, true, 0));
            ASSERT_TRUE(DeposeColonne(f, 0, false, 1));
            f.BoutonValider->click();
        });
        ASSERT_TRUE(vu) << c.nom;
        ASSERT_EQ(NbCourbes(), avant + 1) << c.nom;
        EXPECT_EQ(Nom(Courbe(avant), false), c.colonnes[1]) << c.nom;
        EXPECT_EQ(Valeurs(Courbe(avant), true), c.x) << c.nom;
        EXPECT_EQ(Valeurs(Courbe(avant), false), c.y) << c.nom;
    }
    EXPECT_TRUE(Vus.empty()) << Vus.front().second;
}

// A native document is imported whole from its curve block, without the pairing window; a damaged,
// binary or missing file (or 1 GiB of NULs) gives a clear message and leaves the document as it was.
TEST_F(ImportExport, UnDocumentEstImporteEntierEtUnFichierRefuseNeChangeRien) {
    CreeCourbe("U", {0, 1}, {1, 2});
    CreeCourbe("I", {0, 1}, {3, 4});
    const std::string doc = Chemin("mesures" + SuffixeDocument());
    ASSERT_TRUE(fiche->Save(doc, true));
    Vus.clear();
    Reponses = {doc};
    EXPECT_FALSE(MenuImport([](TFicheImport&) {}));
    EXPECT_TRUE(Vus.empty()) << Vus.front().second;
    ASSERT_EQ(NbCourbes(), 4);
    EXPECT_EQ(Nom(Courbe(3), false), "I");
    EXPECT_EQ(Valeurs(Courbe(3), false), (std::vector<double>{3, 4}));

    const std::string enorme = Chemin("enorme" + SuffixeDocument());
    { std::ofstream(enorme) << "x"; }
    ASSERT_EQ(truncate(enorme.c_str(), (1LL << 30) + 1), 0);
    const struct {
        std::string fichier;
        const char* attendu;
    } cas[] = {
        {Ecrit("abime" + SuffixeDocument(), "<BLOC-COURBES TYPE=\"TCourbes2D\"><LESCOURBES><C Nb=\"9\">"), "endommagé"},
        {Ecrit("autre" + SuffixeDocument(), "<BLOC-NOTES></BLOC-NOTES>"), "endommagé"},
        // No size limit: read to its end (the hole skipped), it holds no curve block.
        {enorme, "endommagé"},
        {Ecrit("binaire.csv", std::string("t;u\r\n1;\0\0\0", 11)), "texte"},
        {Chemin("absent.csv"), "n'existe pas"},
        {Chemin("absent" + SuffixeDocument()), "n'existe pas"},
    };
    for (const auto& c : cas) {
        Vus.clear();
        Reponses = {c.fichier};
        EXPECT_FALSE(MenuImport([](TFicheImport&) {})) << c.fichier;
        ASSERT_EQ(Vus.size(), 1u) << c.fichier;
        EXPECT_NE(Vus[0].second.find(c.attendu), std::string::npos) << Vus[0].second;
        EXPECT_FALSE(Vus[0].second.empty());
        EXPECT_EQ(NbCourbes(), 4) << c.fichier;
        EXPECT_EQ(Valeurs(Courbe(3), false), (std::vector<double>{3, 4})) << c.fichier;
    }
    // Cancelled: nothing asked further.
    Vus.clear();
    Reponses.clear();
    EXPECT_FALSE(MenuImport([](TFicheImport&) {}));
    EXPECT_TRUE(Vus.empty());
}

// The check made before a native document is imported reads it as the open does: by pieces, the
// values into columns, up to the end of the curve block. A document made larger than a whole text could
// be (a sparse tail past 1 GiB) is imported; one cut inside its curve block is still refused as damaged;
// a curve too large for the memory left is refused by the memory, not by the file's size.
TEST_F(ImportExport, LeControleDUnDocumentLitParMorceauxSansLimiteDeTaille) {
    CreeCourbe("U", {0, 1}, {1, 2});
    std::vector<double> x(6000), y(6000);
    for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<double>(i), y[i] = 0.5 * static_cast<double>(i);
    CreeCourbe("I", x, y);
    const std::string doc = Chemin("mesures" + SuffixeDocument());
    ASSERT_TRUE(fiche->Save(doc, true));
    std::string octets;
    {
        std::ifstream f(doc, std::ios::binary);
        std::ostringstream o;
        o << f.rdbuf();
        octets = o.str();
    }
    ASSERT_EQ(octets.compare(0, 2, "\xFF\xFE"), 0);
    std::string fermante;
    for (char c : std::string("</BLOC-COURBES>")) fermante += {c, '\0'};
    const size_t fin = octets.find(fermante);
    ASSERT_NE(fin, std::string::npos);

    const std::string grand = Chemin("grand" + SuffixeDocument());
    { std::ofstream(grand, std::ios::binary) << octets; }
    ASSERT_EQ(truncate(grand.c_str(), (1LL << 30) + (1LL << 20)), 0);
    Vus.clear();
    Reponses = {grand};
    EXPECT_FALSE(MenuImport([](TFicheImport&) {}));
    EXPECT_TRUE(Vus.empty()) << Vus.front().second;
    ASSERT_EQ(NbCourbes(), 4);
    EXPECT_EQ(Nom(Courbe(3), false), "I");
    EXPECT_EQ(Valeurs(Courbe(3), false), y);

    const std::string coupe = Ecrit("coupe" + SuffixeDocument(), octets.substr(0, fin + 4));
    Vus.clear();
    Reponses = {coupe};
    EXPECT_FALSE(MenuImport([](TFicheImport&) {}));
    ASSERT_EQ(Vus.size(), 1u);
    EXPECT_NE(Vus[0].second.find("endommagé"), std::string::npos) << Vus[0].second;
    EXPECT_EQ(NbCourbes(), 4);

    fichierdocument::MemoireDisponibleEssai = [] { return uint64_t{16} << 10; };
    Vus.clear();
    Reponses = {doc};
    EXPECT_FALSE(MenuImport([](TFicheImport&) {}));
    fichierdocument::MemoireDisponibleEssai = nullptr;
    ASSERT_EQ(Vus.size(), 1u);
    EXPECT_NE(Vus[0].second.find("Mémoire insuffisante"), std::string::npos) << Vus[0].second;
    EXPECT_EQ(NbCourbes(), 4);
}

// A native document is read on a thread of its own behind the progress window, the window serving
// its events meanwhile (the read held after its first piece). "Annuler", Escape on the progress window
// and Escape on another window each stop the read: nothing imported, nothing said. Let go, the same
// read brings the curves and their values.
TEST_F(ImportExport, UnDocumentEstLuEnFondEtEchapArreteSaLecture) {
    CreeCourbe("U", {0, 1}, {1, 2});
    std::vector<double> x(6000), y(6000);
    for (size_t i = 0; i < x.size(); ++i) x[i] = 0.25 * static_cast<double>(i), y[i] = std::sin(static_cast<double>(i));
    CreeCourbe("I", x, y);
    const std::string doc = Chemin("mesures" + SuffixeDocument());
    ASSERT_TRUE(fiche->Save(doc, true));

    std::mutex m;
    std::condition_variable cv;
    std::thread::id fil;
    bool tenue = false, lachee = false, tropLongue = false;
    fichierdocument::TailleMorceauEssai = 4096;
    fichierdocument::MorceauLuEssai = [&] {
        std::unique_lock<std::mutex> l(m);
        if (fil != std::thread::id()) return;
        fil = std::this_thread::get_id();
        // On the window's thread a hold would never end.
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) return;
        tenue = true;
        tropLongue = !cv.wait_for(l, std::chrono::minutes(1), [&] { return lachee; });
    };
    struct TRetire {
        ~TRetire() {
            fichierdocument::MorceauLuEssai = nullptr;
            fichierdocument::TailleMorceauEssai = 0;
        }
    } retire;
    auto progression = []() -> QProgressDialog* {
        for (QWidget* w : QApplication::allWidgets())
            if (w->objectName() == "ImportationDocument" && w->isVisible()) return qobject_cast<QProgressDialog*>(w);
        return nullptr;
    };
    auto echap = [](QWidget* w) {
        QKeyEvent appui(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(w, &appui);
        QKeyEvent relache(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(w, &relache);
    };
    const struct {
        const char* nom;
        std::function<void(QProgressDialog&)> arrete; // none: the read is let go
    } cas[] = {
        {"Annuler",
         [](QProgressDialog& p) {
             auto* b = p.findChild<QPushButton*>();
             ASSERT_TRUE(b);
             b->click();
         }},
        {"Échap sur la progression", [&](QProgressDialog& p) { echap(&p); }},
        {"Échap sur la fenêtre principale", [&](QProgressDialog&) { echap(fiche.get()); }},
        {"laissée", {}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        {
            std::lock_guard<std::mutex> l(m);
            fil = {};
            tenue = lachee = tropLongue = false;
        }
        auto lache = [&] {
            {
                std::lock_guard<std::mutex> l(m);
                lachee = true;
            }
            cv.notify_all();
        };
        // Events served by the window while the read is held; once its progress window shows, the
        // case acts and the read goes on.
        int servis = 0;
        bool vue = false;
        QTimer t;
        t.setInterval(5);
        QObject::connect(&t, &QTimer::timeout, [&] {
            bool enAttente = false;
            {
                std::lock_guard<std::mutex> l(m);
                enAttente = tenue && !lachee;
            }
            if (!enAttente) return;
            ++servis;
            QProgressDialog* p = progression();
            if (!p || servis < 3) return;
            vue = true;
            if (c.arrete) c.arrete(*p);
            lache();
        });
        t.start();
        Vus.clear();
        Reponses = {doc};
        EXPECT_FALSE(MenuImport([](TFicheImport&) {}));
        t.stop();
        lache();
        EXPECT_NE(fil, std::thread::id());
        EXPECT_TRUE(tenue) << "read on the window's thread";
        EXPECT_FALSE(tropLongue);
        EXPECT_TRUE(vue);
        EXPECT_GE(servis, 3);
        EXPECT_FALSE(progression());
        EXPECT_TRUE(Vus.empty()) << Vus.front().second;
        if (c.arrete) {
            EXPECT_EQ(NbCourbes(), 2);
        } else {
            ASSERT_EQ(NbCourbes(), 4);
            EXPECT_EQ(Nom(Courbe(3), false), "I");
            EXPECT_EQ(Valeurs(Courbe(3), true), x);
            EXPECT_EQ(Valeurs(Courbe(3), false), y);
        }
    }
}

// The export lists: names with their index, moves by double click, by a drag from the available list
// only, all added or all removed in the document's order; the format's defaults, separators, note and
// filter; an empty list refused with its message.
TEST_F(ImportExport, LesListesEtLeFormatDeLExport) {
    CreeCourbe("U", {0, 1}, {1, 2});
    CreeCourbe("I", {0, 1}, {3, 4});
    CreeCourbe("U", {0, 1}, {5, 6});
    std::string noms;
    OleCheck(Courbes()->ListeNoms(&noms));
    const bool vu = MenuExport([&](TFicheExport& f) {
        const std::vector<std::string> tous = Items(f.ListBoxCourbeDispo);
        ASSERT_EQ(tous.size(), 3u);
        EXPECT_EQ(tous[1], "I");
        EXPECT_NE(tous[0], tous[2]);
        EXPECT_EQ(tous[0].rfind("U{", 0), 0u) << tous[0];
        EXPECT_TRUE(f.ListBoxCourbeAExporter->count() == 0);

        EXPECT_TRUE(f.FormatTXT->isChecked());
        EXPECT_TRUE(f.DecimalVirgule->isChecked());
        EXPECT_TRUE(f.SeparateurPointVirgule->isChecked());
        EXPECT_TRUE(f.bsSkinGroupBoxSeparateurs->isVisibleTo(&f));
        EXPECT_FALSE(f.LabelExcel->isVisibleTo(&f));
        EXPECT_EQ(f.Filtre(), "Fichiers Texte (*.txt)|*.txt");

        // An empty export list.
        f.BoutonValider->click();
        ASSERT_EQ(Vus.size(), 1u);
        EXPECT_EQ(Vus[0], std::make_pair(TTypeDialogue::Erreur, std::string("Aucune courbe sélectionnée")));
        EXPECT_TRUE(Demandes.empty());
        EXPECT_TRUE(f.isVisible());

        f.ListBoxCourbeDispo->setCurrentRow(1);
        f.ListBoxCourbeDispoListBoxDblClick();
        EXPECT_EQ(Items(f.ListBoxCourbeAExporter), (std::vector<std::string>{"I"}));
        // Dragged from the available list onto the export list, then onto its group.
        f.ListBoxCourbeDispo->setCurrentRow(1);
        EXPECT_TRUE(Depose(f.ListBoxCourbeAExporter->viewport(), f.ListBoxCourbeDispoStartDrag().get()));
        EXPECT_EQ(Items(f.ListBoxCourbeAExporter), (std::vector<std::string>{"I", tous[2]}));
        // From elsewhere: refused, nothing moves.
        QMimeData texte;
        texte.setText(QString::fromStdString(tous[0]));
        EXPECT_FALSE(Depose(f.bsSkinGroupBoxAExporter, &texte));
        TFicheExport autre;
        autre.Remplir();
        autre.ListBoxCourbeDispo->setCurrentRow(0);
        EXPECT_FALSE(Depose(f.ListBoxCourbeAExporter->viewport(), autre.ListBoxCourbeDispoStartDrag().get()));
        f.ListBoxCourbeDispo->setCurrentRow(0);
        EXPECT_TRUE(Depose(f.bsSkinGroupBoxAExporter, f.ListBoxCourbeDispoStartDrag().get()));
        EXPECT_EQ(Items(f.ListBoxCourbeAExporter), (std::vector<std::string>{"I", tous[2], tous[0]}));
        EXPECT_EQ(f.ListBoxCourbeDispo->count(), 0);

        f.BoutonRetirerTout->click();
        EXPECT_EQ(Items(f.ListBoxCourbeDispo), tous);
        EXPECT_EQ(f.ListBoxCourbeAExporter->count(), 0);
        f.BoutonToutAjouter->click();
        EXPECT_EQ(Items(f.ListBoxCourbeAExporter), tous);
        EXPECT_EQ(f.ListBoxCourbeDispo->count(), 0);

        f.FormatCSV_->click();
        EXPECT_FALSE(f.bsSkinGroupBoxSeparateurs->isVisibleTo(&f));
        EXPECT_TRUE(f.LabelExcel->isVisibleTo(&f));
        EXPECT_EQ(f.LabelExcel->text(), "Format texte directement reconnu par Excel");
        EXPECT_EQ(f.Filtre(), "Fichiers Texte (*.csv)|*.csv");
        f.FormatTXT->click();
        EXPECT_TRUE(f.bsSkinGroupBoxSeparateurs->isVisibleTo(&f));
        EXPECT_EQ(f.Filtre(), "Fichiers Texte (*.txt)|*.txt");
    });
    EXPECT_TRUE(vu);
}

// TXT with "Virgule" and "Tabulation" writes "," and tabs; CSV writes the decimal separator setting
// and ";" whatever the separators shown; the save dialog offers each format's filter.
TEST_F(ImportExport, LesSeparateursPassentAuFichier) {
    CreeCourbe("U", {0, 0.5}, {1.5, 2});
    const char decimale = PiroxSeparateurDecimal();
    PiroxSetSeparateurDecimal('.');
    const struct {
        const char* format;
        const char* decimal;
        const char* donnees;
        std::string fichier, attendu, filtre;
    } cas[] = {
        {"FormatTXT", "DecimalVirgule", "SeparateurTabulation", Chemin("v.txt"), "tU\tU\r\n0\t1,5\r\n0,5\t2\r\n",
         "Fichiers Texte (*.txt)|*.txt"},
        {"FormatTXT", "DecimalPoint", "SeparateurPointVirgule", Chemin("p.txt"), "tU;U\r\n0;1.5\r\n0.5;2\r\n",
         "Fichiers Texte (*.txt)|*.txt"},
        {"FormatCSV", "DecimalVirgule", "SeparateurTabulation", Chemin("e.csv"), "tU;U\r\n0;1.5\r\n0.5;2\r\n",
         "Fichiers Texte (*.csv)|*.csv"},
    };
    for (const auto& c : cas) {
        Demandes.clear();
        Reponses = {c.fichier};
        const bool vu = MenuExport([&](TFicheExport& f) {
            f.findChild<QRadioButton*>(c.format)->click();
            f.findChild<QRadioButton*>(c.decimal)->click();
            f.findChild<QRadioButton*>(c.donnees)->click();
            f.BoutonToutAjouter->click();
            f.BoutonValider->click();
            EXPECT_FALSE(f.isVisible());
        });
        EXPECT_TRUE(vu);
        ASSERT_EQ(Demandes.size(), 1u);
        EXPECT_FALSE(Demandes[0].Ouvrir);
        EXPECT_EQ(Demandes[0].Titre, "Enregistrer");
        EXPECT_EQ(Demandes[0].Filtre, c.filtre);
        std::ifstream in(c.fichier, std::ios::binary);
        std::stringstream lu;
        lu << in.rdbuf();
        EXPECT_EQ(lu.str(), c.attendu) << c.fichier;
    }
    PiroxSetSeparateurDecimal(decimale);
    EXPECT_TRUE(Vus.empty()) << Vus.front().second;
}

// A text file written by the export window reads back through the import window into the same
// curves: names and values, NaN and infinities included.
TEST_F(ImportExport, LExportReimporteDonneLesMemesCourbes) {
    const double nan = std::nan(""), inf = INFINITY;
    CreeCourbe("U", {0, 0.25, 0.5, 0.75}, {1.5, nan, -2e-7, inf});
    CreeCourbe("Vitesse", {1, 2, 3, 4}, {-inf, 3.25, 1e12, 0});
    const std::string txt = Chemin("aller.txt");
    Reponses = {txt};
    ASSERT_TRUE(MenuExport([&](TFicheExport& f) {
        f.SeparateurTabulation->click();
        f.BoutonToutAjouter->click();
        f.BoutonValider->click();
    }));
    Reponses = {txt};
    ASSERT_TRUE(MenuImport([&](TFicheImport& f) {
        EXPECT_EQ(f.FSeparateur, '\t');
        EXPECT_EQ(Items(f.ListBoxCourbeDispo), (std::vector<std::string>{"tU", "U", "tVitesse", "Vitesse"}));
        ASSERT_TRUE(DeposeColonne(f, 0, true, 0));
        ASSERT_TRUE(DeposeColonne(f, 0, false, 1));
        ASSERT_TRUE(DeposeColonne(f, 1, true, 2));
        ASSERT_TRUE(DeposeColonne(f, 1, false, 3));
        f.BoutonValider->click();
    }));
    EXPECT_TRUE(Vus.empty()) << Vus.front().second;
    ASSERT_EQ(NbCourbes(), 4);
    for (int32_t k = 0; k < 2; ++k) {
        const ComPtr<ICourbe2D> a = Courbe(k), b = Courbe(k + 2);
        EXPECT_EQ(Nom(a, false), Nom(b, false));
        EXPECT_EQ(Nom(a, true), Nom(b, true));
        for (bool abscisse : {true, false}) {
            const std::vector<double> va = Valeurs(a, abscisse), vb = Valeurs(b, abscisse);
            ASSERT_EQ(va.size(), vb.size()) << k;
            for (size_t i = 0; i < va.size(); ++i) EXPECT_TRUE(MemeValeur(va[i], vb[i])) << k << ' ' << i << ' ' << vb[i];
        }
    }
}

} // namespace
