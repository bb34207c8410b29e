/*
 * Builds and runs the Q7 console window, whose tabs pass the text of their boxes to fModele and
 * show what it answers. OuvreConsole gives the card an opener and asks for its console; Ouvreur
 * then receives the console object and creates the window. Through Rappel the console renames the
 * sensor labels or orders the window to close. Courante holds the single open window, which the
 * user cannot close. The console object must be released, in Fermer or the destructor, before the
 * library that made it goes away.
 */
#include "app/console/ficheconsoleq7.h"

#include "app/main/dialoguefichier.h"
#include "app/main/erreursapplication.h"
#include "app/main/questionneur.h"
#include "app/widgets/collage.h"
#include "app/widgets/texteqt.h"
#include "core/base/langue/i18n.h"
#include "shared/runtime.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QThread>
#include <QVBoxLayout>

#include <sys/stat.h>

using i18n::_;

namespace {
// The QPointer turns null by itself when the window is deleted, so Ouverte and FermeConsole cannot
// meet a dangling pointer.
QPointer<TFicheConsoleQ7>& Courante() {
    static QPointer<TFicheConsoleQ7> f;
    return f;
}
// Carries the callback from OuvreConsole to Ouvreur, whose signature has no room for it. Each
// window receives its own copy.
std::function<bool()>& AcquisitionProgramme() {
    static std::function<bool()> a;
    return a;
}

// A width of 0 leaves the size to the layout.
QLineEdit* Edit(QWidget* parent, const QString& nom, const QString& texte, int largeur = 0) {
    auto* e = new QLineEdit(texte, parent);
    e->setObjectName(nom);
    if (largeur > 0) e->setFixedWidth(largeur);
    return e;
}
QPushButton* Bouton(QWidget* parent, const QString& nom, const QString& texte) {
    auto* b = new QPushButton(texte, parent);
    b->setObjectName(nom);
    return b;
}
QCheckBox* Case(QWidget* parent, const QString& nom, const QString& texte) {
    auto* c = new QCheckBox(texte, parent);
    c->setObjectName(nom);
    return c;
}
std::string S(const QLineEdit* e) {
    return e->text().toStdString();
}

// "," and "." typed in an A or B box become the program's decimal separator.
void SeparateurDecimal(QLineEdit* e) {
    // textEdited comes from the user's typing, not from setText, so the correction below does not
    // call itself again.
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        const QChar sep = QLatin1Char(PiroxSeparateurDecimal());
        QString r = t;
        r.replace(QLatin1Char(','), sep).replace(QLatin1Char('.'), sep);
        if (r == t) return;
        // setText moves the cursor to the end. One character replaces one, so the saved position
        // still fits the corrected text.
        const int pos = e->cursorPosition();
        e->setText(r);
        e->setCursorPosition(pos);
    });
}

// The editors of one record's potentiometers and channel coefficients.
void Coefficients(QWidget* page, QGridLayout* g, int ligne, const QString& prefixe,
                  std::array<QLineEdit*, 8>& potar, std::array<QLineEdit*, 4>& a,
                  std::array<QLineEdit*, 4>& b, const QString& titrePotar, const QString& titreAB) {
    g->addWidget(new QLabel(titrePotar, page), ligne, 0);
    // Two lines of four label and box pairs: number 5 has its label at row ligne + 3, column 2,
    // and its box in column 3.
    for (int i = 0; i < 8; ++i) {
        potar[static_cast<size_t>(i)] = Edit(page, "EditPotar" + prefixe + QString::number(i), "20", 34);
        g->addWidget(new QLabel("N°" + QString::number(i), page), ligne + 1 + i / 4 * 2, i % 4 * 2);
        g->addWidget(potar[static_cast<size_t>(i)], ligne + 1 + i / 4 * 2, i % 4 * 2 + 1);
    }
    g->addWidget(new QLabel(titreAB, page), ligne + 4, 0);
    // One row per channel, from ligne + 5 to ligne + 8. The whole block thus takes nine rows:
    // started at 2 it ends at 10, started at 0 it ends at 8, and the callers place their next
    // controls right below.
    for (int i = 0; i < 4; ++i) {
        a[static_cast<size_t>(i)] = Edit(page, "EditA" + prefixe + QString::number(i), "1", 70);
        b[static_cast<size_t>(i)] = Edit(page, "EditB" + prefixe + QString::number(i), "1", 70);
        SeparateurDecimal(a[static_cast<size_t>(i)]);
        SeparateurDecimal(b[static_cast<size_t>(i)]);
        g->addWidget(new QLabel("N°" + QString::number(i) + " A", page), ligne + 5 + i, 0);
        g->addWidget(a[static_cast<size_t>(i)], ligne + 5 + i, 1);
        g->addWidget(new QLabel("B", page), ligne + 5 + i, 2);
        g->addWidget(b[static_cast<size_t>(i)], ligne + 5 + i, 3);
    }
}
} // namespace

