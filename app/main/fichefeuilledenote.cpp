/*
 * Provides a rich-text notes window whose contents are saved with the program's document.
 * ConstruitInterface creates the editor, toolbar, ruler and menus and connects them; user actions
 * change the editor, and MAJSelection then copies the format at the cursor back to the controls.
 * Two flags keep these directions apart: MisAJour is raised while the controls are being updated,
 * so that they do not format the text, and FSansSuivi while the program itself fills the editor,
 * so that the document is not marked as modified. Lire and Ecrire carry the text through
 * ParametreFeuilleDeNote as Base64 of its ANSI form. Searching keeps its criteria in fields so
 * that Continuer can repeat it.
 */
#include "app/main/fichefeuilledenote.h"

#include "app/main/erreursapplication.h"
#include "app/main/ficheimpression.h"
#include "app/main/fichemainbase.h"
#include "app/main/gestionfiche.h"
#include "app/main/questionneur.h"
#include "app/main/richedit.h"
#include "app/widgets/collage.h"
#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/marquetexte.h"
#include "core/base/texte/base64crc.h"
#include "core/base/texte/pagecode.h"
#include "core/base/texte/rtf.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDropEvent>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

QString Tr(const char* t) { return QString::fromStdString(i18n::_(t)); }

// Points to the editor's pixels.
constexpr double PixelsParPoint = 4.0 / 3.0;

// Names stay untranslated here and go through Tr when PanelCouleur is filled. The colour is stored
// as the item's data, which MAJSelection looks up, so the order of the rows is free.
const char* const kCouleurs[][2] = {{N_("Noir"), "#000000"},  {N_("Marron"), "#800000"}, {N_("Vert"), "#008000"},
                                    {N_("Olive"), "#808000"}, {N_("Bleu marine"), "#000080"}, {N_("Violet"), "#800080"},
                                    {N_("Sarcelle"), "#008080"}, {N_("Gris"), "#808080"}, {N_("Argent"), "#C0C0C0"},
                                    {N_("Rouge"), "#FF0000"}, {N_("Citron vert"), "#00FF00"}, {N_("Jaune"), "#FFFF00"},
                                    {N_("Bleu"), "#0000FF"},  {N_("Fuchsia"), "#FF00FF"}, {N_("Bleu clair"), "#00FFFF"},
                                    {N_("Blanc"), "#FFFFFF"}};

} // namespace

const TClasseInfo& TParametreFeuilleDeNote::StaticClassInfo() {
    using P = TProp<TParametreFeuilleDeNote>;
    // Both fields are declared so that notes held in plain Texte can still be taken in. LireTexte
    // moves them to TexteEncode, and Ecrire empties Texte before saving.
    static const TClasseInfo info("TParametreFeuilleDeNote", &TClassSauvegarde::StaticClassInfo(),
                                  FabriqueDe<TParametreFeuilleDeNote>,
                                  {P::Champ("Texte", tkWString, "WideString", &TParametreFeuilleDeNote::Texte),
                                   P::Champ("TexteEncode", tkWString, "WideString",
                                            &TParametreFeuilleDeNote::TexteEncode)});
    return info;
}

// Runs during static initialisation. The description is a local static of StaticClassInfo(), so it
// is built on this first call whatever the order in which other static objects are set up.
static TEnregistreClasse enregistreParametreFeuilleDeNote(TParametreFeuilleDeNote::StaticClassInfo());

// Brings the two forms to one: plain Texte is encoded into TexteEncode, then cleared. A non-empty
// TexteEncode wins and Texte is then ignored. Decoding undoes the encoding steps in reverse:
// Base64 first, then ANSI to UTF-8.
std::string TParametreFeuilleDeNote::LireTexte() {
    if (TexteEncode.empty() && !Texte.empty()) {
        TexteEncode = Base64EncodeChaine(Utf8VersAnsi(Texte));
        Texte.clear();
    }
    return AnsiVersUtf8(Base64DecodeChaine(TexteEncode));
}

TFicheFeuilleDeNote::TFicheFeuilleDeNote() {
    setObjectName("FicheFeuilleDeNote");
    setWindowTitle(Tr("Feuille de notes"));
    setProperty("ContexteAide", ContexteAide);
    // The notes live in the editor itself, so closing must only hide the window; Ecrire can then
    // still read them.
    CacherALaFermeture = true;
    ConstruitInterface();
    resize(640, 480);
}

TFicheFeuilleDeNote::~TFicheFeuilleDeNote() = default;

