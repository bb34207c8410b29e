/*
 * Translates the texts of live windows in place and can do so again when the language changes.
 * TraduitFiches goes through the top-level windows, and Parcourt walks each window's object tree,
 * gathers the texts of every object it does not ignore and hands them to a marker object. The
 * marker, a child of the window, remembers the French source and the last translation, so a new
 * language starts from French and not from the previous translation. Its presence also tells that
 * a window has been translated. The exclusion lists in the single TTraducteurFiches instance must
 * be filled before the first pass.
 */
#include "app/main/langue/traducteurfiches.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QLibraryInfo>
#include <QListWidget>
#include <QMetaProperty>
#include <QPointer>
#include <QTabBar>
#include <QTableWidget>
#include <QToolBox>
#include <QTranslator>
#include <QTreeWidget>
#include <QWidget>

#include <functional>
#include <vector>

namespace {
// Properties holding user texts; any other property (names, style sheets, input masks, values)
// is never touched.
const char* const kProprietesTexte[] = {
    "text",
    "title",
    "windowTitle",
    "toolTip",
    "statusTip",
    "whatsThis",
    "placeholderText",
    "prefix",
    "suffix",
    "specialValueText",
    "iconText",
    "windowIconText",
    "accessibleName",
    "accessibleDescription",
};

// The French text itself is the lookup key, so a source text must reach this function unaltered.
QString TraduitTexte(const QString& francais) {
    if (francais.isEmpty()) return francais;
    return QString::fromStdString(i18n::_(francais.toStdString()));
}

// One text of an object: read and written through functions, keyed by property or item.
struct TTexte {
    // Identifies the text within its object from one pass to the next, such as "toolTip" or
    // "item:3". The marker finds its record by it, so two texts of one object must not share a
    // key.
    QString cle;
    // Both functions hold raw pointers to the object or item. They are used within the visit that
    // created them and not kept by the marker.
    std::function<QString()> lit;
    std::function<void(const QString&)> ecrit;
};

// Texts of item views and bars, which are no properties.
void TextesElements(QObject* objet, std::vector<TTexte>& textes) {
    // The branches exclude one another, so an object contributes the items of one kind of widget
    // at most. Its ordinary properties are gathered separately in Parcourt.
    if (auto* combo = qobject_cast<QComboBox*>(objet)) {
        for (int i = 0; i < combo->count(); ++i)
            textes.push_back({QStringLiteral("item:%1").arg(i), [combo, i] { return combo->itemText(i); },
                              [combo, i](const QString& t) {
                                  // The edit text of an editable combo box stays as it is.
                                  const QString edition = combo->currentText();
                                  combo->setItemText(i, t);
                                  // Changing the text of the current item also rewrites the edit
                                  // field of an editable combo box, so what the user typed is put
                                  // back. The comparison avoids a needless write.
                                  if (combo->isEditable() && combo->currentText() != edition)
                                      combo->setEditText(edition);
                              }});
    } else if (auto* barre = qobject_cast<QTabBar*>(objet)) {
        for (int i = 0; i < barre->count(); ++i) {
            textes.push_back({QStringLiteral("tab:%1").arg(i), [barre, i] { return barre->tabText(i); },
                              [barre, i](const QString& t) { barre->setTabText(i, t); }});
            textes.push_back({QStringLiteral("tabtip:%1").arg(i), [barre, i] { return barre->tabToolTip(i); },
                              [barre, i](const QString& t) { barre->setTabToolTip(i, t); }});
        }
    } else if (auto* boite = qobject_cast<QToolBox*>(objet)) {
        for (int i = 0; i < boite->count(); ++i)
            textes.push_back({QStringLiteral("page:%1").arg(i), [boite, i] { return boite->itemText(i); },
                              [boite, i](const QString& t) { boite->setItemText(i, t); }});
    } else if (auto* liste = qobject_cast<QListWidget*>(objet)) {
        for (int i = 0; i < liste->count(); ++i) {
            QListWidgetItem* element = liste->item(i);
            textes.push_back({QStringLiteral("item:%1").arg(i), [element] { return element->text(); },
                              [element](const QString& t) { element->setText(t); }});
        }
    } else if (auto* arbre = qobject_cast<QTreeWidget*>(objet)) {
        // Only the header is gathered; the rows of the tree are left as data.
        if (QTreeWidgetItem* entete = arbre->headerItem())
            for (int i = 0; i < entete->columnCount(); ++i)
                textes.push_back({QStringLiteral("header:%1").arg(i), [entete, i] { return entete->text(i); },
                                  [entete, i](const QString& t) { entete->setText(i, t); }});
    } else if (auto* table = qobject_cast<QTableWidget*>(objet)) {
        // Header items exist only where one was set, hence the null tests. The cells are left as
        // data.
        for (int i = 0; i < table->columnCount(); ++i)
            if (QTableWidgetItem* e = table->horizontalHeaderItem(i))
                textes.push_back({QStringLiteral("hheader:%1").arg(i), [e] { return e->text(); },
                                  [e](const QString& t) { e->setText(t); }});
        for (int i = 0; i < table->rowCount(); ++i)
            if (QTableWidgetItem* e = table->verticalHeaderItem(i))
                textes.push_back({QStringLiteral("vheader:%1").arg(i), [e] { return e->text(); },
                                  [e](const QString& t) { e->setText(t); }});
    }
}

// Tells where one window's tree ends. Popups and tool tips are windows to Qt but count here as
// part of their owner, so a popup menu is translated with the window that holds it. A dialog is a
// window apart and gets its own marker.
bool EstFenetreAPart(const QObject* objet) {
    auto* w = qobject_cast<const QWidget*>(objet);
    if (!w || !w->isWindow()) return false;
    Qt::WindowType type = w->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop;
}
} // namespace