// A top-level window without a parent. Its title bar has no close button, because the customised
// flags do not ask for one.
TFicheConsoleQ7::TFicheConsoleQ7(IConsoleQ7* console, std::function<bool()> acquisitionProgramme)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint),
      fConsole(console) {
    setObjectName("FicheConsoleQ7");
    setWindowTitle("Console Q7");
    // Never the window that keeps the program running.
    setAttribute(Qt::WA_QuitOnClose, false);
    // The model works on the same console object as the window; this pointer has to be cleared
    // whenever fConsole is released.
    fModele.fStubCarte.fQ7 = fConsole.Get();
    fModele.AcquisitionProgramme = std::move(acquisitionProgramme);
    // The model asks its questions through this hook, and any answer but OK counts as a refusal.
    fModele.Confirme = [](const std::string& texte) {
        return TQuestionneur::Demande(TTypeDialogue::Confirmation, texte, boutons::OK | boutons::Annuler) ==
               reponse::OK;
    };
    // The pauses block the interface thread, so no click or repaint is served during them.
    fModele.Attente = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };

    auto* racine = new QVBoxLayout(this);
    Pages = new QTabWidget(this);
    Pages->setObjectName("Pages");
    racine->addWidget(Pages);

    // Page 1: sensor messages.
    auto* p1 = new QWidget(Pages);
    auto* g1 = new QGridLayout(p1);
    BoutonPresent = Bouton(p1, "BoutonPresent", "Present");
    LabelPresent = new QLabel(p1);
    LabelPresent->setObjectName("LabelPresent");
    g1->addWidget(BoutonPresent, 0, 0);
    g1->addWidget(LabelPresent, 0, 1);
    g1->addWidget(new QLabel(_("Message sortant").c_str(), p1), 1, 0);
    auto* sortant = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        // Object names count from 1 and the array from 0: EditAdresse1 is EditAdresse[0].
        EditAdresse[static_cast<size_t>(i)] = Edit(p1, "EditAdresse" + QString::number(i + 1), "00", 30);
        sortant->addWidget(EditAdresse[static_cast<size_t>(i)]);
    }
    EditCommande = Edit(p1, "EditCommande", "04", 30);
    EditTaille = Edit(p1, "EditTaille", "02", 30);
    EditDonnees = Edit(p1, "EditDonnees", "BFAC");
    sortant->addWidget(EditCommande);
    sortant->addWidget(EditTaille);
    sortant->addWidget(EditDonnees, 1);
    g1->addLayout(sortant, 1, 1, 1, 3);
    BoutonGo = Bouton(p1, "BoutonGo", "Go");
    g1->addWidget(BoutonGo, 1, 4);
    g1->addWidget(new QLabel(_("Message entrant").c_str(), p1), 2, 0);
    for (int i = 0; i < 4; ++i) {
        const QString n = QString::number(i + 1);
        const auto k = static_cast<size_t>(i);
        EditEcho[k] = Edit(p1, "EditEchoMISO" + n, "", 30);
        EditTailleMISO[k] = Edit(p1, "EditTailleMISO" + n, "", 30);
        EditDataMISO[k] = Edit(p1, "EditDataMISO" + n, "");
        // These boxes only show replies; AfficheReponse fills them.
        for (QLineEdit* e : {EditEcho[k], EditTailleMISO[k], EditDataMISO[k]})
            e->setReadOnly(true);
        g1->addWidget(new QLabel("MISO" + n, p1), 3 + i, 0);
        g1->addWidget(EditEcho[k], 3 + i, 1);
        g1->addWidget(EditTailleMISO[k], 3 + i, 2);
        g1->addWidget(EditDataMISO[k], 3 + i, 3, 1, 2);
    }
    BoutonEnumeration = Bouton(p1, "BoutonEnumeration", "Enumeration");
    g1->addWidget(BoutonEnumeration, 7, 0);
    g1->addWidget(Bouton(p1, "Button", "Button"), 7, 1);
    g1->setColumnStretch(3, 1);
    Pages->addTab(p1, "Console Capteur");

    // Page 2: the records.
    auto* p2 = new QWidget(Pages);
    auto* l2 = new QHBoxLayout(p2);
    auto* segB = new QGroupBox("Segment B", p2);
    auto* gB = new QGridLayout(segB);
    gB->addWidget(new QLabel(_("Numéro de série").c_str(), segB), 0, 0);
    EditNumeroSerie = Edit(segB, "EditNumeroSerie", "12345678", 90);
    gB->addWidget(EditNumeroSerie, 0, 1, 1, 3);
    auto* config = new QGroupBox("Config I2C", segB);
    auto* lc = new QVBoxLayout(config);
    CaseI2CPresent = Case(config, "CaseI2CPresent", "I2C Présent");
    CaseNonProgConfig = Case(config, "CaseNonProgConfig", "Non Prog");
    CaseOutPCA = Case(config, "CaseOutPCA", "OUT PCA Présente");
    CaseDeuxPCA = Case(config, "CaseDeuxPCA", "2 PCA sur capteur");
    for (QCheckBox* c : {CaseI2CPresent, CaseNonProgConfig, CaseOutPCA, CaseDeuxPCA})
        lc->addWidget(c);
    auto* mode = new QGroupBox("Mode Acquisition Init", segB);
    auto* lm = new QVBoxLayout(mode);
    CaseSortie0 = Case(mode, "CaseSortie0", "Sortie 0");
    CaseSortie1 = Case(mode, "CaseSortie1", "Sortie 1");
    CaseEntreeA3 = Case(mode, "CaseEntreeA3", "Entree A3 défaut");
    CaseNonProgMode = Case(mode, "CaseNonProgMode", "Non Prog");
    for (QCheckBox* c : {CaseSortie0, CaseSortie1, CaseEntreeA3, CaseNonProgMode})
        lm->addWidget(c);
    gB->addWidget(config, 1, 0, 1, 4);
    gB->addWidget(mode, 1, 4, 1, 4);
    // Takes rows 2 to 10 of the grid, hence row 11 for what follows.
    Coefficients(segB, gB, 2, "Usine", EditPotarUsine, EditAUsine, EditBUsine, "Potar Usine",
                 "Ax+B Voie Usine");
    gB->addWidget(new QLabel("Autres", segB), 11, 0);
    gB->addWidget(new QLabel("PWM Usine", segB), 12, 0);
    EditPWMUsine = Edit(segB, "EditPWMUsine", "8000", 60);
    gB->addWidget(EditPWMUsine, 12, 1);
    gB->addWidget(new QLabel("Nb Potar", segB), 12, 2);
    EditNbPotar = Edit(segB, "EditNbPotar", "1", 34);
    gB->addWidget(EditNbPotar, 12, 3);
    l2->addWidget(segB);

    auto* droite = new QVBoxLayout;
    auto* segC = new QGroupBox("Segment C", p2);
    auto* gC = new QGridLayout(segC);
    // Takes rows 0 to 8, hence row 9 for the PWM box.
    Coefficients(segC, gC, 0, "User", EditPotarUser, EditAUser, EditBUser, "Potar User", "Ax+B Voie User");
    gC->addWidget(new QLabel("PWM User", segC), 9, 0);
    EditPWMUser = Edit(segC, "EditPWMUser", "8000", 60);
    gC->addWidget(EditPWMUser, 9, 1);
    CaseNonProgUser = Case(segC, "CaseNonProgUser", "Non Prog");
    gC->addWidget(CaseNonProgUser, 9, 2, 1, 2);
    droite->addWidget(segC);
    auto* flash = new QGroupBox("Read / Write Flash", p2);
    auto* gF = new QGridLayout(flash);
    gF->addWidget(new QLabel("NS Cible Ecriture", flash), 0, 0);
    EditNSCibleEcriture = Edit(flash, "EditNSCibleEcriture", "FFFFFFFF", 90);
    gF->addWidget(EditNSCibleEcriture, 0, 1);
    BoutonEcrire = Bouton(flash, "BoutonEcrire", "Ecrire");
    gF->addWidget(BoutonEcrire, 0, 2);
    gF->addWidget(new QLabel("NS Cible Lecture", flash), 1, 0);
    EditNSCibleLecture = Edit(flash, "EditNSCibleLecture", "12345678", 90);
    gF->addWidget(EditNSCibleLecture, 1, 1);
    BoutonLire = Bouton(flash, "BoutonLire", "Lire");
    gF->addWidget(BoutonLire, 1, 2);
    droite->addWidget(flash);
    auto* fichier = new QGroupBox("Gestion Fichier", p2);
    auto* lf = new QHBoxLayout(fichier);
    BoutonEnregistrerSous = Bouton(fichier, "BoutonEnregistrerSous", "Enregistrer Sous");
    BoutonOuvrir = Bouton(fichier, "BoutonOuvrir", "Ouvrir");
    lf->addWidget(BoutonEnregistrerSous);
    lf->addWidget(BoutonOuvrir);
    droite->addWidget(fichier);
    droite->addStretch(1);
    l2->addLayout(droite);
    Pages->addTab(p2, "Flash");

    // Page 3: single sensor commands.
    auto* p3 = new QWidget(Pages);
    auto* g3 = new QGridLayout(p3);
    g3->addWidget(new QLabel("NS Cible", p3), 0, 0);
    EditNSCible = Edit(p3, "EditNSCible", "12345678", 90);
    g3->addWidget(EditNSCible, 0, 1);
    BoutonAcq1Pt = Bouton(p3, "BoutonAcq1Pt", "Acq 1 pt (base 10)");
    EditAcq1Pt = Edit(p3, "EditAcq1Pt", "----", 90);
    // Holds a result, unlike the three boxes below it, whose text is sent to the sensor.
    EditAcq1Pt->setReadOnly(true);
    BoutonModeAcquisition = Bouton(p3, "BoutonModeAcquisition", "Mode Acquisition");
    EditModeAcquisition = Edit(p3, "EditModeAcquisition", "00", 90);
    BoutonPotar = Bouton(p3, "BoutonPotar", "POTAR Control");
    EditPotar = Edit(p3, "EditPotar", "0720", 90);
    BoutonPWM = Bouton(p3, "BoutonPWM", "PWM");
    EditPWM = Edit(p3, "EditPWM", "0000", 90);
    const std::array<std::pair<QPushButton*, QLineEdit*>, 4> commandes{
        {{BoutonAcq1Pt, EditAcq1Pt},
         {BoutonModeAcquisition, EditModeAcquisition},
         {BoutonPotar, EditPotar},
         {BoutonPWM, EditPWM}}};
    // Row 0 holds the target's serial number, so command i goes to row i + 1; the stretch on row 5
    // pushes them all to the top.
    for (size_t i = 0; i < commandes.size(); ++i) {
        g3->addWidget(commandes[i].first, static_cast<int>(i) + 1, 0);
        g3->addWidget(commandes[i].second, static_cast<int>(i) + 1, 1);
    }
    g3->setRowStretch(5, 1);
    g3->setColumnStretch(2, 1);
    Pages->addTab(p3, "Commande");

    // Page 4: the sensors and the box's sequences.
    auto* p4 = new QWidget(Pages);
    auto* g4 = new QGridLayout(p4);
    for (int i = 0; i < 4; ++i) {
        // Provisional text, replaced when the console sends a label for that slot through Rappel.
        LabelCapteur[static_cast<size_t>(i)] = new QLabel("Capteur " + QString::number(i + 1), p4);
        LabelCapteur[static_cast<size_t>(i)]->setObjectName("LabelCapteur" + QString::number(i + 1));
        g4->addWidget(LabelCapteur[static_cast<size_t>(i)], i, 0, 1, 3);
    }
    BoutonAcqFast = Bouton(p4, "BoutonAcqFast", "Acq Fast");
    BoutonAcqMedium = Bouton(p4, "BoutonAcqMedium", "Acq Medium");
    BoutonAcqSlow = Bouton(p4, "BoutonAcqSlow", "Acq Slow");
    g4->addWidget(BoutonAcqFast, 4, 0);
    g4->addWidget(BoutonAcqMedium, 4, 1);
    g4->addWidget(BoutonAcqSlow, 4, 2);
    MemoAcquisition = new TEditeurTexteBrut(p4);
    MemoAcquisition->setObjectName("MemoAcquisition");
    g4->addWidget(MemoAcquisition, 5, 0, 1, 3);
    Pages->addTab(p4, "Acquisition");

    // Handlers run inside ExecuteRapporte because model and OleCheck errors must not leave a slot
    // as exceptions and reach Qt's event loop.
    auto relie = [this](QPushButton* b, void (TFicheConsoleQ7::*f)()) {
        connect(b, &QPushButton::clicked, this, [this, f] { ExecuteRapporte([this, f] { (this->*f)(); }); });
    };
    relie(BoutonPresent, &TFicheConsoleQ7::PresentClick);
    relie(BoutonGo, &TFicheConsoleQ7::GoClick);
    relie(BoutonEnumeration, &TFicheConsoleQ7::EnumerationClick);
    relie(BoutonEcrire, &TFicheConsoleQ7::EcrireClick);
    relie(BoutonLire, &TFicheConsoleQ7::LireClick);
    relie(BoutonEnregistrerSous, &TFicheConsoleQ7::EnregistrerSousClick);
    relie(BoutonOuvrir, &TFicheConsoleQ7::OuvrirClick);
    relie(BoutonAcq1Pt, &TFicheConsoleQ7::Acq1PtClick);
    relie(BoutonModeAcquisition, &TFicheConsoleQ7::ModeAcquisitionClick);
    relie(BoutonPotar, &TFicheConsoleQ7::PotarClick);
    relie(BoutonPWM, &TFicheConsoleQ7::PWMClick);
    const std::array<std::pair<QPushButton*, TSequenceConsole>, 3> sequences{
        {{BoutonAcqFast, TSequenceConsole::Fast},
         {BoutonAcqMedium, TSequenceConsole::Medium},
         {BoutonAcqSlow, TSequenceConsole::Slow}}};
    for (const auto& [b, s] : sequences)
        connect(b, &QPushButton::clicked, this,
                [this, s = s] { ExecuteRapporte([this, s] { SequenceClick(s); }); });

    // From here on the console may call the window, so the sensor labels Rappel writes to have to
    // exist already. The registration holds a bare pointer to the window and is withdrawn in
    // Fermer and in the destructor.
    if (fConsole) OleCheck(fConsole->Set_Rappel(&TFicheConsoleQ7::Rappel, this));
    // Installed on the application itself, to see its Quit event.
    qApp->installEventFilter(this);
    // At the end of the program the console goes before the card and its library.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        Fermer();
        // Deleted at once: the deferred deletion asked for by Fermer needs an event loop, which is
        // ending. Qt drops the pending request with the object.
        delete this;
    });
    // Computed last, when the tabs hold all their controls.
    setFixedSize(sizeHint());
    // Set before the presence test, so that the window can already be found while the test runs.
    Courante() = this;
    // As the window is made: the presence test.
    ExecuteRapporte([this] { PresentClick(); });
}