// The editor is created early because later parts refer to it, but it joins the layout only after
// the toolbar and the ruler, which sit above it. Signals are connected last, so filling the
// controls does not format anything.
void TFicheFeuilleDeNote::ConstruitInterface() {
    auto* principal = new QVBoxLayout(this);
    principal->setContentsMargins(0, 0, 0, 0);
    principal->setSpacing(0);
    Menu = new QMenuBar(this);
    principal->setMenuBar(Menu);
    EditeurNotes = new TEditeurTexteRiche(this);
    EditeurNotes->setObjectName("EditeurNotes");
    EditeurNotes->setAcceptRichText(true);
    // The Tab key types a tab in the notes instead of moving to the next control.
    EditeurNotes->setTabChangesFocus(false);
    EditeurNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    EditeurNotes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The paper stays white whatever style sheet the window wears.
    EditeurNotes->setStyleSheet("QTextEdit { background: white; }");
    QFont police("Arial");
    // The size is in pixels, so this font has no point size; MAJSelection has to allow for that.
    police.setPixelSize(14);
    EditeurNotes->setFont(police);
    // The filter on the editor catches its keys, and the one on its viewport catches drops, which
    // a scroll area receives there.
    EditeurNotes->installEventFilter(this);
    // Files dropped on the sheet are taken and left aside; other drops (text) go to the editor.
    setAcceptDrops(true);
    EditeurNotes->viewport()->installEventFilter(this);

    // Without texte the button shows its translated hint; with it, the letter or sign given, the
    // hint remaining as tooltip.
    auto bouton = [this](const char* nom, const char* hint, const QString& texte = QString()) {
        auto* b = new QToolButton(this);
        b->setObjectName(nom);
        b->setToolTip(Tr(hint));
        b->setText(texte.isEmpty() ? Tr(hint) : texte);
        b->setAutoRaise(true);
        return b;
    };
    auto* barre = new QHBoxLayout;
    barre->setContentsMargins(2, 2, 2, 2);
    BoutonNouveau = bouton("BoutonNouveau", "Nouveau");
    BoutonImprimer = bouton("BoutonImprimer", "Imprimer");
    BoutonCouper = bouton("BoutonCouper", "Couper");
    BoutonCopier = bouton("BoutonCopier", "Copier");
    BoutonColler = bouton("BoutonColler", "Coller");
    BoutonDefaire = bouton("BoutonDefaire", N_("Retour"));
    BoutonGras = bouton("BoutonGras", N_("Gras"), "G");
    BoutonItalique = bouton("BoutonItalique", N_("Italique"), "I");
    BoutonSouligne = bouton("BoutonSouligne", N_("Souligné"), "S");
    BoutonBarre = bouton("BoutonBarre", N_("Barré"), "B");
    BoutonAlignerGauche = bouton("BoutonAlignerGauche", N_("Aligné à gauche"), "|≡");
    BoutonAlignerDroite = bouton("BoutonAlignerDroite", N_("Aligné à droite"), "≡|");
    BoutonAlignerCentre = bouton("BoutonAlignerCentre", N_("Centré"), "≡");
    BoutonPuces = bouton("BoutonPuces", N_("Puce"), "•");
    for (QToolButton* b : {BoutonGras, BoutonItalique, BoutonSouligne, BoutonBarre, BoutonAlignerGauche,
                           BoutonAlignerDroite, BoutonAlignerCentre, BoutonPuces})
        b->setCheckable(true);
    QFont f = BoutonGras->font();
    f.setBold(true);
    BoutonGras->setFont(f);
    ComboBoxFonte = new QFontComboBox(this);
    ComboBoxFonte->setObjectName("ComboBoxFonte");
    // An editable list can show a family that is not installed, as notes written elsewhere may
    // use.
    ComboBoxFonte->setEditable(true);
    EditTailleFonte = new QSpinBox(this);
    EditTailleFonte->setObjectName("EditTailleFonte");
    EditTailleFonte->setRange(1, 1638);
    PanelCouleur = new QComboBox(this);
    PanelCouleur->setObjectName("PanelCouleur");
    for (const auto& c : kCouleurs) {
        QPixmap p(12, 12);
        p.fill(QColor(c[1]));
        // The first item added makes the list's current index go from -1 to 0. Its handler is not
        // yet connected, so no colour is applied.
        PanelCouleur->addItem(QIcon(p), Tr(c[0]), QColor(c[1]));
    }
    for (QWidget* w : std::initializer_list<QWidget*>{BoutonNouveau, BoutonImprimer, BoutonCouper, BoutonCopier,
                                                      BoutonColler, BoutonDefaire, ComboBoxFonte, EditTailleFonte,
                                                      PanelCouleur, BoutonGras, BoutonItalique, BoutonSouligne,
                                                      BoutonBarre, BoutonAlignerGauche, BoutonAlignerCentre,
                                                      BoutonAlignerDroite, BoutonPuces})
        barre->addWidget(w);
    barre->addStretch(1);
    principal->addLayout(barre);

    PanelRegle = new QWidget(this);
    PanelRegle->setObjectName("PanelRegle");
    PanelRegle->setFixedHeight(18);
    PanelRegle->setAutoFillBackground(true);
    // The markers are 10 by 9 pixels on a ruler 18 high: the first line's sits in the upper half,
    // the two others at y = 9 in the lower half. They have no handlers of their own; eventFilter
    // does the dragging.
    auto marqueur = [this](const char* nom, const QString& glyphe) {
        auto* l = new QLabel(glyphe, PanelRegle);
        l->setObjectName(nom);
        l->setFixedSize(10, 9);
        l->setAlignment(Qt::AlignCenter);
        l->installEventFilter(this);
        return l;
    };
    LabelPremiereLigne = marqueur("LabelPremiereLigne", QStringLiteral("▼"));
    LabelParagraphe = marqueur("LabelParagraphe", QStringLiteral("▲"));
    LabelParagraphe->move(0, 9);
    LabelMarqueurDroite = marqueur("LabelMarqueurDroite", QStringLiteral("▲"));
    LabelMarqueurDroite->move(0, 9);
    principal->addWidget(PanelRegle);
    principal->addWidget(EditeurNotes, 1);

    BarreEtat = new QStatusBar(this);
    BarreEtat->setSizeGripEnabled(false);
    SectionPosition = new QLabel(BarreEtat);
    SectionPosition->setObjectName("SectionPosition");
    SectionPosition->setFixedWidth(120);
    SectionModifie = new QLabel(BarreEtat);
    SectionModifie->setObjectName("SectionModifie");
    SectionModifie->setFixedWidth(60);
    SectionAide = new QLabel(BarreEtat);
    SectionAide->setFixedWidth(500);
    BarreEtat->addWidget(SectionPosition);
    BarreEtat->addWidget(SectionModifie);
    BarreEtat->addWidget(SectionAide);
    principal->addWidget(BarreEtat);

    // Menus.
    QMenu* fichier = Menu->addMenu(Tr("Fichier"));
    QAction* nouveau = fichier->addAction(Tr("Nouveau"));
    QAction* imprimer = fichier->addAction(Tr("Imprimer"));
    QAction* quitter = fichier->addAction(Tr("Quitter"));
    QMenu* edition = Menu->addMenu(Tr("Edition"));
    QAction* copier = edition->addAction(Tr("Copier"));
    copier->setShortcut(QKeySequence::Copy);
    QAction* couper = edition->addAction(Tr("Couper"));
    couper->setShortcut(QKeySequence::Cut);
    QAction* coller = edition->addAction(Tr("Coller"));
    coller->setShortcut(QKeySequence::Paste);
    QAction* tout = edition->addAction(Tr("Selectionner Tout"));
    QMenu* recherche = Menu->addMenu(Tr("Rechercher"));
    ActionRechercher = recherche->addAction(Tr("Rechercher"));
    ActionRemplacer = recherche->addAction(Tr("Remplacer"));
    ActionContinuer = recherche->addAction(Tr("Continuer"));
    ActionContinuer->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    for (QAction* a : {copier, couper, coller, ActionContinuer}) a->setShortcutContext(Qt::WindowShortcut);
    QAction* aide = Menu->addAction(Tr("Aide"));
    aide->setObjectName("ActionAide");

    connect(aide, &QAction::triggered, this, [] {
        // An exception must not pass through Qt's event loop, so it is reported here.
        try {
            if (TFicheMainBase* m = TFicheMainBase::Instance()) m->AfficheAide(ContexteAide);
        } catch (const std::exception& ex) {
            RapporteErreur(AnalyseErreur(ex), false, {});
        }
    });
    connect(nouveau, &QAction::triggered, this, [this] { Nouveau(); });
    connect(BoutonNouveau, &QToolButton::clicked, this, [this] { Nouveau(); });
    connect(imprimer, &QAction::triggered, this, [this] { Imprimer(); });
    connect(BoutonImprimer, &QToolButton::clicked, this, [this] { Imprimer(); });
    connect(quitter, &QAction::triggered, this, [this] { close(); });
    connect(copier, &QAction::triggered, EditeurNotes, &QTextEdit::copy);
    connect(BoutonCopier, &QToolButton::clicked, EditeurNotes, &QTextEdit::copy);
    connect(couper, &QAction::triggered, EditeurNotes, &QTextEdit::cut);
    connect(BoutonCouper, &QToolButton::clicked, EditeurNotes, &QTextEdit::cut);
    connect(coller, &QAction::triggered, EditeurNotes, [this] { ColleTexte(EditeurNotes); });
    connect(BoutonColler, &QToolButton::clicked, EditeurNotes, [this] { ColleTexte(EditeurNotes); });
    connect(BoutonDefaire, &QToolButton::clicked, EditeurNotes, &QTextEdit::undo);
    connect(tout, &QAction::triggered, EditeurNotes, &QTextEdit::selectAll);
    connect(ActionRechercher, &QAction::triggered, this, [this] { DialogueRecherche(false); });
    connect(ActionRemplacer, &QAction::triggered, this, [this] { DialogueRecherche(true); });
    connect(ActionContinuer, &QAction::triggered, this, [this] { Continuer(); });
    // clicked comes only from the user, not from setChecked(), so MAJSelection can set these
    // buttons freely. The test on MisAJour is a second barrier.
    connect(BoutonGras, &QToolButton::clicked, this, [this](bool v) {
        if (!MisAJour) AppliqueFormat([v](QTextCharFormat& f) { f.setFontWeight(v ? QFont::Bold : QFont::Normal); });
    });
    connect(BoutonItalique, &QToolButton::clicked, this, [this](bool v) {
        if (!MisAJour) AppliqueFormat([v](QTextCharFormat& f) { f.setFontItalic(v); });
    });
    connect(BoutonSouligne, &QToolButton::clicked, this, [this](bool v) {
        if (!MisAJour) AppliqueFormat([v](QTextCharFormat& f) { f.setFontUnderline(v); });
    });
    connect(BoutonBarre, &QToolButton::clicked, this, [this](bool v) {
        if (!MisAJour) AppliqueFormat([v](QTextCharFormat& f) { f.setFontStrikeOut(v); });
    });
    connect(BoutonAlignerGauche, &QToolButton::clicked, this, [this] { Alignement(0); });
    connect(BoutonAlignerDroite, &QToolButton::clicked, this, [this] { Alignement(1); });
    connect(BoutonAlignerCentre, &QToolButton::clicked, this, [this] { Alignement(2); });
    // Acts on the cursor's paragraph or selection, then refreshes the button from the text, so
    // that it shows what was really obtained.
    connect(BoutonPuces, &QToolButton::clicked, this, [this](bool v) {
        if (MisAJour) return;
        QTextCursor c = EditeurNotes->textCursor();
        if (v) {
            QTextListFormat f;
            f.setStyle(QTextListFormat::ListDisc);
            f.setIndent(1);
            c.createList(f);
        } else if (QTextList* l = c.currentList()) {
            l->remove(c.block());
            // Read after the paragraph has left the list; an older copy of the format would carry
            // the list's index and setBlockFormat would put it back.
            QTextBlockFormat b = c.blockFormat();
            b.setObjectIndex(-1);
            c.setBlockFormat(b);
        }
        MAJSelection();
    });
    // Unlike clicked, the change signals of this list, the size field and the colour list also
    // fire when the program sets them. Without MisAJour, moving the cursor would rewrite the
    // format of the text it reaches.
    connect(ComboBoxFonte, &QComboBox::currentTextChanged, this, [this](const QString& nom) {
        if (!MisAJour && !nom.isEmpty()) AppliqueFormat([nom](QTextCharFormat& f) { f.setFontFamilies({nom}); });
    });
    connect(EditTailleFonte, &QSpinBox::valueChanged, this, [this](int v) {
        if (!MisAJour) AppliqueFormat([v](QTextCharFormat& f) { f.setFontPointSize(v); });
    });
    connect(PanelCouleur, &QComboBox::currentIndexChanged, this, [this](int i) {
        // The index is -1 when the text's colour is not in the list; there is then nothing to
        // apply.
        if (MisAJour || i < 0) return;
        const QColor c = PanelCouleur->itemData(i).value<QColor>();
        AppliqueFormat([c](QTextCharFormat& f) { f.setForeground(c); });
    });
    connect(EditeurNotes, &QTextEdit::cursorPositionChanged, this, [this] { MAJSelection(); });
    connect(EditeurNotes, &QTextEdit::selectionChanged, this, [this] { MAJSelection(); });
    connect(EditeurNotes->document(), &QTextDocument::modificationChanged, this, [this] { MAJModifie(); });
    connect(EditeurNotes, &QTextEdit::textChanged, this, [this] { MAJModifie(); });
    // The notes are saved with the document: what the user types or formats in them changes it.
    connect(EditeurNotes->document(), &QTextDocument::contentsChange, this, [this](int, int retire, int ajoute) {
        if (!FSansSuivi && (retire || ajoute) && TEnvironnementFenetres::DocumentModifie)
            TEnvironnementFenetres::DocumentModifie();
    });
}