// Child of a translated window: the French text and the last translation of each of its texts.
class TMarqueurTraduction : public QObject {
public:
    // The object name is how TraduitComposant and EstTraduit find the marker again, so no other
    // direct child of a window may bear it.
    explicit TMarqueurTraduction(QObject* fiche) : QObject(fiche) {
        setObjectName(QString::fromLatin1(TTraducteurFiches::NomMarqueur));
    }

    // Decides what the French source is before translating. Suppose "Ouvrir" was shown as "Open":
    // if the widget still reads "Open", the source stays "Ouvrir" and goes into the new language.
    // If it now reads "Fichier 3", the program has changed it, and "Fichier 3" becomes the new
    // source.
    void Traduit(QObject* objet, const TTexte& texte) {
        QString actuel = texte.lit();
        // Creates an empty record on first sight; its null QPointer sends it into the first branch
        // below.
        Enregistrement& e = fTextes[objet][texte.cle];
        if (e.objet.isNull()) {
            // Never seen (or a new object at the address of a destroyed one).
            e.objet = objet;
            e.francais = actuel;
        } else if (actuel != e.traduit) {
            // The program has put a text of its own since the last translation.
            e.francais = actuel;
        }
        e.traduit = TraduitTexte(e.francais);
        // Skipping an unchanged text spares the change signals and repaints that a write can
        // cause.
        if (e.traduit != actuel) texte.ecrit(e.traduit);
    }

private:
    struct Enregistrement {
        // Becomes null when the object dies. The hash key is a bare address that a later object
        // may receive, and this tells the two apart.
        QPointer<QObject> objet;
        QString francais;
        QString traduit;
    };
    // First by object address, then by text key. The address serves for lookup and is not
    // dereferenced. The records live as long as the marker, hence as long as the window.
    QHash<const QObject*, QHash<QString, Enregistrement>> fTextes;
};

TTraducteurFiches& TTraducteurFiches::Instance() {
    static TTraducteurFiches instance;
    return instance;
}

// The test is made with inherits, so subclasses are skipped too, and so is everything below such
// an object.
void TTraducteurFiches::IgnoreClasse(const QString& classe) {
    fClassesIgnorees.insert(classe);
}

// Class names compare exactly, property names without regard to case. A pair already present is
// not added again.
void TTraducteurFiches::IgnoreProprieteClasse(const QString& classe, const QString& propriete) {
    if (!ProprieteIgnoree(classe, propriete)) fProprietesIgnorees.append({classe, propriete});
}

bool TTraducteurFiches::ClasseIgnoree(const QString& classe) const {
    return fClassesIgnorees.contains(classe);
}