TFicheConsoleQ7::~TFicheConsoleQ7() {
    // Covers a window deleted without going through Fermer; after Fermer the pointer is null and
    // nothing is withdrawn twice. The callback goes first, while the console object is still held.
    if (fConsole) fConsole->Set_Rappel(nullptr, nullptr);
    fModele.fStubCarte.fQ7 = nullptr;
    fConsole = nullptr;
}

// Null when no console window is open.
TFicheConsoleQ7* TFicheConsoleQ7::Ouverte() {
    return Courante().data();
}

void TFicheConsoleQ7::Rappel(int32_t slot, const char* libelle, void* contexte) {
    // The context is the window given to Set_Rappel.
    auto* f = static_cast<TFicheConsoleQ7*>(contexte);
    // A negative slot is the order to close. Slots 0 to 3 change a label, a null text emptying it,
    // and higher ones are ignored.
    if (slot < 0) {
        f->Fermer();
        return;
    }
    if (slot < 4)
        f->LabelCapteur[static_cast<size_t>(slot)]->setText(QString::fromUtf8(libelle ? libelle : ""));
}

void TFicheConsoleQ7::Fermer() {
    // Withdrawn before anything else, so that the console cannot call a window being taken down.
    if (fConsole) fConsole->Set_Rappel(nullptr, nullptr);
    fModele.fStubCarte.fQ7 = nullptr;
    // Released now: the library that made it may be unloaded right after.
    fConsole = nullptr;
    // Must precede close(), as closeEvent refuses to close while the flag is false.
    fFermeture = true;
    close();
    // Tested so that an old window does not erase the record of a newer one.
    if (Courante() == this) Courante() = nullptr;
    // Deferred because Fermer may be running inside Rappel or another call on this object, which
    // has to outlive that call. A second Fermer finds null pointers and releases nothing again.
    deleteLater();
}