// The format starts empty and modifie sets only its own property, so merging leaves the rest
// alone: making a mixed selection bold keeps its fonts and colours. The second merge sets the
// format of what is typed next when nothing is selected. Focus returns to the editor so that
// typing can go on.
void TFicheFeuilleDeNote::AppliqueFormat(const std::function<void(QTextCharFormat&)>& modifie) {
    QTextCharFormat f;
    modifie(f);
    QTextCursor c = EditeurNotes->textCursor();
    c.mergeCharFormat(f);
    EditeurNotes->mergeCurrentCharFormat(f);
    EditeurNotes->setFocus();
}

// tag is 0 for left, 1 for right and 2 for centre; other values fall back to left.
void TFicheFeuilleDeNote::Alignement(int tag) {
    if (MisAJour) return;
    const Qt::Alignment a = tag == 1 ? Qt::AlignRight : tag == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
    // AlignAbsolute keeps left and right from being swapped in right-to-left paragraphs.
    EditeurNotes->setAlignment(a | Qt::AlignAbsolute);
    // The three buttons are in no exclusive group. A click toggles only the one pressed, and could
    // even release the active one; the refresh sets all three from the paragraph.
    MAJSelection();
}

std::string TFicheFeuilleDeNote::GetTexte() const { return RichEditVersTexte(*EditeurNotes); }