// Looks for the exact pair as registered and does not consider base classes, unlike the tests in
// Ignore and Parcourt.
bool TTraducteurFiches::ProprieteIgnoree(const QString& classe, const QString& propriete) const {
    for (const auto& [c, p] : fProprietesIgnorees)
        if (c == classe && p.compare(propriete, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// A pair works in two ways: it excludes a property of that name on objects of the class, and it
// excludes any child object of that name held by such an object. "EditNomY" is meant the second
// way, as the name of a widget inside the window.
void TTraducteurFiches::IgnoreProprietesStandard() {
    IgnoreProprieteClasse(QStringLiteral("TFicheOption"), QStringLiteral("bsSkinComboBoxInterface"));
    IgnoreProprieteClasse(QStringLiteral("TFicheTraitementBase"), QStringLiteral("DataTraitementSpecifique"));
    IgnoreProprieteClasse(QStringLiteral("TFrameGraphique2D"), QStringLiteral("IDF"));
    IgnoreProprieteClasse(QStringLiteral("TFrameGraphique2D"), QStringLiteral("DATAXML"));
    // The skinned scroll bar, the time edit and the spin edits; fonts are values, never texts.
    IgnoreClasse(QStringLiteral("QScrollBar"));
    IgnoreClasse(QStringLiteral("QTimeEdit"));
    IgnoreClasse(QStringLiteral("QSpinBox"));
    IgnoreClasse(QStringLiteral("QDoubleSpinBox"));
    // The curve's names in its properties window are the document's, never window texts ("EA1").
    IgnoreProprieteClasse(QStringLiteral("TFicheProprieteCourbe"), QStringLiteral("EditNomY"));
    IgnoreProprieteClasse(QStringLiteral("TFicheProprieteCourbe"), QStringLiteral("EditNomX"));
    // The edit text of every combo box (its list items are translated).
    IgnoreProprieteClasse(QStringLiteral("QComboBox"), QStringLiteral("currentText"));
}

// A true result drops the object together with its whole subtree. The ancestors are those met
// since the root of the walk, so an object above that root has no effect.
bool TTraducteurFiches::Ignore(const QObject* objet, const QList<const QObject*>& ancetres) const {
    for (const QString& classe : fClassesIgnorees)
        if (objet->inherits(classe.toLatin1().constData())) return true;
    // The edit line inside a spin box or a combo box shows a value, not a text of the window.
    if (qobject_cast<const QLineEdit*>(objet) && objet->parent() &&
        (qobject_cast<const QAbstractSpinBox*>(objet->parent()) ||
         qobject_cast<const QComboBox*>(objet->parent())))
        return true;
    // A child named like an ignored property of an object that holds it.
    if (!objet->objectName().isEmpty())
        for (const QObject* ancetre : ancetres)
            for (const auto& [c, p] : fProprietesIgnorees)
                if (ancetre->inherits(c.toLatin1().constData()) &&
                    p.compare(objet->objectName(), Qt::CaseInsensitive) == 0)
                    return true;
    return false;
}

// Visits an object before its children. ancetres works as a stack: on entry it holds the path from
// the root to the parent, and it is the same again on return.
void TTraducteurFiches::Parcourt(QObject* objet, TMarqueurTraduction* marqueur,
                                 QList<const QObject*>& ancetres) {
    // The marker is itself a child of the window and is kept out of the walk.
    if (objet == marqueur || Ignore(objet, ancetres)) return;

    std::vector<TTexte> textes;
    const QMetaObject* meta = objet->metaObject();
    for (const char* nom : kProprietesTexte) {
        int index = meta->indexOfProperty(nom);
        if (index < 0) continue;
        QMetaProperty propriete = meta->property(index);
        // Some classes use one of these names for a property of another type or a read-only one,
        // which could not be written back as a text.
        if (propriete.typeId() != QMetaType::QString || !propriete.isWritable()) continue;
        bool ignoree = false;
        for (const auto& [c, p] : fProprietesIgnorees)
            if (objet->inherits(c.toLatin1().constData()) &&
                p.compare(QLatin1String(nom), Qt::CaseInsensitive) == 0)
                ignoree = true;
        if (ignoree) continue;
        textes.push_back({QString::fromLatin1(nom),
                          [objet, propriete] { return propriete.read(objet).toString(); },
                          [objet, propriete](const QString& t) { propriete.write(objet, t); }});
    }
    TextesElements(objet, textes);
    // Writing starts once the texts have been gathered, so the counts and items are read before
    // any change.
    for (const auto& texte : textes)
        marqueur->Traduit(objet, texte);

    ancetres.append(objet);
    // A copy of the list, since writing a text can lead a widget to add children during the loop.
    const QObjectList enfants = objet->children();
    for (QObject* enfant : enfants)
        if (!EstFenetreAPart(enfant)) Parcourt(enfant, marqueur, ancetres);
    ancetres.removeLast();
}

// Serves for the first translation and for later ones. The marker is created once and belongs to
// the component, so it disappears with it.
void TTraducteurFiches::TraduitComposant(QObject* composant) {
    if (!composant) return;
    // The search stops at direct children; otherwise the marker of a dialog held by this window
    // could be taken for its own.
    auto* marqueur = composant->findChild<TMarqueurTraduction*>(QString::fromLatin1(NomMarqueur),
                                                                Qt::FindDirectChildrenOnly);
    if (!marqueur) marqueur = new TMarqueurTraduction(composant);
    QList<const QObject*> ancetres;
    Parcourt(composant, marqueur, ancetres);
}

// The same walk is enough, because the marker already holds the French texts.
void TTraducteurFiches::RetraduitComposant(QObject* composant) {
    TraduitComposant(composant);
}

// True once TraduitComposant has run on the component, even if no text was changed. It does not
// tell which language is shown.
bool TTraducteurFiches::EstTraduit(const QObject* composant) {
    return composant && composant->findChild<QObject*>(QString::fromLatin1(NomMarqueur),
                                                       Qt::FindDirectChildrenOnly) != nullptr;
}

QList<QWidget*> TTraducteurFiches::Fiches() {
    QList<QWidget*> fiches;
    const QWidgetList fenetres = QApplication::topLevelWidgets();
    for (QWidget* w : fenetres)
        if (EstFenetreAPart(w)) fiches.append(w);
    return fiches;
}

namespace {
// Schedules a repaint of the descendants, not of w itself. It stops at separate windows, which
// TraduitFiches handles in their own turn.
void Rafraichit(QWidget* w) {
    const QObjectList enfants = w->children();
    for (QObject* enfant : enfants)
        if (auto* controle = qobject_cast<QWidget*>(enfant); controle && !EstFenetreAPart(controle)) {
            controle->update();
            Rafraichit(controle);
        }
}
} // namespace

// retraduire concerns windows that already have a marker, recensementAuto those without one. With
// both false, texts stay as they are and the windows are only repainted.
void TTraducteurFiches::TraduitFiches(bool retraduire, bool recensementAuto) {
    // Comes first so that Qt's own texts and the layout direction are already those of the new
    // language when the windows are handled.
    AppliqueLangueQt();
    const QList<QWidget*> fiches = Fiches();
    for (const QPointer<QWidget> fiche : fiches) {
        if (fiche.isNull()) continue;
        try {
            if (EstTraduit(fiche)) {
                if (retraduire) RetraduitComposant(fiche);
            } else if (recensementAuto) {
                TraduitComposant(fiche);
            }
            Rafraichit(fiche);
        } catch (...) {
            // One window that cannot be translated does not keep the others in the old language.
        }
    }
}

void AppliqueLangueQt() {
    // Without a QApplication the function leaves before recording the language, so a later call
    // still does the work.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) return;
    static QPointer<QTranslator> traducteur;
    static std::string langue;
    const std::string code = i18n::LangueUtilisee();
    // Same language as last time, nothing to do. English is tested apart because it runs without a
    // translator, Qt's source texts being English.
    if (code == langue && (traducteur || code == "en")) return;
    langue = code;
    // The former translator must be removed, or Qt would go on consulting it after the change.
    if (traducteur) {
        app->removeTranslator(traducteur);
        delete traducteur;
    }
    // Qt's own texts (standard buttons, file dialogs) in the program's language.
    if (code != "en") {
        auto* t = new QTranslator(app);
        if (t->load(QString::fromStdString("qtbase_" + code), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            app->installTranslator(t);
        else
            delete t;
        traducteur = t;
    }
    // Arabic reads from right to left; the graphs keep their own direction.
    QApplication::setLayoutDirection(code == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
}

// Prefers the system locale when it has the program's language, which keeps regional formats:
// French on a Swiss French system gives the Swiss formats. On a German system the plain French
// locale is returned.
QLocale LocaleDuProgramme() {
    const QLocale langue(QString::fromStdString(i18n::LangueUtilisee()));
    const QLocale systeme = QLocale::system();
    return systeme.language() == langue.language() ? systeme : langue;
}

// The exclusions are registered before the pass is installed, so no window can be translated
// without them. The instance is a function-level static, so the pointer handed over stays valid
// while the program runs.
void InitialiseTraductionFiches() {
    TTraducteurFiches::Instance().IgnoreProprietesStandard();
    TI18N::InstallePasseFiches(&TTraducteurFiches::Instance());
    AppliqueLangueQt();
}