bool TFicheConsoleQ7::eventFilter(QObject* objet, QEvent* e) {
    // Once the program is quitting, closeEvent must accept; a refusal could hold up the exit. The
    // event itself goes on, since the filter returns false.
    if (e->type() == QEvent::Quit && objet == qApp) fFermeture = true;
    return false;
}

void TFicheConsoleQ7::closeEvent(QCloseEvent* e) {
    // The user cannot close it: it goes with its card.
    if (fFermeture)
        e->accept();
    else
        e->ignore();
}

// Copies the boxes as typed, with no conversion or check. A field added to the record has to be
// added here and in AfficheUsine, or reading a sensor and showing it again would lose it.
TEditeurUsine TFicheConsoleQ7::Usine() const {
    TEditeurUsine e;
    e.NumeroSerie = S(EditNumeroSerie);
    e.I2CPresent = CaseI2CPresent->isChecked();
    e.NonProgConfig = CaseNonProgConfig->isChecked();
    e.OutPCAPresente = CaseOutPCA->isChecked();
    e.DeuxPCA = CaseDeuxPCA->isChecked();
    e.Sortie0 = CaseSortie0->isChecked();
    e.Sortie1 = CaseSortie1->isChecked();
    e.EntreeA3Defaut = CaseEntreeA3->isChecked();
    e.NonProgMode = CaseNonProgMode->isChecked();
    for (size_t i = 0; i < 8; ++i)
        e.Potar[i] = S(EditPotarUsine[i]);
    for (size_t i = 0; i < 4; ++i) {
        e.A[i] = S(EditAUsine[i]);
        e.B[i] = S(EditBUsine[i]);
    }
    e.PWM = S(EditPWMUsine);
    e.NbPotar = S(EditNbPotar);
    return e;
}