void TFicheFeuilleDeNote::SetTexte(const std::string& texte) {
    // Loading is not an edit by the user. The rollback object restores the former value on every
    // way out, exceptions included.
    const QScopedValueRollback<bool> suivi(FSansSuivi, true);
    RichEditDepuisTexte(*EditeurNotes, texte);
    MAJModifie();
}

// The text is taken from the editor at the moment of saving, so ParametreFeuilleDeNote need not
// follow each keystroke. The caller's aRewrite goes to the first block only; the position block is
// written to the same file with false, so a request to rewrite is not made twice.
void TFicheFeuilleDeNote::Ecrire(const std::string& aNomfichier, const std::string& aTag, bool aRewrite) {
    ParametreFeuilleDeNote.TexteEncode = Base64EncodeChaine(Utf8VersAnsi(GetTexte()));
    ParametreFeuilleDeNote.Texte.clear();
    ParametreFeuilleDeNote.Ecrire(aNomfichier, aTag + "PARAMETRES", aRewrite);
    TFicheBaseSkin::Ecrire(aNomfichier, aTag, false);
}

void TFicheFeuilleDeNote::Lire(const std::string& aTexte, const std::string& aTag) {
    TFicheBaseSkin::Lire(aTexte, aTag);
    // Both fields are emptied before reading. A TexteEncode left from the previous notes would
    // make LireTexte ignore a plain Texte just read, and the old notes would come back.
    ParametreFeuilleDeNote.Texte.clear();
    ParametreFeuilleDeNote.TexteEncode.clear();
    ParametreFeuilleDeNote.SetDataXML(aTag + "PARAMETRES", aTexte);
    SetTexte(ParametreFeuilleDeNote.LireTexte());
}

// Replaces the notes with a file's contents. Each check leaves a message and the first one stops
// the rest; with a message the editor is left untouched. The caller is not told whether the file
// was loaded.
void TFicheFeuilleDeNote::LireFichier(const std::string& aNomFichier) {
    const QFileInfo info(QString::fromStdString(aNomFichier));
    std::string message;
    if (!info.exists())
        message = i18n::_("Le fichier est introuvable : ") + aNomFichier;
    else if (!info.isFile())
        message = i18n::_("Ce n'est pas un fichier : ") + aNomFichier;
    else if (info.size() > TailleMaxFichier)
        message = i18n::_("Le fichier est trop grand (16 Mo au plus) : ") + aNomFichier;
    std::string octets;
    if (message.empty()) {
        std::ifstream in(aNomFichier, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        // rdbuf() bypasses the state of in, so what shows here is a failed opening. An empty file
        // sets the fail bit of s, not that of in, and gives no message.
        if (!in && !in.eof()) message = i18n::_("Lecture impossible : ") + aNomFichier;
        octets = s.str();
        // Tested again on the bytes really read, since the file may have grown after its size was
        // taken. A file of exactly TailleMaxFichier bytes is accepted.
        if (static_cast<qint64>(octets.size()) > TailleMaxFichier)
            message = i18n::_("Le fichier est trop grand (16 Mo au plus) : ") + aNomFichier;
    }
    if (!message.empty()) {
        TQuestionneur::Informe(TTypeDialogue::Avertissement, message);
        return;
    }
    if (EstRtf(octets))
        RichEditDepuisTexte(*EditeurNotes, octets);
    else {
        // UTF-8 when the bytes are, else Windows-1252.
        const QByteArray b = QByteArray::fromStdString(octets);
        QString texte = QString::fromUtf8(b);
        // Invalid UTF-8 decodes to the replacement character, which is the sign to start again
        // from the raw bytes. In Windows-1252 "é" is the single byte E9, for example, which is not
        // valid UTF-8 before a plain letter. A file that really contains that character takes this
        // path too.
        if (texte.contains(QChar::ReplacementCharacter)) texte = QString::fromStdString(AnsiVersUtf8(octets));
        // Pairs are replaced before lone '\r'; the other way round, each "\r\n" would give two
        // line breaks.
        texte.replace("\r\n", "\n").replace('\r', '\n');
        EditeurNotes->setPlainText(texte);
    }
    EditeurNotes->setFocus();
    // Clears the editor's own mark, shown in the status bar. FSansSuivi is not raised in this
    // method, so a text file put in the editor still counts as a change to the program's document.
    EditeurNotes->document()->setModified(false);
    MAJModifie();
}

// Besides refreshing the status bar, gives empty notes their starting format. This happens at each
// showing while the notes are empty, so a format chosen without typing anything does not survive
// hiding the window.
void TFicheFeuilleDeNote::showEvent(QShowEvent* e) {
    TFicheBaseSkin::showEvent(e);
    MAJPosition();
    MAJModifie();
    EditeurNotes->setFocus();
    if (EditeurNotes->document()->isEmpty()) {
        // Setting the starting format must mark neither the program's document nor the editor as
        // modified: the flag holds back the first, and the saved state put back below covers the
        // second.
        const QScopedValueRollback<bool> suivi(FSansSuivi, true);
        const bool modifie = EditeurNotes->document()->isModified();
        EditeurNotes->selectAll();
        QTextCharFormat f;
        f.setFontFamilies({QStringLiteral("Verdana")});
        f.setFontPointSize(8);
        f.setFontWeight(QFont::Normal);
        f.setFontItalic(false);
        f.setFontUnderline(false);
        f.setFontStrikeOut(false);
        f.setForeground(Qt::black);
        EditeurNotes->setCurrentCharFormat(f);
        QTextCursor c = EditeurNotes->textCursor();
        c.movePosition(QTextCursor::Start);
        EditeurNotes->setTextCursor(c);
        // Applied again because the typing format belongs to the editor's cursor, which has just
        // been replaced.
        EditeurNotes->setCurrentCharFormat(f);
        EditeurNotes->document()->setModified(modifie);
        MAJSelection();
    }
}

void TFicheFeuilleDeNote::MAJModifie() {
    SectionModifie->setText(EditeurNotes->document()->isModified() ? Tr("Modifié") : QString());
}

void TFicheFeuilleDeNote::MAJPosition() {
    const QTextCursor c = EditeurNotes->textCursor();
    const int debut = c.selectionStart();
    const QTextBlock b = EditeurNotes->document()->findBlock(debut);
    const int ligne = b.isValid() ? b.blockNumber() + 1 : 1;
    const int colonne = debut - (b.isValid() ? b.position() : 0) + 1;
    // The labels are translated after the numbers are formatted, so a translation is never used as
    // a format string.
    SectionPosition->setText(QString::asprintf("Ligne: %3d Col: %3d", ligne, colonne)
                                 .replace("Ligne:", Tr("Ligne:"))
                                 .replace("Col:", Tr("Col:")));
}

// Copies the format at the cursor to the ruler, buttons and lists. MisAJour must stay raised for
// the whole method, since setting the size, font or colour fires the handlers that format the
// text.
void TFicheFeuilleDeNote::MAJSelection() {
    MisAJour = true;
    const QTextCursor c = EditeurNotes->textCursor();
    const QTextBlockFormat b = c.blockFormat();
    // The indents (in points, 4/3 pixels each) are the editor's margins in pixels: the first line's
    // from the margin, the others' from the first line's, the right one from the right margin.
    LabelPremiereLigne->move(static_cast<int>(b.leftMargin() + b.textIndent()) + 2, 0);
    LabelParagraphe->move(static_cast<int>(b.leftMargin()) + 2, 9);
    // The marker's place allows 6 points (8 pixels) and 6 more pixels beyond the right margin: a
    // margin of 40 puts it 54 pixels left of the ruler's right edge. RegleRelachee undoes this
    // offset, so the two must change together.
    LabelMarqueurDroite->move(static_cast<int>(PanelRegle->contentsRect().width() - b.rightMargin() - 6 * PixelsParPoint - 6), 9);
    const QTextCharFormat f = c.charFormat();
    BoutonGras->setChecked(f.fontWeight() >= QFont::Bold);
    BoutonItalique->setChecked(f.fontItalic());
    BoutonSouligne->setChecked(f.fontUnderline());
    BoutonBarre->setChecked(f.fontStrikeOut());
    BoutonPuces->setChecked(c.currentList() != nullptr);
    // A format without a size gives 0 and the editor's font is used instead. That one is set in
    // pixels, so its point size can be -1; the field then keeps its former value.
    const double points = f.fontPointSize() > 0 ? f.fontPointSize() : EditeurNotes->font().pointSizeF();
    if (points > 0) EditTailleFonte->setValue(static_cast<int>(std::lround(points)));
    const QStringList familles = f.fontFamilies().toStringList();
    ComboBoxFonte->setCurrentText(familles.isEmpty() ? EditeurNotes->font().family() : familles.front());
    const QColor couleur = f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color() : QColor(Qt::black);
    const int i = PanelCouleur->findData(couleur);
    // A colour that is not in the list gives -1, which leaves the list with nothing selected.
    PanelCouleur->setCurrentIndex(i);
    const Qt::Alignment a = b.alignment();
    BoutonAlignerDroite->setChecked(a & Qt::AlignRight);
    BoutonAlignerCentre->setChecked(a & Qt::AlignHCenter);
    // Left is the default, so a justified paragraph shows as left too.
    BoutonAlignerGauche->setChecked(!(a & (Qt::AlignRight | Qt::AlignHCenter)));
    MAJPosition();
    MisAJour = false;
}

// Turns the markers' places into paragraph indents in whole points. premiere is the first line's
// indent from the margin, gauche that of the other lines counted from the first, droite the right
// one. Values come from the paragraph first and only those touched by the dragged marker are
// replaced, so the others are kept, cut to whole points.
void TFicheFeuilleDeNote::RegleRelachee(QLabel* marqueur) {
    FDragging = false;
    QTextCursor c = EditeurNotes->textCursor();
    QTextBlockFormat b = c.blockFormat();
    // Pixels to whole points, truncated.
    auto points = [](double pixels) {
        const double p = pixels / PixelsParPoint;
        // The tiny push away from zero keeps a value such as 29.9999999999, which the division can
        // give for 30, from being cut to 29.
        return static_cast<int>(p + (p >= 0 ? 1e-9 : -1e-9));
    };
    int premiere = points(b.leftMargin() + b.textIndent());
    int gauche = points(-b.textIndent());
    int droite = points(b.rightMargin());
    if (marqueur == LabelPremiereLigne) {
        // FDragOfs is 5 for a marker 10 wide. A first line at 40 pixels has its marker at 42: 42 +
        // 5 - 6 = 41 pixels, or 30.75 points, cut to 30, which is 40 pixels again. A marker
        // dropped where it stood therefore moves nothing.
        premiere = points(LabelPremiereLigne->x() + FDragOfs - 6);
        // gauche counts from the first line, so it is worked out again here; otherwise moving the
        // first line would drag the other lines along.
        gauche = points(LabelParagraphe->x() + FDragOfs - 6) - premiere;
    } else if (marqueur == LabelParagraphe) {
        gauche = points(LabelParagraphe->x() + FDragOfs - 6) - premiere;
    } else if (marqueur == LabelMarqueurDroite) {
        // With a right margin of 40 the marker is at width - 54, so this gives 54 + 5 - 2 = 57
        // pixels, 42 whole points, less 12: 30 points, or 40 pixels.
        droite = points(PanelRegle->contentsRect().width() + FDragOfs - LabelMarqueurDroite->x() - 2) - 12;
    }
    // Qt counts the first line from the left margin, so the two are recombined: a first line at 30
    // points and the others 15 further give a margin of 60 pixels and an indent of -20, and the
    // first line starts at 40.
    b.setLeftMargin((premiere + gauche) * PixelsParPoint);
    b.setTextIndent(-gauche * PixelsParPoint);
    b.setRightMargin(droite * PixelsParPoint);
    c.setBlockFormat(b);
    // Puts the markers back on the whole points really applied, rather than where the mouse left
    // them.
    MAJSelection();
}

// Serves three sources: files dragged over the editor's viewport, the Ctrl+Alt+F12 key that loads
// a file into the notes, and the ruler's markers. What it handles returns true and goes no
// further.
bool TFicheFeuilleDeNote::eventFilter(QObject* o, QEvent* e) {
    if (EditeurNotes && o == EditeurNotes->viewport() && FichiersDeposes(e)) return true;
    if (o == EditeurNotes && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_F12 && (k->modifiers() & Qt::ControlModifier) && (k->modifiers() & Qt::AltModifier)) {
            std::string nom;
            // ChoixFichier, when set, stands in for the file dialog. From either, an empty name
            // means that nothing was chosen.
            if (ChoixFichier) {
                nom = ChoixFichier();
            } else {
                const QString f = QFileDialog::getOpenFileName(
                    this, Tr("Open file"), QString(),
                    Tr("Fichiers Rich Text (*.RTF)") + ";;" + Tr("Fichiers texte (*.TXT)") + ";;" +
                        Tr("Fichier Pirox (*.pvx)"),
                    nullptr, QFileDialog::DontUseNativeDialog);
                nom = f.toStdString();
            }
            if (!nom.empty()) LireFichier(nom);
            return true;
        }
    }
    auto* l = qobject_cast<QLabel*>(o);
    if (l && (l == LabelPremiereLigne || l == LabelParagraphe || l == LabelMarqueurDroite)) {
        // A move counts only after a press has begun the drag; passing over a marker does nothing.
        if (e->type() == QEvent::MouseButtonPress || (e->type() == QEvent::MouseMove && FDragging)) {
            auto* m = static_cast<QMouseEvent*>(e);
            if (e->type() == QEvent::MouseButtonPress) FDragOfs = l->width() / 2;
            // The mouse position is relative to the marker, so this centres it under the pointer:
            // at x = 42, pressed at 8, it goes to 42 + 8 - 5 = 45. The text is not changed until
            // the button is released.
            l->move(l->x() + static_cast<int>(m->position().x()) - FDragOfs, l->y());
            FDragging = true;
            return true;
        }
        if (e->type() == QEvent::MouseButtonRelease && FDragging) {
            RegleRelachee(l);
            return true;
        }
    }
    return TFicheBaseSkin::eventFilter(o, e);
}