// Same principle for the user record, which has no serial number and no I2C or initial mode
// settings; AfficheUser is its counterpart.
TEditeurUser TFicheConsoleQ7::User() const {
    TEditeurUser e;
    for (size_t i = 0; i < 8; ++i)
        e.Potar[i] = S(EditPotarUser[i]);
    for (size_t i = 0; i < 4; ++i) {
        e.A[i] = S(EditAUser[i]);
        e.B[i] = S(EditBUser[i]);
    }
    e.PWM = S(EditPWMUser);
    e.NonProg = CaseNonProgUser->isChecked();
    return e;
}

// Texts set here do not pass through SeparateurDecimal, which reacts to typing only, so they must
// already carry the right decimal separator.
void TFicheConsoleQ7::AfficheUsine(const TEditeurUsine& e) {
    EditNumeroSerie->setText(Q(e.NumeroSerie));
    CaseI2CPresent->setChecked(e.I2CPresent);
    CaseNonProgConfig->setChecked(e.NonProgConfig);
    CaseOutPCA->setChecked(e.OutPCAPresente);
    CaseDeuxPCA->setChecked(e.DeuxPCA);
    CaseSortie0->setChecked(e.Sortie0);
    CaseSortie1->setChecked(e.Sortie1);
    CaseEntreeA3->setChecked(e.EntreeA3Defaut);
    CaseNonProgMode->setChecked(e.NonProgMode);
    for (size_t i = 0; i < 8; ++i)
        EditPotarUsine[i]->setText(Q(e.Potar[i]));
    for (size_t i = 0; i < 4; ++i) {
        EditAUsine[i]->setText(Q(e.A[i]));
        EditBUsine[i]->setText(Q(e.B[i]));
    }
    EditPWMUsine->setText(Q(e.PWM));
    EditNbPotar->setText(Q(e.NbPotar));
}