// Accepts a drag that carries file addresses and does nothing with it; returning true keeps the
// editor from inserting the addresses as text. False means that the event is left to its usual
// handling.
bool TFicheFeuilleDeNote::FichiersDeposes(QEvent* e) {
    if (e->type() != QEvent::DragEnter && e->type() != QEvent::DragMove && e->type() != QEvent::Drop) return false;
    // The enter and move events both derive from QDropEvent, so this cast holds for the three
    // types let through above.
    auto* d = static_cast<QDropEvent*>(e);
    if (!d->mimeData() || !d->mimeData()->hasUrls()) return false;
    d->acceptProposedAction();
    return true;
}

void TFicheFeuilleDeNote::dragEnterEvent(QDragEnterEvent* e) { FichiersDeposes(e); }

void TFicheFeuilleDeNote::dragMoveEvent(QDragMoveEvent* e) { FichiersDeposes(e); }

void TFicheFeuilleDeNote::dropEvent(QDropEvent* e) { FichiersDeposes(e); }

void TFicheFeuilleDeNote::Nouveau() {
    // Any answer but Oui keeps the notes, so Non and Annuler have the same effect.
    if (TQuestionneur::Demande(TTypeDialogue::Confirmation, i18n::_("Tout supprimer"),
                               boutons::Oui | boutons::Non | boutons::Annuler) != reponse::Oui)
        return;
    // clear() also empties the undo history, so BoutonDefaire cannot bring the notes back.
    EditeurNotes->clear();
    EditeurNotes->document()->setModified(false);
    MAJModifie();
}

// Opens a window that does not block the editor, so the text can be changed between two searches.
// Chercher records the kind of search for Continuer, 1 to find and 2 to replace. The fields show
// the last criteria used, which are stored by Rechercher and Remplacer, not when this window
// closes.
void TFicheFeuilleDeNote::DialogueRecherche(bool remplacer) {
    Position = 0;
    Chercher = remplacer ? 2 : 1;
    auto* d = new QDialog(this);
    // Nothing keeps a pointer to this window; it frees itself on closing.
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setObjectName(remplacer ? "DialogueRemplacer" : "DialogueRechercher");
    d->setWindowTitle(remplacer ? Tr("Remplacer") : Tr("Rechercher"));
    auto* g = new QGridLayout(d);
    auto* cherche = new QLineEdit(FTexteCherche, d);
    cherche->setObjectName("EditRechercher");
    g->addWidget(new QLabel(Tr("Rechercher :"), d), 0, 0);
    g->addWidget(cherche, 0, 1);
    QLineEdit* par = nullptr;
    if (remplacer) {
        par = new QLineEdit(FTexteRemplace, d);
        par->setObjectName("EditRemplacer");
        g->addWidget(new QLabel(Tr("Remplacer par :"), d), 1, 0);
        g->addWidget(par, 1, 1);
    }
    auto* mot = new QCheckBox(Tr("Mot entier"), d);
    mot->setChecked(FMotEntier);
    auto* casse = new QCheckBox(Tr("Respecter la casse"), d);
    casse->setChecked(FCasse);
    g->addWidget(mot, 2, 0, 1, 2);
    g->addWidget(casse, 3, 0, 1, 2);
    auto* boutons = new QHBoxLayout;
    auto* suivant = new QPushButton(Tr("Suivant"), d);
    suivant->setObjectName("BoutonSuivant");
    boutons->addWidget(suivant);
    // The captured fields belong to the same window as the button, so they exist whenever it can
    // be clicked. par is null for a plain search, which is how the two cases are told apart.
    connect(suivant, &QPushButton::clicked, this, [=, this] {
        if (par)
            Remplacer(cherche->text(), par->text(), mot->isChecked(), casse->isChecked(), false);
        else
            Rechercher(cherche->text(), mot->isChecked(), casse->isChecked());
    });
    if (par) {
        auto* tous = new QPushButton(Tr("Remplacer tout"), d);
        tous->setObjectName("BoutonRemplacerTout");
        boutons->addWidget(tous);
        connect(tous, &QPushButton::clicked, this,
                [=, this] { Remplacer(cherche->text(), par->text(), mot->isChecked(), casse->isChecked(), true); });
    }
    auto* fermer = new QPushButton(Tr("Annuler"), d);
    boutons->addWidget(fermer);
    connect(fermer, &QPushButton::clicked, d, &QDialog::close);
    g->addLayout(boutons, 4, 0, 1, 2);
    d->show();
}