void TFicheConsoleQ7::AfficheUser(const TEditeurUser& e) {
    for (size_t i = 0; i < 8; ++i)
        EditPotarUser[i]->setText(Q(e.Potar[i]));
    for (size_t i = 0; i < 4; ++i) {
        EditAUser[i]->setText(Q(e.A[i]));
        EditBUser[i]->setText(Q(e.B[i]));
    }
    EditPWMUser->setText(Q(e.PWM));
    CaseNonProgUser->setChecked(e.NonProg);
}

void TFicheConsoleQ7::AfficheReponse(const TReponseConsole& r) {
    // All four lines are rewritten, so nothing of an earlier exchange stays beside a new reply.
    for (size_t i = 0; i < 4; ++i) {
        EditEcho[i]->setText(Q(r.Echo[i]));
        EditTailleMISO[i]->setText(Q(r.Taille[i]));
        EditDataMISO[i]->setText(Q(r.Donnees[i]));
    }
}

void TFicheConsoleQ7::PresentClick() {
    // Shown first, so that it remains if the test below ends with an exception.
    LabelPresent->setText("HS");
    LabelPresent->setText(Q(fModele.Present()));
}

void TFicheConsoleQ7::GoClick() {
    // The boxes go to the model as text, the address of slot 1 first.
    AfficheReponse(fModele.Go({S(EditAdresse[0]), S(EditAdresse[1]), S(EditAdresse[2]), S(EditAdresse[3])},
                              S(EditCommande), S(EditTaille), S(EditDonnees)));
}