// Selects the next match after the current selection and leaves its start in Position; -1 means
// none. Starting from the selection's end steps past the match just found: in "aXbX" the first X
// is selected from 1 to 2, and the next search starts at 2 and finds 3. It does not go back to the
// top, so after a failure the cursor must be moved to search again.
bool TFicheFeuilleDeNote::ChercheSuivant() {
    QTextCursor c = EditeurNotes->textCursor();
    QTextDocument::FindFlags options;
    if (FMotEntier) options |= QTextDocument::FindWholeWords;
    if (FCasse) options |= QTextDocument::FindCaseSensitively;
    const QTextCursor trouve = EditeurNotes->document()->find(FTexteCherche, c.selectionEnd(), options);
    if (trouve.isNull()) {
        Position = -1;
        c.clearSelection();
        EditeurNotes->setTextCursor(c);
        TQuestionneur::Informe(TTypeDialogue::Information, i18n::_("Chaîne non trouvée"));
        return false;
    }
    Position = trouve.selectionStart();
    EditeurNotes->setTextCursor(trouve);
    return true;
}

void TFicheFeuilleDeNote::Rechercher(const QString& texte, bool motEntier, bool casse) {
    // Blank text is refused, but the spaces around a word are kept and searched for.
    if (texte.trimmed().isEmpty()) return;
    Chercher = 1;
    FTexteCherche = texte;
    FMotEntier = motEntier;
    FCasse = casse;
    ChercheSuivant();
}

// Each match is confirmed, even with tout, which only makes the loop go on to the next one. The
// loop ends when no match is left or when the answer is neither Oui nor Non.
void TFicheFeuilleDeNote::Remplacer(const QString& texte, const QString& par, bool motEntier, bool casse, bool tout) {
    if (texte.trimmed().isEmpty()) return;
    Chercher = 2;
    FTexteCherche = texte;
    FTexteRemplace = par;
    FMotEntier = motEntier;
    FCasse = casse;
    do {
        if (!ChercheSuivant()) return;
        const int32_t r = TQuestionneur::Demande(TTypeDialogue::Confirmation, i18n::_("Confirmer le remplacement"),
                                                 boutons::Oui | boutons::Non | boutons::Abandonner);
        QTextCursor c = EditeurNotes->textCursor();
        if (r == reponse::Oui) {
            // Writes over the selected match; an empty par deletes it. The cursor ends after the
            // new text, where the next search begins, so replacing "a" by "aa" does not find its
            // own result again.
            c.insertText(par);
            Position = c.position();
            EditeurNotes->setTextCursor(c);
            EditeurNotes->document()->setModified(true);
        } else if (r != reponse::Non) {
            Position = -1;
            c.clearSelection();
            EditeurNotes->setTextCursor(c);
        }
    } while (tout && Position >= 0);
}

// Repeats the last search with its stored criteria. A replacement is taken up one match at a time,
// even if it was started with "Remplacer tout". When Chercher is neither 1 nor 2, nothing happens.
void TFicheFeuilleDeNote::Continuer() {
    if (Chercher == 1)
        Rechercher(FTexteCherche, FMotEntier, FCasse);
    else if (Chercher == 2)
        Remplacer(FTexteCherche, FTexteRemplace, FMotEntier, FCasse, false);
}

void TFicheFeuilleDeNote::ImprimeSur(QPrinter& imprimante) {
    // Set before printing starts, since the print job takes its name at that point.
    imprimante.setDocName(Tr("Impression de la feuille de notes"));
    TSortiePdf pdf(imprimante);
    EditeurNotes->print(&imprimante);
    pdf.Termine();
}

void TFicheFeuilleDeNote::Imprimer() {
    QPrinter imprimante(QPrinter::HighResolution);
    bool ok = false;
    // DialogueImpression, when set, takes the place of the system's print dialog: it receives the
    // printer to set up and returns whether to print.
    if (DialogueImpression) {
        ok = DialogueImpression(imprimante);
    } else {
        QPrintDialog d(&imprimante, this);
        ok = d.exec() == QDialog::Accepted;
    }
    if (ok) ImprimeSur(imprimante);
}

void EnregistreFicheFeuilleDeNote() {
    // The test makes repeated calls harmless: number 4 is registered once. The window itself is
    // created only when the registered function is called.
    if (!TGestionFiche::ClasseEnregistree(4)) TGestionFiche::EnregistreClasse(4, [] { return new TFicheFeuilleDeNote; });
}