void TFicheConsoleQ7::EnumerationClick() {
    AfficheReponse(fModele.Enumeration());
}

void TFicheConsoleQ7::EcrireClick() {
    // Sends both records as the form shows them. The target comes from its own box, not from the
    // serial number inside the factory record.
    fModele.Ecrire(S(EditNSCibleEcriture), Usine(), User());
}

void TFicheConsoleQ7::LireClick() {
    // The model works on copies of the current form. The two flags it returns say which record was
    // obtained, and the boxes of the other keep their text.
    TEditeurUsine usine = Usine();
    TEditeurUser user = User();
    const auto [b, c] = fModele.Lire(S(EditNSCibleLecture), usine, user);
    if (b) AfficheUsine(usine);
    if (c) AfficheUser(user);
}

void TFicheConsoleQ7::EnregistrerSousClick() {
    // Both records are built (and checked) before the file is chosen.
    const TSegmentConsole b = consoleq7::SegmentUsine(Usine());
    const TSegmentConsole c = consoleq7::SegmentUser(User());
    TDemandeFichier d;
    d.Ouvrir = false;
    d.Titre = "Enregistrer Sous";
    d.Dossier = ".";
    d.Filtre = "Configuration Capteur Q7 (*.CQ7)|*.CQ7";
    std::string nom = TDialogueFichier::Demande(this, d);
    // An empty name means that no file was chosen, and nothing is written.
    if (nom.empty()) return;
    // "sonde" becomes "sonde.CQ7", while "sonde.txt" is kept. This comes before the existence
    // test, so that the question concerns the file really written.
    if (QFileInfo(Q(nom)).suffix().isEmpty()) nom += ".CQ7";
    struct stat st {};
    // stat returns 0 when the name exists; only then is the question asked, and any answer but OK
    // gives up the save.
    if (::stat(nom.c_str(), &st) == 0 &&
        TQuestionneur::Demande(TTypeDialogue::Confirmation, "Le fichier existe déa. Voulez vous l'écraser?",
                               boutons::OK | boutons::Annuler) != reponse::OK)
        return;
    consoleq7::EnregistreFichier(nom, b, c);
}

void TFicheConsoleQ7::OuvrirClick() {
    TDemandeFichier d;
    d.Ouvrir = true;
    d.Titre = "Ouvrir";
    d.Dossier = ".";
    d.Filtre = "Configuration Capteur Q7 (*.CQ7)|*.CQ7";
    const std::string nom = TDialogueFichier::Demande(this, d);
    if (nom.empty()) return;
    TSegmentConsole b{}, c{};
    // Both records are loaded before a box changes, so an exception while reading the file leaves
    // the form as it was.
    consoleq7::ChargeFichier(nom, b, c);
    AfficheUsine(consoleq7::EditeurUsine(b));
    AfficheUser(consoleq7::EditeurUser(c));
}

void TFicheConsoleQ7::Acq1PtClick() {
    // The commands of this tab share the target EditNSCible, separate from the read and write
    // targets of the "Flash" tab.
    EditAcq1Pt->setText(Q(fModele.Acquisition1Point(S(EditNSCible))));
}

void TFicheConsoleQ7::ModeAcquisitionClick() {
    fModele.ModeAcquisition(S(EditNSCible), S(EditModeAcquisition));
}

void TFicheConsoleQ7::PotarClick() {
    fModele.PotarControle(S(EditNSCible), S(EditPotar));
}

void TFicheConsoleQ7::PWMClick() {
    fModele.PWM(S(EditNSCible), S(EditPWM));
}

void TFicheConsoleQ7::SequenceClick(TSequenceConsole s) {
    // The target is the box of the "Commande" tab, although the sequence buttons are on the
    // "Acquisition" tab.
    fModele.Sequence(s, S(EditNSCible));
}

namespace consoleq7 {
namespace {
void Ouvreur(IConsoleQ7* console, void*) {
    // Closes an earlier window first: it lets go of its console before the new one registers, and
    // at most one stays current.
    FermeConsole();
    // Without a parent the window owns itself; Fermer or the end of the program deletes it.
    auto* f = new TFicheConsoleQ7(console, AcquisitionProgramme());
    // Centred in the part of the screen left free by system bars; without a known screen the
    // position is left to the system.
    if (const QScreen* ecran = f->screen()) f->move(ecran->availableGeometry().center() - f->rect().center());
    f->show();
}
} // namespace

void OuvreConsole(ICarte* carte, std::function<bool()> acquisitionProgramme) {
    ComPtr<IOuvertureConsoleQ7> o = ComPtr<ICarte>(carte).As<IOuvertureConsoleQ7>();
    ComPtr<ICarte_Q7> q7 = ComPtr<ICarte>(carte).As<ICarte_Q7>();
    // A card lacking either interface has no console to open, and the call ends without an error.
    if (!o || !q7) return;
    // Stored before the console is asked for, because Ouvreur reads it when it builds the window.
    AcquisitionProgramme() = std::move(acquisitionProgramme);
    // The opener has to be known to the card before Console() is called, since it is what creates
    // the window.
    OleCheck(o->Set_OuvreurConsole(&Ouvreur, nullptr));
    OleCheck(q7->Console());
}

void FermeConsole() {
    // Does nothing when no window is open, so it can be called at any time.
    if (TFicheConsoleQ7* f = Courante().data()) f->Fermer();
}
} // namespace consoleq7
